#!/usr/bin/env bash
# Checks the Windows package (scripts/package-windows.sh) under wine on a
# private X display, as a person would use it: unpacked into a folder whose
# name has a space and letters beyond ASCII, the editor's window
# "Tarnel_2.0 (x64) " appears with its menus and toolbar; a photo is loaded
# through Load image, quantized in the Quantize Colors window and saved
# through Save image as a JPEG; at the end Tarnel.prefs is in the user's
# profile folder, every line ended by CR LF, LastPath the photo's folder.
#   scripts/check-windows-ui.sh ZIP [SHOTS_DIR [PHOTO]]
# Screenshots of the steps go to SHOTS_DIR (default: beside the zip).
# Uses display :$TARNEL_CHECK_DISPLAY (default 95; an Xvfb is started there
# unless one runs) and the wine prefix $TARNEL_WINE_UI_PREFIX (default
# ~/.cache/tarnel-win64-ui/wine, made on first use).
# Needs wine, Xvfb, xdotool and ImageMagick (import, identify).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
zip=$(realpath "$1")
shots=$(realpath -m "${2:-$(dirname "$zip")/shots}")
photo=$(realpath "${3:-$root/../shared/corpus/jpeg/flower.jpg}")
display=${TARNEL_CHECK_DISPLAY:-95}
export WINEPREFIX="${TARNEL_WINE_UI_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel-win64-ui/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=":$display" LC_ALL=C.UTF-8
mkdir -p "$shots"
work=$(mktemp -d)
xvfb="" app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
step() { printf '%(%T)T %s\n' -1 "$*"; }
fail() {
  echo "FAIL: $*" >&2
  shot failed
  exit 1
}
shot() { import -window root "$shots/$1.png" 2>/dev/null || true; }

if [ ! -S "/tmp/.X11-unix/X$display" ]; then
  Xvfb ":$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  step "making the wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi
# The profile folder; wine links its Pictures to the Linux home folder,
# which this check leaves alone: a folder of its own instead.
profile="$WINEPREFIX/drive_c/users/$(id -un)"
pictures="$profile/Pictures"
[ -L "$pictures" ] && rm "$pictures"
mkdir -p "$pictures"
rm -f "$profile/Tarnel.prefs" "$pictures"/photo*
cp "$photo" "$pictures/photo.jpg"

folder="$work/Programme für Bilder"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
exe=$(echo "$folder"/tarnel-*-win64/tarnel.exe)

# Waits for a window whose name matches; prints its id.
window() {  # pattern [seconds]
  local id
  for _ in $(seq $((${2:-30} * 5))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && echo "$id" && return
    sleep 0.2
  done
  return 1
}
gone() {  # pattern [seconds]
  for _ in $(seq $((${2:-30} * 5))); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
# Clicks at a position inside a window (its top-left corner is 0,0).
click() {  # window x y [button]
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click "${4:-1}"
  sleep 0.5
}
# Types a file name into the requester that is open, then Return.
answer_requester() {  # title name
  local dialog
  dialog=$(window "^$1\$" 30) || fail "no \"$1\" requester"
  sleep 2
  xdotool windowactivate "$dialog" 2>/dev/null || true
  # The name field may hold a name already: replaced.
  xdotool key ctrl+a
  xdotool type --delay 40 "$2"
  sleep 0.5
  xdotool key Return
  gone "^$1\$" 20 || fail "the \"$1\" requester stayed open"
}

step "starting $exe"
start=$(date +%s)
(cd "$folder" && wine "$exe" >"$work/tarnel.log" 2>&1) &
app=$!
main=$(window '^Tarnel_2\.0 \(x64\) $' 120) || fail "no window \"Tarnel_2.0 (x64) \" within 120 s"
step "the window \"Tarnel_2.0 (x64) \" appeared after $(($(date +%s) - start)) s"
sleep 3
shot windows-start

# The menu bar: File open, then Colors.
click "$main" 14 9
sleep 1
shot windows-file-menu
xdotool key Escape
sleep 0.5

step "load image"
click "$main" 400 200
xdotool key ctrl+l
answer_requester 'Select image to process' 'photo.jpg'
sleep 3
shot windows-loaded

step "quantize"
click "$main" 14 9
xdotool key --delay 150 Right Right Right Right Return
quantize=$(window '^Quantize Colors$' 20) || fail "no Quantize Colors window"
sleep 2
# The tool window's own caption is above its controls.
caption=20
click "$quantize" 40 $((185 + caption))  # Test
sleep 4
shot windows-quantize
click "$quantize" 40 $((225 + caption))  # Apply
sleep 3
click "$quantize" 115 $((225 + caption)) # Exit
gone '^Quantize Colors$' 10 || fail "the Quantize Colors window stayed open"

step "save image"
click "$main" 400 200
xdotool key ctrl+s
# Windows' requester adds the extension of the file type chosen (JPEG, the
# loaded file's) to a name that has another one: the name alone.
answer_requester 'Save image' 'photo quantized'
for _ in $(seq 50); do [ -s "$pictures/photo quantized.jpg" ] && break; sleep 0.2; done
[ -s "$pictures/photo quantized.jpg" ] || fail "no photo quantized.jpg in $pictures"
step "saved: $(identify "$pictures/photo quantized.jpg" | cut -d' ' -f2-4), $(identify -format '%k colours' "$pictures/photo quantized.jpg")"
sleep 1
shot windows-saved

step "quit"
click "$main" 400 200
xdotool key ctrl+q
if ask=$(window '^End Program$' 5); then
  xdotool windowactivate "$ask" 2>/dev/null || true
  xdotool key Return
fi
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
kill -0 "$app" 2>/dev/null && fail "the editor did not end"
app=""

prefs="$profile/Tarnel.prefs"
[ -f "$prefs" ] || fail "no Tarnel.prefs in $profile"
lines=$(tr -cd '\n' <"$prefs" | wc -c)
crlf=$(grep -c $'\r$' "$prefs" || true)
if [ "$lines" -eq 0 ] || [ "$lines" != "$crlf" ] || [ "$(tail -c 2 "$prefs" | od -An -c | tr -d ' ')" != '\r\n' ]; then
  fail "Tarnel.prefs has lines not ended by CR LF: $(od -c "$prefs" | head -n 5)"
fi
grep -qF $'LastPath = C:\\users\\'"$(id -un)"$'\\Pictures\\\r' "$prefs" ||
  fail "LastPath is not the photo's folder: $(cat -A "$prefs")"
step "Tarnel.prefs in the profile folder, $lines lines ended by CR LF:"
sed 's/\r$/\\r/' "$prefs"
