#!/usr/bin/env python3
"""Fails on an include line that reaches up a layer: check_layers.py ROOT [--pairs]

- engine/ includes nothing of game/, host/ or apps/;
- host/ includes nothing of game/ or apps/;
- game/ includes nothing of apps/, and each of its folders includes only its own
  tier and those below (GAME_TIERS); a folder of game/ missing from the table is
  a fault of its own, so a new folder is given its tier before it is used.

An include is read as a path from ROOT when it starts with one of the top
folders, else from the including file's folder ("../app/x.h" counts). Prints
every bad include as FILE:LINE and exits 1 when there is one. With --pairs it
also prints each pair of folders that reaches up, with its number of includes.
"""
import os
import re
import sys

TOPS = ("engine", "host", "game", "apps")
# What each top folder may not include.
FORBIDDEN = {"engine": ("game", "host", "apps"), "host": ("game", "apps"), "game": ("apps",)}
# Inside a tier the folders may include each other.
GAME_TIERS = {
    "common": 0,
    "persistence": 0,
    "economy": 1,
    "online": 1,
    "ui": 1,
    "battle": 2,
    "app": 3,
}
SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".ipp", ".c", ".cc", ".cpp", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def folder_of(rel):
    """'game/ui/top_layer.h' -> ('game', 'ui'); ('engine', None) outside game/."""
    parts = rel.split("/")
    if parts[0] != "game":
        return parts[0], None
    return "game", parts[1] if len(parts) > 2 else None


def target_of(rel_file, included):
    """The included file as a path from the root, or None when it lies outside it."""
    if included.split("/")[0] in TOPS:
        return os.path.normpath(included)
    path = os.path.normpath(os.path.join(os.path.dirname(rel_file), included))
    return None if path.startswith("..") else path


def fault(rel_file, target):
    """Why rel_file may not include target, or None when it may."""
    top, sub = folder_of(rel_file)
    to_top, to_sub = folder_of(target)
    if to_top not in TOPS:
        return None
    if to_top in FORBIDDEN.get(top, ()):
        return f"{top}/ includes {target}"
    if top != "game" or to_top != "game":
        return None
    if sub not in GAME_TIERS:
        return f"game/{sub or ''} is in no tier"
    if to_sub not in GAME_TIERS:
        return f"{target} is in no tier"
    if GAME_TIERS[to_sub] > GAME_TIERS[sub]:
        return f"game/{sub} (tier {GAME_TIERS[sub]}) includes {target} (tier {GAME_TIERS[to_sub]})"
    return None


def source_files(root):
    for top in ("engine", "host", "game"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def bad_includes(root):
    """(file, line number, reason, target) of every include that reaches up."""
    found = []
    for rel in source_files(root):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = target_of(rel, m.group(1))
                reason = fault(rel, target) if target else None
                if reason:
                    found.append((rel, number, reason, target))
    return found


def folder_name(rel):
    top, sub = folder_of(rel)
    return f"{top}/{sub}" if sub else top


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = bad_includes(argv[1])
    for rel, number, reason, _ in found:
        print(f"{rel}:{number}: {reason}")
    if "--pairs" in argv[2:]:
        pairs = {}
        for rel, _, _, target in found:
            key = (folder_name(rel), folder_name(target))
            pairs[key] = pairs.get(key, 0) + 1
        for (a, b), count in sorted(pairs.items()):
            print(f"pair {a} -> {b}: {count}")
        print(f"{len(pairs)} folder pairs reach up, {len(found)} includes")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
