#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent: packages already present are left alone, so a second run is quick.
set -euo pipefail

packages=(
  # native toolchain and test frameworks
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format clang-tidy
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # Windows cross toolchain and the runtime we test it on
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 xvfb xauth
  # libraries of the portable core, and the references we measure against
  libpng-dev zlib1g-dev libfreetype-dev libpixman-1-dev libcairo2-dev libagg-dev
  # message catalogues, fonts, audio and image tools used by tests
  gettext fonts-liberation fonts-liberation2 fonts-open-sans fonts-dejavu-core sox imagemagick python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# MinGW's g++ must be the posix-thread variant (std::thread, std::mutex).
if [ "$(readlink -f "$(command -v x86_64-w64-mingw32-g++)")" != /usr/bin/x86_64-w64-mingw32-g++-posix ]; then
  SUDO=
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO update-alternatives --set x86_64-w64-mingw32-g++ /usr/bin/x86_64-w64-mingw32-g++-posix
  $SUDO update-alternatives --set x86_64-w64-mingw32-gcc /usr/bin/x86_64-w64-mingw32-gcc-posix
fi
echo "setup: all packages present"
