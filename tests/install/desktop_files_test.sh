#!/usr/bin/env bash
# Validates the desktop integration files of an installed tree with the
# freedesktop tools, and checks that the caches those tools build (as the
# package triggers do on a real system) tie the checksum file types to
# Dorvane's desktop file and its "Verify checksums" action.
#
# Usage: desktop_files_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=${1:?usage: desktop_files_test.sh BUILD_DIR APP_ID}
app_id=${2:?usage: desktop_files_test.sh BUILD_DIR APP_ID}

for tool in desktop-file-validate update-desktop-database appstreamcli update-mime-database xmllint; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed; skipped" >&2; exit 77; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/usr" >/dev/null
share=$tmp/usr/share
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# Runs a validator; anything it says is a finding.
clean() {
  local out
  if ! out=$("$@" 2>&1) || [ -n "$out" ]; then
    fail "$*: $out"
  fi
}

clean desktop-file-validate "$share/applications/$app_id.desktop"
if ! out=$(appstreamcli validate --no-net --explain "$share/metainfo/$app_id.metainfo.xml" 2>&1); then
  fail "appstreamcli validate: $out"
fi
clean xmllint --noout "$share/mime/packages/$app_id.xml" "$share/metainfo/$app_id.metainfo.xml"

# The caches: file types from the shared-mime-info package, handlers from the desktop file.
XDG_DATA_DIRS=$share clean update-mime-database "$share/mime"
XDG_DATA_DIRS=$share clean update-desktop-database "$share/applications"
for glob in '*.sfv:text/x-sfv' '*.md5:text/x-md5sum' '*.sha1:text/x-sha1sum' '*.sha256:text/x-sha256sum' \
            '*.sha512:text/x-sha512sum' 'SHA256SUMS:text/x-sha256sum' '*SUMS:text/x-checksums'; do
  type=${glob#*:}
  grep -qF ":$type:${glob%%:*}" "$share/mime/globs2" || fail "no glob ${glob%%:*} for $type"
  grep -qx "$type text/plain" "$share/mime/subclasses" || fail "$type is no subclass of text/plain"
  grep -q "^$type=.*$app_id.desktop" "$share/applications/mimeinfo.cache" || fail "$type is not handled by $app_id.desktop"
done
# Each file manager action runs the program on the selected files.
grep -q '^Exec=dorvane %F$' "$share/kio/servicemenus/dorvane-hash.desktop" || fail "Dolphin hash action"
grep -q '^Exec=dorvane --verify %F$' "$share/kio/servicemenus/dorvane-verify.desktop" || fail "Dolphin verify action"
grep -q '^Exec=dorvane %F$' "$share/nemo/actions/dorvane-hash.nemo_action" || fail "Nemo hash action"
grep -q '^Exec=dorvane --verify %F$' "$share/nemo/actions/dorvane-verify.nemo_action" || fail "Nemo verify action"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "desktop file, AppStream data, file types and file-manager actions: valid"
