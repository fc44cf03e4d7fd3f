#!/usr/bin/env bash
# Prints what a browser fetches from a built page folder: each file's raw size
# and its size under gzip -9 (as a web server would send it), the totals, and
# whether the gzip total is within the first-load budget of 5 MB (5,000,000
# bytes). It only reports; it never fails on the size.
# Usage: tools/web/first-load-size.sh DIR
set -euo pipefail
if [ $# -ne 1 ] || ! [ -d "$1" ]; then echo "usage: $0 DIR" >&2; exit 2; fi
budget=5000000
cd "$1"
raw_total=0
gz_total=0
printf '%12s %12s  %s\n' raw gzip-9 file
while IFS= read -r -d '' f; do
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -n -c "$f" | wc -c)
  raw_total=$((raw_total + raw))
  gz_total=$((gz_total + gz))
  printf '%12d %12d  %s\n' "$raw" "$gz" "${f#./}"
done < <(find . -type f -print0 | sort -z)
printf '%12d %12d  total\n' "$raw_total" "$gz_total"
if [ "$gz_total" -le "$budget" ]; then
  echo "within 5 MB: $((budget - gz_total)) bytes to spare"
else
  echo "over 5 MB by $((gz_total - budget)) bytes"
fi
