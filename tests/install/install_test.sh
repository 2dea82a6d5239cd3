#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the result: the
# program folder with its Storage.ini, the links in bin/ and to the documents,
# the desktop files where desktops and file managers read them, and that the
# installed program starts through its link, keeps its settings in
# ~/.config/Ostwick/Dorvane/ and writes nothing into the program folder; that
# --help and --version answer without a display, and that with no display the
# program says so in one line instead of aborting.
#
# Usage: install_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR APP_ID}
app_id=${2:?usage: install_test.sh BUILD_DIR APP_ID}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_file() { [ -f "$prefix/$1" ] || fail "missing $1"; }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }

program=lib/dorvane
for f in dorvane dorvane-cli History.txt Copyrights.txt Storage.ini \
         Languages/Dorvane.de.po Languages/Dorvane.fr.po Languages/Dorvane.pot \
         Languages/Flags/de.png Languages/Flags/fr.png \
         Languages/LCLStrConsts/lclstrconsts.de.po Languages/LCLStrConsts/lclstrconsts.fr.po; do
  expect_file "$program/$f"
done
[ -x "$prefix/$program/dorvane" ] || fail "$program/dorvane is not executable"
# The catalogues lie with the program's other data, the documents with the
# others; the program reads and opens them from its folder.
[ -L "$prefix/$program/Languages" ] && [ "$(readlink -f "$prefix/$program/Languages")" = "$(readlink -f "$prefix/share/dorvane/Languages")" ] ||
  fail "$program/Languages is no link to share/dorvane/Languages"
doc=share/doc/dorvane
for f in History.txt Copyrights.txt; do
  [ -L "$prefix/$program/$f" ] && [ "$(readlink -f "$prefix/$program/$f")" = "$(readlink -f "$prefix/$doc/$f")" ] ||
    fail "$program/$f is no link to $doc/$f"
  cmp -s "$prefix/$doc/$f" "$(dirname "$0")/../../$f" || fail "$doc/$f differs from the source's $f"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$prefix/$doc/copyright" ||
  fail "$doc/copyright is not machine-readable"
gzip -dc "$prefix/$doc/changelog.gz" | head -n 1 | grep -q '^dorvane ([0-9][^)]*) unstable; urgency=medium$' ||
  fail "$doc/changelog.gz is no changelog"
# The marker word alone: "#USER#" followed by a line break would name a folder.
[ "$(od -An -c "$prefix/$program/Storage.ini" | tr -d ' \n')" = "#USER#" ] ||
  fail "Storage.ini does not hold exactly #USER#: $(od -An -c "$prefix/$program/Storage.ini")"
# Nothing but catalogues and flags in Languages/.
stray=$(find "$prefix/$program/Languages/" -type f ! -name '*.po' ! -name '*.pot' ! -name '*.png')
[ -z "$stray" ] || fail "unexpected files in Languages/: $stray"

for link in dorvane dorvane-cli; do
  [ -L "$prefix/bin/$link" ] || fail "bin/$link is not a link"
  [ "$(readlink -f "$prefix/bin/$link")" = "$(readlink -f "$prefix/$program/$link")" ] ||
    fail "bin/$link does not lead to $program/$link"
done

share=share
for f in "applications/$app_id.desktop" "applications/$app_id.Verify.desktop" "metainfo/$app_id.metainfo.xml" \
         "mime/packages/$app_id.xml" nautilus-python/extensions/dorvane.py "Thunar/sendto/$app_id.desktop" \
         "icons/hicolor/scalable/apps/$app_id.svg" \
         kio/servicemenus/dorvane-hash.desktop kio/servicemenus/dorvane-verify.desktop \
         nemo/actions/dorvane-hash.nemo_action nemo/actions/dorvane-verify.nemo_action \
         man/man1/dorvane.1.gz man/man1/dorvane-cli.1.gz; do
  expect_file "$share/$f"
done
for size in 16 22 24 32 48 64 128 256; do
  f=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
  expect_file "$f"
  [ ! -f "$prefix/$f" ] || file "$prefix/$f" | grep -q "PNG image data, $size x $size" || fail "$f is not $size x $size"
done
grep -q '^Exec=dorvane --verify %F$' "$prefix/$share/applications/$app_id.desktop" ||
  fail "the desktop file has no Verify checksums action"
for page in dorvane dorvane-cli; do
  gzip -dc "$prefix/$share/man/man1/$page.1.gz" | grep -q '^\.TH' || fail "$page.1.gz is no man page"
done

# The command-line tool through its link.
version=$("$prefix/bin/dorvane-cli" --version) || fail "dorvane-cli --version failed"
[[ $version == "dorvane-cli "[0-9]* ]] || fail "dorvane-cli --version said: $version"

# The window program answers --help and --version as the command-line tool
# does, with no display; with no display at all it says what is missing.
if [ -x "$prefix/bin/dorvane" ]; then
  no_display=(env -i PATH="$PATH" HOME="$tmp" XDG_RUNTIME_DIR="$tmp" ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8)
  help=$("${no_display[@]}" "$prefix/bin/dorvane" --help 2>&1) || fail "dorvane --help ended with status $?: $help"
  for option in --verify --lang --help --version; do
    grep -q -- "$option" <<<"$help" || fail "dorvane --help does not name $option: $help"
  done
  version=$("${no_display[@]}" "$prefix/bin/dorvane" --version 2>&1) || fail "dorvane --version failed: $version"
  [[ $version == "dorvane "[0-9]* ]] || fail "dorvane --version said: $version"
  [ "${version#dorvane }" = "$("$prefix/bin/dorvane-cli" --version | sed 's/^dorvane-cli //')" ] ||
    fail "the programs give different versions: $version"
  for platform in '' xcb; do
    status=0
    said=$("${no_display[@]}" ${platform:+QT_QPA_PLATFORM=$platform} timeout 60 "$prefix/bin/dorvane" 2>&1) ||
      status=$?
    [ $status -eq 1 ] && [ "$(wc -l <<<"$said")" -eq 1 ] && [[ $said == "dorvane: cannot open a window: no "* ]] ||
      fail "with no display (QT_QPA_PLATFORM=$platform) the program ended with status $status, saying: $said"
  done
fi

# The program through its link, on Qt's offscreen platform, closing its main
# window by itself after a moment; its settings go to the user's folder.
if [ -x "$prefix/bin/dorvane" ]; then
  home=$tmp/home
  mkdir -p "$home"
  find "$prefix/$program" "$prefix/bin" | sort >"$tmp/before"
  status=0
  env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$tmp" \
    QT_QPA_PLATFORM=offscreen DORVANE_CLOSE_AFTER_MS=300 ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8 \
    timeout 60 "$prefix/bin/dorvane" >"$tmp/run.log" 2>&1 || status=$?
  [ $status -eq 0 ] || { cat "$tmp/run.log" >&2; fail "the installed program ended with status $status"; }
  settings=$home/.config/Ostwick/Dorvane/Settings.ini
  if [ -f "$settings" ]; then
    grep -q '^HashTypes=CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K' "$settings" ||
      fail "Settings.ini holds no settings"
  else
    fail "no $settings after the run"
  fi
  find "$prefix/$program" "$prefix/bin" | sort >"$tmp/after"
  cmp -s "$tmp/before" "$tmp/after" || fail "the run wrote into the program folder: $(comm -13 "$tmp/before" "$tmp/after")"
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install layout, links and the installed program's start: all as expected"
