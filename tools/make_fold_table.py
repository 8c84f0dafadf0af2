#!/usr/bin/env python3
"""Writes src/search/fold_table.inc: how the text search folds a character.

Each character becomes its canonical decomposition with every letter in its case-folded form, so
that a search compares base letters and their marks apart. Letters whose compatibility form is
made of letters (the ij ligature, fi, fullwidth forms) become those letters; a few letters that
Unicode keeps whole are taken apart the way readers see them (ae, oe, a stroke as a mark).
The marks (categories Mn, Mc, Me) are listed as ranges. Run it again when Python's Unicode
version moves: python3 tools/make_fold_table.py > src/search/fold_table.inc
"""
import sys
import unicodedata as ud

EXTRA = {
    "æ": "ae", "Æ": "ae", "œ": "oe", "Œ": "oe",
    "ø": "o\u0338", "Ø": "o\u0338", "ł": "l\u0337", "Ł": "l\u0337",
    "đ": "d\u0335", "Đ": "d\u0335", "ħ": "h\u0335", "Ħ": "h\u0335",
    "\u00a0": " ",
}


# The blocks whose letters have cases or marks to fold: Latin, Greek, Cyrillic, Armenian and the
# other cased scripts, the ligatures and the fullwidth forms. Syllables and ideographs are left
# whole: their decompositions are no letters a reader types apart.
SCRIPTS = [(0x80, 0x2000), (0x2100, 0x2190), (0x2C00, 0x2D30), (0xA640, 0xA800),
           (0xAB30, 0xABC0), (0xFB00, 0xFB50), (0xFF00, 0xFF70), (0x10400, 0x10500),
           (0x10C80, 0x10D00), (0x118A0, 0x11900), (0x16E40, 0x16EA0), (0x1E900, 0x1E950)]


def is_mark(c):
    return ud.category(c).startswith("M")


def fold_char(c):
    if c in EXTRA:
        return EXTRA[c]
    t = ud.normalize("NFD", ud.normalize("NFD", c).casefold())
    compat = ud.normalize("NFKD", t)
    if compat != t and all(ud.category(x)[0] in "LM" for x in compat):
        t = ud.normalize("NFD", compat.casefold())
    # A letter of the decomposition may itself be one Unicode keeps whole (the o of ǿ is ø).
    return "".join(EXTRA.get(x, x) for x in t)


def main():
    entries = []
    pool = []
    for cp in (cp for lo, hi in SCRIPTS for cp in range(lo, hi)):
        c = chr(cp)
        if is_mark(c):
            continue
        f = fold_char(c)
        if f == c:
            continue
        entries.append((cp, len(pool), len(f)))
        pool.extend(ord(x) for x in f)
    marks = []
    start = None
    for cp in range(0, 0x110000):
        m = not (0xD800 <= cp < 0xE000) and is_mark(chr(cp))
        if m and start is None:
            start = cp
        if not m and start is not None:
            marks.append((start, cp - 1))
            start = None
    w = sys.stdout.write
    w("// Written by tools/make_fold_table.py (Unicode %s); do not edit.\n" % ud.unidata_version)
    w("// clang-format off\n")
    w("static constexpr char32_t kFoldPool[] = {\n")
    for i in range(0, len(pool), 10):
        w("  " + ", ".join("0x%X" % p for p in pool[i:i + 10]) + ",\n")
    w("};\n")
    w("static constexpr FoldEntry kFoldEntries[] = {\n")
    for i in range(0, len(entries), 4):
        w("  " + " ".join("{0x%X, %d, %d}," % e for e in entries[i:i + 4]) + "\n")
    w("};\n")
    w("static constexpr MarkRange kMarkRanges[] = {\n")
    for i in range(0, len(marks), 6):
        w("  " + " ".join("{0x%X, 0x%X}," % m for m in marks[i:i + 6]) + "\n")
    w("};\n")
    w("// clang-format on\n")


if __name__ == "__main__":
    main()
