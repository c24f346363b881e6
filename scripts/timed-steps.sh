#!/usr/bin/env bash
# Runs make steps one after the other and prints, at the end, the minutes each took; stops at the first step
# that fails (the table then shows how far it came).
#
#   timed-steps.sh STEP...      e.g. timed-steps.sh test-unit test-asan test-tsan fuzz
set -uo pipefail
names=()
minutes=()
status=0
for step in "$@"; do
  start=$(date +%s)
  make --no-print-directory "$step"
  status=$?
  names+=("$step")
  minutes+=("$(awk -v s="$(( $(date +%s) - start ))" 'BEGIN { printf "%.1f", s / 60 }')")
  [ "$status" -ne 0 ] && break
done
echo
printf '%-12s %8s\n' step minutes
total=0
for i in "${!names[@]}"; do
  printf '%-12s %8s\n' "${names[$i]}" "${minutes[$i]}"
  total=$(awk -v a="$total" -v b="${minutes[$i]}" 'BEGIN { printf "%.1f", a + b }')
done
printf '%-12s %8s\n' total "$total"
[ "$status" -ne 0 ] && echo "Step ${names[-1]} failed."
exit "$status"
