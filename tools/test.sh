#!/usr/bin/env bash
# Sets everything up and runs every test.  Two builds: the optimised one the
# programs are played and the benchmarks measured with (compiled only: its
# programs and benchmark programs must build, nothing timed runs here), then
# the AddressSanitizer and UndefinedBehaviorSanitizer build, which runs all
# the tests.  The sanitizers' run-time options are in each test's CTest
# environment (tests/CMakeLists.txt), so ctest run by hand in build-asan/ runs
# every test as here.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs="$(nproc)"

tools/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DENGINE_BENCHMARKS=ON -DENGINE_TESTS=OFF

tools/build.sh build-asan -DENGINE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DENGINE_QUICK_TESTS=ON -DENGINE_TEST_SHARDS=4
(cd build-asan && ctest --output-on-failure -j"$jobs")
