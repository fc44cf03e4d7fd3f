#!/usr/bin/env bash
# Makes OUT_DIR, the asset folder as the browser page ships it:
#   - fonts cut to the characters the game can show (tools/web/game_chars.py),
#     glyphs, hinting and metrics untouched, checked glyph by glyph against the
#     full fonts; fonts/fonts.json names them inside the folder;
#   - each picture as a palette PNG where that stays within MAX_DIFF per channel
#     and MEAN_DIFF on average of the original (png_compare.cpp says how it
#     measures) and is smaller, else the original losslessly recompressed;
#   - each sound as Ogg Vorbis at OGG_QUALITY, sounds/<stem>.ogg, where it
#     decodes to the same length and band levels as the original
#     (sound_compare.cpp says how it measures) and is a tenth smaller or more,
#     else the WAV (the short clicks: Vorbis headers alone outweigh them); a
#     stereo file with two equal channels becomes mono first. The game asks for
#     "<stem>.wav" or "<stem>.mp3"; the player looks for <stem>.ogg when that
#     file is missing. SDL_mixer decodes Ogg by content for effects but by the
#     name's extension for music, so Ogg data under a .wav name would not do;
#   - everything else copied, but the READMEs and the desktop's app icons;
#   - of each set of files that come out the same bytes from the same bytes,
#     the first by path only: aliases.txt names each one left out and the one
#     kept ("PATH<TAB>KEPT"), and the page links them back before it starts.
# Usage: tools/web/pack-assets.sh OUT_DIR
set -euo pipefail

# A channel 8 levels of 255 off (3 %) at a few edge pixels does not show; past
# that the palette starts to band glows and gradients (the title's wand tip at
# 46). A mean of 1 keeps a picture from shifting colour as a whole. Other limits
# can be tried with PACK_MAX_DIFF and PACK_MEAN_DIFF.
MAX_DIFF=${PACK_MAX_DIFF:-8}
MEAN_DIFF=${PACK_MEAN_DIFF:-1}
# 7 keeps every sound's band levels within 0.42 dB of the original's; 6 lets a
# hiss drift to 0.69, past the half decibel a listener can tell. PACK_OGG_QUALITY
# tries another (-1..10).
OGG_QUALITY=${PACK_OGG_QUALITY:-7}

[ $# -eq 1 ] || { echo "usage: $0 OUT_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
src="$repo/assets"
out=$1

# The measuring tools run here, so they are built for this machine even inside
# the browser build, whose compiler and pkg-config folders are WebAssembly's.
cc=${PACK_CXX:-c++}
for tool in pyftsubset pngquant optipng oggenc oggdec pkg-config "$cc"; do
  command -v "$tool" >/dev/null || { echo "pack: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
# Debian's python3 carries fontTools; another python3 first on PATH may not.
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3

out=$(realpath -m "$out")
case "$out/" in "$src/"*) echo "pack: $out is inside assets/" >&2; exit 1 ;; esac
mkdir -p "$out"
if [ -n "$(ls -A "$out")" ] && ! [ -f "$out/pictures.json" ]; then
  echo "pack: $out holds files that are not a packed asset folder; not touching it" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

native_flags() { env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH -u PKG_CONFIG_SYSROOT_DIR pkg-config --cflags --libs "$1"; }
# shellcheck disable=SC2046  # pkg-config prints several flags
"$cc" -std=c++17 -O2 -Wall -Wextra -Werror "$here/png_compare.cpp" -o "$work/png_compare" $(native_flags libpng)
# shellcheck disable=SC2046
"$cc" -std=c++17 -O2 -Wall -Wextra -Werror "$here/font_compare.cpp" -o "$work/font_compare" $(native_flags freetype2)
"$cc" -std=c++17 -O2 -Wall -Wextra -Werror "$here/sound_compare.cpp" -o "$work/sound_compare"

find "$out" -mindepth 1 -delete
"$py" "$here/pack_assets.py" copy "$src" "$out"

echo "== fonts"
"$py" "$here/game_chars.py" "$repo" >"$work/chars.txt"
echo "$("$py" -c 'import sys; print(len(open(sys.argv[1], encoding="utf-8").read()))' "$work/chars.txt") characters"
"$py" "$here/pack_assets.py" fonts "$src" "$out" "$work/chars.txt"
"$py" "$here/pack_assets.py" font-files "$src" >"$work/fonts.txt"
while IFS=$'\t' read -r full packed; do
  "$work/font_compare" "$full" "$out/$packed" "$work/chars.txt"
done <"$work/fonts.txt"

echo "== sounds"
"$py" "$here/pack_assets.py" sounds "$src" "$out" "$work" "$OGG_QUALITY" "$work/sound_compare"

echo "== pictures"
(cd "$out" && find . -name '*.png' -type f | sed 's|^\./||' | sort) >"$work/pictures.txt"
# One job a picture: a palette version at quality 85 or better (pngquant gives
# up below that), and the lossless one.
export src work
# shellcheck disable=SC2016  # the job's own shell expands them
xargs -P "$(nproc)" -I{} bash -c '
  set -e
  p=$1
  mkdir -p "$work/lossy/$(dirname "$p")" "$work/lossless/$(dirname "$p")"
  if pngquant --nofs --speed 1 --quality=85-100 --strip --force --output "$work/lossy/$p" "$src/$p" 2>/dev/null; then
    optipng -quiet -o2 -strip all "$work/lossy/$p"
  fi
  optipng -quiet -o2 -strip all -out "$work/lossless/$p" "$src/$p"
' _ {} <"$work/pictures.txt"
while read -r p; do
  [ -f "$work/lossy/$p" ] && printf '%s\t%s\n' "$src/$p" "$work/lossy/$p"
done <"$work/pictures.txt" | "$work/png_compare" >"$work/compare.txt" || true
"$py" "$here/pack_assets.py" pictures "$work/compare.txt" "$MAX_DIFF" "$MEAN_DIFF" | cut -f2 >"$work/lossy.txt"
lossy=0
while read -r p; do
  best="$work/lossless/$p"
  if grep -qxF "$work/lossy/$p" "$work/lossy.txt" && [ "$(stat -c %s "$work/lossy/$p")" -lt "$(stat -c %s "$best")" ]; then
    best="$work/lossy/$p"
  fi
  # Never larger than the original.
  [ "$(stat -c %s "$best")" -lt "$(stat -c %s "$src/$p")" ] || best="$src/$p"
  case $best in "$work/lossy/"*) lossy=$((lossy + 1)) ;; esac
  cp "$best" "$out/$p"
done <"$work/pictures.txt"
echo "pictures: $lossy palette, $(($(wc -l <"$work/pictures.txt") - lossy)) lossless"
awk -F'\t' '$1 != "error" { n++; m += $2; if ($1 > worst) worst = $1 }
  END { if (n) printf "palette versions: largest channel difference %d, mean difference %.3f on average\n", worst, m / n }' \
  "$work/compare.txt"
echo "== identical files"
"$py" "$here/pack_assets.py" aliases "$src" "$out"
echo "== summary (bytes)"
"$py" "$here/pack_assets.py" summary "$src" "$out"
