#!/bin/sh
# Runs one fuzzer of the clang fuzz build for a bounded time.
# usage: run_bounded.sh <fuzzer> <seconds> <max runs> <seed corpus> <dictionary> <artifact dir>
# The fuzz build is found through OLVANI_FUZZ_BUILD_DIR (exported by scripts/test);
# without it the test is skipped (exit 77).
set -u
name=$1 seconds=$2 runs=$3 seeds=$4 dict=$5 artifacts=$6
dir=${OLVANI_FUZZ_BUILD_DIR:-}
if [ -z "$dir" ]; then
  echo "OLVANI_FUZZ_BUILD_DIR is not set: no fuzz build to run (scripts/test sets it)"
  exit 77
fi
bin="$dir/tests/fuzz/$name"
if [ ! -x "$bin" ]; then
  echo "no fuzzer at $bin: build the fuzz build first (scripts/test does)"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/olvani-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"
# New inputs go to the scratch corpus; the seeds in the tree stay untouched.
"$bin" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -dict="$dict" -print_final_stats=1 -artifact_prefix="$artifacts/" \
  "$work" "$seeds" 2>&1 | grep -E '^(#[0-9]+ +DONE|stat::|INFO: Running with|==[0-9]+==|SUMMARY|artifact_prefix|Test unit written|.*ERROR)' 
status=$(ls "$artifacts" 2>/dev/null | grep -cE '^(crash|leak|timeout|oom)-')
if [ "$status" -ne 0 ]; then
  echo "fuzzer findings kept in $artifacts:"
  ls -l "$artifacts"
  exit 1
fi
exit 0
