#!/usr/bin/env python3
"""Checks that HTML files are well-formed: every element that is opened is
closed in order (void elements such as <br/> and <meta> excepted), no end
tag comes without its start tag, and the text holds no stray '<' or '&'
(every '&' starts a known character reference).

    check-html.py FILE...

Prints one line per file and exits non-zero when any file fails."""
import sys
from html.parser import HTMLParser

ENTITIES = {"amp", "lt", "gt", "quot", "apos", "nbsp"}
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
        "meta", "param", "source", "track", "wbr"}


class BalanceChecker(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.stack = []
        self.errors = []

    def where(self):
        line, col = self.getpos()
        return f"line {line}, column {col + 1}"

    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            self.stack.append((tag, self.where()))

    def handle_startendtag(self, tag, attrs):
        pass

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack:
            self.errors.append(f"{self.where()}: </{tag}> closes nothing")
        elif self.stack[-1][0] != tag:
            open_tag, at = self.stack[-1]
            self.errors.append(f"{self.where()}: </{tag}> while <{open_tag}> from {at} is open")
        else:
            self.stack.pop()

    def handle_data(self, data):
        if "<" in data:
            self.errors.append(f"{self.where()}: a '<' in text")
        if "&" in data:
            self.errors.append(f"{self.where()}: a bare '&' in text")

    def handle_entityref(self, name):
        if name not in ENTITIES:
            self.errors.append(f"{self.where()}: '&{name}' is no known reference")


def check(path):
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        return [f"cannot be read: {e.strerror}"]
    text = raw.decode("utf-8", errors="replace")
    p = BalanceChecker()
    p.feed(text)
    p.close()
    for tag, at in p.stack:
        p.errors.append(f"<{tag}> from {at} is never closed")
    return p.errors


def main(paths):
    if not paths:
        print("check-html: no files given")
        return 2
    failed = False
    for path in paths:
        errors = check(path)
        if errors:
            failed = True
            print(f"check-html: {path}: {len(errors)} error(s)")
            for e in errors[:20]:
                print(f"  {e}")
        else:
            print(f"check-html: {path}: well-formed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
