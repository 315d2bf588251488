#!/usr/bin/env bash
# Builds quillshift and converts the bundled example, examples/movie.smi,
# into every output that is available, in a scratch directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-example" -DCMAKE_BUILD_TYPE=Release -DQUILLSHIFT_TESTS=OFF >/dev/null
cmake --build "$root/build-example" -j"$(nproc)" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/examples/movie.smi" "$work/"
cd "$work"

# Menu choice, then the answers to that output's prompts (empty: defaults).
convert() {
  echo "== quillshift movie.smi, output $1 =="
  printf '%s' "$2" | "$root/build-example/quillshift" movie.smi
}
convert 1 $'1\n\n'
convert 2 $'2\n\n\n\n\n'
convert 3 $'3\n\n\n'
convert 4 $'4\n\n\n'

for f in movie-1.smi movie.smil movie.rt movie.ssa movie.js; do
  echo
  echo "== $f =="
  tr -d '\r' < "$f"
done
