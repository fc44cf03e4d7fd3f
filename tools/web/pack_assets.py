#!/usr/bin/env python3
"""The steps of pack-assets.sh that are easier in Python.

  pack_assets.py copy SRC OUT                  copy the files the page ships, as they are
  pack_assets.py fonts SRC OUT CHARS_FILE      cut the mapped fonts, write OUT/fonts/fonts.json
  pack_assets.py font-files SRC                each mapped font file and its name in the page
  pack_assets.py sounds SRC OUT WORK QUALITY COMPARE   each sound as Ogg Vorbis where it sounds the same
  pack_assets.py pictures COMPARE_OUTPUT MAX MEAN   choose per picture; prints "keep-lossy PATH"
  pack_assets.py aliases SRC OUT               one file of each identical set, OUT/aliases.txt for the rest
  pack_assets.py summary SRC OUT               bytes before and after, raw and gzip -9
"""
import gzip
import hashlib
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


def font_files(src):
    """The font map's names -> files: a value that names a font file is one; any
    other is a fontconfig pattern, found as the game finds it (same family only)."""
    fonts = json.loads((src / "fonts" / "fonts.json").read_text(encoding="utf-8"))
    files = {}
    for name, value in fonts.items():
        if value.lower().endswith((".ttf", ".otf", ".ttc")):
            files[name] = value
            continue
        found = subprocess.run(["fc-match", "--format=%{file}\t%{family}", value], check=True,
                               capture_output=True, text=True).stdout
        path, _, families = found.partition("\t")
        family = value.split(":")[0].lower()
        if family not in (f.lower() for f in families.split(",")):
            sys.exit(f"pack: no font of the family {value} (the font of {name}) is installed")
        files[name] = path
    return files


def pack_fonts(src, out, chars_file):
    """Each distinct mapped font file goes to OUT/fonts/<its name>; the map names it there."""
    fonts = font_files(src)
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


# How far a decoded sound's band levels may be from the original's in any
# frame (sound_compare.cpp): half a decibel is about the smallest change of
# level a listener tells apart, in noise as in tones.
BAND_LIMIT_DB = 0.5


def decode_ogg(ogg, wav):
    """The reference decoder's samples (the page's stb_vorbis matches them within 2 of 65535).
    Raises ValueError with oggdec's complaint when it cannot."""
    run = subprocess.run(["oggdec", "--quiet", "-o", str(wav), str(ogg)], capture_output=True, text=True)
    if run.returncode != 0:
        raise ValueError(f"oggdec: {run.stderr.strip() or run.returncode}")


def compare_sounds(tool, pairs):
    """sound_compare's figures for (original, candidate) WAV pairs, in order; None for a pair it
    could not read."""
    text = "".join(f"{a}\t{b}\n" for a, b in pairs)
    lines = subprocess.run([tool], input=text, capture_output=True, text=True).stdout.splitlines()
    rows = []
    for line in lines:
        fields = line.split("\t")
        if fields[0] == "error":
            rows.append(None)
        else:
            rows.append({"samples": int(fields[0]), "decoded": int(fields[1]), "snr": float(fields[2]),
                         "peak": int(fields[3]), "bands": float(fields[4])})
    if len(rows) != len(pairs):
        sys.exit(f"pack: {tool} answered {len(rows)} of {len(pairs)} pairs")
    return rows


def unlike(row):
    """Why a decoded sound does not pass for its original, or None: the same length to the
    sample (the game may time things by a sound) and band levels within BAND_LIMIT_DB."""
    if row is None:
        return "not comparable (sound_compare reads 16-bit mono WAV)"
    if row["decoded"] != row["samples"]:
        return f"{row['decoded']} samples, the original {row['samples']}"
    if row["bands"] > BAND_LIMIT_DB:
        return f"band levels {row['bands']:.2f} dB off (limit {BAND_LIMIT_DB})"
    return None


def pack_sounds(src, out, work, quality, tool):
    """Each sound becomes sounds/<stem>.ogg, Ogg Vorbis at QUALITY, where it decodes to the same
    length and band levels and is a tenth smaller or more under gzip; otherwise it stays a WAV."""
    dirs = {k: work / "sounds" / k for k in ("wav", "ogg", "dec")}
    for d in dirs.values():
        d.mkdir(parents=True, exist_ok=True)
    names = [p.name for p in sorted((src / "sounds").glob("*.wav"))]
    for name in names:
        note = fold_wav(src / "sounds" / name, dirs["wav"] / name)
        if note:
            print(f"sounds/{name}: {note}")
        ogg = dirs["ogg"] / (pathlib.Path(name).stem + ".ogg")
        # A fixed stream serial keeps the package the same from build to build.
        subprocess.run(["oggenc", "--quiet", "-q", str(quality), "--serial", "1", "-o", str(ogg),
                        str(dirs["wav"] / name)], check=True)
        decode_ogg(ogg, dirs["dec"] / name)
    rows = compare_sounds(tool, [(dirs["wav"] / n, dirs["dec"] / n) for n in names])

    print(f"{'sound':16} {'ms':>7} {'Ogg ms':>7} {'SNR dB':>7} {'peak':>6} {'bands dB':>8} "
          f"{'WAV gz':>7} {'Ogg gz':>7}  packed as")
    as_ogg = []
    for name, row in zip(names, rows):
        wav = dirs["wav"] / name
        ogg = dirs["ogg"] / (pathlib.Path(name).stem + ".ogg")
        wav_gz, ogg_gz = gz_size(wav.read_bytes()), gz_size(ogg.read_bytes())
        # Lossy only where it pays: a click's Vorbis headers alone weigh as much as its WAV.
        why = unlike(row) or (None if ogg_gz <= 0.9 * wav_gz else "Ogg saves under a tenth")
        if why:
            shutil.copyfile(wav, out / "sounds" / name)
        else:
            (out / "sounds" / name).unlink()  # the copy step's
            shutil.copyfile(ogg, out / "sounds" / ogg.name)
            as_ogg.append((name, row))
        if row is None:
            print(f"{name:16} {'':>7} {'':>7} {'':>7} {'':>6} {'':>8} {wav_gz:7} {ogg_gz:7}  WAV: {why}")
            continue
        with wave.open(str(wav), "rb") as w:
            rate = w.getframerate()
        ms = lambda n: f"{1000 * n / rate:7.1f}"  # noqa: E731
        print(f"{name:16} {ms(row['samples'])} {ms(row['decoded'])} {row['snr']:7.1f} {row['peak']:6} "
              f"{row['bands']:8.2f} {wav_gz:7} {ogg_gz:7}  " + (f"WAV: {why}" if why else "Ogg"))
    print(f"sounds: {len(as_ogg)} as Ogg Vorbis at quality {quality}, {len(names) - len(as_ogg)} as WAV")
    if as_ogg:
        lo = min(as_ogg, key=lambda r: r[1]["snr"])
        hi = max(as_ogg, key=lambda r: r[1]["snr"])
        print(f"Ogg: SNR {lo[1]['snr']:.1f} dB ({lo[0]}) to {hi[1]['snr']:.1f} dB ({hi[0]}), "
              f"largest sample difference {max(r['peak'] for _, r in as_ogg)}, "
              f"band levels within {max(r['bands'] for _, r in as_ogg):.2f} dB (limit {BAND_LIMIT_DB}), "
              "lengths to the sample")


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


# In the packed folder's root: "PATH<TAB>KEPT" a line, paths relative to the
# folder, for each file left out because KEPT holds the same bytes. The page
# links each PATH to its KEPT before the game starts.
ALIASES = "aliases.txt"


def original_of(src, rel):
    """The file of SRC that the packed file REL stands for (a sound packed as Ogg: its WAV),
    or None when there is none (the fonts, the folder's own lists)."""
    path = src / rel
    if not path.is_file() and path.suffix == ".ogg":
        path = path.with_suffix(".wav")
    return path if path.is_file() and shipped(rel) else None


def write_aliases(src, out):
    """Of each set of packed files with the same bytes whose originals are the same bytes too,
    keeps the first in path order and lists the others in OUT/ALIASES."""
    def digest(path):
        return hashlib.sha256(path.read_bytes()).digest()

    sets = {}
    for path in sorted((p for p in out.rglob("*") if p.is_file()), key=lambda p: p.relative_to(out).as_posix()):
        rel = path.relative_to(out)
        original = original_of(src, rel)
        if original is not None:
            sets.setdefault((digest(path), digest(original)), []).append(rel.as_posix())
    lines = []
    raw = gz = 0
    for kept, *copies in sets.values():
        for rel in copies:
            data = (out / rel).read_bytes()
            raw += len(data)
            gz += gz_size(data)
            (out / rel).unlink()
            lines.append(f"{rel}\t{kept}\n")
    (out / ALIASES).write_text("".join(sorted(lines)), encoding="utf-8")
    print(f"{ALIASES}: {len(lines)} files the same as another, left out: {raw} bytes, {gz} under gzip -9")


def gz_size(data):
    return len(gzip.compress(data, 9, mtime=0))


def summary(src, out):
    """Per kind: the shipped files' bytes in assets/ (the fonts: the mapped system
    files) against the packed ones, raw and each under gzip -9."""
    def files(root):
        return [p for p in sorted(root.rglob("*")) if p.is_file()]

    shipped_src = [p for p in files(src) if shipped(p.relative_to(src))]
    fonts = font_files(src)
    rows = [
        ("pictures", [p for p in shipped_src if p.suffix == ".png"], [p for p in files(out) if p.suffix == ".png"]),
        ("sounds", [p for p in shipped_src if p.suffix == ".wav"],
         [p for p in files(out) if p.suffix in (".wav", ".ogg")]),
        ("fonts", [pathlib.Path(p) for p in sorted(set(fonts.values()))], sorted((out / "fonts").glob("*.ttf"))),
    ]
    kinds = (".png", ".wav", ".ogg", ".ttf")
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
    elif cmd == "font-files" and len(argv) == 3:
        for path in sorted(set(font_files(pathlib.Path(argv[2])).values())):
            print(f"{path}\tfonts/{pathlib.Path(path).name}")
    elif cmd == "fonts" and len(argv) == 5:
        pack_fonts(pathlib.Path(argv[2]), pathlib.Path(argv[3]), argv[4])
    elif cmd == "sounds" and len(argv) == 7:
        pack_sounds(pathlib.Path(argv[2]), pathlib.Path(argv[3]), pathlib.Path(argv[4]), argv[5], argv[6])
    elif cmd == "pictures" and len(argv) == 5:
        choose_pictures(argv[2], int(argv[3]), float(argv[4]))
    elif cmd == "aliases" and len(argv) == 4:
        write_aliases(pathlib.Path(argv[2]), pathlib.Path(argv[3]))
    elif cmd == "summary" and len(argv) == 4:
        summary(pathlib.Path(argv[2]), pathlib.Path(argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
