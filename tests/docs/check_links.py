#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Checks that every relative link in README.md and docs/*.md resolves.

    check_links.py <root>

A link's file must exist (relative to the page that holds it), and a
#fragment must name a heading of the target page (or an <a id> in it), with
headings turned into fragments as GitHub does. Links to other sites are not
followed. Prints one line per broken link and exits 1 if there is any.
"""
import os
import re
import sys
import urllib.parse

FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
INLINE = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
HTML_ID = re.compile(r"<a\s+(?:id|name)=\"([^\"]+)\"")
CODE_SPAN = re.compile(r"(`+).*?\1")


def prose_lines(path):
    """The page's lines outside fenced code blocks, with code spans blanked."""
    in_fence = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line):
                in_fence = not in_fence
                continue
            if not in_fence:
                yield number, CODE_SPAN.sub("", line.rstrip("\n"))


def slug(text):
    """GitHub's fragment for a heading: lower case, markup and punctuation
    dropped, spaces to hyphens."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)  # a link keeps its text
    text = text.replace("`", "").strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        found, seen = set(), {}
        in_fence = False
        with open(path, encoding="utf-8") as f:
            for line in f:
                if FENCE.match(line):
                    in_fence = not in_fence
                    continue
                if in_fence:
                    continue
                found.update(HTML_ID.findall(line))
                m = HEADING.match(line)
                if m:
                    base = slug(m.group(1))
                    n = seen.get(base, 0)
                    seen[base] = n + 1
                    found.add(base if n == 0 else "%s-%d" % (base, n))
        cache[path] = found
    return cache[path]


def check(root):
    pages = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    if os.path.isdir(docs):
        pages += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))
    broken = []
    for page in pages:
        for number, line in prose_lines(page):
            targets = INLINE.findall(line)
            m = REFERENCE.match(line)
            if m:
                targets.append(m.group(1))
            for target in targets:
                if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                    continue  # another site, or mailto:
                where = "%s:%d: %s" % (os.path.relpath(page, root), number, target)
                path, _, fragment = target.partition("#")
                path = urllib.parse.unquote(path)
                file = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                if not os.path.exists(file):
                    broken.append("%s: no such file" % where)
                elif fragment:
                    if not file.endswith(".md"):
                        broken.append("%s: a #fragment on a page that is not Markdown" % where)
                    elif urllib.parse.unquote(fragment) not in anchors(file):
                        broken.append("%s: no heading #%s in %s"
                                      % (where, fragment, os.path.relpath(file, root)))
    return pages, broken


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_links.py <root>")
    pages, broken = check(sys.argv[1])
    for line in broken:
        print(line)
    print("%d pages, %d broken links" % (len(pages), len(broken)))
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
