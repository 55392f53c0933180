#!/usr/bin/env bash
# The demo: renders a generated stereo test signal through the Balance plug-in
# with a few balance and volume settings, using plughost under Wine, prints the
# level of each channel, validates the plug-in, takes a snapshot of its editor
# (build/demo/editor.png) and says where the files are.
# ./run demo builds the win64 preset first; this script only renders.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

build=build/win64
plug=$build/plugin/VelkanBalance_x64.dll
host=$build/host/plughost.exe
out=build/demo
winerun=(tools/winerun --dir "$build/wine")

if [ ! -f "$host" ]; then
  echo "demo: plughost is not built yet ($host); run ./run build win64"
  exit 1
fi
if [ ! -f "$plug" ]; then
  echo "demo: the plug-in is not built yet ($plug): nothing to render."
  exit 1
fi
# The popup menus' glyph font (tools/glyphfont), made by the build.
glyphs=$build/shared/Artwork/Fonts/OTGlyphsEx.otfont
if [ ! -f "$glyphs" ]; then
  echo "demo: the glyph font is not built yet ($glyphs); run ./run build win64"
  exit 1
fi
command -v sox >/dev/null || { echo "demo: sox is missing; run ./run setup"; exit 1; }

mkdir -p "$out"
# Left: 440 Hz, right: 660 Hz, both at -6 dBFS, three seconds.
signal=$out/test_signal.wav
sox -n -r 44100 -c 2 -e floating-point -b 32 "$signal" synth 3 sine 440 sine 660 gain -6

"${winerun[@]}" start
trap '"${winerun[@]}" stop' EXIT

render() {
  local name=$1
  shift
  local file=$out/$name.wav log
  log=$("${winerun[@]}" exec "$host" render "$plug" "$signal" "$file" "$@" --quiet) || {
    echo "$log"
    echo "demo: rendering $name failed"
    exit 1
  }
  printf '  %-12s %-34s peak %-32s rms %s\n' "$name" "$*" "$(grep '^peak:' <<<"$log" | sed 's/^peak: *//')" \
    "$(grep '^rms:' <<<"$log" | sed 's/^rms: *//')"
}

echo "Velkan Balance demo: $signal (left 440 Hz, right 660 Hz, -6 dBFS each)"
echo "  setting      parameters                         output level per channel (dBFS)"
render centre --set Balance=0 --set Volume=256
render full_left --set Balance=-128
render half_right --set Balance=64
render full_right --set Balance=128
render quiet --set Volume=128
render loud --set Volume=320
echo "(the first 512 frames fade in from silence, as the plug-in does after it is created)"
echo
if "${winerun[@]}" exec "$host" validate "$plug" --seed 1 --json "$out/validate.json" >"$out/validate.txt" 2>&1; then
  echo "validate: $(tail -1 "$out/validate.txt" | sed 's/^validate: //')"
else
  tail -5 "$out/validate.txt"
  echo "demo: validate FAILED (see $out/validate.txt)"
  exit 1
fi
# The editor as the host shows it, one second into the test signal (its meter at that moment).
# The captions' font and the popup menus' glyph font (the one the build makes, see
# tools/glyphfont) come from the maker's shared folder, as an installation has it
# (Artwork\Fonts); the shared paths name it for the snapshot only.
shared=$out/shared
mkdir -p "$shared/Artwork/Fonts"
cp /usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf "$glyphs" "$shared/Artwork/Fonts/"
paths='HKCU\Software\Ovrintek\Shared\Paths'
forget_shared() { "${winerun[@]}" exec reg delete "$paths" /v "Shared DLLs" /f >/dev/null 2>&1 || true; }
trap 'forget_shared; "${winerun[@]}" stop' EXIT
"${winerun[@]}" exec reg add "$paths" /v "Shared DLLs" /t REG_SZ /d "Z:$(cd "$shared" && pwd | tr / '\\')\\" /f >/dev/null
files="test_signal.wav, one WAV per setting, validate.json"
if snap=$("${winerun[@]}" exec "$host" snapshot "$plug" "$out/editor.png" --input "$signal" --at 1 2>&1); then
  echo "editor: $root/$out/editor.png ($(tr -d '\r' <<<"$snap" | sed -n 's/^snapshot: .*(\(.*\))$/\1/p'), 1 s into the signal)"
  files="$files, editor.png"
elif grep -q "no editor yet" <<<"$snap"; then
  echo "editor: the plug-in shows no editor yet"
else
  echo "$snap"
  echo "demo: the editor snapshot FAILED"
  exit 1
fi
forget_shared
echo "files: $root/$out/ ($files)"
