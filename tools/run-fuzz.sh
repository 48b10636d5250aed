#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# while on its seed corpus (fuzz/corpus/<target>/), several at a time.
# Inputs found on the way go to a scratch folder, never into the repository;
# a crash, a timeout (10 s per input) or running out of memory fails the run,
# and the input that did it is kept in build-fuzz/findings/<time of the
# run>/<target>/.
# At the end one line per target gives its executions, their rate, the
# coverage reached, the inputs it added and its findings.
#   tools/run-fuzz.sh [seconds per target, default 20] [target ...]
# FUZZ_JOBS caps the targets run at once (default: one per core).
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

# The longest input a target is given. The readers of nested text (XML and
# JSON) meet their faults only in long inputs: a parser's recursion needs
# tens of thousands of levels, hundreds of kilobytes. The others keep
# libFuzzer's own choice (4 KB, or their longest seed), which runs faster.
max_len_of() {
  case "$1" in
    kvx_reader_fuzz|payload_xml_fuzz|xml_nesting_fuzz|brush_file_fuzz|autosave_info_fuzz|text_style_fuzz|\
    dialog_preset_fuzz)
      echo 200000 ;;
    *)
      echo 0 ;;
  esac
}

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1
scratch="$(mktemp -d)"
# The readers that take paths get each input as a file in the targets'
# temporary folder: on a file system in memory, where there is one, writing
# and removing a file per input costs the disk nothing.
temporary=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  temporary="$(mktemp -d /dev/shm/run-fuzz.XXXXXX)"
  export TMPDIR="$temporary"
fi
trap 'rm -rf "$scratch" ${temporary:+"$temporary"}' EXIT
findings="$root/build-fuzz/findings/$(date +%Y%m%d-%H%M%S)"

run_one() {
  local target="$1"
  local options=(-max_total_time="$seconds" -seed=1 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$findings/$target/")
  local max_len
  max_len="$(max_len_of "$target")"
  if [ "$max_len" -gt 0 ]; then
    # Never below the longest seed, which libFuzzer would cut.
    local longest
    longest="$(find "$root/fuzz/corpus/$target" -type f -printf '%s\n' | sort -n | tail -n 1)"
    if [ "${longest:-0}" -gt "$max_len" ]; then
      max_len="$longest"
    fi
    options+=(-max_len="$max_len")
  fi
  mkdir -p "$scratch/$target" "$findings/$target"
  local status=ok
  if ! (cd "$scratch/$target" && "$root/build-fuzz/fuzz/$target" "${options[@]}" "$scratch/$target" \
          "$root/fuzz/corpus/$target") >"$scratch/$target.log" 2>&1; then
    status=FAILED
    echo "$target: FAILED"
    tail -n 60 "$scratch/$target.log"
  fi
  summarize "$target" "$status" >"$scratch/$target.summary"
  [ "$status" = ok ]
}

# One line of the final table from a target's log.
summarize() {
  local target="$1" status="$2" log="$scratch/$1.log"
  local runs rate added cov ft found
  runs="$(awk '/^stat::number_of_executed_units/ {print $2}' "$log")"
  rate="$(awk '/^stat::average_exec_per_sec/ {print $2}' "$log")"
  added="$(awk '/^stat::new_units_added/ {print $2}' "$log")"
  # The last status line holds the coverage reached: "cov: N ft: M".
  cov="$( (grep -oE 'cov: [0-9]+' "$log" || true) | tail -n 1 | awk '{print $2}')"
  ft="$( (grep -oE 'ft: [0-9]+' "$log" || true) | tail -n 1 | awk '{print $2}')"
  found="$(find "$findings/$target" -type f 2>/dev/null | wc -l)"
  printf '%-22s %-6s %12s %9s %7s %8s %7s %9s\n' "$target" "$status" "${runs:--}" "${rate:--}" "${cov:--}" \
    "${ft:--}" "${added:--}" "$found"
}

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

echo
printf '%-22s %-6s %12s %9s %7s %8s %7s %9s\n' target status runs exec/s cov ft added findings
for target in "${targets[@]}"; do
  cat "$scratch/$target.summary" 2>/dev/null || echo "$target: no summary"
done
if [ "$failed" -ne 0 ]; then
  echo "findings are kept in $findings/<target>/"
else
  rm -rf "$findings"
fi
exit "$failed"
