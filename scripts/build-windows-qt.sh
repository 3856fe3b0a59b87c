#!/usr/bin/env bash
# Cross-builds Qt 6 base for 64-bit Windows with MinGW-w64, from Debian's
# own qt6-base source package at the version of the installed Qt 6, which
# serves as the host tools (moc, uic, rcc). Builds Core, Gui, Widgets, Test,
# the windows and offscreen platform plugins and the windowsvista style as
# shared libraries, Qt's bundled zlib, libpng, freetype, harfbuzz, pcre2 and
# double-conversion inside; the modules the editor does not use are left out.
#
# It takes about half an hour on two cores, so it is not part of CI. The
# result goes to $TARNEL_WIN64_QT_CACHE (default ~/.cache/tarnel-win64-qt),
# outside the checkout, and is reused while the version is unchanged:
#   prefix/   the installed Qt; prefix/bin/qt-cmake configures a project
#             against it (Qt's own toolchain file and host path inside)
#   src/, build/   the unpacked source and its build folder
# Prints the prefix on its last line.
#
# Builds at $TARNEL_QT_JOBS jobs (default 2); on a shared machine run it as
#   nice -n 19 ionice -c3 scripts/build-windows-qt.sh
# Needs a deb-src entry for bookworm (scripts/build-windows-deps.sh adds one).
set -euo pipefail
cache="${TARNEL_WIN64_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel-win64-qt}"
prefix="$cache/prefix"
jobs="${TARNEL_QT_JOBS:-2}"
# Raised when the way Qt is configured changes.
recipe=1
triplet=x86_64-w64-mingw32

# One build at a time: a second run waits for the first, then finds its result.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9

version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
stamp="recipe=$recipe qt6-base=$version"
if [ -f "$prefix/tarnel-qt.stamp" ] && [ "$(cat "$prefix/tarnel-qt.stamp")" = "$stamp" ]; then
  echo "Qt for Windows up to date: $stamp" >&2
  echo "$prefix"
  exit 0
fi

if [ -z "$(apt-cache showsrc qt6-base 2>/dev/null)" ]; then
  echo "apt knows no source packages: run scripts/build-windows-deps.sh first (it adds deb-src)" >&2
  exit 1
fi

# The source and the build folder are kept when the source is already
# unpacked at this version, so that an interrupted build resumes where it
# stopped.
src="$cache/src/qt6-base-${version%-*}"
if [ ! -f "$cache/src/unpacked-$version" ]; then
  rm -rf "$cache/src" "$cache/build"
  mkdir -p "$cache/src"
  (cd "$cache/src" && apt-get source --download-only "qt6-base=$version" >/dev/null 2>&1 &&
    dpkg-source --no-check -x ./*.dsc >/dev/null 2>&1)
  touch "$cache/src/unpacked-$version"
fi
# With Direct2D off, Qt 6.4 leaves the DirectWrite font database out of
# QtGui, yet the windows platform plugin uses it (an undefined reference when
# linking qwindows.dll): the plugin then keeps to its GDI font database.
sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
  "$src/src/plugins/platforms/windows/qwindowsintegration.cpp"
rm -rf "$prefix"

# A toolchain of its own: Qt's configure compiles C and C++, and finds
# nothing of the build machine's libraries.
mkdir -p "$cache/build"
cat >"$cache/toolchain.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_CXX_COMPILER $triplet-g++-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

# Notes on the options:
# - OpenGL stays on (dynamic OpenGL): the windows platform plugin of 6.4
#   does not compile without it.
# - Debian's source lacks src/3rdparty/wintab, which tablet events need.
# - The bundled third-party libraries, since none is installed for MinGW.
# - Off: what the editor does not use (network, sql, dbus, printing,
#   concurrent, xml, Qt's own JPEG plugin, Direct2D, Vulkan).
cmake -S "$src" -B "$cache/build" -G Ninja -Wno-dev \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$cache/toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_opengl=ON -DINPUT_opengl=desktop \
  -DFEATURE_tabletevent=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
  -DFEATURE_freetype=ON \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_jpeg=OFF -DFEATURE_direct2d=OFF -DFEATURE_vulkan=OFF \
  >"$cache/configure.log" 2>&1 || {
  tail -n 40 "$cache/configure.log" >&2
  exit 1
}
cmake --build "$cache/build" -j "$jobs" >"$cache/build.log" 2>&1 || {
  grep -B 2 -A 20 -m 3 'FAILED\|error:' "$cache/build.log" >&2
  exit 1
}
cmake --install "$cache/build" >"$cache/install.log" 2>&1

echo "$stamp" >"$prefix/tarnel-qt.stamp"
echo "Qt for Windows built from qt6-base $version" >&2
echo "$prefix"
