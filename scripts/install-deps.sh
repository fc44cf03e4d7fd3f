#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the player need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git help2man
  clang libclang-rt-14-dev
  libsqlite3-dev libcjson-dev libcurl4-openssl-dev libfreetype-dev
  libcpp-httplib-dev libssl-dev openssl libpq-dev postgresql haproxy
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libasound2-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcairo2-dev fonts-noto-core fonts-nanum fonts-material-design-icons-iconfont
  xvfb xauth
  default-jdk-headless
  gnuplot-nox gcovr
  emscripten nodejs chromium fonttools pngquant optipng dpkg-dev tcl vorbis-tools
  libfontconfig-dev fontconfig desktop-file-utils appstream lintian man-db
)
# nodejs brings npm with it here; Debian's own npm package would conflict with it.
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
