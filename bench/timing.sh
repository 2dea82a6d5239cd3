# Helpers of the whole-tool benchmarks that time runs on one large file in the
# page cache; sourced by them, not run.

# bench_file FILE SIZE: makes FILE of SIZE random bytes unless it holds that many already.
bench_file() {
  local file=$1 size=$2
  if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -ne "$size" ]; then
    echo "Creating $file ..." >&2
    head -c "$size" /dev/urandom >"$file.part"
    mv "$file.part" "$file"
  fi
}

# timed FILE COMMAND...: runs the command with its output thrown away and prints its wall-clock and
# CPU (user + system) milliseconds. The page cache drops an idle file within about a minute here, so
# FILE is read once right before the run; CPU time is steadier than wall-clock on a shared machine.
timed() {
  local file=$1
  shift
  cat "$file" >/dev/null
  local TIMEFORMAT='%3R %3U %3S' r u s
  read -r r u s < <({ time "$@" >/dev/null 2>&1; } 2>&1)
  echo "$(echo "$r * 1000 / 1" | bc) $(echo "($u + $s) * 1000 / 1" | bc)"
}

# median VALUE...
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
