#!/usr/bin/env python3
"""genFieldMix.py - writes bench/benchFieldMix.h, the field-mix message type
of bench_fieldmix.cpp as a schema compiler would emit it: straight-line
code, the width a constant at every call site, every status tested, for
zqrt and for asn1c's per_support.

The 160 descriptors are drawn once with a fixed seed from a UPER-like mix:
optional groups announced by a presence bit, about a third single bits
(booleans, presence and extension bits), small choice indexes and
enumerations, 8-bit lengths, constrained integers up to 16 bits, a few wider
ones and 32-bit identifiers, and octet strings of 0..40 bytes after a 6- or
8-bit length.  A message ends on an octet boundary.

    python3 bench/genFieldMix.py > bench/benchFieldMix.h

The output is checked in; run this again only to change the mix.
"""

SEED = 160
NDESC = 160
OCT_MAX = 40

# kind: B bit, P presence bit (opens a group), E enumeration/choice index,
# L 8-bit length, I constrained integer, W wider integer, D 32-bit id,
# O octet string.
KINDS = ["P"] * 8 + ["B"] * 25 + ["E"] * 20 + ["L"] * 8 + ["I"] * 22 + \
        ["W"] * 5 + ["D"] * 4 + ["O"] * 8


class Lcg:
    """A small generator of our own, so the draw never depends on the
    Python version."""

    def __init__(self, seed):
        self.x = seed

    def next(self):
        self.x = (self.x * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return self.x >> 33

    def below(self, n):
        return self.next() % n


def draw():
    """The descriptors: (kind, width, group length, octet slot)."""
    rng = Lcg(SEED)
    out = []
    group_left = 0
    slots = 0
    while len(out) < NDESC:
        kind = KINDS[rng.below(len(KINDS))]
        if kind == "P" and (group_left > 0 or NDESC - len(out) < 4):
            kind = "B"
        group = 0
        slot = -1
        if kind in "BP":
            width = 1
        elif kind == "E":
            width = 2 + rng.below(4)
        elif kind == "L":
            width = 8
        elif kind == "I":
            width = 4 + rng.below(13)
        elif kind == "W":
            width = 17 + rng.below(14)
        elif kind == "D":
            width = 32
        else:
            width = 6 if rng.below(2) == 0 else 8
            slot = slots
            slots += 1
        if kind == "P":
            group = 2 + rng.below(5)
        if group_left > 0:
            group_left -= 1
        if kind == "P":
            group_left = group
        out.append((kind, width, group, slot))
    # A group may not run past the end.
    fixed = []
    for i, (kind, width, group, slot) in enumerate(out):
        if kind == "P":
            group = min(group, NDESC - 1 - i)
        fixed.append((kind, width, group, slot))
    return fixed, slots


def emit_body(descs, field, close):
    """Lines of a straight-line coder: field(i, desc) gives a descriptor's
    lines; close is the text that ends a group."""
    lines = []
    ends = []
    depth = 1
    for i, d in enumerate(descs):
        ind = "   " * depth
        for ln in field(i, d):
            lines.append(ind + ln)
        if d[0] == "P":
            lines.append(ind + "if (m->v[%d]) {" % i)
            ends.append(i + d[2])
            depth += 1
        while ends and ends[-1] == i:
            ends.pop()
            depth -= 1
            lines.append("   " * depth + close)
    return lines


def main():
    descs, slots = draw()
    p = print
    p("/*")
    p(" * benchFieldMix.h - the field-mix message of bench_fieldmix.cpp, written by")
    p(" * bench/genFieldMix.py (do not edit): %d descriptors, their table, and" % NDESC)
    p(" * straight-line encoders and decoders for zqrt and asn1c's per_support.")
    p(" * Include after rtx.h and, for the peer, per_support.h.")
    p(" */")
    p("#ifndef ZQRT_BENCH_FIELDMIX_H")
    p("#define ZQRT_BENCH_FIELDMIX_H")
    p("")
    p("#define FM_NDESC %d" % NDESC)
    p("#define FM_NOCTETS %d" % slots)
    p("#define FM_OCT_MAX %d" % OCT_MAX)
    p("")
    p("/* kind: 'B' bit, 'P' presence bit of the next group descriptors, 'E'")
    p("   enumeration or choice index, 'L' 8-bit length, 'I' constrained integer,")
    p("   'W' wider integer, 'D' 32-bit identifier, 'O' octet string (width: of")
    p("   its length; slot: its bytes in FmMessage.o). */")
    p("struct FmDesc {")
    p("   char kind;")
    p("   unsigned char width, group;")
    p("   signed char slot;")
    p("};")
    p("")
    p("static const FmDesc kFmDesc[FM_NDESC] = {")
    row = []
    for d in descs:
        row.append("{'%s', %d, %d, %d}" % d)
        if len(row) == 4:
            p("   " + ", ".join(row) + ",")
            row = []
    if row:
        p("   " + ", ".join(row) + ",")
    p("};")
    p("")
    p("/* A message: v[i] the value of descriptor i (a presence bit 0 or 1, an")
    p("   octet string's length), o[slot] an octet string's bytes. */")
    p("struct FmMessage {")
    p("   ZQUINT32 v[FM_NDESC];")
    p("   ZQOCTET o[FM_NOCTETS][FM_OCT_MAX];")
    p("};")
    p("")

    # ---- zqrt ----
    def z_enc(i, d):
        kind, w, _, slot = d
        if kind in "BP":
            return ["FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[%d]));" % i]
        if kind == "O":
            return ["FM_Z(rtxEncBits(pctxt, m->v[%d], %d));" % (i, w),
                    "FM_Z(rtxEncBitsFromByteArray(pctxt, m->o[%d], m->v[%d] * 8));" % (slot, i)]
        return ["FM_Z(rtxEncBits(pctxt, m->v[%d], %d));" % (i, w)]

    def z_dec(i, d):
        kind, w, _, slot = d
        if kind in "BP":
            return ["FM_Z(rtxDecBit(pctxt, &bit));", "m->v[%d] = bit;" % i]
        if kind == "O":
            return ["FM_Z(rtxDecBits(pctxt, &m->v[%d], %d));" % (i, w),
                    "FM_Z(rtxDecBitsToByteArray(pctxt, m->o[%d], FM_OCT_MAX, m->v[%d] * 8));"
                    % (slot, i)]
        return ["FM_Z(rtxDecBits(pctxt, &m->v[%d], %d));" % (i, w)]

    p("/* Every status is tested and passed up with the calling line. */")
    p("#define FM_Z(call)                                                        \\")
    p("   do {                                                                   \\")
    p("      int stat_ = (call);                                                 \\")
    p("      if (stat_ != 0) return rtxErrSetData(pctxt, stat_, 0, __LINE__);    \\")
    p("   } while (0)")
    p("")
    p("static int fmEncode(ZQCTXT* pctxt, const FmMessage* m)")
    p("{")
    for ln in emit_body(descs, z_enc, "}"):
        p(ln)
    p("   /* The message ends on an octet boundary. */")
    p("   if ((pctxt->buffer.bitOffset & 7) != 0)")
    p("      FM_Z(rtxEncBits(pctxt, 0, (ZQUINT32)(pctxt->buffer.bitOffset & 7)));")
    p("   return 0;")
    p("}")
    p("")
    p("static int fmDecode(ZQCTXT* pctxt, FmMessage* m)")
    p("{")
    p("   ZQBOOL bit;")
    for ln in emit_body(descs, z_dec, "}"):
        p(ln)
    p("   if ((pctxt->buffer.bitOffset & 7) != 0)")
    p("      FM_Z(rtxDecBits(pctxt, 0, (ZQUINT32)(pctxt->buffer.bitOffset & 7)));")
    p("   return 0;")
    p("}")
    p("")

    # ---- asn1c ----
    def a_enc(i, d):
        kind, w, _, slot = d
        if kind == "D":
            return ["if (uper_put_constrained_whole_number_u(po, m->v[%d], 32)) return -1;" % i]
        lines = ["if (per_put_few_bits(po, m->v[%d], %d)) return -1;" % (i, w)]
        if kind == "O":
            lines.append("if (per_put_many_bits(po, m->o[%d], (int)m->v[%d] * 8)) return -1;"
                         % (slot, i))
        return lines

    def a_dec(i, d):
        kind, w, _, slot = d
        if kind == "D":
            return ["if (uper_get_constrained_whole_number(pd, &ul, 32)) return -1;",
                    "m->v[%d] = (uint32_t)ul;" % i]
        lines = ["if ((x = per_get_few_bits(pd, %d)) < 0) return -1;" % w,
                 "m->v[%d] = (uint32_t)x;" % i]
        if kind == "O":
            lines.append("if (x > FM_OCT_MAX || per_get_many_bits(pd, m->o[%d], 0, x * 8)) return -1;"
                         % slot)
        return lines

    p("#ifdef ZQRT_HAVE_ASN1C_PER")
    p("static int fmPeerEncode(asn_per_outp_t* po, const FmMessage* m)")
    p("{")
    for ln in emit_body(descs, a_enc, "}"):
        p(ln)
    p("   if ((po->nboff & 7) != 0 && per_put_few_bits(po, 0, 8 - (int)(po->nboff & 7))) return -1;")
    p("   return 0;")
    p("}")
    p("")
    p("static int fmPeerDecode(asn_per_data_t* pd, FmMessage* m)")
    p("{")
    p("   int32_t x;")
    p("   unsigned long ul;")
    for ln in emit_body(descs, a_dec, "}"):
        p(ln)
    p("   if ((pd->nboff & 7) != 0 && per_get_few_bits(pd, 8 - (int)(pd->nboff & 7)) < 0) return -1;")
    p("   return 0;")
    p("}")
    p("#endif")
    p("")
    p("#endif")


if __name__ == "__main__":
    main()
