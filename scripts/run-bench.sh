#!/usr/bin/env bash
# Runs every benchmark built in BUILD/bench (BUILD is the first argument, "build" when none is given), then
# lists each goal with this run's figure and whether it is met.
#
# A benchmark states a goal with two counters: NAME, the figure it measured, and NAME_goal, the most that figure
# may be; one that only reports a goal_met counter (1 or 0) is listed without its figure. The goals are read
# from each program's JSON output, so the list always shows this run's figures.
set -euo pipefail
shopt -s nullglob

build="${1:-build}"
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

ran=0
for b in "$build"/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  name="$(basename "$b")"
  echo "== $name"
  ran=$((ran + 1))
  # A program that fails is reported and the others still run.
  "$b" --benchmark_min_time=0.2 --benchmark_out="$results/$name.json" --benchmark_out_format=json ||
    echo "$name ended with status $?; its goals are not measured."
done
if [ "$ran" -eq 0 ]; then
  echo "No benchmarks in $build/bench: build them first (make build)." >&2
  exit 1
fi
outputs=("$results"/*.json)
if [ "${#outputs[@]}" -eq 0 ]; then
  echo "No benchmark wrote its results." >&2
  exit 1
fi

echo
echo "== Goals (this run)"
# The JSON output has one field per line; each benchmark is a flat object in the "benchmarks" list.
awk '
  function field(line) { sub(/^ *"/, "", line); sub(/".*$/, "", line); return line }
  function value(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line); return line }
  function judge(what, met) {
    printf "%-14s %-26s %s  %s\n", program, name, what, met ? "met" : "NOT MET"
    goals++
    if (!met) notMet++
  }
  function report(   i, key, paired) {
    if (error != "") { printf "%-14s %-26s not measured: %s\n", program, name, error; unmeasured++; return }
    for (i = 1; i <= count; i++) {
      key = keys[i]
      if (!((key "_goal") in values)) continue
      judge(sprintf("%s %.3g (goal: at most %.3g)", key, values[key] + 0, values[key "_goal"] + 0),
            values[key] + 0 <= values[key "_goal"] + 0)
      paired = 1
    }
    # A benchmark that only says whether its goal is met (a goal_met counter of 1 or 0) is listed too.
    if (!paired && ("goal_met" in values)) judge("goal_met (no figure beside its goal)", values["goal_met"] + 0 == 1)
  }
  FNR == 1 { program = FILENAME; sub(/^.*\//, "", program); sub(/\.json$/, "", program); inList = 0 }
  /"benchmarks": \[/ { inList = 1; next }
  !inList { next }
  /^ *\{/ { name = ""; error = ""; count = 0; split("", values); next }
  /^ *\}/ { if (name != "") report(); name = ""; next }
  /^ *"name": / { name = value($0); sub(/\/.*$/, "", name); next }
  /^ *"error_message": / { error = value($0); next }
  /^ *"[A-Za-z0-9_]+": -?[0-9]/ { key = field($0); values[key] = value($0); keys[++count] = key }
  END {
    printf "%d of %d goals met", goals - notMet, goals
    if (unmeasured > 0) printf "; %d %s not measured", unmeasured, unmeasured == 1 ? "benchmark" : "benchmarks"
    printf "\n"
  }
' "${outputs[@]}"
