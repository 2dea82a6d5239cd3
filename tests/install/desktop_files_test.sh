#!/usr/bin/env bash
# Validates the desktop integration files of an installed tree with the
# freedesktop tools, builds the caches as the package triggers do on a real
# system, and then opens a SHA256SUMS, an .sfv and an .md5 file as a double
# click does: the file's type and that type's default program come from
# xdg-mime, and the Exec line of that program's desktop entry is started on
# the file. The verification window must report the right outcome of each.
#
# Usage: desktop_files_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=${1:?usage: desktop_files_test.sh BUILD_DIR APP_ID}
app_id=${2:?usage: desktop_files_test.sh BUILD_DIR APP_ID}

for tool in desktop-file-validate update-desktop-database appstreamcli update-mime-database xmllint \
            xdg-mime mimetype python3; do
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

clean desktop-file-validate "$share/applications/$app_id.desktop" "$share/applications/$app_id.Verify.desktop" \
  "$share/Thunar/sendto/$app_id.desktop"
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
done
# The menu entry claims none of the checksum types: a double click verifies.
! grep -q '^MimeType=' "$share/applications/$app_id.desktop" || fail "the menu entry claims file types"
grep -q '^NoDisplay=true$' "$share/applications/$app_id.Verify.desktop" || fail "the verify entry shows in the menu"
# The windows' X11 class (the application name) leads to the menu entry alone:
# were two entries to name it, a desktop could take either for the windows.
grep -qx 'StartupWMClass=Dorvane' "$share/applications/$app_id.desktop" || fail "the menu entry has no StartupWMClass=Dorvane"
! grep -q '^StartupWMClass=' "$share/applications/$app_id.Verify.desktop" || fail "the verify entry claims the windows"
# Each file manager action runs the program on the selected files.
grep -q '^Exec=dorvane %F$' "$share/kio/servicemenus/dorvane-hash.desktop" || fail "Dolphin hash action"
grep -q '^Exec=dorvane --verify %F$' "$share/kio/servicemenus/dorvane-verify.desktop" || fail "Dolphin verify action"
grep -q '^Exec=dorvane %F$' "$share/nemo/actions/dorvane-hash.nemo_action" || fail "Nemo hash action"
grep -q '^Exec=dorvane --verify %F$' "$share/nemo/actions/dorvane-verify.nemo_action" || fail "Nemo verify action"
grep -q '^Exec=dorvane %F$' "$share/Thunar/sendto/$app_id.desktop" || fail "Thunar Send To entry"
python3 -c 'import ast, sys; ast.parse(open(sys.argv[1]).read(), sys.argv[1])' \
  "$share/nautilus-python/extensions/dorvane.py" || fail "the GNOME Files extension does not parse"

# Double clicks. xdg-mime sees only the installed tree: no desktop, no user
# choices, no system folders.
work=$tmp/work
mkdir -p "$work" "$tmp/home" "$tmp/empty"
desktop_env=(env -i PATH="$tmp/usr/bin:$PATH" HOME="$tmp/home" XDG_DATA_HOME="$tmp/empty" XDG_DATA_DIRS="$share"
  XDG_CONFIG_HOME="$tmp/home/.config" XDG_CONFIG_DIRS="$tmp/empty" XDG_RUNTIME_DIR="$tmp" LANG=C.UTF-8)
# The Exec line of a desktop entry's main group.
exec_line() { awk '/^\[/{main=($0=="[Desktop Entry]")} main&&/^Exec=/{sub(/^Exec=/,""); print; exit}' "$1"; }
(
  cd "$work"
  printf hello >a.txt
  printf changed >b.txt
  { sha256sum a.txt b.txt; printf '%064d  c.txt\n' 0; } >SHA256SUMS
  md5sum a.txt b.txt >x.md5
  printf 'a.txt 3610a686\nc.txt 00000000\n' >y.sfv # CRC32 of "hello"
  printf Changed >b.txt
)
for case in 'SHA256SUMS|text/x-sha256sum|OK: 1   Failed: 1   Missing: 1' \
            'y.sfv|text/x-sfv|OK: 1   Failed: 0   Missing: 1' \
            'x.md5|text/x-md5sum|OK: 1   Failed: 1   Missing: 0'; do
  IFS='|' read -r name expected_type expected <<<"$case"
  type=$("${desktop_env[@]}" xdg-mime query filetype "$work/$name")
  [ "$type" = "$expected_type" ] || { fail "$name: file type $type, not $expected_type"; continue; }
  entry=$("${desktop_env[@]}" xdg-mime query default "$type")
  [ "$entry" = "$app_id.Verify.desktop" ] || { fail "$name: the default program of $type is '$entry'"; continue; }
  command=$(exec_line "$share/applications/$entry")
  [[ $command == *' %F' ]] || { fail "$entry: Exec=$command does not take files (%F)"; continue; }
  # shellcheck disable=SC2086 # the Exec line is split into words as a launcher does
  output=$("${desktop_env[@]}" QT_QPA_PLATFORM=offscreen DORVANE_REPORT_FINISHED=1 DORVANE_CLOSE_AFTER_MS=3000 \
    ASAN_OPTIONS=detect_leaks=0 timeout 60 ${command% %F} "$work/$name" 2>"$tmp/stderr") ||
    fail "$name: $command ended with status $?: $(cat "$tmp/stderr")"
  grep -qx "verified $expected   Errors: 0   Improperly formatted lines: 0" <<<"$output" ||
    fail "$name: a double click ran '$command' and reported: ${output:-nothing}"
done

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "desktop files, AppStream data, file types and file-manager actions: valid; a double click verifies"
