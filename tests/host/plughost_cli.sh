#!/usr/bin/env bash
# plughost run as people run it, for what cannot happen inside the test
# process: a plug-in call that hangs ends plughost with exit code 3, and
# symbolic links are made on the Unix side (Wine makes none of its own).
#   plughost_cli.sh CASE WINERUN WINEDIR PLUGHOST PLUGS SOX
# CASE: hang_render | hang_state | symlink
set -uo pipefail
case_=$1 winerun=$2 winedir=$3 host=$4 plugs=$5 sox=$6
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vb_plughost_cli.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() {  # run ARGS...: sets rc, out, err
  "$winerun" --dir "$winedir" exec "$host" "$@" >"$tmp/stdout" 2>"$tmp/stderr"
  rc=$?
  out=$(cat "$tmp/stdout") err=$(cat "$tmp/stderr")
  echo "\$ plughost $* -> $rc"
  echo "$err"
}
expect_hang() {  # expect_hang CALL: exit code 3 and the call named
  [ "$rc" -eq 3 ] || fail "expected exit code 3, got $rc"
  grep -q "the plug-in hung: $1 did not return within 1 s" <<<"$err" || fail "the call $1 is not named"
}
# Only the files the test made itself: no temporary left behind.
expect_files() {
  local have
  have=$(cd "$tmp/work" && ls -A | sort | tr '\n' ' ')
  [ "$have" = "$1" ] || fail "files in the folder: \"$have\", expected \"$1\""
}
mkdir -p "$tmp/work"
w=$tmp/work

case $case_ in
  hang_render)
    # A block of 7 frames never returns: the watchdog names RenderEffect and OUT keeps its bytes.
    printf 'old bytes' >"$w/out.wav"
    run render "$plugs/gain_plug_hangs.dll" "$sox/stereo_f32.wav" "$w/out.wav" --block 7 --timeout 1
    expect_hang RenderEffect
    grep -q "out.wav was not written" <<<"$err" || fail "OUT is not said to be untouched"
    [ "$(cat "$w/out.wav")" = "old bytes" ] || fail "OUT was changed"
    expect_files "out.wav "
    # The same plug-in with blocks it can render: the watchdog stays silent.
    run render "$plugs/gain_plug_hangs.dll" "$sox/stereo_f32.wav" "$w/out.wav" --block 8 --timeout 1
    [ "$rc" -eq 0 ] || fail "a render that does not hang failed"
    ;;
  hang_state)
    # Loading a state whose gain is 7777 never returns.
    printf '\x61\x1e\x00\x00\x00\x00\x00\x00' >"$w/hang.state"
    run state load "$plugs/gain_plug_hangs.dll" "$w/hang.state" --timeout 1
    expect_hang TransferState
    grep -q "state loaded" <<<"$out" && fail "the state is said to be loaded"
    run render "$plugs/gain_plug_hangs.dll" "$sox/stereo_f32.wav" "$w/out.wav" --state "$w/hang.state" --timeout 1
    expect_hang TransferState
    expect_files "hang.state "
    ;;
  symlink)
    cp "$sox/stereo_f32.wav" "$w/in.wav"
    ln -s in.wav "$w/link.wav"
    mkdir "$w/real"
    printf 'old bytes' >"$w/real/target.wav"
    ln -s real/target.wav "$w/out_link.wav"
    run render "$plugs/gain_plug.dll" "$w/in.wav" "$w/link.wav"
    [ "$rc" -eq 2 ] || fail "a link to the input was not refused (exit code $rc)"
    grep -q "is the input file" <<<"$err" || fail "the refusal does not say why"
    cmp -s "$sox/stereo_f32.wav" "$w/in.wav" || fail "the input was changed"
    # A link to another file: written through, the link stays a link.
    run render "$plugs/gain_plug.dll" "$w/in.wav" "$w/out_link.wav" --set gain=50
    [ "$rc" -eq 0 ] || fail "rendering through a link failed"
    [ -L "$w/out_link.wav" ] || fail "the link was replaced by a file"
    [ "$(head -c 4 "$w/real/target.wav")" = RIFF ] || fail "the file the link names was not written"
    # Asked, the input is replaced through its link.
    run render "$plugs/gain_plug.dll" "$w/in.wav" "$w/link.wav" --set gain=50 --overwrite-input
    [ "$rc" -eq 0 ] || fail "--overwrite-input through a link failed"
    [ -L "$w/link.wav" ] || fail "the link to the input was replaced by a file"
    cmp -s "$sox/stereo_f32.wav" "$w/in.wav" && fail "the input was not replaced"
    expect_files "in.wav link.wav out_link.wav real "
    ;;
  *)
    fail "unknown case $case_"
    ;;
esac
echo ok
