#!/usr/bin/env bash
# Time lumigrab-cli pdf against Debian's img2pdf on the same 100 JPEG pages (the camera photos
# of tests/data/public/documents, repeated). Both embed the JPEG data unchanged. Prints the
# median of several runs of each and their ratio; the target is a ratio of at most 1.2.
#
# Usage: bench/output/compare_img2pdf.sh [path/to/lumigrab-cli] [runs]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cli=${1:-$root/build-release/src/cli/lumigrab-cli}
runs=${2:-5}
command -v img2pdf >/dev/null || { echo "img2pdf is not installed" >&2; exit 2; }
[ -x "$cli" ] || { echo "no lumigrab-cli at $cli (build the release preset first)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-img2pdf.XXXXXX")
trap 'rm -rf "$work"' EXIT
mapfile -t photos < <(ls "$root"/tests/data/public/documents/*.jpg)
pages=()
for i in $(seq 0 99); do
  page="$work/page-$(printf %03d "$i").jpg"
  cp "${photos[$((i % ${#photos[@]}))]}" "$page"
  pages+=("$page")
done

# Median wall time in milliseconds of "$@", run $runs times.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

ours=$(median_ms "$cli" --config "$work/Sys.ini" pdf -o "$work/ours.pdf" "${pages[@]}")
theirs=$(median_ms img2pdf -o "$work/img2pdf.pdf" "${pages[@]}")
echo "pages: ${#pages[@]} JPEG files, $(du -ch --apparent-size "${pages[@]}" | tail -1 | cut -f1) in all"
echo "lumigrab-cli pdf: ${ours} ms   ($(du -h --apparent-size "$work/ours.pdf" | cut -f1))"
echo "img2pdf:          ${theirs} ms   ($(du -h --apparent-size "$work/img2pdf.pdf" | cut -f1))"
awk -v a="$ours" -v b="$theirs" 'BEGIN {printf "ratio lumigrab/img2pdf: %.2f (target <= 1.20)\n", a / b}'
