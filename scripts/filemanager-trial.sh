#!/usr/bin/env bash
# Tries the desktop integration in the real file managers: in the Debian 12
# root that scripts/deb-trial.sh made (build/deb12root), installs the .deb,
# Nemo, Dolphin, GNOME Files (with python3-nautilus) and Thunar, starts each
# under an X server of this machine with a checksum file selected, opens the
# context menu with the keyboard and saves a picture of it, where "Hash with
# Dorvane" and "Verify checksums" should stand (for Thunar: its "Send To"
# submenu, and the "Verify checksums" custom action as the README describes
# it), then picks "Verify checksums" with the keyboard and saves the
# verification window it opens. Also saves what a double click (gio open) on
# a checksum file opens, what the launcher's "Verify checksums" action opens
# with no file, and prints the identity of the program's window. Needs root,
# Xvfb, xdotool and ImageMagick on this machine (scripts/install-deps.sh
# --gui-tools).
#
# Usage: scripts/filemanager-trial.sh [PACKAGE.deb]   (default: build/package/dorvane_*.deb)
# Writes build/filemanager-trial/{nemo,dolphin,nautilus,thunar}-{menu,verify}.png,
# thunar-sendto.png, thunar-sendto-hash.png, double-click.png and launcher-verify.png.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls build/package/dorvane_*.deb 2>/dev/null | tail -n 1)}
[ -f "$deb" ] || { echo "no package; run scripts/package.sh first" >&2; exit 2; }
root=$PWD/build/deb12root
[ -x "$root/usr/bin/apt-get" ] || { echo "no Debian root; run scripts/deb-trial.sh first" >&2; exit 2; }
scripts/install-deps.sh --gui-tools
out=$PWD/build/filemanager-trial
mkdir -p "$out"

display=95
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
mkdir -p "$root/tmp/.X11-unix"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
# Ends what the file managers left running in the root (session bus, helper
# daemons), so that its mounts can be taken down.
end_root_processes() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill "${p#/proc/}" 2>/dev/null
  done
  sleep 1
}
cleanup() {
  end_root_processes
  umount "$root/tmp/.X11-unix" "$root/dev" "$root/proc" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
as_user() { in_root su tester -s /bin/bash -c "export DISPLAY=$DISPLAY; $1"; }

echo "== installing the package (with what it recommends), Nemo, Dolphin, GNOME Files and Thunar"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
in_root apt-get install -y -qq --no-install-recommends nemo dolphin nautilus python3-nautilus thunar dbus-x11 \
  libglib2.0-bin >/dev/null
in_root id tester >/dev/null 2>&1 || in_root useradd -m tester
as_user 'cd ~ && printf hello > a.txt && sha256sum a.txt > a.txt.sha256'
# Thunar's custom action for verifying, as the README tells a user to make it.
as_user 'mkdir -p ~/.config/Thunar && cat > ~/.config/Thunar/uca.xml' <<'UCA'
<?xml version="1.0" encoding="UTF-8"?>
<actions>
<action>
	<icon>org.example.dorvane.Dorvane</icon>
	<name>Verify checksums</name>
	<unique-id>dorvane-verify</unique-id>
	<command>dorvane --verify %F</command>
	<description>Check the files listed in the selected checksum files</description>
	<patterns>*.sfv;*.md5;*.sha1;*.sha256;*.sha512;*SUMS</patterns>
	<text-files/>
</action>
</actions>
UCA

# wait_window PATTERN: the first visible window whose name matches, within 30 s.
wait_window() {
  local window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.3
  done
  echo "$window"
}

# try NAME KEY PICK COMMAND: starts the file manager on the checksum file,
# opens the context menu of the selection with KEY and saves the screen; then
# presses the keys PICK, which choose "Verify checksums" in that menu, and
# saves the verification window that opens.
try() {
  local name=$1 key=$2 pick=$3 command=$4
  echo "== $name"
  as_user "cd ~ && dbus-launch --exit-with-session $command >/tmp/$name.log 2>&1 &"
  local window
  window=$(wait_window 'tester|a.txt|Home')
  [ -n "$window" ] || { echo "$name: no window"; return 1; }
  sleep 4
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key "$key"
  sleep 2
  import -window root "$out/$name-menu.png"
  echo "saved $out/$name-menu.png"
  # shellcheck disable=SC2086 # PICK is a list of keys
  xdotool key --delay 200 $pick
  local verify
  verify=$(wait_window '^Verify Checksums')
  if [ -n "$verify" ]; then
    sleep 2
    import -window "$verify" "$out/$name-verify.png"
    echo "Verify checksums opened the verification window: $out/$name-verify.png"
    kill "$(xdotool getwindowpid "$verify")" 2>/dev/null || true
  else
    echo "$name: no verification window after the keys $pick"
  fi
  sleep 1
  local pid
  pid=$(xdotool getwindowpid "$window" 2>/dev/null || true)
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  sleep 1
}
try nemo shift+F10 "Down Down Down Down Return" "nemo --no-desktop /home/tester/a.txt.sha256"
try dolphin Menu v "dolphin --select /home/tester/a.txt.sha256"
try nautilus shift+F10 "Up Up Return" "env GDK_BACKEND=x11 nautilus --select /home/tester/a.txt.sha256"
try thunar Menu "Up Up Return" "thunar /home/tester/a.txt.sha256"

# shoot WINDOW TARGET FILE WHAT: after a moment saves TARGET (a window, or
# root for the whole screen) as FILE and says WHAT; then ends WINDOW's program.
shoot() {
  sleep 2
  import -window "$2" "$out/$3"
  echo "$4: $out/$3"
  kill "$(xdotool getwindowpid "$1")" 2>/dev/null || true
  sleep 1
}

echo "== thunar: Send To > Dorvane"
as_user "cd ~ && dbus-launch --exit-with-session thunar /home/tester/a.txt.sha256 >/tmp/thunar-sendto.log 2>&1 &"
window=$(wait_window 'tester')
if [ -n "$window" ]; then
  sleep 4
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key Menu
  sleep 1
  # The fourth item is the Send To submenu.
  xdotool key --delay 200 Down Down Down Down Right
  sleep 1
  import -window root "$out/thunar-sendto.png"
  echo "saved $out/thunar-sendto.png"
  # Dorvane follows "Desktop (Create Link)" there.
  xdotool key --delay 200 Down Return
  main=$(wait_window '^Dorvane')
  if [ -n "$main" ]; then
    shoot "$main" "$main" thunar-sendto-hash.png "Send To > Dorvane opened the main window"
  else
    echo "thunar: no main window after Send To"
  fi
  kill "$(xdotool getwindowpid "$window")" 2>/dev/null || true
  sleep 1
else
  echo "thunar: no window"
fi

echo "== double click on SHA256SUMS (gio open, as a file manager opens a file)"
as_user 'cd ~ && printf changed > b.txt && sha256sum a.txt b.txt > SHA256SUMS && printf Changed > b.txt'
as_user "cd ~ && DORVANE_REPORT_FINISHED=1 gio open ~/SHA256SUMS >/tmp/double-click.log 2>&1 &"
verify=$(wait_window '^Verify Checksums')
if [ -n "$verify" ]; then
  sleep 1
  echo "the program reported: $(grep '^verified' "$root/tmp/double-click.log")"
  # The identity of the main window, which desktops match with the launcher.
  main=$(xdotool search --onlyvisible --pid "$(xdotool getwindowpid "$verify")" --name '^Dorvane' | head -n 1)
  xprop -id "$main" WM_NAME WM_CLASS | sed 's/^/main window: /'
  shoot "$verify" "$verify" double-click.png "the verification window"
else
  echo "double click: no verification window"; cat "$root/tmp/double-click.log"
fi

echo "== the launcher's Verify checksums action, started with no file"
desktop=$(ls "$root"/usr/share/applications/*Dorvane.desktop)
exec_line=$(awk '/^\[Desktop Action verify\]/{a=1} a&&/^Exec=/{sub(/^Exec=/,""); print; exit}' "$desktop")
echo "${desktop#"$root"}: $exec_line"
as_user "cd ~ && ${exec_line% %F} >/tmp/launcher.log 2>&1 &"
dialog=$(wait_window '^Verify checksum files')
if [ -n "$dialog" ]; then
  shoot "$dialog" root launcher-verify.png "the file dialog of the verification window opened"
else
  echo "launcher action: no file dialog"; cat "$root/tmp/launcher.log"
fi
