#!/usr/bin/env bash
# Installs what the build needs (Debian 12, as root) and builds into build/: everything, or only
# the targets the caller names in build_targets (run.sh: the program and the simulator, so that
# it starts without waiting for the test programs). Sourced by run.sh and test.sh.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(cmake g++ make ninja-build qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libsqlite3-dev nettle-dev libgtest-dev libgmock-dev
          libbenchmark-dev poppler-utils xvfb xdotool python3-xlib fonts-ipafont-gothic
          fonts-liberation)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The caller may name another build folder and more CMake options (the sanitizer build).
build="${build:-$root/build}"
# Ninja keeps every core busy across the rooms' boundaries; a build folder made earlier keeps the
# generator it was made with.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" ${generator[@]+"${generator[@]}"} -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  ${cmake_options[@]+"${cmake_options[@]}"} >/dev/null
targets=()
[ -z "${build_targets+set}" ] || targets=(--target "${build_targets[@]}")
cmake --build "$build" -j"$(nproc)" ${targets[@]+"${targets[@]}"}
