#!/usr/bin/env bash
# Tries the .deb on a clean Debian 12 as a new user would. First lintian
# checks the package (no error or warning, no hardening tag). Then, in a
# minimal root made with debootstrap (build/deb12root; --fresh makes it anew),
# the package is installed with apt-get and its files and programs checked:
# the menu entry's Exec line started the way a desktop does, offscreen; a
# double click (gio open, xdg-open) on a SHA256SUMS, an .sfv and an .md5 file;
# the "Verify checksums" actions of the menu entry and the file managers run
# as they would be; the configuration file kept over a reinstall; the one line
# said with no display and no Wayland support. Last it is purged with apt-get,
# checking that none of its files is left. Needs root and debootstrap; the
# mirror is the one this machine's apt uses.
#
# Usage: scripts/deb-trial.sh [--fresh] [PACKAGE.deb]   (default: build/package/dorvane_*.deb)
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=0
if [ "${1:-}" = "--fresh" ]; then fresh=1; shift; fi
deb=${1:-$(ls build/package/dorvane_*.deb 2>/dev/null | tail -n 1)}
[ -f "$deb" ] || { echo "no package; run scripts/package.sh first" >&2; exit 2; }
root=$PWD/build/deb12root
mirror=$(sed -n 's/^URIs: *\(http[^ ]*\/debian\)\/\?$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}

if [ $fresh -eq 1 ]; then rm -rf --one-file-system "$root"; fi
scripts/install-deps.sh --package

step() { echo; echo "== $*"; }
step "lintian -EvIL +pedantic $(basename "$deb")"
lintian_out=$(lintian -EvIL +pedantic "$deb" 2>&1) || true
echo "$lintian_out"
if grep -E '^[EW]: |hardening' <<<"$lintian_out"; then
  echo "lintian: the lines above must go" >&2
  exit 1
fi

if [ ! -x "$root/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$root" "$mirror"
fi
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
trap 'umount "$root/dev" "$root/proc"' EXIT
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
as_user() { in_root su tester -s /bin/bash -c "$1"; }

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
in_root dpkg -s dorvane | grep -E '^(Status|Version|Depends|Recommends):'
in_root dpkg-query -W -f='Conffiles:${Conffiles}\n' dorvane

step "files"
in_root ls -l /usr/bin/dorvane /usr/bin/dorvane-cli
in_root find /usr/lib/dorvane /usr/share/doc/dorvane /etc/dorvane ! -type d -printf '%p %y %l\n' | sort
printf '/etc/dorvane/Storage.ini: '; od -An -c "$root/etc/dorvane/Storage.ini"
file "$root/usr/lib/dorvane/dorvane" | sed "s#^$root##; s/BuildID\[sha1\]=[0-9a-f]*, //"

step "programs, as a user"
in_root id tester >/dev/null 2>&1 || in_root useradd -m tester
as_user 'dorvane-cli --version && cd ~ && printf hello > a.txt && dorvane-cli -a sha256 --sum a.txt'
as_user 'rm -rf ~/.config/Ostwick; exec=$(sed -n "s/^Exec=//p" /usr/share/applications/*Dorvane.desktop | head -n 1);
  echo "menu entry: $exec"; cd ~ && QT_QPA_PLATFORM=offscreen DORVANE_CLOSE_AFTER_MS=1500 ${exec% %F} a.txt 2>/dev/null;
  echo "exit status $?"; ls -l ~/.config/Ostwick/Dorvane/'

step "the window program with no display"
as_user 'dorvane --version; dorvane --help | head -n 1'
for wayland in present missing; do
  if [ $wayland = missing ]; then in_root dpkg -r --force-depends qt6-wayland >/dev/null 2>&1; fi
  as_user 'XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR=/tmp dorvane; echo "exit status $?"' 2>&1 |
    sed "s/^/Wayland support $wayland, no compositor: /"
done
in_root apt-get install -y -qq qt6-wayland >/dev/null

step "double click on checksum files: gio open and xdg-open (glib's and xdg-utils' tools only for this check)"
in_root apt-get install -y -qq --no-install-recommends libglib2.0-bin xdg-utils libfile-mimeinfo-perl >/dev/null
as_user 'cd ~ && printf changed > b.txt && { sha256sum a.txt b.txt; printf "%064d  c.txt\n" 0; } > SHA256SUMS &&
  md5sum a.txt b.txt > x.md5 && printf "a.txt 3610a686\nc.txt 00000000\n" > y.sfv && printf Changed > b.txt'
for name in SHA256SUMS y.sfv x.md5; do
  as_user "cd ~ && t=\$(xdg-mime query filetype $name) && echo \"$name: \$t, default: \$(xdg-mime query default \$t)\""
  # The window draws offscreen; xdg-open looks for the default program only
  # where a display is set, so one is named for it.
  for opener in "gio open" xdg-open; do
    as_user "cd ~ && DISPLAY=:0 QT_QPA_PLATFORM=offscreen DORVANE_REPORT_FINISHED=1 DORVANE_CLOSE_AFTER_MS=3000 \
      $opener ~/$name 2>/dev/null | sed 's/^/  $opener: /'"
  done
done
in_root apt-get purge -y -qq libglib2.0-bin xdg-utils libfile-mimeinfo-perl >/dev/null

step "Verify checksums: the desktop file's action and the file managers' actions"
# Each Exec line is run as its launcher would, with %F replaced by two check
# files: one that matches and one for a file changed since it was written.
as_user 'cd ~ && sha256sum a.txt > a.txt.sha256 && printf changed > b.txt && sha256sum b.txt > b.txt.sha256 &&
  printf Changed > b.txt'
for file in "$root"/usr/share/applications/*Dorvane.desktop "$root"/usr/share/kio/servicemenus/*verify*.desktop \
            "$root"/usr/share/nemo/actions/*verify*.nemo_action; do
  exec_line=$(awk '/^\[(Desktop Action verify|Nemo Action)\]/{a=1} a&&/^Exec=/{sub(/^Exec=/,""); print; exit}' "$file")
  echo "${file#"$root"}: $exec_line"
  as_user "cd ~ && QT_QPA_PLATFORM=offscreen DORVANE_REPORT_FINISHED=1 DORVANE_CLOSE_AFTER_MS=3000 \
    ${exec_line% %F} ~/a.txt.sha256 ~/b.txt.sha256 2>/dev/null | grep '^verified'"
done

step "an edited configuration file outlives a reinstall"
printf '%%HOME%%/.dorvane' >"$root/etc/dorvane/Storage.ini"
in_root apt-get install -y -qq --reinstall -o Dpkg::Options::=--force-confold "/tmp/$(basename "$deb")" >/dev/null
printf '/etc/dorvane/Storage.ini after the reinstall: '; cat "$root/etc/dorvane/Storage.ini"; echo
as_user 'rm -rf ~/.dorvane; QT_QPA_PLATFORM=offscreen DORVANE_CLOSE_AFTER_MS=500 dorvane 2>/dev/null; ls ~/.dorvane'

step "apt-get purge dorvane"
in_root dpkg -L dorvane >"$root/tmp/dorvane.files"
in_root apt-get purge -y -qq dorvane >/dev/null
left=0
while read -r f; do
  # Folders shared with other packages stay; anything else of ours must be gone.
  if [ -e "$root$f" ] && { [ ! -d "$root$f" ] || ! in_root dpkg -S "$f" >/dev/null 2>&1; }; then
    echo "left behind: $f"
    left=1
  fi
done <"$root/tmp/dorvane.files"
grep -l 'dorvane' "$root/usr/share/applications/mimeinfo.cache" "$root/usr/share/mime/globs2" 2>/dev/null && left=1
[ $left -eq 0 ] && echo "nothing of the package is left; the menu and file type caches no longer name it"
exit $left
