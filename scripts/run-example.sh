#!/usr/bin/env bash
# Builds quillshift and converts the bundled examples, examples/movie.smi
# (SAMI) and examples/lighthouse.ssa (Sub Station Alpha, v4+ layout), into
# every output (the menu's four through the dialogue, SubRip and WebVTT
# with --to), in a scratch directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-example" -DCMAKE_BUILD_TYPE=Release -DQUILLSHIFT_TESTS=OFF >/dev/null
cmake --build "$root/build-example" -j"$(nproc)" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/examples/movie.smi" "$root/examples/lighthouse.ssa" "$work/"
cd "$work"

# Menu choice, then the answers to that output's prompts (empty: defaults).
convert() {
  echo "== quillshift $1, output $2 =="
  printf '%s' "$3" | "$root/build-example/quillshift" "$1"
}
for script in movie.smi lighthouse.ssa; do
  convert "$script" 1 $'1\n\n'
  convert "$script" 2 $'2\n\n\n\n\n'
  convert "$script" 3 $'3\n\n\n'
  convert "$script" 4 $'4\n\n\n'
done
# SubRip and WebVTT, which the option form names (the menu keeps its four).
for format in srt vtt; do
  echo "== quillshift --to $format movie.smi lighthouse.ssa =="
  "$root/build-example/quillshift" --to "$format" movie.smi lighthouse.ssa
done

for f in movie-1.smi movie.smil movie.rt movie.ssa movie.js movie.srt movie.vtt \
         lighthouse.smi lighthouse.smil lighthouse.rt lighthouse-1.ssa lighthouse.js \
         lighthouse.srt lighthouse.vtt; do
  echo
  echo "== $f =="
  tr -d '\r' < "$f"
done
