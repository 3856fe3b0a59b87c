#!/usr/bin/env bash
# Processor time of a whole 256-colour quantization run (PNG in, PNG out):
# tarnel-batch single-threaded against pngquant at its default speed (and at
# --speed 1, the setting quant_quality.py compares with), on a 1920 x 1080 and
# a 4096 x 4096 photograph; both also on two threads, for the wall time.
# Prints a markdown table. Not part of the tests or CI.
#
#   bench/peers/quant_speed.sh TARNEL_BATCH [OUTPUT.md]
#
# QUANT_STEP (default quantize=refined,256) is tarnel's step, e.g.
# quantize=adaptive,256 for a binary without the refined method. QUANT_RUNS
# (default 5) and QUANT_RUNS_LARGE (default 2) set the hyperfine runs per
# command; QUANT_SIZES=hd limits the run to 1920 x 1080. The test images are
# made in the work folder ($QUANT_WORK, default a folder under $TMPDIR) by
# scaling and cropping photographs of mate-backgrounds, and kept for the next
# run.
set -euo pipefail

batch=${1:?usage: quant_speed.sh TARNEL_BATCH [OUTPUT.md]}
step=${QUANT_STEP:-quantize=refined,256}
runs=${QUANT_RUNS:-5}
runs_large=${QUANT_RUNS_LARGE:-2}
sizes=${QUANT_SIZES:-hd,big}
work=${QUANT_WORK:-${TMPDIR:-/tmp}/tarnel-quant-speed}
out=${2:-}

if [[ ! -x $batch ]]; then
    echo "quant_speed.sh: $batch is not an executable tarnel-batch" >&2
    exit 1
fi
batch=$(cd "$(dirname "$batch")" && pwd)/$(basename "$batch")

# Peer tool, hyperfine and the photographs, installed where missing.
packages=(imagemagick pngquant hyperfine mate-backgrounds python3)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}" >&2
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

mkdir -p "$work"
photos=/usr/share/backgrounds/mate/nature
declare -A source=([hd]="Garden.jpg 1920x1080" [big]="LadyBird.jpg 4096x4096")
# Debian's ImageMagick policy caps the pixel cache well below a 4096 x 4096
# image; a policy of our own lifts the caps.
mkdir -p "$work/magick"
cat >"$work/magick/policy.xml" <<'EOF'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
EOF
export MAGICK_CONFIGURE_PATH=$work/magick

# hyperfine SIZE NAME THREADS COMMAND...: one timed command, its JSON in the work folder.
time_cmd() {
    local key=$1 name=$2 threads=$3
    shift 3
    local n=$runs warmup=1
    [[ $key == big ]] && { n=$runs_large; warmup=0; }
    echo "[$key] $name" >&2
    TARNEL_THREADS=$threads OMP_NUM_THREADS=$threads OMP_THREAD_LIMIT=$threads \
        hyperfine -N --style none --runs "$n" --warmup "$warmup" \
        --export-json "$work/$key-$name.json" "$(printf '%q ' "$@")" >/dev/null
}

IFS=, read -r -a keys <<<"$sizes"
for key in "${keys[@]}"; do
    read -r photo size <<<"${source[$key]:?unknown size $key (hd, big)}"
    in=$work/$key.png
    if [[ ! -f $in ]]; then
        convert "$photos/$photo" -resize "$size^" -gravity center -extent "$size" +repage -type TrueColor "$in"
    fi
    o=$work/$key-out
    # Once untimed: a step this binary does not know stops here with its message.
    if ! err=$(TARNEL_THREADS=1 "$batch" "$in" "$o-t.png" "$step" 2>&1); then
        echo "quant_speed.sh: tarnel-batch failed on '$step':" >&2
        echo "  $err" >&2
        echo "A binary without this method can be timed with e.g. QUANT_STEP=quantize=adaptive,256." >&2
        exit 1
    fi
    time_cmd "$key" tarnel-1 1 "$batch" "$in" "$o-t.png" "$step"
    time_cmd "$key" tarnel-2 2 "$batch" "$in" "$o-t.png" "$step"
    time_cmd "$key" tarnel-copy 1 "$batch" "$in" "$o-c.png"
    time_cmd "$key" pngquant 1 pngquant --force --output "$o-p.png" 256 "$in"
    time_cmd "$key" pngquant-s1 1 pngquant --force --speed 1 --output "$o-p1.png" 256 "$in"
    # Debian's libimagequant is built with OpenMP.
    time_cmd "$key" pngquant-2 2 pngquant --force --output "$o-p.png" 256 "$in"
done

table=$(/usr/bin/python3 - "$work" "$step" "$sizes" "$runs" "$runs_large" "$(pngquant --version)" <<'EOF'
import json, os, statistics, sys

work, step, sizes, runs, runs_large, pq = sys.argv[1:]
names = {"hd": "1920 x 1080 (Garden.jpg)", "big": "4096 x 4096 (LadyBird.jpg)"}
rows = [("tarnel-1", f"tarnel `{step}`, 1 thread"),
        ("tarnel-2", f"tarnel `{step}`, 2 threads"),
        ("tarnel-copy", "tarnel PNG -> PNG, no step (writes RGB, not a palette), 1 thread"),
        ("pngquant", "`pngquant 256` (default speed 4)"),
        ("pngquant-s1", "`pngquant --speed 1 256`"),
        ("pngquant-2", "`pngquant 256`, 2 OpenMP threads")]
print(f"Whole runs, PNG in and PNG out, timed with hyperfine ({runs} runs; {runs_large} at 4096 x 4096). "
      f"CPU = mean user + system time, wall = median elapsed time, in ms; TARNEL_THREADS and "
      f"OMP_NUM_THREADS as given. pngquant {pq}. *CPU / tarnel* = the row's CPU time over tarnel's "
      "single-threaded run (> 1: tarnel uses less).")
print()
print("| image | command | CPU | wall | CPU / tarnel |")
print("|---|---|---:|---:|---:|")
for key in sizes.split(","):
    base = None
    for name, label in rows:
        with open(os.path.join(work, f"{key}-{name}.json")) as f:
            r = json.load(f)["results"][0]
        cpu = (r["user"] + r["system"]) * 1000.0
        wall = statistics.median(r["times"]) * 1000.0
        if base is None:
            base = cpu
        print(f"| {names[key]} | {label} | {cpu:.0f} | {wall:.0f} | {cpu / base:.2f} |")
EOF
)
echo "$table"
if [[ -n $out ]]; then
    echo "$table" >"$out"
    echo "written $out" >&2
fi
