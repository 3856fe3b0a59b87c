#!/usr/bin/env bash
# Builds the UI tests (tests/**/*_uitest.cpp) for Windows in the build
# folder scripts/package-windows.sh configured and runs them under wine
# with Qt's offscreen platform, as the Linux build runs them.
#   scripts/check-windows-uitests.sh [BUILD_DIR [CTEST_ARGS...]]
# The programs find Qt's DLLs and the compiler's runtime through WINEPATH,
# Qt's plugins beside Qt's DLLs, and fonts in $TARNEL_WIN64_FONTS (default
# the Liberation fonts, the Linux stand-ins for Arial and Courier New): the
# offscreen platform on Windows reads fonts from a folder, not the system.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build-win64-ui}")
shift || true
triplet=x86_64-w64-mingw32
qt=$("$root/scripts/build-windows-qt.sh" | tail -n 1)

targets=()
for src in "$root"/tests/*/*_uitest.cpp; do targets+=("$(basename "$src" .cpp)"); done
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

windows_path() { echo "Z:${1//\//\\}"; }
gcc_dir=$(dirname "$($triplet-g++-posix -print-file-name=libstdc++-6.dll)")
WINEPATH="$(windows_path "$qt/bin");$(windows_path "$gcc_dir");$(windows_path "/usr/$triplet/lib")"
QT_QPA_FONTDIR=$(windows_path "${TARNEL_WIN64_FONTS:-/usr/share/fonts/truetype/liberation}")
export WINEPATH QT_QPA_FONTDIR
ctest --test-dir "$build" -R '_uitest$' --output-on-failure "$@"
