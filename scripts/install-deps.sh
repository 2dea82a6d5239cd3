#!/usr/bin/env bash
# Installs the Debian 12 packages Dorvane needs to build, test and run.
# Uses sudo when not run as root; does nothing when everything is present.
#
# Usage: scripts/install-deps.sh [--bench] [--fuzz] [--gui-tools] [--package] [--list]
#   (no option)  what scripts/run.sh and scripts/test.sh need
#   --bench      also the peer tools and the X server the benchmarks drive
#   --fuzz       also clang and its fuzzer runtime (tests/fuzz/run.sh)
#   --gui-tools  also an X server and the tools for screenshots, icons and manual runs
#   --package    also what scripts/package.sh and the package trials need (lintian
#                checks the .deb); the trials install the file managers inside
#                their own Debian root, not here
#   --list       print the chosen packages instead of installing them
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  zlib1g-dev libssl-dev nettle-dev libtomcrypt-dev libgcrypt20-dev
  # The newer algorithms: xxHash, ISA-L's CRC32C, and BLAKE3's C sources, which the
  # build compiles from where this package puts them.
  libxxhash-dev libisal-dev librust-blake3-dev
  # The check tests have the tools of the newer algorithms check our files.
  b3sum xxhash
  libgtest-dev libbenchmark-dev
  # The digest benchmark, built by the test command, compares librhash, libsodium and Crypto++.
  librhash-dev libsodium-dev libcrypto++-dev
  # The install tests: validators of the desktop files, AppStream data and file types,
  # xdg-mime (with mimetype, which reads the file types) for the double-click check,
  # and python3 to read the GNOME Files extension.
  desktop-file-utils appstream shared-mime-info libxml2-utils file xdg-utils libfile-mimeinfo-perl python3
  # The test command checks the sources' layout.
  clang-format
)
x_tools=(xvfb xauth x11-utils xdotool xclip)

list=0
for arg in "$@"; do
  case "$arg" in
    # bench/window_many_files.py is a Python 3 script (standard library only).
    # digests_bench loads libdeflate at run time to compare its CRC32.
    # The peer tools the newer algorithms are timed and checked against: b3sum,
    # xxhsum (xxhash), b2sum and cksum (coreutils), openssl.
    --bench) packages+=(rhash libdeflate0 time bc python3 b3sum xxhash coreutils openssl "${x_tools[@]}") ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    # dist/icons/render.sh draws the PNG icons with rsvg-convert; scripts/atspi-tree.py reads
    # the window's accessibility tree through AT-SPI (its bus comes with at-spi2-core).
    --gui-tools) packages+=("${x_tools[@]}" imagemagick librsvg2-bin at-spi2-core python3-pyatspi dbus-x11) ;;
    --package) packages+=(dpkg-dev debootstrap lintian) ;;
    --list) list=1 ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

if [ $list -eq 1 ]; then
  printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
