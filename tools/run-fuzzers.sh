#!/usr/bin/env bash
# Runs every fuzz target of a build for a bounded time, all at once; any
# report (crash, sanitizer finding, leak) fails the run.
set -u
build=${1:-build-fuzz}
seconds=${2:-30}
status=0
pids=()
names=()
for target in "$build"/*_fuzz; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" >"$build/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: no report in ${seconds}s"
  else
    echo "fuzz ${names[$i]}: FAILED"
    tail -40 "$build/${names[$i]}.log"
    status=1
  fi
done
exit $status
