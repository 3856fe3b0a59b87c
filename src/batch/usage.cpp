/*
 * Provides the batch tool's help text as one string. It documents the single-file, --out-dir and
 * compare command forms, the options, the syntax and defaults of each step, the palette file
 * formats, what goes to standard output and standard error, the exit codes, and examples. Several
 * of its figures are also defaults in code elsewhere, such as the JPEG quality of 80 and the JPEG
 * 2000 rate of 20 that encodeFile takes from saveQualitySetting. Changing a behaviour therefore
 * means changing its description here as well.
 */
#include "batch/batch.h"

namespace tarnel::batch {

// One text kept whole (over 60 lines) so that it reads as the user sees it.
std::string usageText() {
    // The raw literal with the USAGE delimiter ends only at the closing )USAGE" sequence, so the
    // quotes, braces, backslash-free paths and parentheses in the text need no escaping. Leading
    // spaces are kept exactly as written, which is what lines up the wrapped usage lines and the
    // indented option descriptions. Because the closing sequence sits on its own line, the text
    // ends with a newline.
    return R"USAGE(Usage: tarnel-batch INPUT OUTPUT [--area X,Y,W,H] [--time] [--report[=json]]
                    [--png=auto|rgb|indexed] [--palette-out=FILE] STEP...
       tarnel-batch --out-dir DIR [--jobs N] [--ext EXT] [--overwrite]
                    [OPTIONS] STEP... -- INPUT...
       tarnel-batch compare INPUT [--colors N] [--dither] [--area X,Y,W,H]
                    [--sheet SHEET.png]

Loads INPUT (PNG, JPEG, JPEG 2000, BMP, ICO or GIF, recognised by content;
of an animated GIF the first frame, with a note), applies the steps in the
order given and writes OUTPUT in the format of its extension: .png
(compression 9, see --png), .jpg/.jpeg (quality 80), .jp2 (JPEG 2000
codestream, rate 20), .bmp or .gif (GIF89a of at most 256 colours; alpha
below 128 becomes the transparent colour, the rest is opaque). Nothing is
written when anything fails. With no step the image is only converted.

Options
  --area X,Y,W,H   work only on this rectangle (image coordinates, clipped to
                   the image at every step), like a selection in the editor.
                   Rotate right/left, resize, canvas and crop always work on
                   the whole image.
  --time           print the time of the decode, of every step alone and of
                   the encode to standard error, elapsed and processor time
                   ("time blur: 10.2 ms, cpu 9.9 ms").
  --report[=text|json]
                   after each step that changes colours, print to standard
                   output: the distinct colours, PSNR against the image
                   before the step (dB, red, green and blue), the mean and
                   maximum colour difference as CIE 1976 delta E (CIELAB
                   distance, sRGB D65) and the step's time. json: one object
                   per step, {"step", "colors", "psnr_db" (null when
                   nothing changed), "mean_delta_e76", "max_delta_e76",
                   "time_ms"}.
  --png=MODE       auto (default): a palette PNG (colour type 3, 1, 2, 4 or
                   8 bits per pixel, tRNS only when some alpha is below 255)
                   when the image has at most 256 colours counting alpha,
                   else RGB/RGBA. rgb: always RGB/RGBA. indexed: always a
                   palette PNG; an image of more colours fails (exit 1).
                   The palette lists translucent colours first, then the
                   others by falling pixel count.
  --palette-out=FILE
                   also write the final image's palette to FILE in the
                   format of its extension (see Palette files): its
                   distinct colours by falling pixel count, pixels of
                   alpha 0 left out. An image of more than 256 colours
                   fails (exit 1) and neither file is written.
  --help, -h       print this text.
  --version, -v    print the version.

Steps
  quantize=METHOD[,LIMIT][,dither]
        METHOD: uniform (LIMIT = levels per channel 2..16, default 3),
        popularity, adaptive (LIMIT = colours 2..256, default 32), refined
        (LIMIT = colours 2..256, default 256: the palette of least colour
        error, alpha included in a 32-bit image), and with a fixed count:
        cga, ega, trucolor, human, neuquant, flat8, flat64, flat512,
        flat4096, lemon, berry, ocean. dither: ordered dither for uniform,
        the flat/lemon/berry/ocean masks and neuquant; error diffusion for
        popularity, adaptive, refined, cga, ega, trucolor and human.
  blur  Gaussian blur (two passes of the 1-4-6-4-1 kernel along rows and
        columns).
  effect=NAME
        edge-detect, pencil, artist, glowie, blush, spacy, spectrum,
        scratch, noise, phantom, demon, faded, x-factor, scramble,
        unscramble.
  rotate-right, rotate-left, rotate-180, flip, mirror, negative, gray
  brightness=VALUE[,hold|clamp|wrap][,ratio|equal][,proportional|flat][,CHANNELS]
        VALUE -128..128. Defaults: hold (hold ratio at limits), ratio,
        proportional, rgb. CHANNELS: the letters of the channels to change,
        e.g. rb.
  contrast=VALUE
        VALUE -100..100.
  two-colors[=THRESHOLD][,none|ordered|sierra][,RRGGBB,RRGGBB]
        THRESHOLD is the Two Colors slider, 0..256 (default 128): pixels
        whose luminance (2R+4G+B)/7 is below 256 - THRESHOLD take the first
        colour, the others the second; higher values give more of the second
        colour. Dither default none; colours default 000000,FFFFFF.
  resize=WxH
        smooth resize; sizes are forced into 16..4096.
  canvas=WxH[,ANCHOR][,RRGGBB]
        enlarge the canvas; a size below the image's is raised to it, above
        4096 lowered to 4096. ANCHOR 1..9 row by row from the top left, or
        top-left, top, top-right, left, center, right, bottom-left, bottom,
        bottom-right (default 5, center). Border colour default 000000. The
        result is a 32-bit image.
  crop=X,Y,W,H
        keep this rectangle (clipped to the image).
  count-colors
        print the number of distinct colours (of the area with --area) to
        standard output and go on.
  remap=FILE[,dither]
        map every pixel (of the area with --area) to the nearest colour of
        the palette read from FILE (see Palette files); alpha is kept.
        dither: the error diffusion of the refined method.

Palette files
  .gpl  GIMP palette: "GIMP Palette", optional Name: and Columns: lines,
        then one "R G B [name]" row per colour; # starts a comment line.
  .pal  JASC palette: "JASC-PAL", "0100", the number of colours, then one
        "R G B" row per colour.
  .act  Adobe colour table: 768 bytes (256 colours), or 772 with the number
        of colours and the transparent entry (left out of a remap).
  .hex  one RRGGBB per line, upper or lower case, an optional #; blank
        lines are skipped.
  remap also takes any image this tool loads as FILE: its distinct
  colours. A palette holds 1 to 256 colours; a file beyond that, or
  broken, fails the step (exit 1) with a message saying why.

Many files
  tarnel-batch --out-dir DIR ... STEP... -- INPUT... runs the steps on every
  INPUT and writes DIR/NAME.EXT, NAME being the input's file name without
  its extension; DIR is made when missing. The other options apply to
  every file.
  --out-dir DIR    the folder of the results.
  --jobs N         files at once, 1..64 (default: one per processor). Each
                   file in progress holds its image and the steps' working
                   copies, within the limits of a single run, so memory
                   use is at most N times that of the largest file alone.
  --ext EXT        the output format of every file: png, jpg, jpeg, jp2,
                   bmp or gif (default: each input's own extension).
  --overwrite      let an output replace its own input. Without it, and
                   always for another input, an output that is an input
                   (the same file, also under another name or link) is
                   refused, as are two inputs with one output.
  A file that fails gets one line on standard error naming it; nothing is
  written for it and the others go on. Each line of standard output and
  standard error that does not name its input starts with the input's
  name in quotes; a --report=json line gets it as its first member,
  "input". On a terminal, a progress line on standard error shows
  the files done of the total, the time left and the current file. An
  interrupt (Ctrl+C) stops at once: the outputs already complete stay, no
  partial output is left.

Compare
  tarnel-batch compare runs every method on INPUT: uniform at the level count whose cube is
  nearest N, popularity, adaptive and refined at N (--colors, 2..256,
  default 256),
  the others at their fixed counts (neuquant always learns 256), all with
  dither when --dither is given. Prints a table sorted by PSNR: method,
  colours, PSNR, mean delta E 1976, the method's time and the size of the
  result as a palette PNG ("-" when it has more than 256 colours).
  --sheet SHEET.png writes a contact sheet: the source and each result as
  tiles labelled with the method and PSNR, showing the --area rectangle of
  each (the whole image without it).

Colours are written RRGGBB, red first.

Output
  Standard output carries only the results of count-colors (one decimal
  number and a newline per step) and the --report lines, in step order, or
  the compare table. Standard error carries
  errors, warnings and notes, one line each starting "tarnel-batch: " (a
  damaged input that loads in part is a warning, an animation of which only
  the first frame loads a note), and the --time lines.

Exit status
  0  success (also after --help and --version)
  1  unreadable input, unwritable output, a failed step, or --png=indexed
     --palette-out or a .gif OUTPUT on more than 256 colours; OUTPUT is not
     written. With --out-dir: any file failed
  2  bad arguments

Examples
  tarnel-batch photo.jpg small.png resize=960x540 quantize=adaptive,64,dither
  tarnel-batch scan.png scan.png --area 0,0,200,100 blur
  tarnel-batch in.bmp out.jp2 brightness=40,clamp,equal contrast=20 count-colors
  tarnel-batch photo.jpg icon.png --report resize=64x64 quantize=popularity,16
  tarnel-batch sprite.png sprite16.png remap=console.gpl,dither --palette-out=used.hex
  tarnel-batch --out-dir small --ext png resize=960x540 quantize=adaptive,64 -- photos/*.jpg
  tarnel-batch compare photo.jpg --colors 64 --dither --area 600,300,320,240 --sheet sheet.png
)USAGE";
}

}  // namespace tarnel::batch
