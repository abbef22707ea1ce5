#!/usr/bin/env bash
# Starts VLX from the build folder given, in the current folder (drive C:).
set -eu
build=${1:-build}
if [ -x "$build/vlx" ]; then
  exec "$build/vlx"
fi
echo "Built the machine; the VLX program itself is not part of this build yet."
