#!/usr/bin/env bash
# Compiles every C++ source under the given folders for Windows (syntax only) and names each one that does
# not compile, with its first errors. Sources are found when the check runs, so new files are never missed.
# Usage: windows_syntax_check.sh COMPILER SOURCE_ROOT FLAGS_DIR FOLDER...
#   FLAGS_DIR holds <folder>.flags (one compiler argument a line); a subfolder with its own file
#   (app_entry.flags for app/entry) takes precedence over its parent's.
set -uo pipefail
compiler="$1" root="$2" flags_dir="$3"
shift 3
jobs="${TAZRA_SYNTAX_CHECK_JOBS:-2}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# The flags file for a source: the deepest folder that has one.
flags_for() {
  local rel="$1" dir
  dir="$(dirname "$rel")"
  while [[ "$dir" != "." ]]; do
    [[ -f "$flags_dir/${dir//\//_}.flags" ]] && { echo "$flags_dir/${dir//\//_}.flags"; return; }
    dir="$(dirname "$dir")"
  done
}

check_one() {
  local rel="$1" flags
  flags="$(flags_for "$rel")"
  local args=()
  [[ -n "$flags" ]] && mapfile -t args <"$flags"
  local log="$out/${rel//\//_}.log"
  if ! "$compiler" -std=c++20 -fsyntax-only -Wno-attributes "${args[@]}" "$root/$rel" >"$log" 2>&1; then
    echo "$rel" >>"$out/failed"
  fi
}
export -f check_one flags_for
export compiler root flags_dir out

sources=()
for folder in "$@"; do
  while IFS= read -r f; do sources+=("${f#"$root"/}"); done < <(find "$root/$folder" -name '*.cpp' | sort)
done
if [[ ${#sources[@]} -eq 0 ]]; then
  echo "no sources found under: $*" >&2
  exit 1
fi
printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} bash -c 'check_one "$1"' _ {}

if [[ ! -s "$out/failed" ]]; then
  echo "all ${#sources[@]} sources compile for Windows"
  exit 0
fi
sort -o "$out/failed" "$out/failed"
while IFS= read -r rel; do
  echo "==== $rel does not compile for Windows:"
  grep -m 8 -E 'error|fatal' "$out/${rel//\//_}.log"
done <"$out/failed"
echo
echo "$(wc -l <"$out/failed") of ${#sources[@]} sources do not compile for Windows:"
sed 's/^/  /' "$out/failed"
exit 1
