#!/usr/bin/env python3
"""The steps of pack-assets.sh that are easier in Python.

  pack_assets.py copy SRC OUT                  copy the files the page ships, as they are
  pack_assets.py fonts SRC OUT CHARS_FILE      cut the mapped fonts, write OUT/fonts/fonts.json
  pack_assets.py sounds SRC OUT                copy the sounds, folding twin-channel stereo to mono
  pack_assets.py pictures COMPARE_OUTPUT MAX MEAN   choose per picture; prints "keep-lossy PATH"
  pack_assets.py summary SRC OUT               bytes before and after, raw and gzip -9
"""
import gzip
import json
import pathlib
import shutil
import subprocess
import sys
import wave

# Shapes, hinting and metrics stay as they are: only glyphs nobody asks for go.
SUBSET_OPTIONS = [
    "--layout-features=*",
    "--notdef-glyph",
    "--notdef-outline",
    "--glyph-names",
    "--name-IDs=*",
    "--name-languages=*",
    "--hinting",
    "--legacy-kern",
]


def shipped(rel):
    """Whether the page needs this file of the asset tree: not the READMEs, nor the
    desktop packages' application icons (the page has its own)."""
    rel = pathlib.PurePosixPath(rel)
    return rel.suffix != ".md" and rel.parts[0] != "icons"


def copy_tree(src, out):
    for path in sorted(src.rglob("*")):
        rel = path.relative_to(src)
        if path.is_file() and shipped(rel):
            (out / rel).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(path, out / rel)


def pack_fonts(src, out, chars_file):
    """Each distinct mapped font file goes to OUT/fonts/<its name>; the map names it there."""
    fonts = json.loads((src / "fonts" / "fonts.json").read_text(encoding="utf-8"))
    packed = {}
    written = {}
    for name, path in fonts.items():
        target = "fonts/" + pathlib.Path(path).name
        if written.setdefault(target, path) != path:
            sys.exit(f"pack: {path} and {written[target]} would both be {target}")
        if not pathlib.Path(path).is_file():
            sys.exit(f"pack: the font of {name}, {path}, is not installed")
        packed[name] = target
    for target, path in written.items():
        subprocess.run(["pyftsubset", path, f"--text-file={chars_file}", f"--output-file={out / target}",
                        *SUBSET_OPTIONS], check=True, stderr=subprocess.DEVNULL)
        print(f"{target}: {pathlib.Path(path).stat().st_size} -> {(out / target).stat().st_size} bytes")
    (out / "fonts" / "fonts.json").write_text(json.dumps(packed, indent=2) + "\n", encoding="utf-8")
    return written


def split_stereo(frames, width):
    """The left and the right channel of interleaved stereo samples."""
    step = 2 * width
    left = b"".join(frames[i:i + width] for i in range(0, len(frames), step))
    right = b"".join(frames[i + width:i + step] for i in range(0, len(frames), step))
    return left, right


def fold_wav(source, dest):
    """Writes the WAV file as it is, or as mono when it is stereo with two equal channels."""
    with wave.open(str(source), "rb") as w:
        params = w.getparams()
        frames = w.readframes(params.nframes)
    if params.nchannels == 2:
        left, right = split_stereo(frames, params.sampwidth)
        if left == right:
            with wave.open(str(dest), "wb") as o:
                o.setparams(params._replace(nchannels=1))
                o.writeframes(left)
            return "stereo with equal channels: now mono"
    dest.write_bytes(source.read_bytes())
    return None


def pack_sounds(src, out):
    kept = 0
    for path in sorted((src / "sounds").glob("*.wav")):
        note = fold_wav(path, out / "sounds" / path.name)
        if note:
            print(f"sounds/{path.name}: {note}")
        else:
            kept += 1
    print(f"sounds: {kept} files kept as they are")


def choose_pictures(compare_output, max_limit, mean_limit):
    """Reads png_compare's lines; the lossy candidate stays where both figures are within the limits."""
    lossy = 0
    unreadable = 0
    lines = pathlib.Path(compare_output).read_text().splitlines()
    for line in lines:
        worst, mean, _, candidate = line.split("\t")
        if worst == "error":
            unreadable += 1
        elif int(worst) <= max_limit and float(mean) <= mean_limit:
            print(f"keep-lossy\t{candidate}")
            lossy += 1
    print(f"pictures: {lossy} of {len(lines)} palette versions within max {max_limit}, mean {mean_limit}"
          + (f"; {unreadable} could not be compared" if unreadable else ""), file=sys.stderr)


def gz_size(data):
    return len(gzip.compress(data, 9, mtime=0))


def summary(src, out):
    """Per kind: the shipped files' bytes in assets/ (the fonts: the mapped system
    files) against the packed ones, raw and each under gzip -9."""
    def files(root):
        return [p for p in sorted(root.rglob("*")) if p.is_file()]

    shipped_src = [p for p in files(src) if shipped(p.relative_to(src))]
    fonts = json.loads((src / "fonts" / "fonts.json").read_text(encoding="utf-8"))
    rows = [
        ("pictures", [p for p in shipped_src if p.suffix == ".png"], [p for p in files(out) if p.suffix == ".png"]),
        ("sounds", [p for p in shipped_src if p.suffix == ".wav"], [p for p in files(out) if p.suffix == ".wav"]),
        ("fonts", [pathlib.Path(p) for p in sorted(set(fonts.values()))], sorted((out / "fonts").glob("*.ttf"))),
    ]
    kinds = (".png", ".wav", ".ttf")
    rows.append(("other", [p for p in shipped_src if p.suffix not in kinds],
                 [p for p in files(out) if p.suffix not in kinds]))

    print(f"{'':10} {'files':>6} {'before':>10} {'after':>10} {'after gz':>10}")
    totals = [0, 0, 0, 0]
    for name, before, after in rows:
        b = sum(p.stat().st_size for p in before)
        a = sum(p.stat().st_size for p in after)
        g = sum(gz_size(p.read_bytes()) for p in after)
        print(f"{name:10} {len(after):6} {b:10} {a:10} {g:10}")
        for i, v in enumerate((len(after), b, a, g)):
            totals[i] += v
    print(f"{'total':10} {totals[0]:6} {totals[1]:10} {totals[2]:10} {totals[3]:10}")
    left_out = [p for p in files(src) if not shipped(p.relative_to(src))]
    print(f"left out (READMEs, desktop icons): {len(left_out)} files, {sum(p.stat().st_size for p in left_out)} bytes")
    # The page's data package is the files one after another: gzip sees them as one stream.
    stream = b"".join(p.read_bytes() for p in files(out))
    print(f"all files as one gzip -9 stream (about the data package): {gz_size(stream)} bytes")


def main(argv):
    cmd = argv[1] if len(argv) > 1 else ""
    if cmd == "copy" and len(argv) == 4:
        copy_tree(pathlib.Path(argv[2]), pathlib.Path(argv[3]))
    elif cmd == "fonts" and len(argv) == 5:
        pack_fonts(pathlib.Path(argv[2]), pathlib.Path(argv[3]), argv[4])
    elif cmd == "sounds" and len(argv) == 4:
        pack_sounds(pathlib.Path(argv[2]), pathlib.Path(argv[3]))
    elif cmd == "pictures" and len(argv) == 5:
        choose_pictures(argv[2], int(argv[3]), float(argv[4]))
    elif cmd == "summary" and len(argv) == 4:
        summary(pathlib.Path(argv[2]), pathlib.Path(argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
