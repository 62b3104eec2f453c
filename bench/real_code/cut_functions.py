#!/usr/bin/env python3
"""Prints every function definition of a C file, each followed by one empty line.

A function definition is a top-level `{ ... }` whose header (the text since the
previous top-level `;`, `}` or preprocessor line, comments left out) ends with
a parenthesised list and is not a struct, union, enum or initialiser. The cut
runs from the header's first line to the closing brace's line, as the file has
them; preprocessor lines inside the body are kept. It knows no macro: a header
such as `GLOBAL(void) f(int x)` is cut like any other.

Usage: cut_functions.py FILE.c > functions.c
"""
import re
import sys


def main(path):
    text = open(path, encoding="utf-8", errors="surrogateescape").read()
    lines = text.split("\n")
    n = len(text)
    i = 0
    depth = 0
    line = 0
    header = []          # (line, char) pairs of header text outside comments
    header_start = None  # line of the header's first non-blank character
    body_start = None
    at_line_start = True
    cuts = []
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            at_line_start = True
            i += 1
            continue
        if at_line_start and c == "#" and depth == 0:
            # A preprocessor line (with its continuations) ends a header.
            while i < n:
                if text.startswith("/*", i):  # a comment may run on past the line
                    end = text.find("*/", i + 2)
                    end = n if end < 0 else end + 2
                    line += text.count("\n", i, end)
                    i = end
                    continue
                if text[i] == "\n" and text[i - 1] != "\\":
                    break
                if text[i] == "\n":
                    line += 1
                i += 1
            header, header_start = [], None
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
            continue
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            if depth == 0:
                header.append(text[i:j + 1])
                if header_start is None:
                    header_start = line
            i = j + 1
            continue
        if depth == 0:
            if c == "{":
                h = "".join(header).strip()
                if (re.search(r"\)\s*$", h) or re.search(r"\)[^()]*;\s*$", h)) \
                        and "(" in h and "=" not in h \
                        and not re.match(r"(typedef|struct|union|enum)\b", h):
                    body_start = header_start
                depth = 1
            elif c in ";}":
                header, header_start = [], None
            else:
                if header_start is None and not c.isspace():
                    header_start = line
                header.append(c)
        else:
            if c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
                if depth == 0:
                    if body_start is not None:
                        cuts.append((body_start, line))
                    body_start = None
                    header, header_start = [], None
        i += 1
    sys.stderr.write(f"{len(cuts)} functions\n")
    out = []
    for first, last in cuts:
        out.extend(lines[first:last + 1])
        out.append("")
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


if __name__ == "__main__":
    main(sys.argv[1])
