#!/usr/bin/env bash
# plughost validate on a plug-in that crashes or hangs: exit code 3, the check
# named on stderr with WORDS, and a JSON report that says where it stopped.
#   expect_abort.sh WINERUN WINEDIR PLUGHOST PLUGIN REPORT CHECK WORDS [OPTIONS...]
set -uo pipefail
winerun=$1 winedir=$2 host=$3 plug=$4 json=$5 check=$6 words=$7
shift 7
rm -f "$json"
err=$("$winerun" --dir "$winedir" exec "$host" validate "$plug" --seed 3 --json "$json" "$@" 2>&1 >/dev/null)
rc=$?
echo "$err"
[ "$rc" -eq 3 ] || { echo "expected exit code 3, got $rc"; exit 1; }
grep -q "FAIL $check: $words" <<<"$err" || { echo "the check is not named with \"$words\""; exit 1; }
grep -q "\"crashed_in\": \"$check\"" "$json" || { echo "the report does not name the check"; exit 1; }
grep -q '"passed": false' "$json" || { echo "the report does not fail"; exit 1; }
echo "ok"
