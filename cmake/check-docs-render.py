#!/usr/bin/env python3
"""Checks that the built manual renders: its pages open in a browser and
show the subsystems, the guides and a sample of function entries.

    check-docs-render.py --docs build/docs [--browser chromium | --no-browser]

With a browser (headless Chromium), each page is opened from the file
system and the check reads the DOM the browser built.  With --no-browser
the pages are parsed as HTML instead (a check of the files, not of the
rendering).  The sample entries and their texts come from Doxygen's XML
output, so the check follows the headers.

Exit status 1 names what is missing.
"""
import argparse
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SUBSYSTEMS = ["context", "memory", "bits", "streams", "containers", "text",
              "diag", "network", "classes"]
GUIDES = ["guide_messages", "guide_backtrack", "guide_errors", "guide_bittrace",
          "guide_soap", "guide_classes"]
# One or two functions of each subsystem, and a class.
SAMPLE = ["rtxInitContext", "rtxErrSetNewData", "rtxErrGetText", "rtxMemHeapAlloc",
          "rtxMemReset", "rtxDecBits", "rtxEncBits", "rtxStreamRead",
          "rtxStreamFileAttach", "rtxDListAppend", "rtxHashMapPut",
          "rtxUTF8StrToInt", "rtxBase64EncodeData", "rtxDiagBitTracePrint",
          "rtxSoapSendHttp", "rtxMarkPos", "rtxResetToPos"]
SAMPLE_CLASS = "ZQRTFileInputStream"
BROWSER_TIMEOUT = 60   # seconds for one page


class TextOf(html.parser.HTMLParser):
    """The text of a document, without scripts and styles."""

    def __init__(self):
        super().__init__()
        self.parts = []
        self.skip = 0
        self.errors = []

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self.skip += 1

    def handle_endtag(self, tag):
        if tag in ("script", "style") and self.skip:
            self.skip -= 1

    def handle_data(self, data):
        if not self.skip:
            self.parts.append(data)

    def text(self):
        return " ".join(" ".join(self.parts).split())


def norm(s):
    return " ".join(s.split())


def first_words(text, n=8):
    """The start of a description, as a page shows it."""
    return " ".join(text.split()[:n])


def sample_entries(xml_dir):
    """(name, page file, brief start) for the sample functions and class."""
    index = ET.parse(os.path.join(xml_dir, "index.xml")).getroot()
    entries = []
    wanted = set(SAMPLE)
    for comp in index.findall("compound"):
        if comp.get("kind") == "class" and comp.findtext("name") == SAMPLE_CLASS:
            root = ET.parse(os.path.join(xml_dir, comp.get("refid") + ".xml")).getroot()
            brief = "".join(root.find("compounddef/briefdescription").itertext())
            entries.append((SAMPLE_CLASS, comp.get("refid") + ".html", first_words(brief)))
        if comp.get("kind") != "file":
            continue
        for mem in comp.findall("member"):
            name = mem.findtext("name")
            if name in wanted and mem.get("kind") == "function":
                root = ET.parse(os.path.join(xml_dir, comp.get("refid") + ".xml")).getroot()
                for m in root.iter("memberdef"):
                    if m.findtext("name") == name:
                        brief = "".join(m.find("briefdescription").itertext())
                        entries.append((name, comp.get("refid") + ".html", first_words(brief)))
                        wanted.discard(name)
                        break
    return entries, sorted(wanted)


class Browser:
    def __init__(self, program):
        self.program = program
        self.profile = tempfile.mkdtemp(prefix="zqrt-docs-chromium-")

    def text(self, path):
        args = [self.program, "--headless", "--disable-gpu",
                "--user-data-dir=" + self.profile,
                "--disable-background-networking", "--disable-component-update",
                "--disable-default-apps", "--disable-extensions", "--disable-sync",
                "--no-first-run", "--no-default-browser-check",
                "--dump-dom", "file://" + os.path.abspath(path)]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")   # Chromium's sandbox refuses root
        out = subprocess.run(args, capture_output=True, text=True,
                             timeout=BROWSER_TIMEOUT).stdout
        p = TextOf()
        p.feed(out)
        return p.text(), out

    def close(self):
        shutil.rmtree(self.profile, ignore_errors=True)


class Files:
    def text(self, path):
        with open(path, encoding="utf-8") as f:
            data = f.read()
        p = TextOf()
        p.feed(data)
        return p.text(), data

    def close(self):
        pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--docs", required=True, help="the docs build directory")
    ap.add_argument("--browser", default="chromium")
    ap.add_argument("--no-browser", action="store_true")
    a = ap.parse_args()
    html_dir = os.path.join(a.docs, "html")
    xml_dir = os.path.join(a.docs, "xml")

    if a.no_browser:
        reader, how = Files(), "parsed as HTML"
    else:
        program = shutil.which(a.browser)
        if program is None:
            print("check-docs-render: no %s; install it or use --no-browser" % a.browser,
                  file=sys.stderr)
            return 1
        reader, how = Browser(program), "rendered by " + os.path.basename(program)

    missing = []
    try:
        text, dom = reader.text(os.path.join(html_dir, "index.html"))
        for g in SUBSYSTEMS:
            if 'group__%s.html' % g not in dom:
                missing.append("index.html: no link to the subsystem page group__%s.html" % g)
        for g in GUIDES:
            if '%s.html' % g not in dom:
                missing.append("index.html: no link to the guide %s.html" % g)
        for g in SUBSYSTEMS:
            page = os.path.join(html_dir, "group__%s.html" % g)
            if not os.path.exists(page):
                missing.append("group__%s.html: missing" % g)
                continue
            text, dom = reader.text(page)
            if "_8h.html" not in dom:
                missing.append("group__%s.html: lists no header" % g)
        for g in GUIDES:
            page = os.path.join(html_dir, g + ".html")
            if not os.path.exists(page):
                missing.append(g + ".html: missing")
                continue
            text, _ = reader.text(page)
            if "examples/" not in text:
                missing.append(g + ".html: names no example program")
        entries, absent = sample_entries(xml_dir)
        for name in absent:
            missing.append("%s: not in the manual" % name)
        pages = {}
        for name, page, brief in entries:
            path = os.path.join(html_dir, page)
            if page not in pages:
                pages[page] = reader.text(path)[0] if os.path.exists(path) else None
            text = pages[page]
            if text is None:
                missing.append("%s: its page %s is missing" % (name, page))
            elif name not in text:
                missing.append("%s: not shown on %s" % (name, page))
            elif norm(brief) not in text:
                missing.append("%s: its description (%s...) not shown on %s" % (name, brief, page))
    except subprocess.TimeoutExpired:
        missing.append("the browser did not finish a page in %d s" % BROWSER_TIMEOUT)
    finally:
        reader.close()

    if missing:
        print("check-docs-render: the manual (%s) lacks:" % how, file=sys.stderr)
        for m in missing:
            print("  " + m, file=sys.stderr)
        return 1
    print("check-docs-render: index, %d subsystem pages, %d guides and %d sample entries %s"
          % (len(SUBSYSTEMS), len(GUIDES), len(entries), how))
    return 0


if __name__ == "__main__":
    sys.exit(main())
