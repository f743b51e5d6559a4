#!/usr/bin/env python3
"""Counts the parcels of shop exports that mivo_batch reads right.

Each export NN_name.csv|tsv in the folder has NN_name.expected.json: its parcels in file order,
each with the file lines of its rows, zip, add1, add2, name, tel and goods (the item names).
`mivo_batch FILE --list` gives the slips the program makes; a parcel is right when a slip has
its rows and every field agrees:
  rows   the same file lines
  zip    the same digits
  tel    the same digits (+81 read as 0)
  name   the same text without blanks
  add    add1 and add2 together, without blanks, full-width forms folded, hyphens alike and
         "3丁目5番2号" written 3-5-2; where only one side names the prefecture, it is left out
  goods  the item names, one per item (the slip's goods lines joined when the tool gives no
         items)
A slip refused only for a delivery day or time slot the slip type (0, six slots) cannot take is
read right: it waits for the user's choice, and is counted as such. It also counts the parcels
whose add1 and add2 are each exactly as expected.

Usage: scripts/score-exports.py [-v] [--require-all] [--batch PATH] [FOLDER]
  -v       list every parcel missed and why
  --require-all  exit status 1 unless every parcel is right (the test of the corpus)
  FOLDER   default batch/tests/exports_blind
  --batch  the mivo_batch to run (default build/ci/batch/mivo_batch, else build/dev/...)
Exit status 0; 1 when the tool fails on a file (or, with --require-all, misses a parcel).
"""
import glob
import json
import os
import re
import subprocess
import sys
import unicodedata

PREFECTURE = re.compile(r"^(北海道|東京都|(京都|大阪)府|.{2,3}県)")


def fold(text):
    text = unicodedata.normalize("NFKC", text or "")
    text = re.sub(r"[\s\u3000]", "", text)
    return re.sub(r"[‐‑‒–—―−ー－](?=\d)|(?<=\d)[‐‑‒–—―−ー－]", "-", text)


def address(add1, add2):
    text = fold((add1 or "") + (add2 or ""))
    text = re.sub(r"(\d+)丁目(?=\d)", r"\1-", text)
    text = re.sub(r"(\d+)番地?(?=\d)", r"\1-", text)
    text = re.sub(r"(\d+)号(?!室|棟|館)", r"\1", text)
    text = re.sub(r"(\d+)丁目$", r"\1", text)
    return text


def digits(text):
    text = unicodedata.normalize("NFKC", text or "")
    if text.strip().startswith("+81"):
        text = "0" + text.strip()[3:]
    return re.sub(r"\D", "", text)


def same_address(want, got):
    a, b = address(want["add1"], want["add2"]), address(got["add1"], got["add2"])
    if a == b:
        return True
    pa, pb = PREFECTURE.match(a), PREFECTURE.match(b)
    if pa and not pb:
        return a[pa.end():] == b
    if pb and not pa:
        return b[pb.end():] == a
    return False


def goods_of(slip):
    if "items" in slip:
        return [fold(i) for i in slip["items"]]
    return ["".join(fold(g) for g in slip["goods"])] if slip["goods"] else []


def misses(want, got):
    out = []
    if digits(want["zip"]) != digits(got["zip"]):
        out.append("zip %r != %r" % (got["zip"], want["zip"]))
    if not same_address(want, got):
        out.append("address %r/%r != %r/%r" % (got["add1"], got["add2"], want["add1"], want["add2"]))
    if fold(want["name"]) != fold(got["name"]):
        out.append("name %r != %r" % (got["name"], want["name"]))
    if digits(want["tel"]) != digits(got["tel"]):
        out.append("tel %r != %r" % (got["tel"], want["tel"]))
    if [fold(g) for g in want["goods"]] != goods_of(got):
        out.append("goods %r != %r" % (got.get("items", got["goods"]), want["goods"]))
    if not got.get("printable", True) and not awaits_choice(got):
        out.append("refused: " + " / ".join(got.get("problems", [])))
    return out


def awaits_choice(slip):
    """Refused only for a delivery day or time slot the slip type cannot take: the slip is read
    right and prints once the user chooses (in the dialog, or --slot-as / --day-as)."""
    problems = slip.get("problems", [])
    settles = slip.get("dayRefused") or slip.get("slotRefused")
    return bool(problems) and settles and all(
        p.startswith("配達時間帯") or p.startswith("配達希望日") for p in problems)


def main():
    args = sys.argv[1:]
    verbose = "-v" in args
    require_all = "--require-all" in args
    args = [a for a in args if a not in ("-v", "--require-all")]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    tool = None
    if "--batch" in args:
        k = args.index("--batch")
        tool = args[k + 1]
        del args[k : k + 2]
    if not tool:
        for preset in ("ci", "dev"):
            candidate = os.path.join(root, "build", preset, "batch", "mivo_batch")
            if os.path.exists(candidate):
                tool = candidate
                break
    folder = args[0] if args else os.path.join(root, "batch", "tests", "exports_blind")
    total = right = exact = waiting = 0
    failed = False
    for expected in sorted(glob.glob(os.path.join(folder, "*.expected.json"))):
        stem = expected[: -len(".expected.json")]
        files = [f for f in glob.glob(stem + ".*") if not f.endswith(".json")]
        if not files:
            continue
        want = json.load(open(expected, encoding="utf-8"))
        run = subprocess.run([tool, files[0], "--list", "--date", "2026/12/13"],
                             capture_output=True, text=True, cwd=folder)
        if run.returncode != 0:
            print("%s: mivo_batch failed: %s" % (os.path.basename(files[0]), run.stderr.strip()))
            failed = True
            continue
        slips = [json.loads(line) for line in run.stdout.splitlines() if line.strip()]
        by_rows = {tuple(s["lines"]): s for s in slips}
        file_right = 0
        notes = []
        for parcel in want:
            got = by_rows.get(tuple(parcel["rows"]))
            why = ["no slip of rows %s" % parcel["rows"]] if got is None else misses(parcel, got)
            if not why:
                file_right += 1
                waiting += 1 if awaits_choice(got) else 0
                if (fold(got["add1"]), fold(got["add2"])) == (fold(parcel["add1"]), fold(parcel["add2"])):
                    exact += 1
            else:
                notes.append("  rows %s: %s" % (parcel["rows"], "; ".join(why)))
        total += len(want)
        right += file_right
        print("%-32s %3d / %3d parcels right (%d slips)" % (os.path.basename(files[0]), file_right,
                                                           len(want), len(slips)))
        if verbose:
            print("\n".join(notes))
    print("total: %d / %d parcels right (%d of them wait for a choice of day or slot); "
          "%d with add1 and add2 exactly as expected" % (right, total, waiting, exact))
    return 1 if failed or (require_all and right != total) else 0


if __name__ == "__main__":
    sys.exit(main())
