#!/usr/bin/env bash
# Runs two quillshift binaries over the same inputs with the same scripted
# answers and reports every case in which they behave differently: a change
# that should only make the program faster or tidier must leave every byte
# it prints and writes as it was.
#
#   bench/same-output.sh OLD_BINARY NEW_BINARY
#
# A case is one run of each binary in a fresh directory holding copies of its
# input files (under the same names), with the same arguments and the same
# standard input. Compared: the exit status, standard output, standard error,
# and the files in the directory afterwards (names and bytes, the inputs
# included). Both binaries run in the same directory path, one after the
# other, and see the same argv[0] ("quillshift").
#
# The inputs:
#   - generated scripts (bench/generate.cpp): SAMI, SSA v4 and SSA v4+ of
#     $QS_SAME_CAPTIONS captions, the worst cases of about $QS_SAME_WORST_BYTES
#     bytes each, the SAMI and SSA v4 scripts with lone CR and with lone LF
#     line ends, and the SAMI script cut off in the middle of its body
#     (inside a line, and at the end of the line before);
#   - every script under tests/fixtures/ and examples/ (recognised from its
#     content as the program does, whatever its extension), and each other
#     file there once, as an input the program does not convert;
#   - the seeds of tests/fuzz/corpus/whole_conversion/, run as that fuzz
#     target runs them: the lines before a line "==" are the answers after
#     the menu's, the rest is the script, saved as in.smi and named "in";
#     and each script among them as input.smi or input.ssa as well.
# Each script is converted into every output by the dialogue twice (the
# defaults, then other values: SAMI offset 2.5; RealText mpg, 640 x 480,
# offset -1.5; SSA Timer 150, Play Res Y 480; JACOsub TimeRes 30, Shift 2),
# once by the options with those other values, and once more by
# `--to ssa` together with a second copy of itself. A few runs of the
# command line alone follow (help, version, refused options, a typed name,
# a path, letter case, two inputs whose outputs meet).
#
# Exit status: 0 when every case is identical, 1 when one differs (each is
# printed with a short hint of where), 2 for a wrong command line or when
# the comparison itself could not be made.
#
# Environment:
#   QS_GENERATE           the qs_bench_generate binary to use; without it the
#                         generator is built into build-same-output/
#   QS_SAME_JOBS          cases run side by side (default: the processors)
#   QS_SAME_TIMEOUT       seconds one run may take (default 60)
#   QS_SAME_CAPTIONS      captions of the big generated scripts (default 20000)
#   QS_SAME_WORST_BYTES   size of each worst-case script (default 1048576)
#   QS_SAME_KEEP=1        keep the work directory (inputs, each case's
#                         outputs, stdout and stderr) and print where it is
set -euo pipefail
export LC_ALL=C

usage() {
  echo "usage: $0 OLD_BINARY NEW_BINARY" >&2
  exit 2
}
[ $# -eq 2 ] || usage
case "$1" in -h | --help) usage ;; esac

root="$(cd "$(dirname "$0")/.." && pwd)"

# An absolute path to a binary: cases run in directories of their own.
absolute_binary() {
  local path="$1"
  if [[ "$path" != */* ]]; then
    path="$(command -v -- "$path" || true)"
    [ -n "$path" ] || { echo "$0: $1: not found" >&2; exit 2; }
  fi
  if [ ! -f "$path" ] || [ ! -x "$path" ]; then
    echo "$0: $path: not an executable file" >&2
    exit 2
  fi
  echo "$(cd "$(dirname "$path")" && pwd)/$(basename "$path")"
}
QS_OLD="$(absolute_binary "$1")"
QS_NEW="$(absolute_binary "$2")"
QS_TIMEOUT="${QS_SAME_TIMEOUT:-60}"
jobs="${QS_SAME_JOBS:-$(nproc)}"
captions="${QS_SAME_CAPTIONS:-20000}"
worst_bytes="${QS_SAME_WORST_BYTES:-1048576}"
export QS_OLD QS_NEW QS_TIMEOUT

work="$(mktemp -d "${TMPDIR:-/tmp}/qs-same-output.XXXXXX")"
cleanup() {
  if [ "${QS_SAME_KEEP:-}" = 1 ]; then
    echo "Work directory kept: $work"
  else
    # A run that an interrupt left behind may still be finishing in it.
    rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_seconds=$SECONDS

# ------------------------------------------------------------ generator
gen="${QS_GENERATE:-}"
if [ -n "$gen" ]; then
  gen="$(absolute_binary "$gen")"
else
  build="$root/build-same-output"
  echo "Building qs_bench_generate in $build ..."
  if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLSHIFT_TESTS=OFF \
           -DQUILLSHIFT_MICRO_BENCHMARKS=OFF &&
         cmake --build "$build" -j"$(nproc)" --target qs_bench_generate; } >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    echo "$0: the generator did not build" >&2
    exit 2
  fi
  gen="$build/qs_bench_generate"
fi

# ------------------------------------------------------------ the cases
# Each case is a directory $work/cases/NNNNN holding:
#   label   what it is, for the report
#   files   pairs of NUL-ended fields: a source path, the name of its copy
#   args    the arguments, each NUL-ended
#   stdin   the standard input (absent: /dev/null)
inputs="$work/inputs"
mkdir -p "$inputs" "$work/cases"
case_count=0
new_case() {  # label; sets $case_dir
  case_count=$((case_count + 1))
  case_dir="$work/cases/$(printf '%05d' "$case_count")"
  mkdir "$case_dir"
  printf '%s\n' "$1" >"$case_dir/label"
  : >"$case_dir/files"
  : >"$case_dir/args"
}
case_file() { printf '%s\0%s\0' "$1" "$2" >>"$case_dir/files"; }  # source name
case_args() { [ $# -eq 0 ] || printf '%s\0' "$@" >>"$case_dir/args"; }

format_names=("" sami realtext ssa jacosub)
# The menu answers and the settings after it: the defaults, then the others.
default_answers=$'\n\n\n\n\n\n\n\n'
other_answers=("" $'2.5\n' $'mpg\n640\n480\n-1.5\n' $'150\n480\n' $'30\n2\n')
other_options=("" "--offset 2.5" "--video-ext mpg --video-width 640 --video-height 480 --offset -1.5"
               "--timer 150 --play-res-y 480" "--time-res 30 --shift 2")

# Every usual case of one script: `source` copied as `file`, named `name`.
add_script_cases() {  # label source file name
  local label="$1" source="$2" file="$3" name="$4" output
  for output in 1 2 3 4; do
    new_case "$label :: dialogue, ${format_names[output]}, defaults"
    case_file "$source" "$file"
    case_args "$name"
    printf '%s\n%s' "$output" "$default_answers" >"$case_dir/stdin"

    new_case "$label :: dialogue, ${format_names[output]}, other values"
    case_file "$source" "$file"
    case_args "$name"
    printf '%s\n%s' "$output" "${other_answers[output]}" >"$case_dir/stdin"
  done
  for output in 1 2 3 4; do
    new_case "$label :: --to ${format_names[output]} ${other_options[output]}"
    case_file "$source" "$file"
    # shellcheck disable=SC2086  # the settings are words
    case_args --to "${format_names[output]}" ${other_options[output]} -- "$name"
  done
  new_case "$label :: --to ssa, with a second copy"
  case_file "$source" "$file"
  case_file "$source" "copy-$file"
  case_args --to ssa -- "$name" "copy-$name"
}

# The format the program will find in a file, as far as a text search can
# tell: sami, ssa or other.
script_kind() {
  local hit
  hit="$(grep -a -i -o -m1 -e '<sami>' -e '\[script info\]' -- "$1" | head -n 1 || true)"
  case "${hit,,}" in
    "<sami>") echo sami ;;
    "[script info]") echo ssa ;;
    *) echo other ;;
  esac
}

echo "Preparing the inputs ..."
# Generated scripts.
generate() {  # id kind file [generator options]
  local id="$1" kind="$2" file="$3"
  shift 3
  mkdir -p "$inputs/$id"
  "$gen" "$kind" "$inputs/$id/$file" "$@"
}
generate sami sami big.smi --captions "$captions"
generate ssa-v4 ssa-v4 big.ssa --captions "$captions"
generate ssa-v4plus ssa-v4plus big.ssa --captions "$captions"
for kind in worst-lt worst-blanks worst-tags worst-k20-sami; do
  generate "$kind" "$kind" big.smi --bytes "$worst_bytes"
done
for kind in worst-k20 worst-breaks; do
  generate "$kind" "$kind" big.ssa --bytes "$worst_bytes"
done
for id in sami ssa-v4; do
  file="$(cd "$inputs/$id" && echo big.*)"
  mkdir -p "$inputs/$id-cr" "$inputs/$id-lf"
  sed -z 's/\r\n/\r/g' "$inputs/$id/$file" >"$inputs/$id-cr/$file"
  sed -z 's/\r\n/\n/g' "$inputs/$id/$file" >"$inputs/$id-lf/$file"
done
# The SAMI script cut off halfway, inside a line, and at the end of the line
# before.
mkdir -p "$inputs/sami-cut" "$inputs/sami-cut-line"
size="$(stat -c %s "$inputs/sami/big.smi")"
head -c "$((size / 2))" "$inputs/sami/big.smi" >"$inputs/sami-cut/big.smi"
sed '$d' "$inputs/sami-cut/big.smi" >"$inputs/sami-cut-line/big.smi"
for id in sami-cut sami-cut-line; do
  if ! grep -q -i '<body>' "$inputs/$id/big.smi" || grep -q -i '</body>' "$inputs/$id/big.smi"; then
    echo "$0: $id is not cut inside the body" >&2
    exit 2
  fi
done

for id in sami ssa-v4 ssa-v4plus worst-lt worst-blanks worst-tags worst-k20-sami worst-k20 \
          worst-breaks sami-cr ssa-v4-cr sami-lf ssa-v4-lf sami-cut sami-cut-line; do
  file="$(cd "$inputs/$id" && echo big.*)"
  add_script_cases "generated $id" "$inputs/$id/$file" "$file" "$file"
done

# The fixtures and examples.
while IFS= read -r -d '' path; do
  relative="${path#"$root"/}"
  file="$(basename "$path")"
  if [ "$(script_kind "$path")" = other ]; then
    new_case "$relative :: dialogue, ssa, defaults (not a script it converts)"
    case_file "$path" "$file"
    case_args "$file"
    printf '3\n%s' "$default_answers" >"$case_dir/stdin"
  else
    add_script_cases "$relative" "$path" "$file" "$file"
  fi
done < <(find "$root/tests/fixtures" "$root/examples" -type f -print0 | sort -z)

# The seeds of the whole-conversion fuzz target.
corpus="$root/tests/fuzz/corpus/whole_conversion"
mkdir -p "$inputs/corpus"
while IFS= read -r -d '' path; do
  seed="$(basename "$path")"
  script="$inputs/corpus/$seed.script"
  answers="$inputs/corpus/$seed.answers"
  # The first line "==" that ends with a line feed splits the answers from
  # the script; with none, the whole seed is the script and no answers follow
  # the menu's.
  at="$(grep -a -n -x -m1 '==' -- "$path" | cut -d: -f1 || true)"
  if [ -n "$at" ] && [ "$(head -n "$at" -- "$path" | tail -c 1 | od -An -c | tr -d ' ')" = '\n' ]; then
    head -n "$((at - 1))" -- "$path" >"$answers"
    tail -n "+$((at + 1))" -- "$path" >"$script"
  else
    : >"$answers"
    cp -- "$path" "$script"
  fi
  for output in 1 2 3 4; do
    new_case "fuzz seed $seed (in.smi) :: dialogue, ${format_names[output]}, the seed's answers"
    case_file "$script" in.smi
    case_args in
    { printf '%s\n' "$output"; cat -- "$answers"; } >"$case_dir/stdin"
  done
  kind="$(script_kind "$script")"
  [ "$kind" = ssa ] || kind=smi
  add_script_cases "fuzz seed $seed (input.$kind)" "$script" "input.$kind" "input.$kind"
done < <(find "$corpus" -maxdepth 1 -type f -print0 | sort -z)

# The command line alone, and inputs that meet.
new_case "command line :: --help"
case_args --help
new_case "command line :: --version"
case_args --version
new_case "command line :: no name, no answers"
new_case "command line :: unknown option"
case_args --bogus big.smi
case_file "$inputs/sami/big.smi" big.smi
new_case "command line :: unknown format"
case_args --to html big.smi
case_file "$inputs/sami/big.smi" big.smi
new_case "command line :: a setting the output does not ask for"
case_args --to ssa --offset 1 big.smi
case_file "$inputs/sami/big.smi" big.smi
new_case "command line :: a malformed value"
case_args --to jacosub --time-res abc big.smi
case_file "$inputs/sami/big.smi" big.smi
new_case "command line :: a missing file"
case_args --to ssa missing.smi
new_case "dialogue :: a missing file"
case_args missing
printf '3\n%s' "$default_answers" >"$case_dir/stdin"
new_case "dialogue :: the name typed at the prompt, without extension"
case_file "$root/examples/movie.smi" movie.smi
printf 'movie\n2\n%s' "${other_answers[2]}" >"$case_dir/stdin"
new_case "dialogue :: a path and another letter case (subs/Movie.SMI named subs/movie)"
case_file "$root/examples/movie.smi" subs/Movie.SMI
case_args subs/movie
printf '4\n%s' "${other_answers[4]}" >"$case_dir/stdin"
new_case "dialogue :: input that ends at the menu"
case_file "$root/examples/movie.smi" movie.smi
case_args movie.smi
new_case "dialogue :: an answer out of range, then a good one"
case_file "$root/examples/lighthouse.ssa" lighthouse.ssa
case_args lighthouse
printf '9\nx\n1\n\n' >"$case_dir/stdin"
new_case "--to ssa :: generated sami and ssa-v4 under other names"
case_file "$inputs/sami/big.smi" sami.smi
case_file "$inputs/ssa-v4/big.ssa" ssa-v4.ssa
case_args --to ssa -- sami.smi ssa-v4.ssa
new_case "--to ssa :: big.smi and big.ssa, whose outputs meet"
case_file "$inputs/sami/big.smi" big.smi
case_file "$inputs/ssa-v4/big.ssa" big.ssa
case_args --to ssa -- big.smi big.ssa
new_case "-q --to jacosub :: the same file twice"
case_file "$root/examples/movie.smi" movie.smi
case_args -q --to jacosub -- movie.smi movie.smi
new_case "--to realtext :: a leftover movie.rt"
case_file "$root/examples/movie.smi" movie.smi
case_file "$root/examples/movie.smi" movie.rt
case_args --to realtext -- movie.smi

# ------------------------------------------------------------ one case
# Runs one binary over the case in $dir/run and moves what it left to
# $dir/SIDE; its status, stdout and stderr go beside it.
run_side() {  # side binary
  local side="$1" binary="$2" i status=0
  rm -rf "${dir:?}/run" "${dir:?}/$side"
  mkdir "$dir/run"
  for ((i = 0; i < ${#files[@]}; i += 2)); do
    mkdir -p "$(dirname "$dir/run/${files[i + 1]}")"
    cp -- "${files[i]}" "$dir/run/${files[i + 1]}"
  done
  (cd "$dir/run" &&
     exec timeout -k 5 "$QS_TIMEOUT" bash -c 'exec -a quillshift "$@"' quillshift "$binary" "${args[@]}" \
       <"$stdin" >"$dir/$side.stdout" 2>"$dir/$side.stderr") || status=$?
  echo "$status" >"$dir/$side.status"
  mv "$dir/run" "$dir/$side"
}

# Where two files part: their sizes, the first differing byte and line, and
# the bytes around it in each (control bytes shown as ^X, line feeds as \n).
hint() {  # old new
  local where at from
  where="$(cmp -- "$1" "$2" 2>&1 | head -n 1 || true)"
  at="$(sed -n 's/.* \(byte\|char\) \([0-9][0-9]*\).*/\2/p' <<<"$where")"
  echo "      old $(stat -c %s -- "$1") bytes, new $(stat -c %s -- "$2") bytes; ${where//"$dir/"/}"
  at="${at:-1}"  # one of them is empty
  from=$((at > 40 ? at - 40 : 1))
  echo "      old from byte $from: $(excerpt "$1" "$from")"
  echo "      new from byte $from: $(excerpt "$2" "$from")"
}
excerpt() {  # file first-byte
  tail -c "+$2" -- "$1" | head -c 100 | cat -v | sed -z 's/\n/\\n/g' || true
}

compare_sides() {
  local old new
  old="$(cat "$dir/old.status")" new="$(cat "$dir/new.status")"
  [ "$old" = "$new" ] || echo "    exit status: old $old, new $new"
  for side in old new; do
    local s
    s="$(cat "$dir/$side.status")"
    [ "$s" != 124 ] && [ "$s" != 137 ] || echo "    $side: timed out after ${QS_TIMEOUT}s (status $s)"
  done
  local stream
  for stream in stdout stderr; do
    if ! cmp -s -- "$dir/old.$stream" "$dir/new.$stream"; then
      echo "    $stream differs:"
      hint "$dir/old.$stream" "$dir/new.$stream"
    fi
  done
  local line name
  while IFS= read -r line; do
    case "$line" in
      "Only in $dir/"*)
        # "Only in DIR: NAME", DIR being $dir/old or $dir/new or below.
        local rest="${line#Only in "$dir"/}" where side
        where="${rest%%: *}" name="${rest#*: }"
        side="${where%%/*}"
        where="${where#"$side"}" where="${where#/}"
        echo "    file ${where:+$where/}$name: written only by $side"
        ;;
      "Files $dir/old/"*" differ")
        name="${line#"Files $dir/old/"}"
        name="${name%% and "$dir"/new/*}"
        echo "    file $name differs:"
        hint "$dir/old/$name" "$dir/new/$name"
        ;;
      *) echo "    ${line//"$dir/"/}" ;;
    esac
  done < <(diff -r -q --no-dereference -- "$dir/old" "$dir/new" 2>&1 || true)
}

run_case() {
  set -euo pipefail
  dir="$1"
  files=() args=()
  mapfile -d '' files <"$dir/files"
  mapfile -d '' args <"$dir/args"
  stdin=/dev/null
  [ -f "$dir/stdin" ] && stdin="$dir/stdin"
  # JACOsub output carries today's date: a case whose runs straddle midnight
  # is run again.
  local day _
  for _ in 1 2; do
    day="$(date +%F)"
    run_side old "$QS_OLD"
    run_side new "$QS_NEW"
    [ "$(date +%F)" != "$day" ] || break
  done
  compare_sides >"$dir/report"
  if [ -s "$dir/report" ]; then
    echo differs >"$dir/result"
  else
    [ "${QS_SAME_KEEP:-}" = 1 ] || rm -rf "$dir/old" "$dir/new"
    echo same >"$dir/result"
  fi
}
export -f run_side hint excerpt compare_sides run_case

# ------------------------------------------------------------ the runs
echo "Running $case_count cases on $jobs jobs: old $QS_OLD, new $QS_NEW ..."
# shellcheck disable=SC2016  # "$1" is for the shell that xargs starts
find "$work/cases" -mindepth 1 -maxdepth 1 -type d -print0 | sort -z |
  xargs -0 -r -n 1 -P "$jobs" bash -c 'run_case "$1" || echo failed >"$1/result"; exit 0' run_case

differing=0 broken=0
for dir in "$work/cases"/*; do
  result="$(cat "$dir/result" 2>/dev/null || echo failed)"
  case "$result" in
    same) ;;
    differs)
      differing=$((differing + 1))
      echo "DIFFERS  $(cat "$dir/label")"
      [ ! -s "$dir/args" ] || echo "    arguments: $(tr '\0' ' ' <"$dir/args")"
      [ ! -f "$dir/stdin" ] || echo "    standard input: $(head -c 120 "$dir/stdin" | cat -v | sed -z 's/\n/\\n/g')"
      cat "$dir/report"
      ;;
    *)
      broken=$((broken + 1))
      echo "NOT COMPARED  $(cat "$dir/label") (the comparison itself failed)"
      ;;
  esac
done

seconds=$((SECONDS - start_seconds))
if [ "$broken" -gt 0 ]; then
  echo "$case_count cases, $broken not compared, $differing differ (${seconds}s)"
  exit 2
elif [ "$differing" -gt 0 ]; then
  echo "$case_count cases, $differing differ (${seconds}s)"
  exit 1
fi
echo "$case_count cases, all identical (${seconds}s)"
