#!/usr/bin/env python3
"""Keeps the documentation true to the tree: every link and image of README.md and docs/
resolves (files, and headings named after '#'), and every message of the guide's 困ったとき
table is one the program can show.

A message in that table is written as the program shows it, with the parts it fills in
written as ＜…＞ (「＜プリンタ名＞」) and its line breaks as <br>. Each fixed part between them
must occur in the program's texts: its string literals (adjacent literals joined, as the
compiler joins them), cut at the places the program fills in (%1, %s …) and at line breaks; a
part may run on from the end of one text into the start of another, as the program joins them.

Usage: scripts/check-docs.py [root]   (exit status 0: all true; 1: something named on stderr)
"""
import os
import re
import subprocess
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
os.chdir(root)
failures = []


def tracked(*patterns):
    out = subprocess.run(["git", "ls-files", "--", *patterns], capture_output=True, text=True, check=True).stdout
    return [p for p in out.splitlines() if os.path.exists(p)]


# --- links and images --------------------------------------------------------------------------

def slug(heading):
    """The anchor a Markdown renderer makes of a heading (GitHub's rule)."""
    text = re.sub(r"`|\*\*|\[|\]\([^)]*\)", "", heading.strip()).lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    found, seen, fence = set(), {}, False
    for line in open(path, encoding="utf-8"):
        if line.startswith("```"):
            fence = not fence
        m = None if fence else re.match(r"#{1,6} (.+)", line)
        if m:
            s = slug(m.group(1))
            n = seen.get(s, 0)
            seen[s] = n + 1
            found.add(s if n == 0 else f"{s}-{n}")
    return found


link = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
pages = [p for p in tracked("README.md", "docs/*.md", "docs/**/*.md")]
for page in pages:
    fence = False
    for number, line in enumerate(open(page, encoding="utf-8"), 1):
        if line.startswith("```"):
            fence = not fence
        if fence:
            continue
        for m in link.finditer(re.sub(r"`[^`]*`", "", line)):
            target = m.group(1)
            if re.match(r"[a-z]+:", target):
                continue  # a web address or mail: not checked offline
            path, _, anchor = target.partition("#")
            file = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            if not os.path.exists(file):
                failures.append(f"{page}:{number}: {target}: no such file")
            elif anchor and file.endswith(".md") and anchor not in anchors(file):
                failures.append(f"{page}:{number}: {target}: no such heading")
            elif m.group(0).startswith("!") and os.path.getsize(file) == 0:
                failures.append(f"{page}:{number}: {target}: empty picture")

# --- the messages of 困ったとき -----------------------------------------------------------------

literal = re.compile(r'(?:u8|u|L)?"((?:[^"\\\n]|\\.)*)"')
joined = re.compile(r'(?:(?:u8|u|L)?"(?:[^"\\\n]|\\.)*"\s*)+')
placeholder = re.compile(r"%(?:\d+|[-+ #0]*\d*(?:\.\d+)?(?:z|ll|l)?[sdufc])|\\n|\\t")
texts = []
for source in tracked("*.cpp", "*.h"):
    if "/tests/" in source or source.startswith("tests/"):
        continue
    code = open(source, encoding="utf-8").read()
    code = re.sub(r"^\s*//.*$", "", code, flags=re.M)
    for m in joined.finditer(code):
        whole = "".join(literal.findall(m.group(0)))
        parts = placeholder.split(whole)
        texts.extend(re.sub(r"\\(.)", r"\1", part) for part in parts if part)
program = "\n" + "\n".join(texts) + "\n"


def found(part, at_start=False):
    """The part is one text's, or runs from the end of one text into the next: a message the
    program puts together from several texts (a question added to a finding)."""
    lead = "\n" if at_start else ""
    if lead + part in program:
        return True
    return any(lead + part[:i] + "\n" in program and found(part[i:], True) for i in range(1, len(part)))


guide = "docs/ja/troubleshooting.md"
messages = 0
in_table = False
for number, line in enumerate(open(guide, encoding="utf-8"), 1):
    if line.startswith("| メッセージ"):
        in_table = True
        continue
    if not line.startswith("|"):
        in_table = False
        continue
    if not in_table or line.startswith("|---"):
        continue
    message = line.split("|")[1].strip()
    messages += 1
    for part in re.split(r"＜[^＞]*＞|<br>", message):
        if part.strip() and not found(part):
            failures.append(f"{guide}:{number}: not among the program's texts: {part}")
if messages == 0:
    failures.append(f"{guide}: no table of messages (a table headed 'メッセージ')")

for failure in failures:
    print(failure, file=sys.stderr)
print(f"docs: {len(pages)} pages, {messages} messages checked, {len(failures)} problems")
sys.exit(1 if failures else 0)
