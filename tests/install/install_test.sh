#!/usr/bin/env bash
# Installs the build into a temporary root, hides the build and source trees,
# and plays the installed game from another folder: the first session must
# reach stage 2 with kills, and an asset folder missing a picture must be a
# clear error. Then checks the installed desktop entry, metadata and man pages.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
fail() { echo "install_test: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
game=$(find "$root/usr" -path '*/zombie-defence' -type f -perm -u+x | head -1)
[ -n "$game" ] || fail "no zombie-defence installed"
cp "$source/scripts/first-session.txt" "$work/"
mkdir -p "$work/elsewhere"

# Runs the installed game headless with the trees it was built from out of reach.
play() {
  local data=$1
  unshare -m --propagation private sh -c '
    mount -t tmpfs none "$2" && mount -t tmpfs none "$1" || exit 99
    cd "$3" && exec env -u ZD_ASSETS "$4" --headless --seconds 60 --data-dir "$5" --seed 1 \
      --script "$6" --summary' sh "$source" "$build" "$work/elsewhere" "$game" "$data" "$work/first-session.txt"
}
if ! unshare -m --propagation private true 2>/dev/null; then
  echo "install_test: cannot make a mount namespace here to hide the trees" >&2
  exit 77
fi

summary=$(play "$work/data1" 2>"$work/err1") || { cat "$work/err1"; fail "the installed game failed"; }
echo "$summary"
[[ $summary =~ ^stage\ ([0-9]+).*kills\ ([0-9]+) ]] || fail "no summary: $summary"
[ "${BASH_REMATCH[1]}" -ge 2 ] && [ "${BASH_REMATCH[2]}" -gt 0 ] || fail "the first session did not reach stage 2 with kills: $summary"

assets=$root/usr/share/zombie-defence
picture=$(grep -v '^#' "$assets/names/pictures.txt" | sed -n 100p)
rm "$assets/hd/$picture"
code=0
play "$work/data2" >/dev/null 2>"$work/err2" || code=$?
cat "$work/err2"
[ "$code" -eq 1 ] || fail "a missing picture gave exit code $code, not 1"
grep -q "hd/$picture" "$work/err2" || fail "the error does not name hd/$picture"
[ ! -e "$work/data2/settings.db" ] || fail "the incomplete game still made a store"

desktop-file-validate "$root/usr/share/applications/"*.desktop
appstreamcli validate --no-net "$root/usr/share/metainfo/"*.metainfo.xml
for size in 16x16 32x32 48x48 64x64 128x128 256x256 scalable; do
  ls "$root/usr/share/icons/hicolor/$size/apps/zombie-defence."* >/dev/null || fail "no $size icon"
done
for page in zombie-defence zombie-defence-server; do
  [ -n "$(find "$root/usr/share/man" -name "$page.*")" ] || { [ "$page" = zombie-defence-server ] && [ ! -e "$root/usr/bin/$page" ]; } ||
    fail "no man page for $page"
done
MANPATH=$root/usr/share/man man -P cat zombie-defence 2>/dev/null | grep -q -- --headless || fail "man zombie-defence does not open"
"$game" --version | grep -q '^zombie-defence [0-9]' || fail "zombie-defence --version"
if [ -x "$root/usr/bin/zombie-defence-server" ]; then
  "$root/usr/bin/zombie-defence-server" --version | grep -q '^zombie-defence-server [0-9]' || fail "zombie-defence-server --version"
fi
echo "install_test: installed, played from $work/elsewhere with the trees hidden, and checked"
