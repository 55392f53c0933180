#!/usr/bin/env bash
# plughost validate on a plug-in that crashes: exit code 3, the crashing check
# named on stderr, and a JSON report that says where it crashed.
set -uo pipefail
winerun=$1 winedir=$2 host=$3 plug=$4 json=$5
rm -f "$json"
err=$("$winerun" --dir "$winedir" exec "$host" validate "$plug" --seed 3 --json "$json" 2>&1 >/dev/null)
rc=$?
echo "$err"
[ "$rc" -eq 3 ] || { echo "expected exit code 3, got $rc"; exit 1; }
grep -q 'FAIL render_sizes: the plug-in crashed' <<<"$err" || { echo "the crashing check is not named"; exit 1; }
grep -q '"crashed_in": "render_sizes"' "$json" || { echo "the report does not name the crash"; exit 1; }
grep -q '"passed": false' "$json" || { echo "the report does not fail"; exit 1; }
echo "ok"
