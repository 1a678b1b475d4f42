#!/usr/bin/env bash
# Time lumigrab-cli pdf against Debian's img2pdf on the same 81 JPEG pages (the camera photos of
# tests/data/public/documents repeated, about 240 MB), and cat of the same bytes as the floor of
# what any program must do. Both builders embed the JPEG data unchanged. Whole processes, warm
# cache (one untimed run of each first), median wall time of several runs each, run in turn.
# Prints the medians and the ratios to img2pdf; the target for lumigrab is at most 0.6.
#
# Usage: bench/output/compare_img2pdf.sh [path/to/lumigrab-cli] [runs] [pages]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cli=${1:-$root/build-release/src/cli/lumigrab-cli}
runs=${2:-5}
count=${3:-81}
command -v img2pdf >/dev/null || { echo "img2pdf is not installed" >&2; exit 2; }
[ -x "$cli" ] || { echo "no lumigrab-cli at $cli (build the release preset first)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-img2pdf.XXXXXX")
trap 'rm -rf "$work"' EXIT
mapfile -t photos < <(ls "$root"/tests/data/public/documents/*.jpg)
pages=()
for i in $(seq 0 $((count - 1))); do
  page="$work/page-$(printf %03d "$i").jpg"
  cp "${photos[$((i % ${#photos[@]}))]}" "$page"
  pages+=("$page")
done

ours() { "$cli" --config "$work/Sys.ini" pdf -o "$work/ours.pdf" "${pages[@]}"; }
theirs() { img2pdf -o "$work/img2pdf.pdf" "${pages[@]}"; }
floor() { cat "${pages[@]}" >"$work/cat.bin"; }

# Warm the page cache and every program once.
ours >/dev/null; theirs >/dev/null; floor

# Wall times in milliseconds, the three commands run in turn so that load changes hit all alike.
declare -A times
for _ in $(seq "$runs"); do
  for name in ours theirs floor; do
    start=$(date +%s%N)
    "$name" >/dev/null
    end=$(date +%s%N)
    times[$name]+="$(((end - start) / 1000000)) "
  done
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
m_ours=$(median "${times[ours]}")
m_theirs=$(median "${times[theirs]}")
m_floor=$(median "${times[floor]}")

# The result must stay a valid PDF with one page per input.
pdf_pages=$(pdfinfo "$work/ours.pdf" | awk '/^Pages:/ {print $2}')
[ "$pdf_pages" = "$count" ] || { echo "lumigrab's PDF has $pdf_pages pages, not $count" >&2; exit 1; }

echo "pages: $count JPEG files, $(du -ch --apparent-size "${pages[@]}" | tail -1 | cut -f1) in all; median of $runs runs"
echo "lumigrab-cli pdf: ${m_ours} ms   ($(du -h --apparent-size "$work/ours.pdf" | cut -f1); runs: ${times[ours]})"
echo "img2pdf:          ${m_theirs} ms   ($(du -h --apparent-size "$work/img2pdf.pdf" | cut -f1); runs: ${times[theirs]})"
echo "cat:              ${m_floor} ms   (runs: ${times[floor]})"
awk -v a="$m_ours" -v b="$m_theirs" -v c="$m_floor" 'BEGIN {
  printf "ratio lumigrab/img2pdf: %.2f (target <= 0.60)   cat/img2pdf: %.2f\n", a / b, c / b }'
