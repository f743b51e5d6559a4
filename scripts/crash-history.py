#!/usr/bin/env python3
"""Kills a process that records slips into the shipping history with SIGKILL at random
moments, again and again in one folder, and checks after every kill that the database is
sound (PRAGMA integrity_check) and that no job is half-recorded: each job's three slips are
all there or none, and every job the writer had reported committed is there.

usage: scripts/crash-history.py [runs] [build-dir]   (default 300, build/dev)
"""
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 300
build = sys.argv[2] if len(sys.argv) > 2 else "build/dev"
writer = os.path.join(build, "history", "history_crash_writer")
if not os.access(writer, os.X_OK):
    sys.exit(f"{writer} is missing: cmake --build {build} --target history_crash_writer")

folder = tempfile.mkdtemp(prefix="mivo-crash-history-")
db_path = os.path.join(folder, "mivo_history.sqlite")
failures = 0
kills_mid_job = 0
for run in range(1, runs + 1):
    p = subprocess.Popen([writer, folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # A random moment: most kills land inside a transaction, as writing is all it does.
    time.sleep(random.uniform(0.005, 0.25))
    os.kill(p.pid, signal.SIGKILL)
    out, err = p.communicate()
    reported = [int(l.split()[1]) for l in out.decode().splitlines() if l.startswith("committed")]
    if err.strip():
        print(f"run {run}: writer said {err.decode().strip()}")
        failures += 1
    db = sqlite3.connect(db_path)
    check = db.execute("PRAGMA integrity_check").fetchone()[0]
    counts = db.execute(
        "SELECT job_id, count(*) FROM slips WHERE printer = 'crash' GROUP BY job_id").fetchall()
    jobs = {job for job, _ in counts}
    half = [(job, n) for job, n in counts if n != 3]
    lost = [job for job in reported if job not in jobs]
    db.close()
    if check != "ok" or half or lost:
        failures += 1
        print(f"run {run}: integrity_check={check} half-recorded={half[:5]} lost={lost[:5]}")
    if reported and max(jobs, default=0) > max(reported):
        kills_mid_job += 1  # committed, killed before it could say so
    # Each run's writer starts its job numbers at 1 again: keep them apart.
    db = sqlite3.connect(db_path)
    db.execute("UPDATE slips SET printer = 'done' WHERE printer = 'crash'")
    db.commit()
    db.close()

db = sqlite3.connect(db_path)
total = db.execute("SELECT count(*) FROM slips").fetchone()[0]
db.close()
print(f"{runs} kills, {total} slips recorded, {kills_mid_job} kills between a commit and its "
      f"report, {failures} failures; folder {folder}")
sys.exit(1 if failures else 0)
