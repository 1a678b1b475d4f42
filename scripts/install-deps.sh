#!/usr/bin/env bash
# Installs every Debian 12 package Lumigrab needs to build, run, test and benchmark.
# Idempotent and non-interactive; run as root (or through sudo).
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  # imaging and codecs
  libopencv-dev libjpeg62-turbo-dev libturbojpeg0-dev libtiff-dev libhpdf-dev
  libgif-dev libimagequant-dev libpng-dev
  # recognition, protocols, containers
  libzbar-dev libzxing-dev rapidjson-dev libzip-dev libssl-dev
  # desktop program
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6svg6 libgl-dev
  # video and devices
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libavdevice-dev libudev-dev
  # text rendering and fonts
  libfontconfig-dev libfreetype-dev fonts-liberation fonts-noto-cjk
  # OCR template training fonts, and the fonts and reader its benchmark judges it with
  fonts-wqy-zenhei fonts-arphic-ukai fonts-dejavu-core fonts-noto-cjk-extra
  fonts-hanazono fonts-ipafont-gothic fonts-ipafont-mincho fonts-cns11643-kai fonts-cns11643-sung
  fonts-cwtex-kai
  fonts-droid-fallback fonts-lxgw-wenkai fonts-arphic-gbsn00lp fonts-freefont-ttf
  tesseract-ocr tesseract-ocr-chi-sim
  # the English word list the OCR engine checks Latin words against
  wamerican
  # the word list the OCR engine's Chinese language model is counted from
  python3-jieba
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth poppler-utils img2pdf libtiff-tools
  libzint-dev zbar-tools python3-zxing-cpp python3-pil
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
