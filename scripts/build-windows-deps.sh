#!/usr/bin/env bash
# Builds the libraries Tarnel's core links, for 64-bit Windows with
# MinGW-w64, from Debian's own source packages at the versions the Linux
# build uses (those of the installed -dev packages): zlib, libpng,
# libjpeg-turbo, OpenJPEG and giflib as static libraries, and GoogleTest from
# Debian's googletest package for the test programs.
#
# The result goes to $TARNEL_WIN64_CACHE (default ~/.cache/tarnel-win64),
# outside the checkout, and is reused while the versions are unchanged:
#   prefix/   include, lib and CMake files; pass it as CMAKE_PREFIX_PATH
#   src/, build/   the unpacked sources and their build folders
# Prints the prefix on its last line.
#
# Needs a deb-src entry for bookworm; one is added beside the existing
# binary entries when apt knows no source packages yet (as root, or
# through sudo).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache="${TARNEL_WIN64_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel-win64}"
prefix="$cache/prefix"
toolchain="$root/cmake/mingw-w64.cmake"
jobs=$(nproc)
# Raised when the way the libraries are built changes.
recipe=2

# Source package of each library, from the -dev package the Linux build uses.
dev_packages=(zlib1g-dev libpng-dev libjpeg62-turbo-dev libopenjp2-7-dev libgif-dev)
declare -A version
for dev in "${dev_packages[@]}"; do
  line=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$dev")
  version[${line% *}]=${line#* }
done
gtest_version=$(dpkg-query -W -f='${Version}' googletest)

stamp="recipe=$recipe"
for package in $(printf '%s\n' "${!version[@]}" | sort); do stamp+=" $package=${version[$package]}"; done
stamp+=" googletest=$gtest_version"
if [ -f "$prefix/tarnel-deps.stamp" ] && [ "$(cat "$prefix/tarnel-deps.stamp")" = "$stamp" ]; then
  echo "Windows libraries up to date: $stamp" >&2
  echo "$prefix"
  exit 0
fi

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# A deb-src stanza for every Debian stanza of debian.sources, same URIs,
# suites, components and key.
enable_sources() {
  local list=/etc/apt/sources.list.d/debian.sources
  local out=/etc/apt/sources.list.d/tarnel-deb-src.sources
  if [ -f "$list" ]; then
    sed -e 's/^Types:.*/Types: deb-src/' "$list" | as_root tee "$out" >/dev/null
  else
    as_root tee "$out" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  fi
  as_root apt-get update
}

rm -rf "$cache/src" "$cache/build" "$prefix"
mkdir -p "$cache/src" "$cache/build" "$prefix"
cd "$cache/src"
# The installed version's source, or, when the archive has moved on to
# newer Debian revisions of the same upstream release (security fixes), the
# newest such revision that can be fetched.
fetch() {  # package version
  built+=("$1=$2")
  apt-get source --download-only "$1=$2" >/dev/null 2>&1 && return
  local upstream=${2%-*} candidate
  for candidate in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | grep -F "$upstream-" | sort -rV); do
    if apt-get source --download-only "$1=$candidate" >/dev/null 2>&1; then
      echo "note: the source of $1 $2 is no longer in the archive; building $candidate" >&2
      built[-1]="$1=$candidate"
      return
    fi
  done
  echo "no source of $1 $upstream could be fetched" >&2
  return 1
}
built=()
[ -n "$(apt-cache showsrc zlib 2>/dev/null)" ] || enable_sources
for package in "${!version[@]}"; do fetch "$package" "${version[$package]}"; done
for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" >/dev/null; done
source_dir() { find "$cache/src" -maxdepth 1 -type d -name "$1-*" | head -n 1; }

cmake_build() {  # name source-folder cmake-options...
  local name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -Wno-dev -Wno-deprecated "$@" >/dev/null
  cmake --build "$cache/build/$name" -j "$jobs" >/dev/null
  cmake --install "$cache/build/$name" >/dev/null
}

# zlib: its configure script, cross-compiling when CHOST names MinGW; the
# static library alone.
(cd "$(source_dir zlib)" &&
  CHOST=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
    RANLIB=x86_64-w64-mingw32-ranlib ./configure --static --prefix="$prefix" >/dev/null &&
  make -j "$jobs" libz.a >/dev/null && make install >/dev/null)

cmake_build libpng "$(source_dir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix"
cmake_build libjpeg-turbo "$(source_dir libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
cmake_build openjpeg "$(source_dir openjpeg2)" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
  -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF
# giflib: its Makefile builds shared libraries and tools; the library's
# sources alone, compiled as that Makefile does, make the static library.
gif_src=$(source_dir giflib)
mkdir -p "$cache/build/giflib"
for source in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
  x86_64-w64-mingw32-gcc-posix -std=gnu99 -O2 -c "$gif_src/$source.c" -o "$cache/build/giflib/$source.o"
done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libgif.a" "$cache/build/giflib"/*.o
install -m 644 "$gif_src/gif_lib.h" "$prefix/include/"
cmake_build googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

echo "$stamp" >"$prefix/tarnel-deps.stamp"
echo "Windows libraries built from: ${built[*]} googletest=$gtest_version" | tee "$prefix/built-from.txt" >&2
echo "$prefix"
