#!/usr/bin/env bash
# Rebuilds the real-code set of sources.txt from local git snapshots of its
# repositories, into OUT (default /work/notes/real_code):
#   OUT/functions/PROJECT_FILE.c  every function definition of each listed
#                                 file, cut by cut_functions.py (header to
#                                 closing brace), in file order, one empty
#                                 line after each; nothing else of the file;
#   OUT/files/PROJECT/...         the listed files whole, with every header of
#                                 the repository at its own path;
#   OUT/files/PROJECT.args        the -I options of that project.
# The code itself is never committed: only this list and this script.
#
# Usage: bench/real_code/build.sh [OUT] [MIRRORS]
#   MIRRORS holds OWNER+NAME/repo git directories (default /work/.mirror).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:-/work/notes/real_code}
mirrors=${2:-/work/.mirror}
rm -rf "$out"; mkdir -p "$out/functions" "$out/files"
grep -v '^#' "$here/sources.txt" | grep -v '^\s*$' | while read -r project kind repo commit incs files; do
  git_dir=$mirrors/${repo/\//+}/repo
  git -C "$git_dir" cat-file -e "$commit^{commit}" || { echo "missing $repo at $commit" >&2; exit 1; }
  dest=$out/files/$project
  mkdir -p "$dest"
  # Every header of the repository, so that includes resolve as in the project.
  git -C "$git_dir" ls-tree -r --name-only "$commit" | grep -E '\.h$' | while read -r h; do
    mkdir -p "$dest/$(dirname "$h")"; git -C "$git_dir" show "$commit:$h" > "$dest/$h"
  done
  args=""
  IFS=, read -ra inc_list <<< "$incs"
  for i in "${inc_list[@]}"; do [ "$i" = . ] || args+="-I $dest/$i "; done
  echo "$args" > "$dest.args"
  for pattern in $files; do
    git -C "$git_dir" ls-tree -r --name-only "$commit" | grep -xE "$(sed 's/\./\\./g; s/\*/[^\/]*/g' <<< "$pattern")" | sort
  done | while read -r path; do
    mkdir -p "$dest/$(dirname "$path")"
    git -C "$git_dir" show "$commit:$path" > "$dest/$path"
    cut_to=$out/functions/${project}_$(basename "$path")
    "$here/cut_functions.py" "$dest/$path" > "$cut_to" 2>/dev/null
  done
  echo "$project ($kind): $repo@${commit:0:12}"
done
echo "$(find "$out/files" -name '*.c' | wc -l) files, $(cat "$out"/functions/*.c | wc -l) lines of functions"
