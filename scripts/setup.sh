#!/usr/bin/env bash
# Installs what building, running and testing Folioquill needs on Debian 12,
# then the page's npm packages. Safe to run again: it skips what is there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config git nodejs npm
  libgtk-3-dev libwebkit2gtk-4.1-dev
  nlohmann-json3-dev libfmt-dev libpcre2-dev libssl-dev libcurl4-openssl-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev libzip-dev libexiv2-dev libicu-dev
  libgtest-dev googletest libarchive-dev libseccomp-dev
  fonts-liberation fonts-crosextra-carlito fonts-dejavu-core fonts-noto-color-emoji
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav gstreamer1.0-tools
  webkit2gtk-driver xvfb xauth xdotool openbox dbus-daemon bubblewrap xdg-dbus-proxy
  ripgrep poppler-utils libpoppler-glib-dev libjpeg62-turbo-dev qpdf
  desktop-file-utils shared-mime-info libglib2.0-bin
  libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-eng imagemagick exiv2 xclip
  python3-dbus python3-gi at-spi2-core gir1.2-atspi-2.0
  scdoc librsvg2-bin lintian appstream
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A machine that already has a newer Node.js (not Debian's) keeps it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

for dir in ui tests/e2e; do
  if [[ -f "$here/$dir/package-lock.json" ]]; then
    (cd "$here/$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done
