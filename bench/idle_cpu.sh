#!/usr/bin/env bash
# CPU use of a program idling at its input poll in the SDL window: the test
# drawing program shows one screen on a private Xvfb and waits for a key; its
# CPU time over a stretch of wall time is read from /proc.
# Usage: bench/idle_cpu.sh [BUILD_DIR] [SECONDS] [MODES...]   (modes in hex)
set -eu
build=${1:-build}
seconds=${2:-10}
shift $(( $# > 2 ? 2 : $# ))
modes=("$@")
[ ${#modes[@]} -eq 0 ] && modes=(12 10 13 4 3)
program=$build/test_pattern_program
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
work=$(mktemp -d)
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -n1 "$work/display")
hz=$(getconf CLK_TCK)
for mode in "${modes[@]}"; do
  (cd "$work" && DISPLAY=$display PC_FRONTEND=sdl PC_PROGRAM_DIR=$work SDL_AUDIODRIVER=dummy \
     exec "$OLDPWD/$program" "$mode" >/dev/null 2>&1) &
  pid=$!
  sleep 2  # window up, picture drawn
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$seconds"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  # SDL turns SIGTERM into a close request, which the window only warns about.
  kill -KILL "$pid"; wait "$pid" 2>/dev/null || true
  awk -v m="$mode" -v d=$((after - before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "mode %s: %.2f%% of a core idle (%d ticks in %d s)\n", m, 100 * d / hz / s, d, s }'
done
