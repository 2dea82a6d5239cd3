#!/usr/bin/env bash
# Builds the Debian package: a release build in build/package with Debian's
# hardening flags (dpkg-buildflags: fortify, stack protector, relro, bindnow),
# installed into a staging folder, stripped and packed by CPack. Storage.ini
# becomes the configuration file /etc/dorvane/Storage.ini. The library
# dependencies are found by dpkg-shlibdeps (dpkg-dev). Prints the path of the .deb.
#
# Usage: scripts/package.sh
# Then:  sudo apt-get install ./build/package/dorvane_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
# The flags a Debian package build gets, with every hardening feature on.
flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cppflags=$(flag CPPFLAGS)
# The folder names are left out of the debugging and macro paths, as in a Debian build.
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DDORVANE_CONFIG_DIR=/etc/dorvane \
  -DCMAKE_C_FLAGS="$(flag CFLAGS) $cppflags" -DCMAKE_CXX_FLAGS="$(flag CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" >/dev/null
cmake --build build/package
rm -f build/package/dorvane_*.deb
(cd build/package && cpack -G DEB >/dev/null)
ls build/package/dorvane_*.deb
