#!/usr/bin/env bash
# Runs every fuzz target in build-fuzz/fuzz for the given number of seconds each (default 30).
# Exits non-zero on the first finding.
set -euo pipefail
seconds=${1:-30}
dir=build-fuzz/fuzz
shopt -s nullglob
targets=("$dir"/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "No fuzz targets built."
  exit 0
fi
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=fuzz/seeds/$name
  seed_args=()
  [ -d "$seeds" ] && seed_args=("$seeds")
  echo "Fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" "${seed_args[@]}" 2>build-fuzz/$name.log \
    || { tail -n 40 build-fuzz/$name.log; echo "$name found a fault"; exit 1; }
  echo "$name: clean after ${seconds}s"
done
