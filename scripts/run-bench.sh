#!/usr/bin/env bash
# Runs every benchmark built in build/bench.
set -euo pipefail
shopt -s nullglob
for b in build/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
