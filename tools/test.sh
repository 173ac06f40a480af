#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build, then the unit tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs="$(nproc)"

tools/build.sh build -DENGINE_QUICK_TESTS=ON -DENGINE_TEST_SHARDS=4
(cd build && ctest --output-on-failure -j"$jobs")

tools/build.sh build-asan -DENGINE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DENGINE_QUICK_TESTS=ON -DENGINE_TEST_SHARDS=4
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs")
