#!/usr/bin/env bash
# Runs a Windows program under wine, in a wine prefix of Tarnel's own
# (WINEPREFIX, else ~/.cache/tarnel-win64/wine), without wine's debug output.
# The first run creates the prefix, which takes some seconds.
set -euo pipefail
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel-win64/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No window system: wine's start-up must not wait for a display or offer
# to install Mono or Gecko.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi
exec wine "$@"
