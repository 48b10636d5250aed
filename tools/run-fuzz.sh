#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# while on its seed corpus (fuzz/corpus/<target>/), one per core at a time.
# Inputs found on the way go to a scratch folder, never into the repository;
# a crash, a timeout (10 s per input) or running out of memory fails the run.
#   tools/run-fuzz.sh [seconds per target, default 20] [target ...]
# FUZZ_UI=1 also builds and runs the dialog-preset target, which needs the
# whole widget library compiled with clang.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true

root="$PWD"
ui=OFF
if [ "${FUZZ_UI:-0}" = 1 ]; then
  ui=ON
fi
# The README's configuration; only the engine (with FUZZ_UI=1 also the
# widget library) and the targets are built.
CC=clang CXX=clang++ cmake -B build-fuzz -G Ninja -DVORN_FUZZ=ON -DVORN_FUZZ_UI="$ui" -DVORN_SANITIZE=ON \
  -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in fuzz/corpus/*/; do
    target="$(basename "$folder")"
    if [ "$target" = dialog_preset_fuzz ] && [ "$ui" = OFF ]; then
      echo "$target: not built (FUZZ_UI=1 builds it)"
      continue
    fi
    targets+=("$target")
  done
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local target="$1"
  mkdir -p "$scratch/$target"
  if (cd "$scratch/$target" && "$root/build-fuzz/fuzz/$target" -max_total_time="$seconds" -seed=1 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "$scratch/$target" "$root/fuzz/corpus/$target") \
        >"$scratch/$target.log" 2>&1; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$scratch/$target.log" | awk '{print $2}') runs"
  else
    echo "$target: FAILED"
    tail -n 60 "$scratch/$target.log"
    return 1
  fi
}

# FUZZ_JOBS caps the targets run at once on a shared machine.
jobs="${FUZZ_JOBS:-$(nproc)}"
failed=0
running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
