#!/usr/bin/env bash
# Times quillshift against ffmpeg and against the I/O floor on the same
# generated files, in one run, and prints the ratios of the medians, of the
# wall time and of the CPU time (user + system) alike:
#
#   qs/ffmpeg  quillshift's time over ffmpeg's on the same input
#              (SAMI input: ffmpeg -i big.smi big.ssa; SSA input:
#              ffmpeg -i big.ssa big.srt; SubRip and WebVTT input:
#              ffmpeg -i big.srt big.ass), whatever the output
#   qs/floor   quillshift's time over the I/O floor: reading the input as
#              many times as the program reads it (SAMI 2, SSA 2, SubRip 2,
#              WebVTT 2: the header pass and the cue pass; cues out of
#              order would take a third) with cat and writing the output once
#
# then, on a small file (60 KB), the program's time over that of a static
# hello-world, for what a run costs beyond starting a process; one command
# `--to ssa` over many small files (60 KB) in one directory, 2,000 and 10,000
# of them, whose time should grow with the number of files, with one job, with
# one job on one processor (taskset -c 0) and with -j 8, in files per second
# too; the worst-case
# captions as time per byte against ordinary captions of the same file size;
# and the peak memory at 1 MB and 100 MB, for CR LF, CR and LF line ends.
#
# Every conversion path of the built program is run: SAMI, SSA (v4 and v4+
# event lines), SubRip and WebVTT into SAMI (1), RealText (2), SSA (3) and
# JACOsub (4), through the dialogue's answers, and into SubRip (srt) and
# WebVTT (vtt) through the option form (quillshift -q --to srt big.smi),
# which the dialogue's menu does not offer. A path the program refuses as
# not yet available is reported as such, and so is an input of a kind the
# build does not recognise (SubRip or WebVTT, in a build without their
# readers).
#
# The commands compared are timed in rounds, each round a few runs of every
# one of them, so that a machine whose speed drifts (a shared or virtual one)
# drifts under all of them alike; the medians are taken over every run.
# hyperfine runs them (the rounds, the warm-up run, the clean-up before each
# run); each run's times are taken by qs_bench_measure (bench/measure.cpp),
# which starts the programs themselves and logs the wall time from their
# start to their exit and the CPU time that wait4 reports for them, so that
# both are per run and neither counts the shell that starts them.
#
# Nothing here judges a figure: the script prints them, and fails only when
# a conversion or a tool fails.
#
# Environment: QS_BENCH_RUNS (timed runs per command, default 15),
# QS_BENCH_ROUNDS (rounds they are spread over, default 5),
# QS_BENCH_DIR (work directory, default build-bench/bench-work),
# QS_BENCH_CAPTIONS (captions of the big inputs, default 100000),
# QS_BENCH_QUILLSHIFT (a quillshift binary to time instead of the one built,
# to set an older build beside a newer one on the same inputs; the program
# is then not built), QS_BENCH_MANY (the numbers of files in one directory,
# default "2000 10000"), QS_BENCH_MANY_RUNS (timed runs of each, in one
# round, default 3), QS_BENCH_MANY_BYTES (their size, default 61440),
# QS_BENCH_MANY_JOBS (the -j of the side-by-side run, default 8),
# QS_BENCH_QUICK=1 (a short run that keeps the script
# working: 3 runs in 1 round, 2,000 captions, 1 MB in place of 100 MB,
# worst cases of 256 KB, 200 and 1,000 files in one run each; the variables
# above still win).
set -euo pipefail
started=$SECONDS
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
work="${QS_BENCH_DIR:-$build/bench-work}"
if [ -n "${QS_BENCH_QUICK:-}" ] && [ "${QS_BENCH_QUICK}" != 0 ]; then
  default_runs=3 default_rounds=1 default_captions=2000
  big_bytes=1048576 worst_bytes=262144
  default_many="200 1000" default_many_runs=1
else
  default_runs=15 default_rounds=5 default_captions=100000
  big_bytes=104857600 worst_bytes=4194304
  default_many="2000 10000" default_many_runs=3
fi
read -ra many_counts <<<"${QS_BENCH_MANY:-$default_many}"
many_runs="${QS_BENCH_MANY_RUNS:-$default_many_runs}"
many_bytes="${QS_BENCH_MANY_BYTES:-61440}"
many_jobs="${QS_BENCH_MANY_JOBS:-8}"
runs="${QS_BENCH_RUNS:-$default_runs}"
rounds="${QS_BENCH_ROUNDS:-$default_rounds}"
[ "$rounds" -ge 1 ] && [ "$rounds" -le "$runs" ] || rounds=1
captions="${QS_BENCH_CAPTIONS:-$default_captions}"
mb_bytes=1048576
small_bytes=61440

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
targets=(quillshift qs_bench_generate)
[ -z "${QS_BENCH_QUILLSHIFT:-}" ] || targets=(qs_bench_generate)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLSHIFT_TESTS=OFF \
  -DQUILLSHIFT_MICRO_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
qs="$build/quillshift"
if [ -n "${QS_BENCH_QUILLSHIFT:-}" ]; then
  qs="$(cd "$(dirname "$QS_BENCH_QUILLSHIFT")" && pwd)/$(basename "$QS_BENCH_QUILLSHIFT")"
  echo "Timing $qs"
fi
gen="$build/qs_bench_generate"
measure="$build/qs_bench_measure"
g++ -O2 -std=c++17 -o "$measure" "$root/bench/measure.cpp"
# The floor of a process start: a static program that prints one line.
hello="$build/qs_bench_hello"
printf '%s\n' '#include <cstdio>' 'int main() { std::puts("hello, world"); }' >"$hello.cpp"
g++ -O2 -static -o "$hello" "$hello.cpp"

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
# The input `name` with every CR LF turned into a lone CR (name-cr) and into
# a lone LF (name-lf); the generator ends every line with CR LF.
line_end_variants() {  # name file
  mkdir -p "$work/$1-cr" "$work/$1-lf"
  perl -pe 's/\r\n/\r/g' "$work/$1/$2" >"$work/$1-cr/$2"
  perl -pe 's/\r\n/\n/g' "$work/$1/$2" >"$work/$1-lf/$2"
}
size_label() {  # bytes
  awk -v b="$1" 'BEGIN { if (b >= 1048576) printf "%gMB", b / 1048576; else printf "%gKB", b / 1024 }'
}
mb="$(size_label "$mb_bytes")"
big="$(size_label "$big_bytes")"
small="$(size_label "$small_bytes")"
echo "Generating inputs ..."
make_input sami sami big.smi --captions "$captions"
make_input ssa ssa-v4 big.ssa --captions "$captions"
make_input ssa4p ssa-v4plus big.ssa --captions "$captions"
make_input srt srt big.srt --captions "$captions"
make_input vtt vtt big.vtt --captions "$captions"
make_input "sami-$mb" sami big.smi --bytes "$mb_bytes"
make_input "ssa-$mb" ssa-v4 big.ssa --bytes "$mb_bytes"
make_input "srt-$mb" srt big.srt --bytes "$mb_bytes"
make_input "vtt-$mb" vtt big.vtt --bytes "$mb_bytes"
memory_sizes=("$mb")
if [ "$big" != "$mb" ]; then
  make_input "sami-$big" sami big.smi --bytes "$big_bytes"
  make_input "ssa-$big" ssa-v4 big.ssa --bytes "$big_bytes"
  make_input "srt-$big" srt big.srt --bytes "$big_bytes"
  memory_sizes+=("$big")
fi
for size in "${memory_sizes[@]}"; do
  line_end_variants "sami-$size" big.smi
  line_end_variants "ssa-$size" big.ssa
  line_end_variants "srt-$size" big.srt
done
make_input "sami-$small" sami big.smi --bytes "$small_bytes"
make_input "ssa-$small" ssa-v4 big.ssa --bytes "$small_bytes"
make_input "srt-$small" srt big.srt --bytes "$small_bytes"
make_input "vtt-$small" vtt big.vtt --bytes "$small_bytes"
for kind in worst-lt worst-blanks worst-tags worst-k20-sami; do
  make_input "$kind" "$kind" big.smi --bytes "$worst_bytes"
done
for kind in worst-k20 worst-breaks; do
  make_input "$kind" "$kind" big.ssa --bytes "$worst_bytes"
done
make_input ordinary-sami sami big.smi --bytes "$worst_bytes"
make_input ordinary-ssa ssa-v4 big.ssa --bytes "$worst_bytes"
# Many small scripts in one directory, each a link to the same 60 KB script.
"$gen" sami "$work/many.smi" --bytes "$many_bytes"
for count in "${many_counts[@]}"; do
  mkdir -p "$work/many-$count"
  perl -e 'for (1 .. $ARGV[2]) { link $ARGV[0], sprintf("%s/clip-%05d.smi", $ARGV[1], $_) or die "link: $!\n" }' \
    "$work/many.smi" "$work/many-$count" "$count"
done
# The inputs just written (some 1 GB) are handed to the disk before any
# timing, so that their write-back does not run beside the first paths timed.
sync

# ------------------------------------------------------------ the helpers
output_names=(big.sm0 big.r0 big-1.smi big-1.ssa big.rt big.smil big.js big.smi big.ssa big.srt
              big.vtt big-1.srt big-1.vtt)
# Removes every output in `dir`, never the input `file`.
clean_command() {  # dir file
  local names=() n
  for n in "${output_names[@]}"; do [ "$n" = "$2" ] || names+=("$n"); done
  echo "cd '$1' && rm -f ${names[*]}"
}
# The outputs of every conversion path: the menu's numbers, then the
# formats that only the option form writes.
outputs=(1 2 3 4 srt vtt)
option_output() { [ "$1" = srt ] || [ "$1" = vtt ]; }
# The arguments of qs_bench_measure for one conversion: the answers to the
# program's questions come on its standard input, the output format first;
# an output that the menu does not offer is named by --to.
qs_measured() {  # dir file output
  if option_output "$3"; then
    echo "-C '$1' -o /dev/null '$qs' -q --to $3 '$2'"
  else
    echo "-C '$1' -i '$3\\n\\n\\n\\n\\n\\n' -o /dev/null '$qs' '$2'"
  fi
}
# Runs one conversion in `dir` as qs_measured does, and prints what it said;
# its last line is "CONVERSION COMPLETE" when it did its work.
converse() {  # dir file output [wrapper...]
  local dir="$1" file="$2" output="$3"
  shift 3
  if option_output "$output"; then
    (cd "$dir" && "$@" "$qs" -q --to "$output" "$file" </dev/null 2>&1 &&
      echo "CONVERSION COMPLETE") || true
  else
    (cd "$dir" && printf '%s\n\n\n\n\n\n' "$output" | "$@" "$qs" "$file" 2>&1) || true
  fi
}
# The files a conversion into `output` writes, as the program names them.
written_files() {  # file output
  local ext="${1##*.}"
  case "$2" in
    1) [ "$ext" = smi ] && echo big-1.smi || echo big.smi ;;
    2) echo "big.rt big.smil" ;;
    3) [ "$ext" = ssa ] && echo big-1.ssa || echo big.ssa ;;
    4) echo big.js ;;
    srt | vtt) [ "$ext" = "$2" ] && echo "big-1.$2" || echo "big.$2" ;;
  esac
}
# Whether the program refused the path as not yet available; for a SubRip
# or WebVTT input, also whether it did not recognise the input.
unavailable() {  # message file
  grep -q -e "not available yet" -e "not supported yet" <<<"$1" && return
  case "${2##*.}" in
    srt | vtt) grep -q "unable to determine" <<<"$1" ;;
    *) false ;;
  esac
}
# Runs one conversion and keeps its output in `dir`.ref; prints "ok", or
# "unavailable" when the program refuses the path as not yet available, or,
# when `may_fail` is set, "failed N" when the conversion stops with error N
# (a caption that grows past the longest text a line holds).
try_path() {  # dir file output [may_fail]
  local dir="$1" file="$2" output="$3" may_fail="${4:-}" message
  eval "$(clean_command "$dir" "$file")"
  message="$(converse "$dir" "$file" "$output")"
  if unavailable "$message" "$file"; then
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
# Times commands with hyperfine in rounds that add up to $runs runs of every
# one, each run through qs_bench_measure, and writes to `medians_file` one
# line per command, in the order given: its median wall time and its median
# CPU time (user + system of the run), in seconds, over all its runs.
timed_rounds() {  # medians_file [name prepare-command measure-arguments]...
  local file="$1" c=0 round n log
  shift
  local arguments=() logs=()
  while [ $# -gt 0 ]; do
    log="$file.$c"
    : >"$log.runs"
    logs+=("$log")
    arguments+=(--prepare "$2" -n "$1" "'$measure' '$log.round' $3")
    shift 3
    c=$((c + 1))
  done
  for ((round = 0; round < rounds; round++)); do
    n=$(( runs / rounds + (round < runs % rounds ? 1 : 0) ))
    for log in "${logs[@]}"; do : >"$log.round"; done
    if ! hyperfine --style none --runs "$n" --warmup 1 "${arguments[@]}" \
        >>"$work/hyperfine.log" 2>&1; then
      echo "hyperfine failed; its output is in $work/hyperfine.log" >&2
      exit 1
    fi
    # Each log holds the warm-up run first, then the n timed ones.
    for log in "${logs[@]}"; do
      if [ "$(wc -l <"$log.round")" -ne $((n + 1)) ]; then
        echo "expected $((n + 1)) runs in $log.round, found $(wc -l <"$log.round")" >&2
        exit 1
      fi
      tail -n "$n" "$log.round" >>"$log.runs"
    done
  done
  : >"$file"
  for log in "${logs[@]}"; do
    echo "$(median_of 1 "$log.runs") $(median_of 2 "$log.runs")" >>"$file"
  done
}
# The median over the lines of a qs_bench_measure log of the wall time
# (what 1) or of the CPU time (what 2), the lower middle one for an even
# count.
median_of() {  # what log...
  local what="$1"
  shift
  cat "$@" | awk -v w="$what" '{ printf "%.9f\n", w == 1 ? $1 : $2 + $3 }' | sort -g |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else printf "-" }'
}
ms() { awk -v a="$1" 'BEGIN { printf "%.2f", a * 1000 }'; }

declare -A format_name=([1]=SAMI [2]=RealText [3]=SSA [4]=JACOsub [srt]=SubRip [vtt]=WebVTT)
ffmpeg_output() {  # file
  case "${1##*.}" in
    smi) echo ff.ssa ;;
    ssa) echo ff.srt ;;
    *) echo ff.ass ;;
  esac
}

label_width=34
# The two lines of column titles above the lines of time_path.
path_titles() {
  printf "%-${label_width}s %17s %17s %19s\n" "" "qs/ffmpeg" "qs/floor" "quillshift (ms)"
  printf "%-${label_width}s %8s %8s %8s %8s %9s %9s\n" "" wall CPU wall CPU wall CPU
}
# Times one path against ffmpeg and the floor; prints its line.
time_path() {  # label input-name file output passes
  local label="$1" name="$2" file="$3" output="$4" passes="$5"
  local dir="$work/$name" ffdir="$work/$name.ffmpeg"
  local status
  status="$(try_path "$dir" "$file" "$output")"
  if [ "$status" = unavailable ]; then
    printf "%-${label_width}s %s\n" "$label" "not available in this build"
    return
  fi
  local reads="" i out
  for ((i = 0; i < passes; i++)); do reads+=" '$dir/$file'"; done
  out="$(cd "$dir.ref" && ls | sed "s|^|'$dir.ref/|; s|$|'|" | tr '\n' ' ')"
  local ffout
  ffout="$(ffmpeg_output "$file")"
  local times="$work/$name-$output.medians"
  timed_rounds "$times" \
    quillshift "$(clean_command "$dir" "$file")" "$(qs_measured "$dir" "$file" "$output")" \
    ffmpeg "rm -f '$ffdir/$ffout'" \
      "-o /dev/null ffmpeg -nostdin -loglevel error -y -i '$ffdir/$file' '$ffdir/$ffout'" \
    floor "rm -f '$work/floor.out'" "-o /dev/null cat$reads --then -o '$work/floor.out' cat $out"
  local qs_t ff_t floor_t
  { read -ra qs_t; read -ra ff_t; read -ra floor_t; } <"$times"
  printf "%-${label_width}s %8s %8s %8s %8s %9s %9s\n" "$label" \
    "$(ratio "${qs_t[0]}" "${ff_t[0]}")" "$(ratio "${qs_t[1]}" "${ff_t[1]}")" \
    "$(ratio "${qs_t[0]}" "${floor_t[0]}")" "$(ratio "${qs_t[1]}" "${floor_t[1]}")" \
    "$(ms "${qs_t[0]}")" "$(ms "${qs_t[1]}")"
}

inputs=("sami big.smi 2 SAMI" "ssa big.ssa 2 SSA-v4" "ssa4p big.ssa 2 SSA-v4+" "srt big.srt 2 SubRip"
        "vtt big.vtt 2 WebVTT")

echo
echo "== $captions-caption inputs: ratios of medians ($runs runs) =="
path_titles
for entry in "${inputs[@]}"; do
  read -r name file passes label <<<"$entry"
  for output in "${outputs[@]}"; do
    time_path "$label -> ${format_name[$output]} ($output)" "$name" "$file" "$output" "$passes"
  done
done

echo
echo "== $mb inputs, process start included =="
path_titles
for entry in "sami-$mb big.smi 2 SAMI" "ssa-$mb big.ssa 2 SSA-v4" "srt-$mb big.srt 2 SubRip" \
             "vtt-$mb big.vtt 2 WebVTT"; do
  read -r name file passes label <<<"$entry"
  for output in "${outputs[@]}"; do
    time_path "$label $mb -> ${format_name[$output]} ($output)" "$name" "$file" "$output" \
      "$passes"
  done
done

echo
echo "== Small file, process start included =="
echo "quillshift on a $small input over a static hello-world ($hello)"
printf "%-${label_width}s %17s %19s\n" "" "qs/hello-world" "quillshift (ms)"
printf "%-${label_width}s %8s %8s %9s %9s\n" "" wall CPU wall CPU
hello_logs=()
for entry in "sami-$small big.smi SAMI" "ssa-$small big.ssa SSA-v4" "srt-$small big.srt SubRip" \
             "vtt-$small big.vtt WebVTT"; do
  read -r name file label <<<"$entry"
  for output in "${outputs[@]}"; do
    line="$label $small -> ${format_name[$output]} ($output)"
    dir="$work/$name"
    status="$(try_path "$dir" "$file" "$output")"
    if [ "$status" = unavailable ]; then
      printf "%-${label_width}s %s\n" "$line" "not available in this build"
      continue
    fi
    times="$work/$name-$output.medians"
    timed_rounds "$times" \
      quillshift "$(clean_command "$dir" "$file")" "$(qs_measured "$dir" "$file" "$output")" \
      hello-world true "-o /dev/null '$hello'"
    hello_logs+=("$times.1.runs")
    { read -ra qs_t; read -ra hello_t; } <"$times"
    printf "%-${label_width}s %8s %8s %9s %9s\n" "$line" \
      "$(ratio "${qs_t[0]}" "${hello_t[0]}")" "$(ratio "${qs_t[1]}" "${hello_t[1]}")" \
      "$(ms "${qs_t[0]}")" "$(ms "${qs_t[1]}")"
  done
done
if [ ${#hello_logs[@]} -gt 0 ]; then
  printf "%-${label_width}s %8s %8s %9s %9s\n" "hello-world, all its runs" "" "" \
    "$(ms "$(median_of 1 "${hello_logs[@]}")")" "$(ms "$(median_of 2 "${hello_logs[@]}")")"
fi

echo
echo "== Many small files ($(size_label "$many_bytes")) in one directory: one --to ssa over all of them ($many_runs run(s)) =="
# The command names every file (the shell expands *.smi); its start is
# counted, a few milliseconds. The words after the directory start the
# program: the binary, or taskset and the binary, then its options.
printf '%s\n' 'dir="$1"; shift; cd "$dir" && exec "$@" -q --to ssa -- *.smi' >"$work/many-run.sh"
many_width=38
printf "%-${many_width}s %9s %9s %12s %9s\n" "" "wall (s)" "CPU (s)" "per file (ms)" "files/s"
many_ways=("one job|'$qs'" "-j $many_jobs|'$qs' -j $many_jobs")
if command -v taskset >/dev/null; then
  many_ways=("one job|'$qs'" "one job, one processor|taskset -c 0 '$qs'" "-j $many_jobs|'$qs' -j $many_jobs")
fi
for count in "${many_counts[@]}"; do
  dir="$work/many-$count"
  for way in "${many_ways[@]}"; do
    label="${way%%|*}" command="${way#*|}"
    find "$dir" -name '*.ssa' -delete
    if ! eval "bash '$work/many-run.sh' '$dir' $command" ||
        [ "$(find "$dir" -name '*.ssa' | wc -l)" -ne "$count" ]; then
      echo "quillshift ($label) failed on the $count files of $dir" >&2
      exit 1
    fi
    times="$work/many-$count.medians"
    runs="$many_runs" rounds=1 timed_rounds "$times" \
      quillshift "find '$dir' -name '*.ssa' -delete" "-o /dev/null bash '$work/many-run.sh' '$dir' $command"
    read -ra many_t <"$times"
    printf "%-${many_width}s %9.2f %9.2f %12.3f %9.0f\n" "$count files, $label" "${many_t[0]}" "${many_t[1]}" \
      "$(awk -v t="${many_t[0]}" -v n="$count" 'BEGIN { printf "%.3f", t * 1000 / n }')" \
      "$(awk -v t="${many_t[0]}" -v n="$count" 'BEGIN { printf "%.0f", n / t }')"
  done
done

echo
echo "== Worst-case captions ($(size_label "$worst_bytes")): time per byte over that of ordinary captions =="
worst_width=46
printf "%-${worst_width}s %8s %8s\n" "" wall CPU
worst_line() {  # label worst-name ordinary-name file output
  local label="$1" worst="$2" ordinary="$3" file="$4" output="$5" status
  status="$(try_path "$work/$worst" "$file" "$output" may_fail)"
  if [ "$status" = unavailable ]; then
    printf "%-${worst_width}s %s\n" "$label" "not available in this build"
    return
  fi
  if [ "${status%% *}" = failed ]; then
    printf "%-${worst_width}s %s\n" "$label" "stops with error ${status#failed }, not timed"
    return
  fi
  try_path "$work/$ordinary" "$file" "$output" >/dev/null
  local times="$work/$worst-$output.medians"
  timed_rounds "$times" \
    worst "$(clean_command "$work/$worst" "$file")" \
      "$(qs_measured "$work/$worst" "$file" "$output")" \
    ordinary "$(clean_command "$work/$ordinary" "$file")" \
      "$(qs_measured "$work/$ordinary" "$file" "$output")"
  local worst_t ordinary_t worst_size ordinary_size
  { read -ra worst_t; read -ra ordinary_t; } <"$times"
  worst_size="$(stat -c %s "$work/$worst/$file")"
  ordinary_size="$(stat -c %s "$work/$ordinary/$file")"
  printf "%-${worst_width}s %8s %8s\n" "$label" \
    "$(per_byte "${worst_t[0]}" "$worst_size" "${ordinary_t[0]}" "$ordinary_size")" \
    "$(per_byte "${worst_t[1]}" "$worst_size" "${ordinary_t[1]}" "$ordinary_size")"
}
# The time per byte of one input over that of another.
per_byte() {  # time bytes other-time other-bytes
  awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" \
    'BEGIN { if (c > 0) printf "%.3f", (a / b) / (c / d); else printf "-" }'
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
echo "== Peak memory (maximum resident set size, MiB) =="
printf "%-22s %12s %12s %12s %12s %12s %12s\n" "input, line ends" "SAMI (1)" "RealText (2)" \
  "SSA (3)" "JACOsub (4)" "SubRip (srt)" "WebVTT (vtt)"
# One conversion's peak memory, or what stopped it.
peak_memory() {  # dir file output
  local dir="$1" file="$2" output="$3" report kb
  eval "$(clean_command "$dir" "$file")"
  report="$(converse "$dir" "$file" "$output" /usr/bin/time -v)"
  eval "$(clean_command "$dir" "$file")"
  if unavailable "$report" "$file"; then
    echo "n/a"
  elif ! grep -q "CONVERSION COMPLETE" <<<"$report"; then
    kb="$(sed -n 's/.*Error Code #: *//p' <<<"$report" | head -1)"
    echo "failed${kb:+ ($kb)}"
  else
    kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' <<<"$report")"
    awk -v k="$kb" 'BEGIN { printf "%.2f", k / 1024 }'
  fi
}
for entry in "sami big.smi SAMI" "ssa big.ssa SSA" "srt big.srt SubRip"; do
  read -r kind file label <<<"$entry"
  for size in "${memory_sizes[@]}"; do
    for ends in "CR LF:" "CR:-cr" "LF:-lf"; do
      dir="$work/$kind-$size${ends#*:}"
      cells=()
      for output in "${outputs[@]}"; do cells+=("$(peak_memory "$dir" "$file" "$output")"); done
      printf "%-22s %12s %12s %12s %12s %12s %12s\n" "$label $size, ${ends%%:*}" "${cells[@]}"
    done
  done
done
echo
echo "Done in $((SECONDS - started)) s (runs: $runs in $rounds round(s); work directory: $work)"
