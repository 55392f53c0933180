#!/usr/bin/env bash
# Test signals for the host's Windows tests, made by sox (a tool this project
# did not write): stereo with different content left and right, mono, a
# 24-bit extensible file and an 8-bit file that must be refused.
set -euo pipefail
out=$1
mkdir -p "$out"
command -v sox >/dev/null || { echo "sox is missing: run ./run setup" >&2; exit 1; }
sox -n -r 44100 -c 2 -e floating-point -b 32 "$out/stereo_f32.wav" synth 1.0 sine 440 sine 1000 gain -6
sox -n -r 48000 -c 2 -e signed -b 16 "$out/stereo_s16.wav" synth 0.5 sine 300 sine 2000 gain -6
sox -n -r 44100 -c 2 -e signed -b 24 "$out/stereo_s24.wav" synth 0.5 sine 220 square 110 gain -10
sox -n -r 44100 -c 1 -e signed -b 16 "$out/mono_s16.wav" synth 0.25 sine 440 gain -6
sox -n -r 44100 -c 2 -e unsigned -b 8 "$out/stereo_u8.wav" synth 0.25 sine 440
