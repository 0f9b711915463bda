#!/usr/bin/env python3
"""Checks that the reference manual documents every exported name.

    check-docs.py --nm NM --lib libzqrt.so --xml build/docs/xml [--headers rtxsrc]

The names are what the shared library exports (cmake/zqrt.map decides
which): every C function and data object, every class of the class layer
with each exported member, and the operators that allocate on a context.
Each must have a description in Doxygen's XML output, where it is declared.
With --headers, every type and macro of the public headers (not the
in-line internals named rtxi...) must have one too.

Exit status 1 lists exactly the names that lack one, one a line, so that a
new function without a comment is named by the failure.
"""
import argparse
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET


def described(elem):
    """True when a memberdef or compounddef has a brief or detailed text."""
    for tag in ("briefdescription", "detaileddescription", "inbodydescription"):
        d = elem.find(tag)
        if d is not None and "".join(d.itertext()).strip():
            return True
    return False


def exported_symbols(nm, lib):
    out = subprocess.run([nm, "-D", "--defined-only", lib], check=True,
                         capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        f = line.split()
        if len(f) >= 3:
            names.add(f[2].split("@")[0])
    return names


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), check=True,
                         capture_output=True, text=True).stdout.splitlines()
    return dict(zip(names, out))


class Manual:
    """What the XML output documents: file and group members by name, classes
    and their members."""

    def __init__(self, xml_dir):
        self.members = {}      # name -> [(kind, documented, file)]
        self.classes = {}      # class -> (documented, {member: [documented]})
        self.file_items = []   # (kind, name, documented, file) of the headers
        index = ET.parse(os.path.join(xml_dir, "index.xml")).getroot()
        for comp in index.findall("compound"):
            kind = comp.get("kind")
            if kind not in ("file", "class", "struct", "union"):
                continue
            root = ET.parse(os.path.join(xml_dir, comp.get("refid") + ".xml")).getroot()
            cdef = root.find("compounddef")
            name = cdef.findtext("compoundname")
            if kind == "file":
                self._file(cdef, name)
            else:
                self._record(cdef, kind, name)

    def _file(self, cdef, fname):
        for m in cdef.iter("memberdef"):
            name = m.findtext("name")
            kind = m.get("kind")
            doc = described(m)
            self.members.setdefault(name, []).append((kind, doc, fname))
            if kind in ("define", "typedef", "enum", "function", "variable"):
                self.file_items.append((kind, name, doc, fname))

    def _record(self, cdef, kind, name):
        fname = os.path.basename((cdef.find("location").get("file")
                                  if cdef.find("location") is not None else ""))
        mem = {}
        for m in cdef.iter("memberdef"):
            if m.get("prot") == "private":
                continue
            # a deleted member (copy forbidden) is no part of the library
            if (m.findtext("argsstring") or "").replace(" ", "").endswith("=delete"):
                continue
            mem.setdefault(m.findtext("name"), []).append(described(m))
        self.classes[name] = (described(cdef), mem)
        self.file_items.append((kind, name, described(cdef), fname))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--nm", default="nm")
    ap.add_argument("--lib", required=True)
    ap.add_argument("--xml", required=True)
    ap.add_argument("--headers")
    a = ap.parse_args()

    manual = Manual(a.xml)
    syms = exported_symbols(a.nm, a.lib)
    missing = set()

    # rtxi... names are in-line internals that several modules share.
    c_names = sorted(s for s in syms if not s.startswith(("_Z", "rtxi")))
    for s in c_names:
        if not any(doc for _, doc, _ in manual.members.get(s, [])):
            where = manual.members.get(s)
            missing.add(s + ("" if where else "  (in no public header)"))

    classes = {}
    cxx = demangle(sorted(s for s in syms if s.startswith("_Z")))
    member_re = re.compile(r"^(?:(?:non-)?virtual thunk to )?(ZQRT\w*)::(~?[\w]+|operator\W+)\(")
    table_re = re.compile(r"^(?:vtable|VTT|typeinfo|typeinfo name) for (ZQRT\w*)$")
    op_re = re.compile(r"^(operator (?:new|delete)(?:\[\])?)\(.*ZQCTXT\*\)$")
    for d in cxx.values():
        m = member_re.match(d)
        if m:
            classes.setdefault(m.group(1), set()).add(m.group(2))
            continue
        m = table_re.match(d)
        if m:
            classes.setdefault(m.group(1), set())
            continue
        m = op_re.match(d)
        if m:
            if not any(doc for _, doc, _ in manual.members.get(m.group(1), [])):
                missing.add(d)
            continue
        missing.add(d + "  (exported, not a name of the class layer)")
    for cls, mems in sorted(classes.items()):
        if cls not in manual.classes:
            missing.add("class " + cls + "  (in no public header)")
            continue
        doc, mdocs = manual.classes[cls]
        if not doc:
            missing.add("class " + cls)
        for mem in sorted(mems):
            if mem.startswith("~"):
                continue   # the destructor needs no text of its own
            docs = mdocs.get(mem)
            if docs is None:
                # a constructor of a base or a compiler-made member
                continue
            if not all(docs):
                missing.add(cls + "::" + mem)

    if a.headers:
        # typedef struct X {...} X: the record's text serves the typedef.
        records = {n for k, n, doc, _ in manual.file_items
                   if doc and k in ("struct", "union", "class")}
        for kind, name, doc, fname in manual.file_items:
            if doc or name.startswith("rtxi") or kind in ("function", "variable", "class"):
                continue
            if kind == "typedef" and name in records:
                continue
            missing.add("%s %s  (%s)" % (kind, name, fname))

    n_cls = len(classes)
    if missing:
        print("check-docs: %d exported name(s) without a description in the manual:"
              % len(missing), file=sys.stderr)
        for m in sorted(missing):
            print("  " + m, file=sys.stderr)
        print("Describe each where it is declared, in a /** ... */ comment right above"
              " it (or /**< ... */ after a field or constant).", file=sys.stderr)
        return 1
    print("check-docs: %d C names, %d classes, all documented" % (len(c_names), n_cls))
    return 0


if __name__ == "__main__":
    sys.exit(main())
