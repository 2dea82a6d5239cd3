#!/usr/bin/env bash
# Checks that every header a finished build included from outside the project
# comes from a Debian package that scripts/install-deps.sh installs, either
# itself or through the dependencies of a package it names. A package that
# was installed by hand on this machine would otherwise build here and fail
# on a new one.
#
# Usage: scripts/check-deps.sh BUILD_DIR [install-deps options...]
# The options choose the same optional groups as install-deps.sh (e.g. --bench).
# Exit status: 0 all covered, 1 a package is missing from the list,
# 77 the check cannot run here (no Ninja dependency data or no dpkg).
set -euo pipefail

build=${1:?usage: check-deps.sh BUILD_DIR [install-deps options...]}
shift
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)

if ! command -v dpkg-query >/dev/null || ! command -v ninja >/dev/null || [ ! -f "$build/build.ninja" ]; then
  echo "check-deps: needs dpkg and a Ninja build in $build; skipped" >&2
  exit 77
fi

# Headers from outside the source and build trees, as the compiler reported them.
mapfile -t headers < <(ninja -C "$build" -t deps 2>/dev/null |
  awk -v top="$top/" -v build="$build/" '
    /^[ \t]+\// {
      sub(/^[ \t]+/, "")
      if (index($0, top) == 1 || index($0, build) == 1) next
      if (!seen[$0]++) print
    }')
if [ ${#headers[@]} -eq 0 ]; then
  echo "check-deps: no dependency data in $build (build it first)" >&2
  exit 77
fi

# Owner package of each header. dpkg knows a file by the path its package
# installed, so a header reached through a link is looked up by its real path too.
owners=$(mktemp)
trap 'rm -f "$owners"' EXIT
lookup() {
  # "pkg:arch, pkg2: /path" -> "pkg /path" per owner; diversion notes are skipped.
  dpkg-query -S "$@" 2>/dev/null | awk -F': ' '
    /^diversion / { next }
    {
      path = substr($0, length($1) + 3)
      n = split($1, names, ", ")
      for (i = 1; i <= n; i++) { sub(/:.*/, "", names[i]); print names[i] "\t" path }
    }' || true
}
printf '%s\n' "${headers[@]}" | xargs -d '\n' -n 200 bash -c "$(declare -f lookup); lookup \"\$@\"" _ >"$owners"
unowned=()
for h in "${headers[@]}"; do
  if ! grep -qF -- "	$h" "$owners"; then
    real=$(readlink -f -- "$h")
    found=$(lookup "$real" | awk -F'\t' -v h="$h" '{ print $1 "\t" h }')
    if [ -n "$found" ]; then
      printf '%s\n' "$found" >>"$owners"
    else
      unowned+=("$h")
    fi
  fi
done

# Everything the install list brings in: the named packages and, recursively,
# what they depend on (alternatives and virtual packages resolved against what
# is installed here).
mapfile -t listed < <("$top/scripts/install-deps.sh" --list "$@")
covered=$(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Pre-Depends}, ${Depends}\t${Provides}\n' 2>/dev/null |
  awk -F'\t' -v roots="${listed[*]}" '
    function strip(s) { gsub(/\([^)]*\)/, "", s); gsub(/:[a-z0-9]+/, "", s); gsub(/[ \t]/, "", s); return s }
    $1 ~ /^ii/ {
      installed[$2] = 1
      deps[$2] = $3
      n = split($4, prov, ",")
      for (i = 1; i <= n; i++) { p = strip(prov[i]); if (p != "") providers[p] = providers[p] " " $2 }
    }
    END {
      n = split(roots, stack, " ")
      while (n > 0) {
        pkg = stack[n--]
        if (pkg == "" || (pkg in done)) continue
        done[pkg] = 1
        m = split(deps[pkg], groups, ",")
        for (i = 1; i <= m; i++) {
          k = split(groups[i], alts, "|")
          for (j = 1; j <= k; j++) {
            d = strip(alts[j])
            if (d == "") continue
            if (d in installed) stack[++n] = d
            if (d in providers) {
              q = split(providers[d], via, " ")
              for (r = 1; r <= q; r++) stack[++n] = via[r]
            }
          }
        }
      }
      for (pkg in done) print pkg
    }')

status=0
missing=$(awk -F'\t' 'NR == FNR { ok[$1] = 1; next } !($1 in ok) && !($1 in shown) { shown[$1] = 1; print $1 "\t" $2 }' \
  <(printf '%s\n' "$covered") "$owners")
if [ -n "$missing" ]; then
  status=1
  while IFS=$'\t' read -r pkg header; do
    echo "check-deps: package $pkg is not installed by scripts/install-deps.sh (needed for $header)" >&2
  done <<<"$missing"
fi
for h in "${unowned[@]}"; do
  status=1
  echo "check-deps: $h belongs to no Debian package; install it from a package named in scripts/install-deps.sh" >&2
done
[ $status -eq 0 ] && echo "check-deps: ${#headers[@]} headers from $(cut -f1 "$owners" | sort -u | wc -l) packages, all installed by scripts/install-deps.sh"
exit $status
