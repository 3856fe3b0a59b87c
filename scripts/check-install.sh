#!/usr/bin/env bash
# Installs a release build into a temporary prefix and makes its Debian
# package, then checks both: the file list, the desktop entry, the
# metainfo, the manual pages (their sections and synopsis, read by man),
# the installed programs, the package's control fields and lintian. Takes seconds on a built tree:
#   scripts/check-install.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

icon_sizes=(16 24 32 48 64 128 256)
expected=(
  bin/tarnel
  bin/tarnel-batch
  share/applications/tarnel.desktop
  share/icons/hicolor/scalable/apps/tarnel.svg
  share/doc/tarnel/changelog.gz
  share/doc/tarnel/copyright
  share/man/man1/tarnel-batch.1.gz
  share/man/man1/tarnel.1.gz
  share/metainfo/org.tarnel.tarnel.metainfo.xml
)
for size in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/tarnel.png"); done
want=$(printf '%s\n' "${expected[@]}" | sort)

# 1. cmake --install
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[ "$got" = "$want" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$want") <(echo "$got"))"

desktop-file-validate "$prefix/share/applications/tarnel.desktop"
grep -q '^Categories=.*Graphics;.*RasterGraphics;' "$prefix/share/applications/tarnel.desktop" ||
  fail "desktop entry lacks the Graphics and RasterGraphics categories"
for type in image/png image/jpeg image/jp2 image/x-jp2-codestream image/bmp image/vnd.microsoft.icon image/gif; do
  grep -q "^MimeType=.*$type;" "$prefix/share/applications/tarnel.desktop" || fail "desktop entry lacks $type"
done
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.tarnel.tarnel.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.tarnel.tarnel.metainfo.xml"
for size in "${icon_sizes[@]}"; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/tarnel.png" | grep -q "PNG image data, $size x $size" ||
    fail "icon tarnel.png of ${size}x${size} has another size"
done

# The installed programs answer without a display; the manual pages hold
# their help texts.
version=$(sed -n 's/^project(Tarnel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$(env -u DISPLAY "$prefix/bin/tarnel" --version)" = "tarnel $version" ] || fail "tarnel --version"
[ "$("$prefix/bin/tarnel-batch" --version)" = "tarnel-batch $version" ] || fail "tarnel-batch --version"
# Each page has exactly the sections of its help text, in order, and its
# synopsis holds every usage line of the help text.
declare -A sections=(
  [tarnel]="NAME SYNOPSIS DESCRIPTION OPTIONS FILES EXIT_STATUS SEE_ALSO"
  [tarnel-batch]="NAME SYNOPSIS DESCRIPTION OPTIONS STEPS PALETTE_FILES MANY_FILES COMPARE OUTPUT EXIT_STATUS EXAMPLES"
)
for program in tarnel tarnel-batch; do
  help=$("$prefix/bin/$program" --help)
  page=$(MANWIDTH=200 man --warnings -l "$prefix/share/man/man1/$program.1.gz" 2>"$work/man-warnings")
  [ ! -s "$work/man-warnings" ] || fail "$program.1: $(cat "$work/man-warnings")"
  got=$(sed -n 's/^\([A-Z][A-Z ]*\)$/\1/p' <<<"$page" | tr ' ' _ | xargs)
  [ "$got" = "${sections[$program]}" ] || fail "$program.1 has the sections $got, not ${sections[$program]}"
  synopsis=$(sed -n '/^SYNOPSIS$/,/^DESCRIPTION$/p' <<<"$page" | sed '1d;$d;/^$/d' | sed 's/^ *//')
  usage=$(sed -n '1,/^$/p' <<<"$help" | sed '/^$/d;s/^Usage: //;s/^ *//')
  [ "$synopsis" = "$usage" ] || fail "$program.1 SYNOPSIS is not the usage:"$'\n'"$(diff <(echo "$usage") <(echo "$synopsis"))"
done
rc=0; "$prefix/bin/tarnel-batch" >/dev/null 2>&1 || rc=$?
[ "$rc" = 2 ] || fail "tarnel-batch without arguments exits $rc, not 2"

# 2. The Debian package
deb=$(scripts/package.sh "$build" | tail -n 1)
listing=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort)
[ "$listing" = "$want" ] || fail "package files differ:"$'\n'"$(diff <(echo "$want") <(echo "$listing"))"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "package section is not graphics"
[ "$(dpkg-deb -f "$deb" Package)" = tarnel ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libpng16-16 libjpeg62-turbo libopenjp2-7 libgif7 libstdc++6 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || fail "package Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "package description has no long text"
[ "$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/tarnel.1.gz | gzip -dc | head -c 3)" = ".TH" ] ||
  fail "the packaged tarnel.1.gz is not a compressed manual page"

# lintian: no error and no warning. What it still says is informational
# (I:) and comes from the build's own flags, not from the package: the
# .comment section the compiler writes (binary-has-unneeded-section), no
# -Wl,-z,now (hardening-no-bindnow) and no -D_FORTIFY_SOURCE
# (hardening-no-fortify-functions).
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null) || fail "lintian failed:"$'\n'"$lintian_out"
left=$(grep -E '^[EW]: ' <<<"$lintian_out" || true)
[ -z "$left" ] || fail "lintian:"$'\n'"$left"
echo "check-install: $(wc -l <<<"$want") files installed and packaged in $(basename "$deb")"
