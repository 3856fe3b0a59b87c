#!/usr/bin/env bash
# Throughput of tarnel-batch on a folder of 1920 x 1080 photographs: one
# file at a time (--jobs 1) against two at once (--jobs 2), for two
# pipelines: 64 colours with error diffusion to a palette PNG (about half a
# second a file, most of it the PNG encoder), and half size, gray and
# contrast to JPEG (about 35 ms a file). The two job counts run in turns,
# so that a drift in the machine's speed touches both alike; printed are
# the elapsed times, the files per second and the ratio of the two, as
# medians over the turns, and the processor time of each. Not part of the
# tests or CI.
#
#   bench/peers/many_files.sh [TARNEL_BATCH]
#
# The folder holds the 12 photographs of the mate-backgrounds package
# (bench/peers/run.sh installs it) resized to 1920 x 1080, each also
# mirrored, flipped and turned: 48 JPEG files. MANY_RUNS (default 5) sets
# the turns. On a machine shared with other work, run it in a session of
# its own with a high autogroup weight (as root):
#   setsid bash -c 'echo -20 > /proc/self/autogroup; exec bench/peers/many_files.sh'
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
batch=$(realpath "${1:-$here/../../build/src/tarnel-batch}")
photos=/usr/share/backgrounds/mate/nature
work=${TMPDIR:-/tmp}/tarnel-many-files-bench
if [[ ! -d $photos ]]; then
    echo "many_files.sh: needs the mate-backgrounds photographs (bench/peers/run.sh installs them)" >&2
    exit 1
fi
rm -rf "$work"
mkdir -p "$work/photos"
for photo in "$photos"/*.jpg; do
    name=$(basename "$photo" .jpg)
    "$batch" "$photo" "$work/photos/$name.jpg" resize=1920x1080
    for turn in mirror flip rotate-180; do
        "$batch" "$photo" "$work/photos/$name-$turn.jpg" resize=1920x1080 "$turn"
    done
done
echo "$(ls "$work/photos" | wc -l) photos of 1920 x 1080 on $(nproc) processors," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"

/usr/bin/python3 - "$batch" "$work" "${MANY_RUNS:-5}" <<'PY'
import os, resource, statistics, subprocess, sys, time
batch, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
photos = sorted(os.path.join(work, "photos", f) for f in os.listdir(os.path.join(work, "photos")))
pipelines = {"palette PNG": ["--ext", "png", "quantize=adaptive,64,dither"],
             "JPEG": ["--ext", "jpg", "resize=960x540", "gray", "contrast=20"]}

def run(jobs, steps, out):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run([batch, "--out-dir", out, "--jobs", str(jobs)] + steps + ["--"] + photos, check=True)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return elapsed, after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime

for name, steps in pipelines.items():
    times = {1: [], 2: []}
    cpu = {1: [], 2: []}
    for turn in range(runs + 1):
        for jobs in (1, 2):
            elapsed, used = run(jobs, steps, os.path.join(work, f"out-{jobs}"))
            if turn > 0:  # the first turn warms the caches
                times[jobs].append(elapsed)
                cpu[jobs].append(used)
    outputs = sorted(os.listdir(os.path.join(work, "out-1")))
    same = all(open(os.path.join(work, "out-1", f), "rb").read() == open(os.path.join(work, "out-2", f), "rb").read()
               for f in outputs)
    ratios = [a / b for a, b in zip(times[1], times[2])]
    one, two = statistics.median(times[1]), statistics.median(times[2])
    print(f"{name}: --jobs 1 {one:.2f} s ({len(photos) / one:.1f} files/s, cpu {statistics.median(cpu[1]):.2f} s), "
          f"--jobs 2 {two:.2f} s ({len(photos) / two:.1f} files/s, cpu {statistics.median(cpu[2]):.2f} s): "
          f"{statistics.median(ratios):.2f}x (turns {min(ratios):.2f}x .. {max(ratios):.2f}x)"
          + ("" if same else "; THE OUTPUTS DIFFER"))
PY
