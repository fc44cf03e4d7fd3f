#!/usr/bin/env python3
"""Every character the game's labels can show, for cutting fonts down to them.

Usage: game_chars.py [REPO_ROOT]   prints the characters, in code point order.

The set: printable ASCII (numbers, suffix letters, names, anything the code
formats); every character of assets/strings/*.json and assets/names/*; the
non-ASCII characters of string literals in the sources (the consent panel's
fixed Korean captions); and a few typographic signs a text may gain later.
"""
import json
import pathlib
import re
import sys

SOURCE_DIRS = ("game", "apps", "engine", "host")
SOURCE_SUFFIXES = {".cpp", ".h"}
# Cheap to keep, and each would show as a box if a text used it.
EXTRA = "…·×÷±°•–—‘’“”←↑→↓€£¥₩\u00a0"

# Comments, then string and character literals, so "//" inside a string and
# quotes inside a comment are each taken for what they are.
_TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|"((?:\\.|[^"\\\n])*)"|\'(?:\\.|[^\'\\\n])*\'', re.S)
_ESCAPE = re.compile(r'\\(x[0-9a-fA-F]+|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|.)', re.S)


def _literal_text(body):
    """The text of a C string literal's body; escapes of bytes are read as UTF-8."""
    out = bytearray()
    pos = 0
    for m in _ESCAPE.finditer(body):
        out += body[pos:m.start()].encode("utf-8")
        esc = m.group(1)
        if esc[0] == "x":
            out.append(int(esc[1:], 16) & 0xFF)
        elif esc[0] in "uU":
            out += chr(int(esc[1:], 16)).encode("utf-8")
        else:
            out += {"n": b"\n", "t": b"\t"}.get(esc, esc.encode("utf-8"))
        pos = m.end()
    out += body[pos:].encode("utf-8")
    return out.decode("utf-8", errors="ignore")


def source_literal_chars(root):
    chars = set()
    for d in SOURCE_DIRS:
        for path in sorted((root / d).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            for m in _TOKEN.finditer(path.read_text(encoding="utf-8")):
                if m.group(1) is not None:
                    chars.update(c for c in _literal_text(m.group(1)) if ord(c) > 0x7E)
    return chars


def text_file_chars(root):
    """Characters of the language files and the name lists."""
    chars = set()
    for path in sorted((root / "assets" / "strings").glob("*.json")):
        for value in json.loads(path.read_text(encoding="utf-8")).values():
            chars.update(value)
    for path in sorted((root / "assets" / "names").iterdir()):
        if path.is_file():
            chars.update(path.read_text(encoding="utf-8"))
    return chars


def game_chars(root):
    root = pathlib.Path(root)
    chars = {chr(c) for c in range(0x20, 0x7F)} | set(EXTRA)
    chars |= text_file_chars(root) | source_literal_chars(root)
    return {c for c in chars if c >= " "}  # line breaks and tabs have no glyph


if __name__ == "__main__":
    repo = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    sys.stdout.write("".join(sorted(game_chars(repo))))
