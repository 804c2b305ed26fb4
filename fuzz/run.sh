#!/usr/bin/env bash
# Runs every libFuzzer harness of a fuzz build for a number of seconds each, starting from its
# seed corpus. New inputs go to a scratch folder of the build, never into the repository; a
# crash, hang or out-of-memory leaves its input under <build>/fuzz-artifacts and fails the run.
set -u
build=${1:?usage: run.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
failed=()
shopt -s nullglob
harnesses=("$build"/bin/fuzz_*)
[ ${#harnesses[@]} -gt 0 ] || { echo "no harness in $build/bin"; exit 1; }
for harness in "${harnesses[@]}"; do
  name=${harness##*/fuzz_}
  scratch="$build/fuzz-corpus/$name"
  mkdir -p "$scratch"
  echo "== $name: ${seconds}s"
  if ! "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$scratch" "$here/corpus/$name" \
      >"$build/fuzz-$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$build/fuzz-$name.log"
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz-$name.log" | tr '\n' ' '
    echo
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]} (inputs in $artifacts)"
  exit 1
fi
echo "every harness ran ${seconds}s without a crash, hang or out-of-memory"
