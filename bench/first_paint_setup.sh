#!/usr/bin/env bash
# Peers and tools for bench/first_paint.mjs only (not needed to build or test
# Folioquill): the desktop's own viewers, a PDF maker, xdotool for keys and the
# screen watcher.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
need=()
for p in retext ghostwriter evince eog xvfb xauth xdotool poppler-utils imagemagick libx11-dev libxext-dev gcc python3-reportlab python3-pil; do
  dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi
out="${1:-$here/../build/bench}"
mkdir -p "$out"
gcc -O2 -o "$out/screen_watch" "$here/screen_watch.c" -lX11 -lXext
echo "first_paint: peers installed, screen watcher at $out/screen_watch"
