#!/usr/bin/env python3
"""Checks a folder made by pack-assets.sh against assets/: check_pack.py OUT_DIR SOUND_COMPARE

- every file of assets/ the page ships (pack_assets.shipped) has its counterpart: a PNG of the same
  size in pixels; for a sound either a WAV with the same samples or, in its
  place, <stem>.ogg, Ogg Vorbis that decodes to the same number of samples with
  band levels within pack_assets.BAND_LIMIT_DB (SOUND_COMPARE is the built
  sound_compare.cpp), a stereo original with two equal channels taken as mono;
  any other file the same bytes (fonts/fonts.json aside);
- a file that aliases.txt lists as "PATH<TAB>KEPT" is checked as KEPT, which must be packed
  (not itself an alias) and stand for an original with the same bytes as PATH's;
- fonts/fonts.json maps the same names, each to a font file inside the folder;
- each packed font has every character the game can show (game_chars.py) that
  its full font has, with the same advance, and keeps the full font's hinting.
Prints every fault and exits 1 when there is one.
"""
import json
import pathlib
import struct
import sys
import tempfile
import wave

from fontTools.ttLib import TTFont

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from game_chars import game_chars  # noqa: E402
from pack_assets import (ALIASES, compare_sounds, decode_ogg, fold_wav, original_of, shipped,  # noqa: E402
                         split_stereo, unlike)

REPO = pathlib.Path(__file__).resolve().parents[2]
SRC = REPO / "assets"
HINTING_TABLES = ("fpgm", "prep", "cvt ", "gasp", "hdmx", "VDMX")


def png_size(path):
    head = path.read_bytes()[:24]
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def read_wav(path):
    """(channels, sample width, rate) and the samples."""
    with wave.open(str(path), "rb") as w:
        return (w.getnchannels(), w.getsampwidth(), w.getframerate()), w.readframes(w.getnframes())


def same_sound(src, dst):
    """The same samples, or a stereo file's two equal channels as mono."""
    (shape, frames), (packed_shape, packed) = read_wav(src), read_wav(dst)
    if packed_shape == shape:
        return packed == frames
    channels, width, rate = shape
    if (channels, packed_shape) != (2, (1, width, rate)):
        return False
    left, right = split_stereo(frames, width)
    return left == right and packed == left


def inside(rel):
    """Whether REL is a relative path that stays inside the folder."""
    parts = pathlib.PurePosixPath(rel).parts if isinstance(rel, str) else ()
    return bool(parts) and not rel.startswith("/") and ".." not in parts and "\\" not in rel


def read_aliases(out, faults):
    """aliases.txt as {PATH: KEPT}, each line checked; a faulty line is left out."""
    aliases = {}
    listed = out / ALIASES
    if not listed.is_file():
        return aliases
    lines = listed.read_text(encoding="utf-8").splitlines()
    for n, line in enumerate(lines, 1):
        fields = line.split("\t")
        if len(fields) != 2 or not all(inside(f) for f in fields):
            faults.append(f"{ALIASES}:{n}: {line!r} is not PATH<TAB>KEPT inside the folder")
            continue
        path, kept = fields
        if path in aliases:
            faults.append(f"{ALIASES}:{n}: {path} listed twice")
        aliases[path] = kept
    for path, kept in sorted(aliases.items()):
        original, kept_original = original_of(SRC, pathlib.Path(path)), original_of(SRC, pathlib.Path(kept))
        if (out / path).exists():
            faults.append(f"{path}: packed, and an alias of {kept} too")
        elif kept in aliases or not (out / kept).is_file():
            faults.append(f"{path}: its alias target {kept} is not packed")
        elif original is None or kept_original is None:
            faults.append(f"{path}: alias of {kept}, but not both stand for files of assets/")
        elif original.read_bytes() != kept_original.read_bytes():
            faults.append(f"{path}: alias of {kept}, whose original differs")
    return aliases


def check_files(out, compare_tool, faults):
    aliases = read_aliases(out, faults)

    def packed(rel):
        """The file the page opens for REL: its own, or its alias target."""
        kept = aliases.get(rel.as_posix())
        return out / kept if kept is not None and not (out / rel).exists() else out / rel

    encoded = []
    for src in sorted(p for p in SRC.rglob("*") if p.is_file() and shipped(p.relative_to(SRC))):
        rel = src.relative_to(SRC)
        dst = packed(rel)
        if src.suffix == ".wav":
            ogg = packed(rel.with_suffix(".ogg"))
            if dst.is_file() and ogg.is_file():
                faults.append(f"{rel}: packed twice, as WAV and as {ogg.name} (the player takes the WAV)")
            elif ogg.is_file():
                encoded.append((rel, src, ogg))
                continue
        if not dst.is_file():
            faults.append(f"{rel}: missing")
        elif src.suffix == ".png":
            if png_size(dst) != png_size(src):
                faults.append(f"{rel}: {png_size(dst)} pixels, the original {png_size(src)}")
        elif src.suffix == ".wav":
            try:
                if not same_sound(src, dst):
                    faults.append(f"{rel}: not the original's sound")
            except (wave.Error, EOFError) as e:
                faults.append(f"{rel}: not a readable WAV ({e or type(e).__name__})")
        elif rel != pathlib.Path("fonts/fonts.json") and dst.read_bytes() != src.read_bytes():
            faults.append(f"{rel}: differs from the original")
    check_encoded(encoded, compare_tool, faults)


def check_encoded(encoded, compare_tool, faults):
    """Each (rel, original, packed .ogg) decodes to what pack-assets.sh let through."""
    with tempfile.TemporaryDirectory() as tmp:
        pairs = []
        for i, (rel, src, ogg) in enumerate(encoded):
            name = f"{ogg.stem}.{i}.wav"
            original, decoded = pathlib.Path(tmp, "orig-" + name), pathlib.Path(tmp, "dec-" + name)
            if ogg.read_bytes()[:4] != b"OggS":
                faults.append(f"{rel}: {ogg.name} is not Ogg")
                continue
            try:
                fold_wav(src, original)
                decode_ogg(ogg, decoded)
            except (wave.Error, EOFError, ValueError) as e:
                faults.append(f"{rel}: {ogg.name} does not decode ({e or type(e).__name__})")
                continue
            pairs.append((rel, ogg, original, decoded))
        rows = compare_sounds(compare_tool, [(a, b) for _, _, a, b in pairs]) if pairs else []
        for (rel, ogg, _, _), row in zip(pairs, rows):
            why = unlike(row)
            if why:
                faults.append(f"{rel}: {ogg.name} {why}")


def check_fonts(out, faults):
    full_map = json.loads((SRC / "fonts" / "fonts.json").read_text(encoding="utf-8"))
    try:
        packed_map = json.loads((out / "fonts" / "fonts.json").read_text(encoding="utf-8"))
    except (OSError, ValueError) as e:
        faults.append(f"fonts/fonts.json: {e}")
        return
    if not isinstance(packed_map, dict) or set(packed_map) != set(full_map):
        faults.append(f"fonts/fonts.json: names {sorted(packed_map)}, the original {sorted(full_map)}")
        return
    chars = game_chars(REPO)
    checked = {}
    for name, rel in sorted(packed_map.items()):
        if not inside(rel):
            faults.append(f"fonts.json: {name}: {rel!r} is not a path inside the folder")
            continue
        if not (out / rel).is_file():
            faults.append(f"fonts.json: {name}: {rel} does not exist")
            continue
        if rel in checked:
            if checked[rel] != full_map[name]:
                faults.append(f"fonts.json: {rel} stands for both {checked[rel]} and {full_map[name]}")
            continue
        checked[rel] = full_map[name]
        if not pathlib.Path(full_map[name]).is_file():
            faults.append(f"{name}: the full font {full_map[name]} is not installed; cannot compare")
            continue
        compare_font(rel, TTFont(full_map[name]), TTFont(out / rel), chars, faults)


def compare_font(rel, full, cut, chars, faults):
    full_cmap = full.getBestCmap()
    cut_cmap = cut.getBestCmap()
    missing = sorted(c for c in chars if ord(c) in full_cmap and ord(c) not in cut_cmap)
    if missing:
        faults.append(f"{rel}: lacks {len(missing)} characters: {''.join(missing[:40])}")
    for c in sorted(chars):
        cp = ord(c)
        if cp in full_cmap and cp in cut_cmap and full["hmtx"][full_cmap[cp]] != cut["hmtx"][cut_cmap[cp]]:
            faults.append(f"{rel}: U+{cp:04X} has another advance or side bearing")
    for table in HINTING_TABLES:
        if table in full and table not in cut:
            faults.append(f"{rel}: the hinting table {table!r} is gone")
    for table, fields in (("head", ("unitsPerEm",)), ("hhea", ("ascent", "descent", "lineGap"))):
        for f in fields:
            if getattr(full[table], f) != getattr(cut[table], f):
                faults.append(f"{rel}: {table}.{f} changed")


def main(argv):
    if len(argv) != 3 or not pathlib.Path(argv[1]).is_dir():
        sys.exit(__doc__)
    out = pathlib.Path(argv[1])
    faults = []
    check_files(out, argv[2], faults)
    check_fonts(out, faults)
    for f in faults:
        print(f"check-pack: {f}")
    print(f"check-pack: {out}: " + (f"{len(faults)} faults" if faults else "complete"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
