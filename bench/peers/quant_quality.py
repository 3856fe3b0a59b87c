#!/usr/bin/python3
"""Quantization quality against pngquant --speed 1 (its best setting) on the
image set in bench/data/quant (see SOURCES.md there), at 16, 64 and 256
colours, without and with dithering. Not part of the tests or CI.

    bench/peers/quant_quality.py TARNEL_BATCH [--step 'quantize=refined,{n}']
        [--quick] [--detail] [--only NAME,...] [--jobs N] [--work FOLDER]

Each result is measured against its source: PSNR over R, G and B, and the
mean CIE 1976 colour difference (sRGB -> CIELAB, D65). A dithered result is
measured after the same Gaussian blur (sigma 1 pixel, radius 3, edges
clamped) of source and result, so that a dither that keeps the local mean is
counted as the eye sees it. When the source or the result has any alpha
below 255, both are composited over mid grey, black and white: the PSNR is
that of the mean of the three squared errors, the colour difference the
mean of the three, so that alpha errors count. A result with more distinct
RGBA colours than asked for is reported with a warning.

Both tools run single-threaded (TARNEL_THREADS=1, OMP_NUM_THREADS=1). The
pngquant results and their measures are cached in the work folder, keyed by
the source's content, the settings and pngquant's version; tarnel's are made
on every run in a private folder, so several runs may share a work folder.
"""
import argparse
import concurrent.futures
import hashlib
import json
import math
import os
import resource
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def shown_folder(path):
    """The folder as the table names it: relative to the checkout when inside it."""
    full = os.path.abspath(path)
    inside = os.path.commonpath([full, ROOT]) == ROOT
    return os.path.relpath(full, ROOT) if inside else path
IMAGES = os.path.join(ROOT, "bench", "data", "quant")
TOOL_ENV = dict(os.environ, TARNEL_THREADS="1", OMP_NUM_THREADS="1", OMP_THREAD_LIMIT="1")
# Bump when a measure changes, so that cached pngquant measures are redone.
MEASURE_VERSION = 1
PSNR_CAP = 99.0  # an exact result counts as this, so that means stay finite


# --- measures ---------------------------------------------------------------

def _gaussian_kernel(sigma=1.0, radius=3):
    x = np.arange(-radius, radius + 1, dtype=np.float64)
    k = np.exp(-(x * x) / (2.0 * sigma * sigma))
    return k / k.sum()


KERNEL = _gaussian_kernel()


def blur(img):
    """Separable Gaussian blur of an H x W x C float array, edges clamped."""
    r = len(KERNEL) // 2
    h, w = img.shape[:2]
    p = np.pad(img, ((0, 0), (r, r), (0, 0)), mode="edge")
    rows = sum(KERNEL[i] * p[:, i:i + w] for i in range(len(KERNEL)))
    p = np.pad(rows, ((r, r), (0, 0), (0, 0)), mode="edge")
    return sum(KERNEL[i] * p[i:i + h] for i in range(len(KERNEL)))


def srgb_to_lab(rgb):
    """H x W x 3 sRGB values 0..255 -> CIELAB (D65)."""
    c = rgb / 255.0
    lin = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    m = np.array([[0.4124564, 0.3575761, 0.1804375],
                  [0.2126729, 0.7151522, 0.0721750],
                  [0.0193339, 0.1191920, 0.9503041]])
    xyz = lin @ m.T / np.array([0.95047, 1.0, 1.08883])
    e = 216.0 / 24389.0
    f = np.where(xyz > e, np.cbrt(xyz), (24389.0 / 27.0 * xyz + 16.0) / 116.0)
    return np.stack([116.0 * f[..., 1] - 16.0, 500.0 * (f[..., 0] - f[..., 1]),
                     200.0 * (f[..., 1] - f[..., 2])], axis=-1)


def load_rgba(path):
    with Image.open(path) as im:
        return np.asarray(im.convert("RGBA"), dtype=np.uint8)


def distinct_colours(rgba):
    packed = rgba.astype(np.uint32)
    packed = packed[..., 0] | packed[..., 1] << 8 | packed[..., 2] << 16 | packed[..., 3] << 24
    return int(np.unique(packed).size)


def views(rgba, translucent):
    """The float RGB images to compare: the image itself, or composited over
    mid grey, black and white."""
    rgb = rgba[..., :3].astype(np.float64)
    if not translucent:
        return [rgb]
    a = rgba[..., 3:4].astype(np.float64) / 255.0
    return [rgb * a + bg * (1.0 - a) for bg in (128.0, 0.0, 255.0)]


def measure(source, result, dithered):
    """(PSNR dB, mean delta E 1976, distinct colours of result)."""
    if source.shape != result.shape:
        raise ValueError(f"size {result.shape[1]}x{result.shape[0]}, source {source.shape[1]}x{source.shape[0]}")
    translucent = bool((source[..., 3] < 255).any() or (result[..., 3] < 255).any())
    mses, des = [], []
    for s, r in zip(views(source, translucent), views(result, translucent)):
        if dithered:
            s, r = blur(s), blur(r)
        mses.append(float(np.mean((s - r) ** 2)))
        des.append(float(np.mean(np.linalg.norm(srgb_to_lab(s) - srgb_to_lab(r), axis=-1))))
    mse = sum(mses) / len(mses)
    psnr = PSNR_CAP if mse <= 0 else min(PSNR_CAP, 10.0 * math.log10(255.0 * 255.0 / mse))
    return psnr, sum(des) / len(des), distinct_colours(result)


# --- running the tools --------------------------------------------------------

def run_timed(argv):
    """Runs argv with the single-thread environment; returns (returncode,
    stderr, processor seconds). A worker runs one tool at a time, so the
    change of its children's usage is that run's."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    r = subprocess.run(argv, env=TOOL_ENV, capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return r.returncode, r.stderr.strip(), cpu


def tarnel_step(template, n, dither):
    step = template.replace("{n}", str(n))
    return step + ",dither" if dither else step


def pngquant_version():
    r = subprocess.run(["pngquant", "--version"], capture_output=True, text=True)
    return (r.stdout or r.stderr).strip()


def file_hash(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:16]


def pngquant_result(task, source):
    """pngquant's measures for one case, from the cache or made now."""
    src, n, dither, cache, version = task["src"], task["n"], task["dither"], task["cache"], task["pq_version"]
    key = hashlib.sha256(f"{file_hash(src)} {n} {dither} {version} {MEASURE_VERSION}".encode()).hexdigest()[:20]
    meta = os.path.join(cache, key + ".json")
    if os.path.exists(meta):
        with open(meta) as f:
            return json.load(f)
    out = os.path.join(cache, key + ".png")
    # A private name, then a rename: runs sharing the cache never see half a file.
    tmp = f"{out}.{os.getpid()}.tmp.png"
    argv = ["pngquant", "--force", "--speed", "1", "--quality=0-100"] + ([] if dither else ["--nofs"]) + \
           ["--output", tmp, str(n), src]
    code, err, cpu = run_timed(argv)
    if code != 0:
        return {"error": f"pngquant exit {code}: {err.splitlines()[-1] if err else ''}"}
    try:
        psnr, de, colours = measure(source, load_rgba(tmp), dither)
    except (OSError, ValueError) as e:
        return {"error": f"pngquant's result: {e}"}
    os.replace(tmp, out)
    entry = {"psnr": psnr, "de": de, "colours": colours, "cpu": cpu}
    with open(meta + f".{os.getpid()}.tmp", "w") as f:
        json.dump(entry, f)
    os.replace(meta + f".{os.getpid()}.tmp", meta)
    return entry


def run_case(task):
    source = load_rgba(task["src"])
    row = {"image": task["name"], "n": task["n"], "dither": task["dither"]}
    out = os.path.join(task["out"], f"{task['name']}-{task['n']}{'d' if task['dither'] else ''}.png")
    step = tarnel_step(task["step"], task["n"], task["dither"])
    code, err, cpu = run_timed([task["batch"], task["src"], out, step])
    if code != 0:
        row["tarnel"] = {"error": f"tarnel-batch exit {code}: {err.splitlines()[-1] if err else ''}"}
    else:
        try:
            psnr, de, colours = measure(source, load_rgba(out), task["dither"])
            row["tarnel"] = {"psnr": psnr, "de": de, "colours": colours, "cpu": cpu}
        except (OSError, ValueError) as e:
            row["tarnel"] = {"error": f"tarnel's result: {e}"}
    row["pngquant"] = pngquant_result(task, source)
    return row


# --- report ---------------------------------------------------------------

def mean(values):
    return sum(values) / len(values) if values else float("nan")


def summary(rows, colour_counts):
    lines = ["| colours | dither | PSNR tarnel | PSNR pngquant | PSNR diff | dE tarnel | dE pngquant | dE diff "
             "| tarnel better PSNR | worst PSNR diff | CPU s tarnel | CPU s pngquant |",
             "|---:|---|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|"]
    for n in colour_counts:
        for dither in (False, True):
            group = [r for r in rows if r["n"] == n and r["dither"] == dither
                     and "psnr" in r["tarnel"] and "psnr" in r["pngquant"]]
            if not group:
                continue
            t_psnr = mean([r["tarnel"]["psnr"] for r in group])
            p_psnr = mean([r["pngquant"]["psnr"] for r in group])
            t_de = mean([r["tarnel"]["de"] for r in group])
            p_de = mean([r["pngquant"]["de"] for r in group])
            diffs = [(r["tarnel"]["psnr"] - r["pngquant"]["psnr"], r["image"]) for r in group]
            worst = min(diffs)
            better = sum(1 for d, _ in diffs if d > 0)
            lines.append(
                f"| {n} | {'dither' if dither else 'none'} | {t_psnr:.2f} | {p_psnr:.2f} | {t_psnr - p_psnr:+.2f} "
                f"| {t_de:.3f} | {p_de:.3f} | {t_de - p_de:+.3f} | {better}/{len(group)} "
                f"| {worst[0]:+.2f} ({worst[1]}) | {sum(r['tarnel']['cpu'] for r in group):.2f} "
                f"| {sum(r['pngquant']['cpu'] for r in group):.2f} |")
    return lines


def detail(rows):
    lines = ["| image | colours | dither | PSNR tarnel | PSNR pngquant | PSNR diff | dE tarnel | dE pngquant "
             "| colours used tarnel / pngquant |",
             "|---|---:|---|---:|---:|---:|---:|---:|---:|"]
    for r in sorted(rows, key=lambda r: (r["image"], r["n"], r["dither"])):
        t, p = r["tarnel"], r["pngquant"]
        if "error" in t or "error" in p:
            lines.append(f"| {r['image']} | {r['n']} | {'dither' if r['dither'] else 'none'} | "
                         f"{t.get('error', '')} {p.get('error', '')} | | | | | |")
            continue
        lines.append(f"| {r['image']} | {r['n']} | {'dither' if r['dither'] else 'none'} | {t['psnr']:.2f} "
                     f"| {p['psnr']:.2f} | {t['psnr'] - p['psnr']:+.2f} | {t['de']:.3f} | {p['de']:.3f} "
                     f"| {t['colours']} / {p['colours']} |")
    return lines


# --- driver -----------------------------------------------------------------

def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("batch", help="the tarnel-batch binary")
    p.add_argument("--step", default="quantize=refined,{n}",
                   help="tarnel's step, {n} = the colour count; ',dither' is added for the dithered runs "
                        "(default %(default)s; e.g. 'quantize=adaptive,{n}')")
    p.add_argument("--colors", default="16,64,256", help="colour counts (default %(default)s)")
    p.add_argument("--quick", action="store_true", help="16 and 256 colours only")
    p.add_argument("--no-dither", action="store_true", help="skip the dithered runs")
    p.add_argument("--only", help="comma-separated parts of image names to keep")
    p.add_argument("--detail", action="store_true", help="also print every image's figures")
    p.add_argument("--images", default=IMAGES, help="folder of source PNGs (default bench/data/quant)")
    p.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "tarnel-quant-quality"),
                   help="work folder holding the pngquant cache (default %(default)s)")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="cases run at once (default: cores)")
    p.add_argument("--keep", action="store_true", help="keep tarnel's results (their folder is printed)")
    args = p.parse_args()

    batch = os.path.abspath(args.batch)
    if not os.access(batch, os.X_OK):
        sys.exit(f"quant_quality: {args.batch} is not an executable tarnel-batch")
    if not shutil.which("pngquant"):
        sys.exit("quant_quality: pngquant is missing (apt-get install pngquant)")
    if "{n}" not in args.step:
        sys.exit("quant_quality: --step must contain {n}, the colour count")
    colour_counts = [16, 256] if args.quick else [int(c) for c in args.colors.split(",")]
    dithers = [False] if args.no_dither else [False, True]
    names = sorted(f for f in os.listdir(args.images) if f.endswith(".png"))
    if args.only:
        keep = args.only.split(",")
        names = [f for f in names if any(k in f for k in keep)]
    if not names:
        sys.exit(f"quant_quality: no PNG images in {args.images}")

    cache = os.path.join(args.work, "pngquant")
    os.makedirs(cache, exist_ok=True)
    out = tempfile.mkdtemp(prefix="tarnel-", dir=args.work)
    try:
        # One case first, so that a step this binary does not know stops the
        # run with tarnel's own message instead of a table of failures.
        probe = tarnel_step(args.step, colour_counts[0], False)
        code, err, _ = run_timed([batch, os.path.join(args.images, names[0]), os.path.join(out, "probe.png"), probe])
        if code != 0:
            sys.exit(f"quant_quality: tarnel-batch failed on '{probe}' (exit {code}):\n  {err}\n"
                     "A binary without this method can be measured with e.g. --step 'quantize=adaptive,{n}'.")
        version = pngquant_version()
        tasks = [{"src": os.path.join(args.images, f), "name": f[:-4], "n": n, "dither": d, "batch": batch,
                  "step": args.step, "out": out, "cache": cache, "pq_version": version}
                 for f in names for n in colour_counts for d in dithers]
        # Largest colour counts first: they take longest.
        tasks.sort(key=lambda t: -t["n"])
        rows = []
        with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            for row in pool.map(run_case, tasks):
                rows.append(row)
                for tool in ("tarnel", "pngquant"):
                    r = row[tool]
                    if "error" in r:
                        print(f"warning: {row['image']} {row['n']} {tool}: {r['error']}", file=sys.stderr)
                    elif r["colours"] > row["n"]:
                        print(f"warning: {row['image']} {row['n']}{' dither' if row['dither'] else ''}: {tool} "
                              f"gave {r['colours']} distinct RGBA colours", file=sys.stderr)
    finally:
        if args.keep:
            print(f"tarnel's results: {out}", file=sys.stderr)
        else:
            shutil.rmtree(out, ignore_errors=True)

    print(f"tarnel `{args.step}` (`,dither` added for the dither rows) against `pngquant --speed 1` "
          f"({version}; `--nofs` for the rows without dither), {len(names)} images from {shown_folder(args.images)}.")
    print("PSNR in dB over R, G, B; dE = mean CIE 1976 delta E; dither rows measured after a Gaussian blur "
          "(sigma 1) of source and result; translucent images composited over grey, black and white. "
          "diff = tarnel - pngquant (PSNR: higher is better; dE: lower is better). "
          "CPU s = processor time of all the group's runs.")
    print()
    print("\n".join(summary(rows, colour_counts)))
    if args.detail:
        print()
        print("\n".join(detail(rows)))


if __name__ == "__main__":
    main()
