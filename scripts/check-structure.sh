#!/usr/bin/env bash
# Checks the layers of the source tree, so that a reader can trust the folders:
#  - the core (src/core) includes no Qt header and nothing of the window layer
#    or the command-line tool;
#  - the command-line tool (src/cli) includes nothing of the window layer and no Qt;
#  - a window's folder (gui/mainwindow, gui/verify, gui/logviewer, gui/dialogs)
#    includes only its own modules, the shared ones (gui/common) and the core:
#    windows never include each other; the application (gui/app) connects them;
#  - the main window's parts never include the main window (formmain.h).
# Every breach is printed as FILE: #include LINE.
#
# Usage: scripts/check-structure.sh [SOURCE_ROOT]   (default: src beside this script)
# Exit status: 0 clean, 1 breaches found.
set -euo pipefail

root=${1:-"$(dirname "$0")/../src"}
cd "$root"

includes() { # FILE... -> "FILE:NAME" for each #include of the files
  awk '/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
         name = $0
         sub(/^[^<"]*[<"]/, "", name)
         sub(/[>"].*/, "", name)
         print FILENAME ":" name
       }' "$@"
}

breaches=$(
  {
    includes $(find core cli -name '*.h' -o -name '*.cpp') |
      awk -F: '$2 ~ /^Q[A-Za-z]*(\/|$)/ || $2 ~ /^qt/ || $2 ~ /^ui_/ || $2 ~ /^gui\// { print $1 ": #include " $2 " (no Qt or window header here)" }'
    includes $(find core -name '*.h' -o -name '*.cpp') |
      awk -F: '$2 ~ /^cli\// { print $1 ": #include " $2 " (the core knows nothing of the command line)" }'
    for window in mainwindow verify logviewer dialogs; do
      [ -d "gui/$window" ] || continue
      includes $(find "gui/$window" -name '*.h' -o -name '*.cpp') |
        awk -F: -v own="gui/$window/" '$2 ~ /^gui\// && index($2, own) != 1 && $2 !~ /^gui\/common\// {
            print $1 ": #include " $2 " (a window includes only its own folder, gui/common and the core)" }'
    done
    includes $(find gui -name '*.h' -o -name '*.cpp') |
      awk -F: '$2 == "gui/mainwindow/formmain.h" && $1 != "gui/mainwindow/formmain.cpp" && $1 !~ /^gui\/app\// {
          print $1 ": #include " $2 " (the main window'"'"'s parts get their widgets, not the window)" }'
  } | sort -u
)

if [ -n "$breaches" ]; then
  echo "check-structure: the layers are broken here:"
  echo "$breaches" | sed 's/^/  /'
  exit 1
fi
echo "check-structure: core, cli and the windows keep to their layers"
