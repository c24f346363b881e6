#!/usr/bin/env bash
# Keeps what the fuzz targets learned: for each target built in build-fuzz/fuzz, merges the corpus its runs
# grew (build-fuzz/corpus/NAME), the kept corpus (fuzz/corpus/NAME) and its seeds into a new minimal kept corpus
# with libFuzzer's -merge=1: the smallest set of inputs that reaches the same coverage. Inputs larger than
# MAX_BYTES are left out, so that the repository keeps small files only.
set -euo pipefail
max_bytes=${MAX_BYTES:-8192}
shopt -s nullglob
for target in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$target")
  kept=fuzz/corpus/$name
  fresh=$(mktemp -d)
  inputs=()
  for dir in "build-fuzz/corpus/$name" "$kept" "fuzz/seeds/$name"; do
    [ -d "$dir" ] && inputs+=("$dir")
  done
  if [ ${#inputs[@]} -eq 0 ]; then
    rmdir "$fresh"
    continue
  fi
  "$target" -merge=1 -max_len="$max_bytes" "$fresh" "${inputs[@]}" >"build-fuzz/$name.merge.log" 2>&1 \
    || { tail -n 20 "build-fuzz/$name.merge.log"; echo "$name: merge failed"; exit 1; }
  rm -rf "$kept"
  mkdir -p "$(dirname "$kept")"
  mv "$fresh" "$kept"
  echo "$name: $(ls "$kept" | wc -l) inputs kept"
done
