#!/usr/bin/env python3
"""Kills the program with SIGKILL while it saves, many times, and checks what is left.

Each run starts the program in one folder, asks it to end with SIGTERM (which saves the slip,
as the end of the desktop session does) and kills it with SIGKILL either at a random moment
of the save or as soon as its temporary file appears. The sender file alternates between two
senders, so every save has something new to write. After each kill the settings file must be
the complete old file or the complete new one, and the next start must work and remove the
temporary file the kill left behind. A start removes only temporaries untouched for a minute
(a younger one may be another instance's save), so each is made that old before the next start.

Usage: scripts/crash-save.py [runs] [program]   (not part of CI; needs no display)
"""
import os, random, signal, socket, subprocess, sys, tempfile, time

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
program = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "build/dev/app/mivo_duzidor")

base = tempfile.mkdtemp(prefix="mivo-crash-")
work, run_dir = os.path.join(base, "work"), os.path.join(base, "run")
os.mkdir(work)
os.mkdir(run_dir, 0o700)
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=run_dir, HOME=base,
           CUPS_SERVER=os.path.join(base, "no-cups.sock"))
settings = os.path.join(work, "mivo_DUZIDOR.ini")
senders = [b"100-0001\r\nA\r\n\r\nSENDER-A\r\n03\r\n", b"200-0002\r\nB\r\n\r\nSENDER-B\r\n04\r\n"]
keys = [b"Addr_Font", b"E_ZIP", b"E_AD1", b"E_AD2", b"E_CUS", b"E_TEL", b"E_G1", b"E_G2",
        b"E_G3", b"OP023My", b"OP023MyZip", b"OP023MyADD1", b"OP023MyADD2", b"OP023MyTEL",
        b"ComboBox_SEL"]


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def temporaries():
    return [n for n in os.listdir(work) if n.startswith(".mivo_DUZIDOR.ini.")]


def age_temporaries():
    then = time.time() - 120
    for n in temporaries():
        os.utime(os.path.join(work, n), (then, then))


def complete(content, sender):
    lines = content.split(b"\r\n")
    return (content.endswith(b"\r\n") and all(any(l.startswith(k + b"=") for l in lines)
                                              for k in keys)
            and b"OP023My=SENDER-" + sender + b"\r\n" in content)


def start():
    p = subprocess.Popen([program], cwd=work, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    # Up once it answers on its socket (a socket file alone may be a killed run's leftover).
    deadline = time.monotonic() + 20
    while not answers():
        if p.poll() is not None or time.monotonic() > deadline:
            raise SystemExit("the program did not start (exit %s)" % p.poll())
        time.sleep(0.005)
    return p


def answers():
    for name in os.listdir(run_dir):
        if name.endswith(".socket"):
            try:
                with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
                    s.settimeout(1)
                    s.connect(os.path.join(run_dir, name))
                    s.sendall(b"raise\n")
                    return b"raised" in s.recv(64)
            except OSError:
                return False
    return False


counts = dict(old=0, new=0, torn=0, missing=0, tmp_left=0, tmp_seen=0, not_cleaned=0)
for i in range(runs):
    sender = b"AB"[i % 2:i % 2 + 1]
    with open(os.path.join(work, "my0.txt"), "wb") as f:
        f.write(senders[i % 2])
    old = read(settings)
    left_before = temporaries()
    age_temporaries()
    p = start()
    if left_before and any(n in temporaries() for n in left_before):
        counts["not_cleaned"] += 1
    p.send_signal(signal.SIGTERM)
    if i % 2:
        time.sleep(random.uniform(0, 0.03))  # somewhere in the save, or before or after it
    else:
        deadline = time.monotonic() + 2
        while not temporaries() and p.poll() is None and time.monotonic() < deadline:
            pass  # kill the moment the temporary file appears
    seen = bool(temporaries())
    p.kill()
    p.wait()
    counts["tmp_seen"] += seen
    content = read(settings)
    if content == old:  # also no file yet, before the first save
        counts["old"] += 1
    elif content is None:
        counts["missing"] += 1
    elif complete(content, sender):
        counts["new"] += 1
    else:
        counts["torn"] += 1
        print("torn file after run", i, content[:200], file=sys.stderr)
    counts["tmp_left"] += bool(temporaries())

# The start after the last kill works and leaves no temporary file.
age_temporaries()
p = start()
final_left = temporaries()
p.send_signal(signal.SIGTERM)
p.wait(timeout=20)
print("runs %d: old file %d, new file %d, torn %d, missing %d" %
      (runs, counts["old"], counts["new"], counts["torn"], counts["missing"]))
print("killed with the temporary file present %d; temporary file left by the kill %d; "
      "left after the next start %d (final start: %d)" %
      (counts["tmp_seen"], counts["tmp_left"], counts["not_cleaned"], len(final_left)))
last = b"AB"[(runs - 1) % 2:(runs - 1) % 2 + 1]
final_complete = complete(read(settings) or b"", last)
print("final start exit code %d, its save complete: %s" % (p.returncode, final_complete))
ok = counts["torn"] == 0 and counts["missing"] == 0 and counts["not_cleaned"] == 0 \
    and not final_left and p.returncode == 0 and final_complete
sys.exit(0 if ok else 1)
