#!/usr/bin/env bash
# Runs libFuzzer targets for a set time each from their seed corpora, some at a time.
#   run_targets.sh BIN_DIR OUT_DIR SECONDS JOBS TARGET...
# BIN_DIR holds fuzz_<target>; the seeds are tests/fuzz/corpus/<target>. New inputs collect in
# OUT_DIR/corpus/<target>, each run's output in OUT_DIR/logs/<target>.log. An input that crashes
# a target (or hangs it, or runs it out of memory) is written to OUT_DIR/<target>-<kind>-<hash>
# and its path printed: add it to tests/fuzz/corpus/<target> so make test replays it for good.
# The last lines give each target's runs, seconds and new inputs; the status is non-zero when any
# target failed.
set -uo pipefail
if [ $# -lt 5 ]; then
  echo "usage: $0 BIN_DIR OUT_DIR SECONDS JOBS TARGET..." >&2
  exit 2
fi
bin=$1 out=$2 seconds=$3 jobs=$4
shift 4
seeds=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/corpus
mkdir -p "$out/logs"

run_one() {
  local t=$1 log="$out/logs/$1.log"
  mkdir -p "$out/corpus/$t"
  rm -f "$out/$t"-{crash,leak,timeout,oom,slow-unit}-* "$out/logs/$t.failed"
  if "$bin/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$out/$t-" "$out/corpus/$t" "$seeds/$t" >"$log" 2>&1; then
    return 0
  fi
  # libFuzzer names the input it stopped on.
  local kept
  kept=$(sed -n 's/^.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
  echo "${kept:-no input written}" > "$out/logs/$t.failed"
  echo "fuzz: $t FAILED${kept:+: the input is in $kept (add it to tests/fuzz/corpus/$t)}"
  echo "fuzz: $t: last lines of $log:"
  tail -40 "$log" | sed 's/^/    /'
  return 1
}
export -f run_one
export bin out seconds seeds

rc=0
printf '%s\n' "$@" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {} || rc=1
for t in "$@"; do
  log="$out/logs/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  line="fuzz: $t: ${runs:-?} runs in ${secs:-?} s, $(ls "$out/corpus/$t" | wc -l) new inputs kept"
  [ -f "$out/logs/$t.failed" ] && line="$line, FAILED: $(cat "$out/logs/$t.failed")"
  echo "$line"
done
exit $rc
