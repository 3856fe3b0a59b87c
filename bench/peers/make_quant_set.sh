#!/usr/bin/env bash
# Makes the quantization quality set, bench/data/quant/*.png, again from the
# Debian packages it was taken from (bench/data/quant/SOURCES.md lists each
# image's package, path, licence and treatment). Not part of the tests or CI.
#
#   bench/peers/make_quant_set.sh [OUTPUT_FOLDER]
#
# OUTPUT_FOLDER defaults to bench/data/quant. The packages are fetched with
# apt-get download and unpacked into a scratch folder, not installed; the
# images are scaled and cropped with ImageMagick. The same package versions
# and ImageMagick give the same files.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/bench/data/quant}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnel-quant-set.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

for tool in convert /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "make_quant_set.sh: $tool is missing (apt-get install imagemagick python3-pil)" >&2; exit 1; }
done

packages=(mate-backgrounds desktop-base adwaita-icon-theme gcompris-qt-data)
(cd "$scratch" && apt-get download "${packages[@]}" >/dev/null)
for deb in "$scratch"/*.deb; do
    dpkg-deb -x "$deb" "$scratch/root"
    echo "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)"
done
src=$scratch/root/usr/share
mkdir -p "$out"

# Plain PNG without time stamps or text chunks, so that a remake gives the
# same bytes.
im() {
    local dst=$1
    shift
    convert "$@" -strip -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt "$out/$dst"
    echo "$dst: $(identify -format '%wx%h %[channels], %k colours' "$out/$dst")"
}
# Scale to cover W x H, then crop the centre.
fill() { im "$1" "$2" -resize "$3^" -gravity center -extent "$3" +repage -type TrueColor; }

nature=$src/backgrounds/mate/nature
fill photo-ladybird.png "$nature/LadyBird.jpg" 640x400
fill photo-yellowflower.png "$nature/YellowFlower.jpg" 640x400
fill photo-storm.png "$nature/Storm.jpg" 640x427
fill photo-aqua.png "$nature/Aqua.jpg" 640x400
# The clear sky above the sea: the top left corner of the photograph, unscaled.
im sky-dune.png "$nature/Dune.jpg" -crop 640x300+0+0 +repage -type TrueColor

db=$src/desktop-base
im gradient-softwaves.png "$db/softwaves-theme/grub/grub-4x3.png" -type TrueColor
im graphic-spacefun.png "$db/spacefun-theme/grub/grub-4x3.png" -type TrueColor
im graphic-emerald.png "$db/emerald-theme/grub/grub-4x3.png" -alpha off -type TrueColor
# Soft alpha: the Debian 12 logo in its glow, and a swirl of stars with glows.
im logo-emerald.png "$src/plymouth/themes/emerald/logo+emerald.png" -resize 450x480 -type TrueColorAlpha
im stars-swirlaxy.png "$src/plymouth/themes/spacefun/swirlaxy.png" -type TrueColorAlpha
im icon-gaming.png "$src/icons/Adwaita/512x512/devices/input-gaming.png" -type TrueColorAlpha

# Two paintings, each put together from the six pieces (three by two, row by
# row) of a puzzle in GCompris's resource file.
/usr/bin/python3 - "$src/gcompris-qt/rcc/paintings.rcc" "$scratch/paintings" <<'EOF'
import os, struct, sys, zlib
from PIL import Image

def rcc_files(path):
    """(path, bytes) of every file in a Qt binary resource file."""
    d = open(path, "rb").read()
    assert d[:4] == b"qres", "not a Qt resource file"
    version, tree, data, names = struct.unpack(">IIII", d[4:20])
    node = 22 if version >= 2 else 14

    def name(off):
        n, = struct.unpack(">H", d[names + off:names + off + 2])
        return d[names + off + 6:names + off + 6 + 2 * n].decode("utf-16-be")

    def walk(i, prefix):
        p = tree + i * node
        name_off, flags = struct.unpack(">IH", d[p:p + 6])
        here = name(name_off) if i else ""
        if flags & 2:  # a folder
            count, first = struct.unpack(">II", d[p + 6:p + 14])
            for c in range(first, first + count):
                yield from walk(c, prefix + here + "/" if i else "")
        else:
            off, = struct.unpack(">I", d[p + 10:p + 14])
            q = data + off
            size, = struct.unpack(">I", d[q:q + 4])
            blob = d[q + 4:q + 4 + size]
            if flags & 1:  # zlib, after the size
                blob = zlib.decompress(blob[4:])
            yield prefix + here, blob

    yield from walk(0, "")

rcc, dst = sys.argv[1:]
os.makedirs(dst, exist_ok=True)
pieces = {}
for path, blob in rcc_files(rcc):
    base = os.path.basename(path)
    if base.endswith(".webp"):
        with open(os.path.join(dst, base), "wb") as f:
            f.write(blob)
for name in ("gogh_auvert", "cassat_summertime"):
    tiles = [Image.open(os.path.join(dst, f"{name}_{i}.webp")).convert("RGB") for i in range(1, 7)]
    rows = [tiles[:3], tiles[3:]]
    width = min(sum(t.width for t in row) for row in rows)
    heights = [min(t.height for t in row) for row in rows]
    canvas = Image.new("RGB", (width, sum(heights)))
    y = 0
    for row, h in zip(rows, heights):
        x = 0
        for t in row:
            canvas.paste(t, (x, y))
            x += t.width
        y += h
    canvas.save(os.path.join(dst, name + ".png"))
EOF
im painting-vangogh.png "$scratch/paintings/gogh_auvert.png" -type TrueColor
im painting-cassatt.png "$scratch/paintings/cassat_summertime.png" -type TrueColor

du -sh "$out"
