#!/usr/bin/env bash
# Builds the editor and the batch tool for 64-bit Windows and packs them as
# tarnel-<version>-win64.zip: tarnel.exe, tarnel-batch.exe, every DLL they
# load that Windows does not have itself (Qt's, the compiler's runtime),
# Qt's windows platform plugin and windowsvista style in their folders, and
# a README. Unpacked into any folder it runs with no installation.
#   scripts/package-windows.sh [BUILD_DIR [OUT_DIR]]
# BUILD_DIR defaults to build-win64-ui, OUT_DIR to the build folder. Qt for
# Windows and the libraries come from scripts/build-windows-qt.sh and
# scripts/build-windows-deps.sh (cached; the first Qt build takes long).
# Prints the zip's path on its last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-win64-ui}")
out=$(realpath -m "${2:-$build}")
triplet=x86_64-w64-mingw32

deps=$("$root/scripts/build-windows-deps.sh" | tail -n 1)
qt=$("$root/scripts/build-windows-qt.sh" | tail -n 1)

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
fi
# qt-cmake brings Qt's toolchain file, which then loads the project's.
"$qt/bin/qt-cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_PREFIX_PATH="$deps" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarnel tarnel-batch

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
qt_version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$qt/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake" | head -n 1)
name="tarnel-$version-win64"
stage="$out/$name"
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage/platforms" "$stage/styles"
# Qt's project setup puts the programs at the top of the build folder.
cp "$build/tarnel.exe" "$build/tarnel-batch.exe" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

# Every DLL named by a program or DLL in the package, found among Qt's and
# the compiler's; what is not there must be one of Windows' own DLLs (as
# wine has them, or an API set the loader resolves), else the package would
# not run.
search=("$qt/bin" "$(dirname "$($triplet-g++-posix -print-file-name=libstdc++-6.dll)")"
  "/usr/$triplet/lib")
system_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
imports() { $triplet-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
queue=("$stage"/*.exe "$stage"/*/*.dll)
declare -A seen
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $(imports "$file"); do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    found=""
    for dir in "${search[@]}"; do
      [ -f "$dir/$dll" ] && found="$dir/$dll" && break
    done
    if [ -n "$found" ]; then
      cp "$found" "$stage/"
      queue+=("$stage/$dll")
    elif [[ $key != api-ms-win-* && $key != ext-ms-win-* ]] && [ ! -f "$system_dlls/$key" ]; then
      echo "$(basename "$file") needs $dll, which is neither built nor part of Windows" >&2
      exit 1
    fi
  done
done
$triplet-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll

# The README with Windows line ends.
sed 's/$/\r/' >"$stage/README.txt" <<README
Tarnel $version for 64-bit Windows

Tarnel is an image editor built around colour quantization: it reduces
images to fewer colours with one of sixteen methods, with optional
dithering and a preview, then lets the remaining colours be edited one by
one. It loads and saves PNG, JPEG, JPEG 2000 and BMP files.

No installation: unpack this folder anywhere (any folder name works) and
start tarnel.exe. Keep the files together; platforms\\qwindows.dll and the
DLLs beside the programs are what they load.

  tarnel.exe         the editor (Help, F1, describes every command)
  tarnel-batch.exe   the same operations on files from the command line;
                     tarnel-batch --help in a console lists them

The editor keeps the last folder and window state in Tarnel.prefs in your
user profile folder (%USERPROFILE%). Delete that file to start afresh;
nothing else is written outside the files you save.

Windows 10 or later, 64-bit. Built with MinGW-w64 and Qt $qt_version.
README

(cd "$out" && zip -qr9X "$name.zip" "$name")
echo "$(du -h "$out/$name.zip" | cut -f1)  $(find "$stage" -type f | wc -l) files" >&2
echo "$out/$name.zip"
