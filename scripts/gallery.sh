#!/usr/bin/env bash
# Photographs the game's screens into docs/gallery/. Each script of
# scripts/gallery/ is one off-screen run of the game (no display needed); its
# "SECONDS screenshot FILE" lines and its --screenshot name the pictures. The
# script's own header says how the run is made:
#   # args: OPTIONS   the game's options (--seconds, --lang, --screenshot, ...)
#   # with: FILE      another script played along (e.g. the first session)
#   # data: NAME      go on with the store that the run of NAME left
#   # cloud: SED      first edit that store's cloud slot with this sed expression
# The other header comments describe the run in docs/gallery/README.md.
# ZD_PROGRAM=path skips the build and uses that program.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
preset=${ZD_PRESET:-release}
if [[ -z "${ZD_PROGRAM:-}" ]]; then
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j 3 --target zombie-defence
fi
program=$(realpath "${ZD_PROGRAM:-build/$preset/apps/zombie-defence/zombie-defence}")
out=$root/docs/gallery
# A fixed folder: the seeded player id depends on it, so the pictures repeat.
work=$root/build/gallery-work
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
rm -f "$out"/*.png

index=$out/README.md
{
    echo "# Gallery"
    echo
    echo "Every screen of the game, photographed off-screen by \`scripts/gallery.sh\`"
    echo "from the scripts in \`scripts/gallery/\` (394 x 700, seed 1)."
} >"$index"

for script in scripts/gallery/*.txt; do
    name=$(basename "$script" .txt)
    header() { sed -n "s/^# $1: //p" "$script"; }
    read -r -a args <<<"$(header args)"
    data=$(header data)
    with=$(header with)
    cloud=$(header cloud)
    if [[ -n $cloud ]]; then sed -i "$cloud" "$work/data-${data:-$name}/cloud_slot.txt"; fi
    cat ${with:+"$with"} "$script" >"$work/$name.txt"
    echo "gallery: $name"
    (cd "$out" && "$program" --seed 1 --clock 1700000000 "${args[@]}" \
        --data-dir "$work/data-${data:-$name}" --script "$work/$name.txt" >/dev/null)

    {
        echo
        echo "## $name"
        echo
        grep '^# ' "$script" | grep -v '^# \(args\|with\|data\|cloud\):' | sed 's/^# //'
        echo
        shots=$(awk '$2 == "screenshot" { print $3 }' "$script")
        final=$(header args | sed -n 's/.*--screenshot \([^ ]*\).*/\1/p')
        for shot in $shots $final; do
            echo "<img src=\"$shot\" width=\"197\" alt=\"$shot\" title=\"$shot\">"
        done
    } >>"$index"
done
# The browser page at a phone's size, when it is built (scripts/web.sh
# --build-only) and puppeteer-core is there (tests/web/install.sh).
if [[ -f build/web/page/index.html && -d tests/web/node_modules/puppeteer-core ]]; then
    echo "gallery: browser page"
    node tests/web/gallery.js "$out" >/dev/null
    {
        echo
        echo "## Browser page"
        echo
        echo "The page in headless Chromium at a phone's size (390 x 844 CSS pixels, pixel"
        echo "ratio 3): a first launch in English (the story) and in Korean (the consent"
        echo "panel), and the battle of the first session in each."
        echo
        for shot in web_phone_story_en.png web_phone_battle_en.png web_phone_consent_ko.png web_phone_battle_ko.png; do
            echo "<img src=\"$shot\" width=\"195\" alt=\"$shot\" title=\"$shot\">"
        done
    } >>"$index"
else
    echo "gallery: the browser page is not built; its pictures are left out"
fi
echo "gallery: $(ls "$out"/*.png | wc -l) pictures in docs/gallery/"
