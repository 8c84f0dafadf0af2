#!/usr/bin/env python3
"""Writes the benchmark fixtures, the same bytes on every run (fixed seed).

  notes/       500 notes of 48-72 lines (CP437, CR LF), 3000 keyword lines in all, some lines
               with a second tilde pair
  view.VBK     16383 lines of 60-76 characters with keywords
  edit.VBK     30000 lines
and, for the figures of growth (each from a seed of its own, so the sets above stay as they are):
  notes-50/    50 notes like those of notes/, 300 keyword lines
  notes-5000/  5000 notes like those of notes/, 3000 keyword lines (the index holds 3000)
  view-1k.VBK, view-64k.VBK    1000 and 65536 lines like those of view.VBK (keywords in the
                               first 16383 lines)
  edit-1k.VBK, edit-3k.VBK, edit-16k.VBK, edit-64k.VBK    1000, 3000, 16000 and 65536 lines
"""
import os
import random
import sys

WORDS = ("de het een en van in op met voor aan bij door over naar uit tot als maar ook nog "
         "begroting personeel gebouw onderwijs rooster vergadering afspraak contract huur "
         "onderhoud verlof salaris les klas leerling docent budget factuur offerte notulen "
         "planning verslag besluit overleg directie afdeling kosten baten lokaal sleutel").split()
ACCENTED = ["financi\x89le", "caf\x82", "co\x94rdinatie", "re\x81nie", "ge\x8bnd"]


def sentence(rng, width):
    words = []
    length = 0
    while length < width:
        w = rng.choice(WORDS) if rng.random() > 0.03 else rng.choice(ACCENTED)
        words.append(w)
        length += len(w) + 1
    return " ".join(words)[:width].rstrip()


def keyword_line(rng, width, second_pair):
    kw = rng.choice(WORDS).capitalize() + " " + rng.choice(WORDS)
    before = sentence(rng, rng.randint(5, 25))
    line = before + " ~" + kw + "~ "
    if second_pair:
        line += "en ~" + rng.choice(WORDS) + "~ "
    line += sentence(rng, max(1, width - len(line)))
    return line[:width]


def write(path, lines):
    with open(path, "wb") as f:
        for line in lines:
            f.write(line.encode("latin-1") + b"\r\n")


def note_set(rng, notes, count, keywords):
    """count notes of 48-72 lines holding keywords keyword lines in all."""
    os.makedirs(notes, exist_ok=True)
    for name in os.listdir(notes):
        os.remove(os.path.join(notes, name))
    counts = [keywords // count] * count
    extra = keywords - sum(counts)  # spread evenly over the set
    for i in range(extra):
        counts[i * count // extra] += 1
    for _ in range(400):
        a, b = rng.randrange(count), rng.randrange(count)
        if counts[a] > 1 and counts[b] < 20:
            counts[a] -= 1
            counts[b] += 1
    for i in range(count):
        n = rng.randint(48, 72)
        keyword_rows = set(rng.sample(range(1, n), counts[i]))
        lines = ["Notitie %d over %s" % (i + 1, sentence(rng, 40))]
        for r in range(1, n):
            width = rng.randint(30, 76)
            lines.append(keyword_line(rng, width, rng.random() < 0.2) if r in keyword_rows
                         else sentence(rng, width))
        write(os.path.join(notes, "N%07d.VBK" % (i + 1)), lines)


def view_text(rng, count):
    # Keywords in the first 16383 lines only: more than 3000 in one folder would stop the index
    # with a message on the way to the text.
    return [keyword_line(rng, rng.randint(60, 76), False) if i % 7 == 0 and i < 16383 else
            sentence(rng, rng.randint(60, 76)) for i in range(count)]


def edit_text(rng, count):
    return [sentence(rng, rng.randint(20, 76)) for _ in range(count)]


def main(out):
    rng = random.Random(19950203)
    note_set(rng, os.path.join(out, "notes"), 500, 3000)
    write(os.path.join(out, "view.VBK"), view_text(rng, 16383))
    write(os.path.join(out, "edit.VBK"), edit_text(rng, 30000))

    note_set(random.Random(50), os.path.join(out, "notes-50"), 50, 300)
    note_set(random.Random(5000), os.path.join(out, "notes-5000"), 5000, 3000)
    for name, count in (("1k", 1000), ("64k", 65536)):
        write(os.path.join(out, "view-%s.VBK" % name), view_text(random.Random(count), count))
    for name, count in (("1k", 1000), ("3k", 3000), ("16k", 16000), ("64k", 65536)):
        write(os.path.join(out, "edit-%s.VBK" % name), edit_text(random.Random(-count), count))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bench-fixtures")
