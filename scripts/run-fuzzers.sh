#!/usr/bin/env bash
# Runs every fuzz target in build-fuzz/fuzz, as many at once as the machine has cores (FUZZ_JOBS), each on the
# corpus kept in the repository
# (fuzz/corpus/NAME, what earlier long runs learned), its seeds (fuzz/seeds/NAME) and its dictionary
# (fuzz/dicts/NAME.dict) when it has them, keeping what it learns in build-fuzz/corpus/NAME
# (scripts/merge-fuzz-corpus.sh folds that back into fuzz/corpus).
#
#   run-fuzzers.sh SECONDS         each target for SECONDS (default 30)
#   run-fuzzers.sh SECONDS RUNS    each target until it has executed RUNS inputs, or for SECONDS at most
#   FUZZ_TARGETS="NAME..."         only the targets named
#
# Prints one line per target: inputs executed, seconds taken and the coverage reached (libFuzzer's cov: edges
# and ft: features), in the order of the targets' names. Exits non-zero when a target finds a fault (its log, in
# build-fuzz/NAME.log, is shown); the targets already running finish their time.
set -euo pipefail
seconds=${1:-30}
runs=${2:-}
jobs=${FUZZ_JOBS:-$(nproc)}
dir=build-fuzz/fuzz
shopt -s nullglob
targets=("$dir"/fuzz_*)
# FUZZ_TARGETS="fuzz_a fuzz_b" runs only those.
if [ -n "${FUZZ_TARGETS:-}" ]; then
  targets=()
  for name in $FUZZ_TARGETS; do targets+=("$dir/$name"); done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "No fuzz targets built."
  exit 0
fi
limits=(-max_total_time="$seconds")
[ -n "$runs" ] && limits+=(-runs="$runs")

# Options of one target beyond the common ones. The image-file target reads inputs up to 256 KiB and may use
# 256 MiB at its peak: a file that made the program hold each of its 2 048 key records' strings as a copy of one
# long string (about 2 048 times the input) goes past that and is reported.
target_options() {
  case "$1" in
    fuzz_image_file) echo "-max_len=262144 -rss_limit_mb=256 -malloc_limit_mb=256" ;;
  esac
}

# Sanitizer settings of one target. Under the image-file target's memory limit, AddressSanitizer's default
# quarantine of freed blocks (256 MiB) alone would pass it; a small quarantine leaves the limit to the program.
target_environment() {
  case "$1" in
    fuzz_image_file) echo "ASAN_OPTIONS=quarantine_size_mb=16" ;;
    *) echo "ASAN_OPTIONS=${ASAN_OPTIONS:-}" ;;
  esac
}
# Runs one target and writes its line of the table to build-fuzz/NAME.result; a finding leaves "fault" there.
run_target() {
  local target=$1 name corpus log options own inputs start took executed cov ft
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  log=build-fuzz/$name.log
  mkdir -p "$corpus"
  options=("${limits[@]}" -print_final_stats=1)
  read -r -a own <<<"$(target_options "$name")"
  options+=("${own[@]}")
  [ -f "fuzz/dicts/$name.dict" ] && options+=(-dict="fuzz/dicts/$name.dict")
  inputs=("$corpus")
  [ -d "fuzz/corpus/$name" ] && inputs+=("fuzz/corpus/$name")
  [ -d "fuzz/seeds/$name" ] && inputs+=("fuzz/seeds/$name")
  start=$SECONDS
  if ! env "$(target_environment "$name")" "$target" "${options[@]}" "${inputs[@]}" 2>"$log"; then
    echo fault >"build-fuzz/$name.result"
    return 0
  fi
  took=$((SECONDS - start))
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # The last status line carries the coverage: "#N  DONE   cov: C ft: F ..." (or the last pulse before it).
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  printf '%-24s %12s %9s %8s %8s\n' "$name" "${executed:-?}" "$took" "${cov:-?}" "${ft:-?}" >"build-fuzz/$name.result"
}

for target in "${targets[@]}"; do rm -f "build-fuzz/$(basename "$target").result"; done
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

printf '%-24s %12s %9s %8s %8s\n' target inputs seconds cov ft
faults=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  result=$(cat "build-fuzz/$name.result" 2>/dev/null || echo fault)
  if [ "$result" = fault ]; then
    tail -n 40 "build-fuzz/$name.log"
    echo "$name found a fault"
    faults=1
  else
    echo "$result"
  fi
done
exit "$faults"
