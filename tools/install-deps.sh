#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing tessmark need.
# Packages already present are skipped; apt-get runs only when something is missing.
set -eu

packages=(
  build-essential cmake python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev ffmpeg
  binutils-m68k-linux-gnu gcc-m68k-linux-gnu z80asm binutils-z80
  xvfb xauth x11-apps imagemagick sox pngcheck
  clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
