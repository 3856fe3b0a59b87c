#!/usr/bin/env bash
# Builds the UI tests (tests/**/*_uitest.cpp) for Windows in the build
# folder scripts/package-windows.sh configured and runs each under wine with
# Qt's windows platform on a private X display (:$TARNEL_CHECK_DISPLAY,
# default 95; an Xvfb is started there unless one runs). Qt's offscreen
# platform, which the Linux build uses, did not take effect under wine:
# the programs still made real windows and failed without a display.
#   scripts/check-windows-uitests.sh [BUILD_DIR]
# The programs find Qt's DLLs and the compiler's runtime through WINEPATH.
# Each test's Qt Test log is BUILD_DIR/<test>.txt.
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

display=${TARNEL_CHECK_DISPLAY:-95}
xvfb=""
if [ ! -S "/tmp/.X11-unix/X$display" ]; then
  # Larger than the 1920 x 1080 desktop the tests give the editor: Windows
  # keeps a window within the real screen, and windows fitted to that
  # desktop must get the size asked for.
  Xvfb ":$display" -screen 0 2560x1440x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb"' EXIT
  sleep 1
fi
windows_path() { echo "Z:${1//\//\\}"; }
gcc_dir=$(dirname "$($triplet-g++-posix -print-file-name=libstdc++-6.dll)")
WINEPATH="$(windows_path "$qt/bin");$(windows_path "$gcc_dir");$(windows_path "/usr/$triplet/lib")"
export WINEPATH
export WINEPREFIX="${TARNEL_WINE_UI_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel-win64-ui/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=":$display"
unset QT_QPA_PLATFORM
# With no window manager on the display, wine waits two seconds for one each
# time a window it lets the manager handle is hidden (its log says
# "wait_for_withdrawn_state ... wait timed out"). The test programs' windows
# are left to wine itself, as Windows keeps them, by wine's per-program
# setting; the editor's own runs keep the default.
reg="$build/uitests-unmanaged.reg"
{
  echo REGEDIT4
  for test in "${targets[@]}"; do
    printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s.exe\\X11 Driver]\n"Managed"="N"\n' "$test"
  done
} >"$reg"
wine reg import "$(windows_path "$reg")" >/dev/null 2>&1
failed=()
cd "$build"
for test in "${targets[@]}"; do
  start=$(date +%s)
  status=0
  timeout 300 wine "./$test.exe" -o "$test.txt,txt" >/dev/null 2>&1 || status=$?
  echo "$test: exit $status, $(($(date +%s) - start)) s, $(grep -E '^Totals' "$test.txt" 2>/dev/null || echo 'no log')"
  [ "$status" -eq 0 ] || failed+=("$test")
done
wineserver -k 2>/dev/null || true
[ ${#failed[@]} -eq 0 ] || { echo "failed: ${failed[*]}" >&2; exit 1; }
