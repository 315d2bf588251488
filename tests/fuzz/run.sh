#!/usr/bin/env bash
# Builds the fuzz targets with clang 14 and runs each one over its seed
# corpus (tests/fuzz/corpus/<target>) for a bounded time. Fails when any
# target finds a crash, a sanitizer report, a leak, a timeout or an
# out-of-memory; the input that did it is kept under build-fuzz/findings/.
#
#   QS_FUZZ_SECONDS  time per target (default 20)
#   QS_FUZZ_JOBS     targets run at once (default 2)
#   QS_FUZZ_TARGETS  names of the targets to run (default: all that are built)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-fuzz"
seconds="${QS_FUZZ_SECONDS:-20}"
jobs="${QS_FUZZ_JOBS:-2}"

"$root/scripts/install-deps.sh" --tests
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLSHIFT_FUZZ=ON -DQUILLSHIFT_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

if [ -n "${QS_FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$QS_FUZZ_TARGETS"
else
  targets=()
  for binary in "$build"/tests/fuzz/fuzz_*; do targets+=("$(basename "$binary" | sed 's/^fuzz_//')"); done
fi

findings="$build/findings"
logs="$build/logs"
rm -rf "$findings" "$logs"
mkdir -p "$findings" "$logs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

run_target() {
  local name="$1"
  local corpus="$root/tests/fuzz/corpus/$name"
  if [ ! -d "$corpus" ]; then
    echo "fuzz $name: no seed corpus at tests/fuzz/corpus/$name" >"$logs/$name.log"
    return 1
  fi
  # New inputs go to a scratch directory; the committed corpus is only read.
  local scratch
  scratch="$(mktemp -d)"
  local status=0
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$findings/$name-" -print_final_stats=1 \
    "$scratch" "$corpus" >"$logs/$name.log" 2>&1 || status=$?
  rm -rf "$scratch"
  return "$status"
}

failed=()
pids=()
names=()
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$name" &
  pids+=("$!")
  names+=("$name")
done
for i in "${!pids[@]}"; do
  name="${names[$i]}"
  if wait "${pids[$i]}"; then
    stats="$(grep -E '^stat::number_of_executed_units' "$logs/$name.log" | awk '{print $2}')"
    cov="$(grep -E '^#[0-9]+.*(DONE|INITED)' "$logs/$name.log" | tail -1 | grep -oE 'cov: [0-9]+' || true)"
    echo "fuzz $name: ok, ${stats:-?} runs, ${cov:-cov: ?}"
  else
    failed+=("$name")
    echo "fuzz $name: FAILED"
    tail -n 60 "$logs/$name.log"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found problems in: ${failed[*]} (inputs under $findings)"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, no findings"
