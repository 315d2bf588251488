#!/usr/bin/env bash
# Times quillshift against ffmpeg and against the I/O floor on the same
# generated files, in one run, and prints the ratios of the medians:
#
#   qs/ffmpeg  quillshift's time over ffmpeg's on the same input
#              (SAMI input: ffmpeg -i big.smi big.ssa; SSA input:
#              ffmpeg -i big.ssa big.srt)
#   qs/floor   quillshift's time over the I/O floor: reading the input as
#              many times as the program reads it (SAMI 3, SSA 2) with cat
#              and writing the output once
#
# then the worst-case captions as time per byte against ordinary captions of
# the same file size, and the peak memory at 1 MB and 100 MB.
#
# Every conversion path of the built program is run: SAMI and SSA (v4 and
# v4+ event lines) into SAMI (1), RealText (2), SSA (3) and JACOsub (4). A
# path the program refuses as not yet available is reported as such.
#
# The commands compared are timed in rounds, each round a few runs of every
# one of them, so that a machine whose speed drifts (a shared or virtual one)
# drifts under all of them alike; the medians are taken over every run.
#
# Environment: QS_BENCH_RUNS (timed runs per command, default 15),
# QS_BENCH_ROUNDS (rounds they are spread over, default 5),
# QS_BENCH_DIR (work directory, default build-bench/bench-work),
# QS_BENCH_CAPTIONS (captions of the big inputs, default 100000),
# QS_BENCH_QUILLSHIFT (a quillshift binary to time instead of the one built,
# to set an older build beside a newer one on the same inputs).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
work="${QS_BENCH_DIR:-$build/bench-work}"
runs="${QS_BENCH_RUNS:-15}"
rounds="${QS_BENCH_ROUNDS:-5}"
[ "$rounds" -ge 1 ] && [ "$rounds" -le "$runs" ] || rounds=1
captions="${QS_BENCH_CAPTIONS:-100000}"

# ---------------------------------------------------------------- tools
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v ffmpeg >/dev/null || need+=(ffmpeg)
[ -x /usr/bin/time ] || need+=(time)
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

echo "Building (Release) ..."
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLSHIFT_TESTS=OFF \
  -DQUILLSHIFT_MICRO_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillshift qs_bench_generate >/dev/null
qs="$build/quillshift"
if [ -n "${QS_BENCH_QUILLSHIFT:-}" ]; then
  qs="$(cd "$(dirname "$QS_BENCH_QUILLSHIFT")" && pwd)/$(basename "$QS_BENCH_QUILLSHIFT")"
  echo "Timing $qs"
fi
gen="$build/qs_bench_generate"

# ------------------------------------------------------------- the inputs
# One directory per input, so that outputs never meet another input.
rm -rf "$work"
mkdir -p "$work"
make_input() {  # name kind file [generator options]
  local name="$1" kind="$2" file="$3"
  shift 3
  mkdir -p "$work/$name" "$work/$name.ffmpeg"
  "$gen" "$kind" "$work/$name/$file" "$@"
  ln "$work/$name/$file" "$work/$name.ffmpeg/$file"
}
echo "Generating inputs ..."
make_input sami sami big.smi --captions "$captions"
make_input ssa ssa-v4 big.ssa --captions "$captions"
make_input ssa4p ssa-v4plus big.ssa --captions "$captions"
make_input sami-1mb sami big.smi --bytes 1048576
make_input ssa-1mb ssa-v4 big.ssa --bytes 1048576
make_input sami-100mb sami big.smi --bytes 104857600
make_input ssa-100mb ssa-v4 big.ssa --bytes 104857600
worst_bytes=4194304
for kind in worst-lt worst-blanks worst-tags worst-k20-sami; do
  make_input "$kind" "$kind" big.smi --bytes "$worst_bytes"
done
for kind in worst-k20 worst-breaks; do
  make_input "$kind" "$kind" big.ssa --bytes "$worst_bytes"
done
make_input ordinary-sami sami big.smi --bytes "$worst_bytes"
make_input ordinary-ssa ssa-v4 big.ssa --bytes "$worst_bytes"
# The inputs just written (some 250 MB) are handed to the disk before any
# timing, so that their write-back does not run beside the first paths timed.
sync

# ------------------------------------------------------------ the helpers
output_names=(big.sm0 big-1.smi big-1.ssa big.rt big.smil big.js big.smi big.ssa big.srt)
# Removes every output in `dir`, never the input `file`.
clean_command() {  # dir file
  local names=() n
  for n in "${output_names[@]}"; do [ "$n" = "$2" ] || names+=("$n"); done
  echo "cd '$1' && rm -f ${names[*]}"
}
qs_command() {  # dir file output
  echo "cd '$1' && printf '$3\\n\\n\\n\\n\\n\\n' | '$qs' $2 >/dev/null"
}
# The files a conversion into `output` writes, as the program names them.
written_files() {  # file output
  local ext="${1##*.}"
  case "$2" in
    1) [ "$ext" = smi ] && echo big-1.smi || echo big.smi ;;
    2) echo "big.rt big.smil" ;;
    3) [ "$ext" = ssa ] && echo big-1.ssa || echo big.ssa ;;
    4) echo big.js ;;
  esac
}
# Runs one conversion and keeps its output in `dir`.ref; prints "ok", or
# "unavailable" when the program refuses the path as not yet available, or,
# when `may_fail` is set, "failed N" when the conversion stops with error N
# (a caption that grows past the longest text a line holds).
try_path() {  # dir file output [may_fail]
  local dir="$1" file="$2" output="$3" may_fail="${4:-}" message
  eval "$(clean_command "$dir" "$file")"
  message="$(cd "$dir" && printf '%s\n\n\n\n\n\n' "$output" | "$qs" "$file" 2>&1 || true)"
  if grep -q -e "not available yet" -e "not supported yet" <<<"$message"; then
    echo unavailable
    return
  fi
  if [ -n "$may_fail" ] && grep -q "Error Code #:" <<<"$message"; then
    echo "failed $(sed -n 's/.*Error Code #: *//p' <<<"$message" | head -1)"
    eval "$(clean_command "$dir" "$file")"
    return
  fi
  if ! grep -q "CONVERSION COMPLETE" <<<"$message"; then
    echo "quillshift failed on $dir/$file, output $output:" >&2
    echo "$message" >&2
    exit 1
  fi
  rm -rf "$dir.ref"
  mkdir -p "$dir.ref"
  local f
  for f in $(written_files "$file" "$output"); do mv "$dir/$f" "$dir.ref/"; done
  echo ok
}
# Runs hyperfine (its arguments after `medians_file`) in rounds that add up
# to $runs runs of every command, and writes to `medians_file` the median
# time in seconds of each command over all its runs, one a line.
timed_rounds() {  # medians_file hyperfine-arguments...
  local file="$1" round json="$1.json"
  shift
  : >"$file.times"
  for ((round = 0; round < rounds; round++)); do
    local n=$(( runs / rounds + (round < runs % rounds ? 1 : 0) ))
    hyperfine --style none --runs "$n" --warmup 1 --export-json "$json" "$@" >>"$work/hyperfine.log" 2>&1
    # Each command's "times" list, its values one a line, tagged with the
    # command's place.
    awk '/"times": \[/ { inside = 1; command++; next }
         inside && /\]/ { inside = 0; next }
         inside { gsub(/[ ,]/, ""); print command, $0 }' "$json" >>"$file.times"
  done
  sort -k1,1n -k2,2g "$file.times" |
    awk '{ t[$1, ++n[$1]] = $2; if ($1 > last) last = $1 }
         END { for (c = 1; c <= last; c++) print t[c, int((n[c] + 1) / 2)] }' >"$file"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

format_name=("" SAMI RealText SSA JACOsub)
ffmpeg_output() { [ "${1##*.}" = smi ] && echo ff.ssa || echo ff.srt; }

# Times one path against ffmpeg and the floor; prints its line.
time_path() {  # label input-name file output passes
  local label="$1" name="$2" file="$3" output="$4" passes="$5"
  local dir="$work/$name" ffdir="$work/$name.ffmpeg"
  local status
  status="$(try_path "$dir" "$file" "$output")"
  if [ "$status" = unavailable ]; then
    printf '%-34s %s\n' "$label" "not available in this build"
    return
  fi
  local reads="" i out
  for ((i = 0; i < passes; i++)); do reads+=" '$dir/$file'"; done
  out="$(cd "$dir.ref" && ls | sed "s|^|'$dir.ref/|; s|$|'|" | tr '\n' ' ')"
  local ffout
  ffout="$(ffmpeg_output "$file")"
  local times="$work/$name-$output.medians"
  timed_rounds "$times" \
    --prepare "$(clean_command "$dir" "$file")" -n quillshift "$(qs_command "$dir" "$file" "$output")" \
    --prepare "rm -f '$ffdir/$ffout'" -n ffmpeg \
      "ffmpeg -nostdin -loglevel error -y -i '$ffdir/$file' '$ffdir/$ffout'" \
    --prepare "rm -f '$work/floor.out'" -n floor "cat$reads >/dev/null && cat $out > '$work/floor.out'"
  local t
  mapfile -t t <"$times"
  printf '%-34s qs/ffmpeg %6s   qs/floor %6s\n' "$label" "$(ratio "${t[0]}" "${t[1]}")" \
    "$(ratio "${t[0]}" "${t[2]}")"
}

inputs=("sami big.smi 3 SAMI" "ssa big.ssa 2 SSA-v4" "ssa4p big.ssa 2 SSA-v4+")

echo
echo "== $captions-caption inputs: ratios of medians ($runs runs) =="
for entry in "${inputs[@]}"; do
  read -r name file passes label <<<"$entry"
  for output in 1 2 3 4; do
    time_path "$label -> ${format_name[$output]} ($output)" "$name" "$file" "$output" "$passes"
  done
done

echo
echo "== 1 MB inputs, process start included =="
for entry in "sami-1mb big.smi 3 SAMI" "ssa-1mb big.ssa 2 SSA-v4"; do
  read -r name file passes label <<<"$entry"
  for output in 1 2 3 4; do
    time_path "$label 1MB -> ${format_name[$output]} ($output)" "$name" "$file" "$output" "$passes"
  done
done

echo
echo "== Worst-case captions: time per byte over that of ordinary captions =="
worst_line() {  # label worst-name ordinary-name file output
  local label="$1" worst="$2" ordinary="$3" file="$4" output="$5" status
  status="$(try_path "$work/$worst" "$file" "$output" may_fail)"
  if [ "$status" = unavailable ]; then
    printf '%-40s %s\n' "$label" "not available in this build"
    return
  fi
  if [ "${status%% *}" = failed ]; then
    printf '%-40s %s\n' "$label" "stops with error ${status#failed }, not timed"
    return
  fi
  try_path "$work/$ordinary" "$file" "$output" >/dev/null
  local times="$work/$worst-$output.medians"
  timed_rounds "$times" \
    --prepare "$(clean_command "$work/$worst" "$file")" -n worst \
      "$(qs_command "$work/$worst" "$file" "$output")" \
    --prepare "$(clean_command "$work/$ordinary" "$file")" -n ordinary \
      "$(qs_command "$work/$ordinary" "$file" "$output")"
  local t worst_size ordinary_size
  mapfile -t t <"$times"
  worst_size="$(stat -c %s "$work/$worst/$file")"
  ordinary_size="$(stat -c %s "$work/$ordinary/$file")"
  printf '%-40s %6s\n' "$label" \
    "$(awk -v a="${t[0]}" -v b="$worst_size" -v c="${t[1]}" -v d="$ordinary_size" \
        'BEGIN { printf "%.3f", (a / b) / (c / d) }')"
}
for worst in "worst-lt 32,000 <" "worst-blanks 16,000 blank pairs" \
             "worst-tags 32,767-byte line of tags" "worst-k20-sami line of {\\k20}"; do
  read -r name what <<<"$worst"
  for output in 1 2 3 4; do
    worst_line "SAMI $what -> ${format_name[$output]} ($output)" "$name" ordinary-sami big.smi \
      "$output"
  done
done
for worst in "worst-k20 30,000 {\\k20}" "worst-breaks 30,000 \\N"; do
  read -r name what <<<"$worst"
  for output in 1 2 3 4; do
    worst_line "SSA $what -> ${format_name[$output]} ($output)" "$name" ordinary-ssa big.ssa \
      "$output"
  done
done

echo
echo "== Peak memory (maximum resident set size) =="
for entry in "sami-1mb big.smi SAMI 1MB" "sami-100mb big.smi SAMI 100MB" \
             "ssa-1mb big.ssa SSA 1MB" "ssa-100mb big.ssa SSA 100MB"; do
  read -r name file label size <<<"$entry"
  for output in 1 2 3 4; do
    dir="$work/$name"
    eval "$(clean_command "$dir" "$file")"
    report="$(cd "$dir" && printf '%s\n\n\n\n\n\n' "$output" |
      /usr/bin/time -v "$qs" "$file" 2>&1 || true)"
    line="$label $size -> ${format_name[$output]} ($output)"
    if grep -q -e "not available yet" -e "not supported yet" <<<"$report"; then
      printf '%-34s %s\n' "$line" "not available in this build"
    else
      kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' <<<"$report")"
      printf '%-34s %s\n' "$line" "$(awk -v k="$kb" 'BEGIN { printf "%.2f MiB", k / 1024 }')"
    fi
    eval "$(clean_command "$dir" "$file")"
  done
done
