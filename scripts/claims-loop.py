#!/usr/bin/env python3
"""Two mivo_batch runs on one export and one folder at once, one of them killed with SIGKILL at
a random moment, then a third run on the same export; round after round, each with an export of
its own. Afterwards every PDF written is read back (pdftotext) and each order counted:

  printed twice  an order in more than one PDF
  slips lost     an order in a PDF that the history has neither recorded nor marked
                 "印刷中に中断" (taken by a run that did not finish)

The folder's own SQLite history by default; with --url, two desks (folders) of that shared
PostgreSQL history, the killed run at one desk and the others at the other.

usage: scripts/claims-loop.py [rounds] [build-dir] [--url postgresql://…]   (default 50, build/ci)
"""
import os
import random
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

args = [a for a in sys.argv[1:] if not a.startswith("--url")]
url = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--url=")), None)
rounds = int(args[0]) if args else 50
build = args[1] if len(args) > 1 else "build/ci"
batch = os.path.join(build, "batch", "mivo_batch")
if not os.access(batch, os.X_OK):
    sys.exit(f"{batch} is missing: cmake --build {build} --target mivo_batch")
ORDERS = 40

top = tempfile.mkdtemp(prefix="mivo-claims-loop-")
desks = [os.path.join(top, "deskA"), os.path.join(top, "deskB")]
for d in desks:
    os.makedirs(d)
    if url:
        with open(os.path.join(d, "mivo_history.ini"), "w") as f:
            f.write(f"Url={url}\nDesk={os.path.basename(d)}\n")
env = dict(os.environ, XDG_STATE_HOME=os.path.join(top, "state"))


def export(r):
    path = os.path.join(top, f"orders{r}.csv")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("注文番号,お届け先郵便番号,お届け先住所,お届け先氏名,お届け先電話番号\r\n")
        for i in range(ORDERS):
            f.write(f"R{r}-{i},100-0005,東京都千代田区丸の内{r}-{i},山田太郎,03-1234-5678\r\n")
    return path


def start(csv, desk, out):
    return subprocess.Popen([batch, csv, "--type", "0", "--dpi", "72", "--out", out,
                             "--folder", desk], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, env=env)


pdfs = []
kills = 0
for r in range(1, rounds + 1):
    csv = export(r)
    outs = [os.path.join(top, f"r{r}-{n}.pdf") for n in "abc"]
    a = start(csv, desks[0], outs[0])
    b = start(csv, desks[1 if url else 0], outs[1])
    time.sleep(random.uniform(0.0, 0.6))
    if a.poll() is None:
        os.kill(a.pid, signal.SIGKILL)
        kills += 1
    a.wait()
    b.wait()
    c = start(csv, desks[1 if url else 0], outs[2])
    c.wait()
    pdfs += [o for o in outs if os.path.exists(o)]

# What the history knows of each order: recorded, or taken and interrupted.
known = {}
if url:
    rows = subprocess.run(["psql", "-At", "-F", "|", url, "-c",
                           "SELECT order_number, slip_uid <> '' FROM order_claims"],
                          capture_output=True, text=True, check=True).stdout.splitlines()
    pairs = [row.split("|") for row in rows]
    known = {n: ("recorded" if done == "t" else "interrupted") for n, done in pairs}
else:
    db = sqlite3.connect(os.path.join(desks[0], "mivo_history.sqlite"))
    for n, done in db.execute("SELECT order_number, slip_uid <> '' FROM order_claims"):
        known[n] = "recorded" if done else "interrupted"
    db.close()

times = {}
for pdf in pdfs:
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
    for r, i in re.findall(r"丸の内(\d+)-(\d+)", text):
        times[f"R{r}-{i}"] = times.get(f"R{r}-{i}", 0) + 1
twice = sorted(n for n, t in times.items() if t > 1)
lost = sorted(n for n in times if n not in known)
interrupted = sum(1 for n in times if known.get(n) == "interrupted")
never = rounds * ORDERS - len(times)
print(f"{rounds} rounds of {ORDERS} orders ({'PostgreSQL' if url else 'SQLite'}), {kills} kills, "
      f"{len(pdfs)} PDFs: printed twice {len(twice)} {twice[:5]}, slips lost {len(lost)} "
      f"{lost[:5]}, printed and reported 印刷中に中断 {interrupted}, not printed (中断 before "
      f"the PDF) {never}; folder {top}")
sys.exit(1 if twice or lost else 0)
