#!/usr/bin/env python3
"""Word agreement of `korval 3` with the reference tools, per format (see scripts/agreement).

Words are the maximal runs of letters and digits of a text, lower-cased. For one file,
agreement = |words of korval ∩ words of the reference| / |words of the reference|, both taken as
multisets (a word found twice by the reference counts twice). Precision is the same intersection
divided by korval's words instead. Files whose reference text has no word (the reference cannot read
them, or they hold no text) are not compared; a file the reference reads and korval does not scores 0.
"""
import argparse
import collections
import hashlib
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

FORMATS = ["doc", "docx", "rtf", "xls", "xlsx", "pdf"]
WORD = re.compile(r"[^\W_]+")
BATCH = 25


# Texts are read up to this size (a hostile workbook can make gigabytes of empty CSV cells).
MAX_TEXT_BYTES = 256 << 20
# No output file of a tool may grow beyond this.
MAX_FILE_BYTES = 1 << 30


def words(text):
    return collections.Counter(WORD.findall(text.lower()))


def file_words(path):
    """The words of a UTF-8 file read in blocks, or None when there is no such file."""
    counts = collections.Counter()
    try:
        with open(path, "rb") as f:
            rest = b""
            done = 0
            while done < MAX_TEXT_BYTES:
                block = f.read(16 << 20)
                if not block:
                    break
                done += len(block)
                block = rest + block
                cut = max(block.rfind(b" "), block.rfind(b"\n"), block.rfind(b","))
                rest, block = (block[cut + 1:], block[:cut + 1]) if cut >= 0 else (b"", block)
                counts.update(words(block.decode("utf-8", errors="replace")))
            counts.update(words(rest.decode("utf-8", errors="replace")))
    except OSError:
        return None
    return counts


# LibreOffice opens a file it cannot read as a spreadsheet or document as plain text: its "text" is
# then the file's own bytes (a compound file's or a ZIP archive's signature), not a reference.
BINARY_AS_TEXT = ("\u00d0\u00cf\u0011\u00e0".encode("utf-8"), b"PK\x03\x04")


def read_as_text(path):
    try:
        with open(path, "rb") as f:
            head = f.read(64)
    except OSError:
        return False
    return any(signature in head for signature in BINARY_AS_TEXT)


def limit_files():
    resource.setrlimit(resource.RLIMIT_FSIZE, (MAX_FILE_BYTES, MAX_FILE_BYTES))


def run(command, seconds, env=None):
    try:
        return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=seconds,
                              env=env, preexec_fn=limit_files).returncode
    except subprocess.TimeoutExpired:
        return None


def batches(items, size):
    for i in range(0, len(items), size):
        yield items[i:i + size]


def collect(folder, formats):
    found = collections.defaultdict(list)
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            ext = os.path.splitext(name)[1].lower().lstrip(".")
            path = os.path.join(root, name)
            if ext in formats and os.path.isfile(path) and not os.path.islink(path):
                found[ext].append(path)
    return found


def korval_texts(korval, copies, env):
    """korval 3 over the copies, a batch at a time; a batch that dies is redone file by file."""
    def export(path):
        return f"{os.path.splitext(path)[0]}.txt"
    for batch in batches(copies, BATCH):
        run([korval, "3", *batch], 600, env)
        for path in batch:
            if not os.path.exists(export(path)):
                run([korval, "3", path], 120, env)
    return {path: file_words(export(path)) for path in copies}


def soffice(copies, target, outdir, profile):
    command = ["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--norestore",
               "--convert-to", target, "--outdir", outdir]
    for batch in batches(copies, BATCH):
        if run(command + batch, 900) is None:
            for path in batch:
                run(command + [path], 180)


def reference_texts(ext, copies, refdir, profile):
    texts = {}
    if ext == "pdf":
        for path in copies:
            out = os.path.join(refdir, os.path.basename(path) + ".txt")
            run(["pdftotext", "-enc", "UTF-8", path, out], 120)
            texts[path] = file_words(out)
    elif ext == "doc":
        for path in copies:
            try:
                result = subprocess.run(["antiword", "-w", "0", "-m", "UTF-8.txt", path], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, timeout=120)
                texts[path] = words(result.stdout.decode("utf-8", errors="replace")) if result.returncode == 0 else None
            except subprocess.TimeoutExpired:
                texts[path] = None
    elif ext in ("docx", "rtf"):
        soffice(copies, "txt:Text (encoded):UTF8", refdir, profile)
        for path in copies:
            out = os.path.join(refdir, os.path.splitext(os.path.basename(path))[0] + ".txt")
            texts[path] = None if read_as_text(out) else file_words(out)
    else:
        # Every sheet into its own CSV file, UTF-8, cell values rather than their formatted display.
        soffice(copies, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                refdir, profile)
        produced = sorted(os.listdir(refdir))
        for path in copies:
            stem = os.path.splitext(os.path.basename(path))[0]
            parts = [name for name in produced
                     if name == stem + ".csv" or (name.startswith(stem + "-") and name.endswith(".csv"))]
            texts[path] = None
            if any(read_as_text(os.path.join(refdir, name)) for name in parts):
                parts = []
            for name in parts:
                counts = file_words(os.path.join(refdir, name)) or collections.Counter()
                texts[path] = counts if texts[path] is None else texts[path] + counts
                os.remove(os.path.join(refdir, name))
    return texts


def file_key(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return os.path.splitext(path)[1].lower() + ":" + digest.hexdigest()


def load_cache(path):
    if not path or not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def save_cache(path, cache):
    if not path:
        return
    with open(path + ".new", "w", encoding="utf-8") as f:
        json.dump(cache, f)
    os.replace(path + ".new", path)


def cached_words(counts):
    return None if counts is None else collections.Counter(counts)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("--korval", required=True)
    parser.add_argument("--worst", type=int, default=5, help="list the N files of least agreement per format")
    parser.add_argument("--keep", action="store_true", help="keep the working folder")
    parser.add_argument("--formats", default=",".join(FORMATS))
    parser.add_argument("--reference-cache", metavar="FILE",
                        help="keep the reference tools' words in FILE (by file content) and reuse them on later runs")
    args = parser.parse_args()
    formats = [f.strip().lower() for f in args.formats.split(",") if f.strip()]
    found = collect(args.folder, formats)
    if not found:
        print(f"agreement: no {', '.join(formats)} files in {args.folder}", file=sys.stderr)
        return 2

    cache = load_cache(args.reference_cache)
    work = tempfile.mkdtemp(prefix="korval-agreement.")
    home = os.path.join(work, "home")
    profile = os.path.join(work, "lo-profile")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen", OMP_THREAD_LIMIT="1", LC_ALL="C.UTF-8")
    rows = []
    try:
        for ext in formats:
            originals = found.get(ext, [])
            if not originals:
                continue
            filedir = os.path.join(work, ext, "files")
            refdir = os.path.join(work, ext, "reference")
            os.makedirs(filedir)
            os.makedirs(refdir)
            copies = []
            for index, original in enumerate(originals):
                copy = os.path.join(filedir, f"{index:05d}.{ext}")
                shutil.copyfile(original, copy)
                copies.append(copy)
            print(f"agreement: {len(copies)} .{ext} files", file=sys.stderr)
            ours = korval_texts(args.korval, copies, env)
            keys = {copy: file_key(copy) for copy in copies}
            theirs = {copy: cached_words(cache[keys[copy]]) for copy in copies if keys[copy] in cache}
            missing = [copy for copy in copies if copy not in theirs]
            if missing:
                theirs.update(reference_texts(ext, missing, refdir, profile))
                for copy in missing:
                    cache[keys[copy]] = None if theirs[copy] is None else dict(theirs[copy])
                save_cache(args.reference_cache, cache)
            scores = []
            for original, copy in zip(originals, copies):
                reference = theirs.get(copy) or collections.Counter()
                total = sum(reference.values())
                if total == 0:
                    continue
                mine = ours.get(copy) or collections.Counter()
                both = sum((reference & mine).values())
                precision = both / sum(mine.values()) if mine else 0.0
                scores.append((both / total, precision, total, original, not mine))
            rows.append((ext, len(copies), scores))
    finally:
        if args.keep:
            print(f"agreement: working folder kept in {work}", file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)

    print(__doc__.strip().split("\n\n", 1)[1])
    print()
    print(f"{'format':<7}{'files':>7}{'compared':>10}{'agreement':>11}{'median':>8}{'<0.97':>7}"
          f"{'precision':>11}{'no text':>9}")
    for ext, count, scores in rows:
        if not scores:
            print(f"{ext:<7}{count:>7}{0:>10}")
            continue
        agreement = [s[0] for s in scores]
        print(f"{ext:<7}{count:>7}{len(scores):>10}{statistics.mean(agreement):>11.3f}"
              f"{statistics.median(agreement):>8.3f}{sum(1 for a in agreement if a < 0.97):>7}"
              f"{statistics.mean(s[1] for s in scores):>11.3f}{sum(1 for s in scores if s[4]):>9}")
    if args.worst > 0:
        for ext, _, scores in rows:
            worst = sorted(scores)[:args.worst]
            if worst and worst[0][0] < 1.0:
                print(f"\nleast agreement, .{ext}:")
                for agreement, precision, total, original, _ in worst:
                    print(f"  {agreement:.3f} (precision {precision:.3f}, {total} words) {original}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
