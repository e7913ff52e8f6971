#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (offscreen, no display needed).
#   ./test.sh             the suite, built into build/
#   ./test.sh --sanitize  the suite under AddressSanitizer and UndefinedBehaviorSanitizer, built
#                         into build-asan/, each test program's tests in shards of eight, a
#                         process a shard; the first report ends the shard that met it
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build"
cmake_options=()
timeout=300
tests_per_core=12
case "${1:-}" in
  "") ;;
  --sanitize)
    build="$root/build-asan"
    cmake_options=(-DTQ_SANITIZE=ON)
    timeout=600
    # Under the sanitizers the tests compute more than they wait: more side by side would only
    # slow each down.
    tests_per_core=4 ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac
source "$root/scripts/prepare.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# The tests mostly wait (late answers, time-outs, the instrument's pauses) and compute little:
# several run side by side on each core, so that the suite takes about its computing time rather
# than the sum of its waits (on two cores, twelve a core took 259 s where eight took 293 s). Each
# test has its own program folder, port and X server.
ctest --output-on-failure -j"$(( $(nproc) * tests_per_core ))" --timeout "$timeout"
