#!/usr/bin/env bash
# Checks that tarnel-batch built for Windows (run under wine) writes the same
# files as the Linux build: for a photo, conversions to PNG, BMP and JPEG 2000
# and a quantization to a palette PNG must give the same bytes; a JPEG must
# decode to the same pixels in both programs, whichever wrote it. The
# Windows program writes into a folder whose name has spaces and letters
# beyond ASCII.
#   scripts/check-windows-batch.sh LINUX_BUILD WINDOWS_BUILD [PHOTO...]
# PHOTO defaults to the test photo and, where present, the corpus's flower.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux="$(cd "$1" && pwd)/src/tarnel-batch"
windows="$(cd "$2" && pwd)/src/tarnel-batch.exe"
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wine turns the command line into UTF-16 by the locale.
export LC_ALL=C.UTF-8

photos=("$@")
if [ ${#photos[@]} -eq 0 ]; then
  # The test photo (a PAM, which tarnel-batch does not read) as a 24-bit BMP.
  python3 - "$root/tests/data/photo.pam" "$work/photo.bmp" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
header, pixels = data.split(b'ENDHDR\n', 1)
fields = dict(line.split(' ', 1) for line in header.decode().splitlines()[1:])
w, h, depth = int(fields['WIDTH']), int(fields['HEIGHT']), int(fields['DEPTH'])
stride = (w * 3 + 3) & ~3
rows = []
for y in reversed(range(h)):
    row = bytearray()
    for x in range(w):
        p = pixels[(y * w + x) * depth:(y * w + x) * depth + 3]
        row += bytes((p[2], p[1], p[0]))
    rows.append(bytes(row) + b'\0' * (stride - w * 3))
body = b''.join(rows)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
open(sys.argv[2], 'wb').write(b'BM' + struct.pack('<IHHI', 54 + len(body), 0, 0, 54) + info + body)
PY
  photos=("$work/photo.bmp")
  flower="$root/../shared/corpus/jpeg/flower.jpg"
  [ -f "$flower" ] && photos+=("$flower")
fi

win_dir="$work/Fotos mit Ärger 写真"
mkdir -p "$win_dir" "$work/linux"
on_windows() { "$root/scripts/wine-run.sh" "$windows" "$@"; }
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for photo in "${photos[@]}"; do
  name=$(basename "${photo%.*}")
  failed_before=$failures
  # Conversions, and one run of steps that ends in a palette PNG.
  jobs=("$name.png" "$name.bmp" "$name.jp2" "$name.jpg" "$name-quantized.png quantize=adaptive,64,dither blur")
  for job in "${jobs[@]}"; do
    read -r out steps <<<"$job"
    # shellcheck disable=SC2086
    "$linux" "$photo" "$work/linux/$out" $steps
    # shellcheck disable=SC2086
    on_windows "$photo" "$win_dir/Bild $out" $steps
    case "$out" in
      *.jpg)
        # Both programs decode both files: four times the same pixels.
        "$linux" "$work/linux/$out" "$work/linux/$out.l.bmp"
        "$linux" "$win_dir/Bild $out" "$work/linux/$out.w.bmp"
        on_windows "$work/linux/$out" "$win_dir/$out.l.bmp"
        on_windows "$win_dir/Bild $out" "$win_dir/$out.w.bmp"
        for decoded in "$work/linux/$out.w.bmp" "$win_dir/$out.l.bmp" "$win_dir/$out.w.bmp"; do
          cmp -s "$work/linux/$out.l.bmp" "$decoded" || fail "$out: $(basename "$decoded") has other pixels"
        done
        ;;
      *)
        cmp -s "$work/linux/$out" "$win_dir/Bild $out" || fail "$out differs between Linux and Windows"
        ;;
    esac
  done
  [ "$failures" -eq "$failed_before" ] &&
    echo "$name: PNG, BMP, JPEG 2000, palette PNG and JPEG pixels the same on Linux and Windows"
done
[ "$failures" -eq 0 ]
