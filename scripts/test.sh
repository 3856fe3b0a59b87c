#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test:
#  0. every source file checked against .clang-format;
#  1. the release build with the benchmarks (built, not run): core unit
#     tests and offscreen Qt UI tests, then its installation and Debian
#     package checked (scripts/check-install.sh);
#  2. a clang build with AddressSanitizer and UndefinedBehaviorSanitizer of
#     the core and its tests, plus the fuzz targets replayed over their seeds;
#  3. the core and its tests built with TARNEL_NO_SIMD, so that the plain
#     loops behind every vector path are compiled and checked too;
#  4. the core, the codecs, tarnel-batch and the core tests cross-built for
#     64-bit Windows with MinGW-w64 against libraries built from Debian's
#     sources (cached in ~/.cache/tarnel-win64), the tests run under wine,
#     and tarnel-batch checked to write what the Linux build writes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' 'fuzz/*.cpp' |
  xargs clang-format-14 --dry-run --Werror

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNEL_BUILD_BENCH=ON
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"
scripts/check-install.sh build

CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNEL_BUILD_UI=OFF -DTARNEL_FUZZ=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
if [ -x fuzz/replay.sh ]; then
  fuzz/replay.sh build-sanitize
fi

cmake -S . -B build-nosimd -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNEL_BUILD_UI=OFF -DTARNEL_NO_SIMD=ON
cmake --build build-nosimd -j "$jobs"
ctest --test-dir build-nosimd --output-on-failure -j "$jobs"

win_prefix=$(scripts/build-windows-deps.sh | tail -n 1)
cmake -S . -B build-win64 -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_PREFIX_PATH="$win_prefix" -DTARNEL_BUILD_UI=OFF
cmake --build build-win64 -j "$jobs"
# A test that fails is run once more: wine itself now and then fails to
# start a program on a loaded machine (seen once: a test "failed" in 0.01 s
# with no output at all, and passed when run again). A real failure fails
# both times; the first one stays in the log.
ctest --test-dir build-win64 --output-on-failure -j "$jobs" --repeat until-pass:2
scripts/check-windows-batch.sh build build-win64
