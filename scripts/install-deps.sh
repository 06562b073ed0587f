#!/usr/bin/env bash
# Installs every Debian package Quillora needs to build, run and test.
# Idempotent: only runs apt-get when something is missing. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  # libraries
  liblua5.4-dev libimgui-dev libsdl2-dev libgl-dev libglu1-mesa-dev lib2geom-dev
  libfreetype-dev libharfbuzz-dev libpugixml-dev zlib1g-dev libbrotli-dev
  libpng-dev libjpeg-dev libtiff-dev libstb-dev libicu-dev libfmt-dev libspdlog-dev
  libpolyclipping-dev nettle-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3 coreutils xvfb xauth libgl1-mesa-dri
  # fonts used as fixtures and interface fonts
  fonts-dejavu-core fonts-noto-core fonts-inter-variable fonts-noto-cjk
  # a formal script (rsfs) for the card round trips
  fonts-lyx
  # caption faces of posters and specimen cards, embedded at build time
  fonts-jetbrains-mono
  # external programs
  curl ttfautohint ffmpeg
  # the image clipboard under X11
  xclip
  # test oracles and speed peers (never linked)
  python3-fonttools fontmake python3-glyphslib python3-booleanoperations python3-scipy
  opentype-sanitizer woff2 libharfbuzz-bin librsvg2-bin libxml2-utils lua5.4 python3-skimage potrace
  qpdf poppler-utils
  # SVG drawings for the import tests
  adwaita-icon-theme
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
