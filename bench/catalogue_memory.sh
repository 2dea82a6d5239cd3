#!/usr/bin/env bash
# Peak memory of the window with a very large catalogue in Languages/ that is
# not the one in use: the window starts on Qt's offscreen platform, builds its
# Language menu, and closes itself after a moment. Prints the maximum resident
# set size (/usr/bin/time -v) without and with the large catalogue, and once
# more with that catalogue chosen as the language.
#
# Usage: bench/catalogue_memory.sh [DORVANE]   (default: build/rel/bin/dorvane)
# Environment: SIZE_MB (the large catalogue's size, default 339).
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build/rel/bin/dorvane}")
size_mb=${SIZE_MB:-339}
[ -x "$program" ] || { echo "not found: $program (build the window first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing: scripts/install-deps.sh --bench" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A program folder of its own: the program, the build's catalogues, settings in the user's folder.
mkdir -p "$work/program" "$work/home" "$work/run"
chmod 700 "$work/run"
cp "$program" "$work/program/dorvane"
cp -r "$(dirname "$program")/Languages" "$work/program/Languages"
printf '#USER#' >"$work/program/Storage.ini"

peak() { # LANGUAGE_CODE -> "NNN kB", the maximum resident set size of one run
  mkdir -p "$work/home/.config/Ostwick/Dorvane"
  printf '[General]\r\nLanguageCode=%s\r\n' "$1" >"$work/home/.config/Ostwick/Dorvane/Settings.ini"
  env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" \
    QT_QPA_PLATFORM=offscreen DORVANE_CLOSE_AFTER_MS=1500 ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8 \
    /usr/bin/time -v "$work/program/dorvane" 2>"$work/time.log" >/dev/null || true
  echo "$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.log") kB"
}

echo "catalogue_memory: $program"
echo "  without a large catalogue:                 $(peak DEFAULT)"

# The large catalogue: a header, then entries up to the size asked for.
python3 - "$work/program/Languages/Large.xx.po" "$size_mb" <<'EOF'
import sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
with open(path, "w", encoding="utf-8") as out:
    out.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
              '"Language: xx\\n"\n"X-Language-Name: Large\\n"\n\n')
    i = 0
    while out.tell() < size:
        out.write(f'#: large.entry{i}\nmsgid "Entry number {i} of a large catalogue"\n'
                  f'msgstr "Eintrag Nummer {i} eines grossen Katalogs"\n\n')
        i += 1
EOF
echo "  with a $(du -m "$work/program/Languages/Large.xx.po" | cut -f1) MB catalogue in Languages/:  $(peak DEFAULT)"
echo "  with that catalogue chosen:                $(peak xx)"
