#!/usr/bin/env python3
"""Checks that every relative link and picture in the README and in docs/
leads to a file of the repository, and every #anchor to a heading of the
page it names.

    check_links.py REPO_ROOT [FILE.md ...]

Without files it checks README.md and docs/*.md under REPO_ROOT. Links to
other sites (http:, https:, mailto:) are not followed: a check that needs the
network would fail on a machine without one. Where the root is a git work
tree, the target must also be tracked (or at least not ignored), so a page
that links to a file left out of a commit fails here and not for a reader.
Prints one line per broken link and exits 1 if there is any.
"""
import os
import re
import subprocess
import sys
import unicodedata

# [text](target) and ![alt](target), the target up to a space (a title may
# follow) or the closing parenthesis; <target> in angle brackets too.
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*(<[^>]*>|[^)\s]*)(?:\s+\"[^\"]*\")?\s*\)")
# [label]: target, a reference definition.
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*(\S+)")
HEADING = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s{0,3}(```|~~~)")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")
EXTERNAL = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")


def prose_lines(text):
    """(line number, line) outside fenced and indented code blocks."""
    fenced = False
    before_blank = True
    for number, line in enumerate(text.split("\n"), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        indented = line.startswith("    ") or line.startswith("\t")
        if fenced or (indented and before_blank):
            continue
        before_blank = line.strip() == ""
        yield number, line


def slug(heading):
    """The anchor a heading gets, as GitHub makes it."""
    text = CODE_SPAN.sub(lambda m: m.group(0).strip("`"), heading)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.lower()
    kept = []
    for char in text:
        if char in " -_" or unicodedata.category(char)[0] in "LN":
            kept.append(char)
    return "".join(kept).replace(" ", "-")


def anchors(path):
    found = set()
    seen = {}
    with open(path, encoding="utf-8") as page:
        for _, line in prose_lines(page.read()):
            match = HEADING.match(line)
            if not match:
                continue
            base = slug(match.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else "%s-%d" % (base, count))
    return found


def links(text):
    for number, line in prose_lines(text):
        match = REFERENCE.match(line)
        if match:
            yield number, match.group(1)
            continue
        for match in LINK.finditer(CODE_SPAN.sub("", line)):
            yield number, match.group(1).strip("<>")


def untracked(root, paths):
    """The paths git would not carry to a clone (None: not a work tree)."""
    if not paths:
        return set()
    try:
        listed = subprocess.run(
            ["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard", "-z",
             "--"] + sorted(paths),
            capture_output=True, check=True).stdout.decode().split("\0")
    except (OSError, subprocess.CalledProcessError):
        return None
    carried = {os.path.normpath(p) for p in listed if p}
    missing = set()
    for path in paths:
        inside = any(c == path or c.startswith(path + os.sep) for c in carried)
        if not inside:
            missing.add(path)
    return missing


def check(root, pages):
    root = os.path.realpath(root)
    problems = []
    targets = {}  # repo-relative path -> where it is linked from
    for page in pages:
        with open(page, encoding="utf-8") as handle:
            text = handle.read()
        where = os.path.relpath(page, root)
        for number, target in links(text):
            if not target or EXTERNAL.match(target):
                continue
            place = "%s:%d: %s" % (where, number, target)
            path, _, anchor = target.partition("#")
            resolved = os.path.realpath(os.path.join(os.path.dirname(page), path)) if path \
                else os.path.realpath(page)
            if resolved != root and not resolved.startswith(root + os.sep):
                problems.append(place + " leads out of the repository")
                continue
            if not os.path.exists(resolved):
                problems.append(place + " names no file")
                continue
            if path:
                targets.setdefault(os.path.relpath(resolved, root), place)
            if anchor and resolved.endswith(".md") and os.path.isfile(resolved):
                if anchor not in anchors(resolved):
                    problems.append(place + " names no heading of " +
                                    os.path.relpath(resolved, root))
    for path in sorted(untracked(root, set(targets)) or ()):
        problems.append(targets[path] + " names a file git does not carry")
    return problems


def main(argv):
    if len(argv) < 2:
        print("usage: check_links.py REPO_ROOT [FILE.md ...]", file=sys.stderr)
        return 2
    root = argv[1]
    pages = argv[2:]
    if not pages:
        pages = [os.path.join(root, "README.md")]
        docs = os.path.join(root, "docs")
        if os.path.isdir(docs):
            pages += sorted(os.path.join(docs, name) for name in os.listdir(docs)
                            if name.endswith(".md"))
    problems = check(root, pages)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
