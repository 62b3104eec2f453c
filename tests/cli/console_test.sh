#!/usr/bin/env bash
# c2e.exe at a console, under Wine: its output written to the console
# (WriteConsoleW) and its input typed there (ReadConsoleW), which pipes and
# files never reach.
#
# Wine gives a program started on a Unix terminal a console of that
# terminal, so each run here has a pseudo-terminal of its own from script(1):
# what the program writes to the console comes out of the terminal, and what
# is written into the terminal arrives as keys typed at the console.
#
# Usage: console_test.sh WINE C2E_EXE GOLDEN_DIR   (exit 77: skipped)
set -euo pipefail
wine=${1:-}
c2e=$2
golden=$3
if [[ -z $wine ]] || ! command -v "$wine" >/dev/null || ! command -v script >/dev/null ||
  ! command -v perl >/dev/null; then
  echo "needs wine, script and perl: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$c2e" c2e.exe
cp "$golden/sample.c" sample.c
export WINEDEBUG=-all
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs a shell command line on a terminal of its own, 400 columns wide, so
# that no line of a result wraps; the keys the function `keys` prints are
# typed into it once Wine's console has the terminal (it turns off the
# terminal's line editing then). The terminal's output is left in
# terminal.out, the command's exit status in status.
#   at_console 'stty susp undef' 'wine c2e.exe -o typed.e' keys
at_console() {
  local setup=$1 command=$2 keys=$3
  rm -f ready status terminal.out
  # shellcheck disable=SC2016  # expanded by the shell script(1) starts
  local inner='stty cols 400 rows 50; '"$setup"'
    (until [ -e status ] || stty -a </dev/tty 2>/dev/null | grep -q -- -icanon; do
       sleep 0.05
     done; [ -e status ] || : >ready) &
    '"$command"'; echo $? >status'
  {
    for _ in $(seq 600); do [[ -e ready || -e status ]] && break; sleep 0.1; done
    [[ -e ready ]] && "$keys"
    # The input stays open until the program has ended (or a minute).
    for _ in $(seq 600); do [[ -e status ]] && break; sleep 0.1; done
  } | timeout 90 script -q -c "$inner" /dev/null >terminal.out || true
  [[ -e status ]] || { echo "FAIL: did not end within a minute: $command" >&2; exit 1; }
}

# The terminal's output as the text it shows: the console draws its screen
# with a few escape sequences (hiding the cursor while it draws, clearing to
# the end of a line, moving over blank cells); line breaks become LF.
shown() {
  perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[\?25[lh]|\e\[K|\r//g' terminal.out
}

without_cr() { tr -d '\r' <"$1"; }

# --- Output to the console.

# The sample's result, and its notes, each alone on the console. The result
# is the golden file; the notes are what the same program writes to a file.
wine c2e.exe <sample.c >/dev/null 2>notes.file
at_console '' 'wine c2e.exe sample.c 2>/dev/null' :
[[ $(cat status) == 0 ]] || fail "sample to the console: exit $(cat status)"
shown | cmp -s - <(without_cr "$golden/sample.e") ||
  fail "sample to the console: $(shown | diff - <(without_cr "$golden/sample.e") | head -20)"
at_console '' 'wine c2e.exe <sample.c >/dev/null' :
shown | cmp -s - <(without_cr notes.file) ||
  fail "notes to the console: $(shown | diff - <(without_cr notes.file) | head -20)"

# A result of several of the console's pieces (8192 UTF-16 units each):
# nothing lost or repeated where one piece ends and the next begins.
for _ in $(seq 60); do cat sample.c; echo; done >large.c
wine c2e.exe large.c >large.file 2>/dev/null
# At most 3 bytes of UTF-8 to a unit: several pieces at least.
(($(wc -c <large.file) > 4 * 8192)) || fail "large.c gives too small a result to need pieces"
at_console '' 'wine c2e.exe large.c 2>/dev/null' :
[[ $(cat status) == 0 ]] || fail "large result to the console: exit $(cat status)"
shown | cmp -s - <(without_cr large.file) ||
  fail "large result to the console: $(shown | diff - <(without_cr large.file) | head -20)"

# --- Input typed at the console.

# The sample typed line by line (Enter sends CR), its Chinese included.
type_sample() {
  local line
  while IFS= read -r line || [[ -n $line ]]; do printf '%s\r' "$line"; done <sample.c
}
# Ended with Ctrl+D and Enter, as on a Unix terminal.
keys_ctrl_d() { type_sample; printf '\x04\r'; }
# Ended with Ctrl+Z and Enter, as on a Windows console; the rest of that
# line and the lines after it are not part of the input.
keys_ctrl_z() { type_sample; printf '\x1aint after_the_end;\rint later;\r'; }

at_console '' 'wine c2e.exe -o typed.e 2>/dev/null' keys_ctrl_d
[[ $(cat status) == 0 ]] || fail "typed, Ctrl+D: exit $(cat status)"
cmp -s typed.e "$golden/sample.e" || fail "typed, Ctrl+D: $(diff typed.e "$golden/sample.e" | head -20)"

# A Unix terminal takes Ctrl+Z for itself: it is the terminal's suspend key
# (Wine turns off the terminal's line editing and echo, but leaves its
# signal keys on), so the terminal stops the program's process group and
# drops what was typed on the line; the console never sees the character.
# With the suspend key undefined, Ctrl+Z reaches the console as it would
# on Windows.
rm -f typed.e
at_console 'stty susp undef' 'wine c2e.exe -o typed.e 2>/dev/null' keys_ctrl_z
[[ $(cat status) == 0 ]] || fail "typed, Ctrl+Z: exit $(cat status)"
cmp -s typed.e "$golden/sample.e" || fail "typed, Ctrl+Z: $(diff typed.e "$golden/sample.e" | head -20)"

# Typed text is Unicode whatever the encoding: --encoding gbk writes GBK and
# does not read the typed UTF-8 as GBK.
if command -v iconv >/dev/null; then
  rm -f typed.e
  at_console '' 'wine c2e.exe --encoding gbk -o typed.e 2>/dev/null' keys_ctrl_d
  [[ $(cat status) == 0 ]] || fail "typed, --encoding gbk: exit $(cat status)"
  iconv -f GBK -t UTF-8 typed.e | cmp -s - "$golden/sample.e" ||
    fail "typed, --encoding gbk: the result is not the sample's in GBK"
fi

((failures == 0)) || exit 1
echo "c2e.exe at a console: passed"
