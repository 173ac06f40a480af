#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build, then the unit tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.  The normal
# build is the optimised one the benchmarks are measured with, and builds the
# benchmark programs too (compiled only: nothing timed runs here), so they
# never stop building unnoticed.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs="$(nproc)"

tools/build.sh build -DCMAKE_BUILD_TYPE=Release -DENGINE_BENCHMARKS=ON -DENGINE_QUICK_TESTS=ON -DENGINE_TEST_SHARDS=4
(cd build && ctest --output-on-failure -j"$jobs")

tools/build.sh build-asan -DENGINE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DENGINE_QUICK_TESTS=ON -DENGINE_TEST_SHARDS=4
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs")
