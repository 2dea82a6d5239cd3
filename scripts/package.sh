#!/usr/bin/env bash
# Builds the Debian package: a release build in build/package, installed into a
# staging folder and packed by CPack. The library dependencies are found by
# dpkg-shlibdeps (dpkg-dev). Prints the path of the .deb.
#
# Usage: scripts/package.sh
# Then:  sudo apt-get install ./build/package/dorvane_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build/package
rm -f build/package/dorvane_*.deb
(cd build/package && cpack -G DEB >/dev/null)
ls build/package/dorvane_*.deb
