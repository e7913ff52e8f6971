#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (offscreen, no display needed).
#   ./test.sh             the suite, built into build/
#   ./test.sh --sanitize  the suite under AddressSanitizer and UndefinedBehaviorSanitizer, built
#                         into build-asan/; the first report ends the test that met it
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build"
cmake_options=()
timeout=300
case "${1:-}" in
  "") ;;
  --sanitize)
    build="$root/build-asan"
    cmake_options=(-DTQ_SANITIZE=ON)
    timeout=600 ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac
source "$root/scripts/prepare.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout "$timeout"
