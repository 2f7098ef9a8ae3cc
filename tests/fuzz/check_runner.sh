#!/usr/bin/env bash
# The fuzz runner (run_targets.sh) against two stand-in fuzz programs, one that finishes and
# one that stops on an input as libFuzzer does on a crash: the run must fail, name the target
# and the input it wrote, keep that input, and still give the finished target's figures.
#   check_runner.sh WORK_DIR
set -u
work=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rm -rf "$work"
mkdir -p "$work/bin"
cat > "$work/bin/fuzz_steady" <<'END'
#!/bin/sh
echo "stat::number_of_executed_units: 4321"
echo "Done 4321 runs in 2 second(s)"
END
cat > "$work/bin/fuzz_breaks" <<'END'
#!/bin/sh
for a; do case $a in -artifact_prefix=*) prefix=${a#-artifact_prefix=};; esac; done
echo "==1==ERROR: AddressSanitizer: heap-buffer-overflow"
printf 'bad' > "${prefix}crash-0badf00d"
echo "artifact_prefix='$prefix'; Test unit written to ${prefix}crash-0badf00d"
exit 1
END
chmod +x "$work/bin"/fuzz_*
out=$(bash "$here/run_targets.sh" "$work/bin" "$work/out" 5 2 steady breaks 2>&1)
rc=$?
echo "$out"
fail() { echo "check_runner: $1" >&2; exit 1; }
[ $rc -ne 0 ] || fail "a target that stopped on an input did not fail the run"
input="$work/out/breaks-crash-0badf00d"
[ -f "$input" ] || fail "the input is not kept at $input"
grep -qF "fuzz: breaks FAILED: the input is in $input" <<<"$out" || fail "no failure line naming the input"
grep -qF "heap-buffer-overflow" <<<"$out" || fail "the sanitizer's report is not shown"
grep -qF "fuzz: steady: 4321 runs in 2 s" <<<"$out" || fail "no figures for the target that finished"
grep -q "^fuzz: breaks: .*FAILED: $input" <<<"$out" || fail "the summary does not mark the failed target"
# Alone, the steady target passes.
bash "$here/run_targets.sh" "$work/bin" "$work/out" 5 2 steady >/dev/null 2>&1 || fail "a clean run failed"
echo "check_runner: ok"
