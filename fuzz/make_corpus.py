#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/<target>/ from the test fixtures and the sample notes."""
import glob
import os

HERE = os.path.dirname(os.path.abspath(__file__))
NOTES = sorted(glob.glob(os.path.join(HERE, "..", "examples", "notes", "*", "*.VBK")))


def document():
    d = bytearray(b"\xffWPC\0\0\0\0\x01\x0a\x00\x00Kop\x0atekst\x0d\x00\x00")
    d[4] = len(d)
    d += b"\xd0\x05\x04\x00wxyz" + b"\x85" + b"\xc3\x0c\xc3Vet\xc4\x0c\xc4\x0a"
    return bytes(d)


def notes(limit=6):
    out = {}
    for path in NOTES[:limit]:
        with open(path, "rb") as f:
            out[os.path.basename(path).lower()] = f.read()
    return out


CONFIG = {
    "default": b";Dit is een Configuratiebestand bij VINDBAK.EXE (03.02.95)\r\n1\r\n"
               b"Financi\x89n\r\nPersoneel \r\nGebouwen\r\nOnderwijs\r\nDiversen\r\n",
    "epson": b"0\r\nAlpha\r\nBeta\r\n",
    "comment": b";oud\r\n1\r\nAlpha\r\n",
    "seven": b"1\r\nA\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\n",
    "bad-printer": b"10\r\nMijnNaam\r\n",
    "empty": b"",
    "utf8": ";Mijn mappen \u2014 thuis\r\n0\r\nFinanci\u00ebn\r\nRecepten \u20ac\r\n\u00a7 Wetten\r\n".encode(),
}

# Every index the program writes begins with the line of its form.
FORM = b";VINDBAK index 2\r\n"
INDEX = {
    # Beside EEN.VBK (Wendlex line 0, Budget line 1) and TWEE.VBK (Rooster line 0).
    "current": FORM + b"3\r\n2\r\nEen.vbk~Budget\r\n1\r\nTwee.vbk~Rooster\r\n0\r\nEen.vbk~Wendlex\r\n0\r\n",
    "counts-only": FORM + b"0\r\n2\r\n",
    "extra-record": FORM + b"1\r\n2\r\nEen.vbk~Budget\r\n1\r\nTwee.vbk~Rooster\r\n0\r\n",
    "big-line": FORM + b"1\r\n2\r\nEen.vbk~Budget\r\n32767\r\n",
    "comment": b";x\r\n1\r\n2\r\nEen.vbk~Budget\r\n1\r\n",
    "old-form": b"1\r\n2\r\nEen.vbk~Budget\r\n1\r\n",
    "left-out": FORM + b";niet te openen: TWEE.VBK\r\n;tabel vol\r\n;nieuwste notitie: 1900000000000000000\r\n"
                b"1\r\n1\r\nEen.vbk~Budget\r\n1\r\n",
}

TEXTS = dict(notes())
TEXTS.update({
    "tabs": b"\tEen\t~tab~\tregel\r\n    vier spaties\r\n",
    "long": b"~" + b"a" * 70 + b"~ " + b"woord " * 40 + b"\r\n",
    "ctrlz": b"voor\r\n\x1aachter\r\n",
    "nul": b"ab\0cd\r\n~x~y~z~\r\n",
    "lf-only": b"een\ntwee\n~drie~\n",
    "empty": b"",
    "utf8": ("\ufeffIngredi\u00ebnten \u20ac 5 \u2014 ok\r\n~cr\u00e8me br\u00fbl\u00e9e~ \u00a7 3 \u2192\r\n"
             "\u263a\x01 \u25a0 \U0001f370\t\u25cb\r\n").encode(),
})

FILE_LIST = {
    "document": document(),
    "short-header": b"\xffWPC\x10",
    "past-end": b"\xffWPC\x40\x00\x00\x00abcdefgh",
    "long-code": b"\xffWPC\x0a\x00\x00\x00xyok\xd0\x01\xff\xffabc",
    "text": b"Financi\x89n \x01en\x1b zo\r\n",
    "semicolon": b"; commentaar\r\n",
    "utf8": "Ingredi\u00ebnten \u20ac \u00a7\x07\tok\r\n".encode(),
}


def editor_keys():
    # One settings byte, then keys: table indexes below 27, other bytes typed as characters.
    enter, bksp, tab, home, end, up, down, left, right, pgup, pgdn = range(11)
    ctrl_left, ctrl_right, ctrl_end, delete, ctrl_y, f1, f9, esc = 13, 14, 15, 16, 17, 18, 19, 21
    typed = b"dit is een regel tekst die te lang wordt voor het venster"
    return {
        "typing": bytes([0x07]) + typed + bytes([enter, esc]),
        "moving": bytes([0x22, down, down, end, right, right, ctrl_left, ctrl_right, pgdn, pgup, esc]),
        "joining": bytes([0x45, down, home, bksp, bksp, delete, ctrl_y, ctrl_y, f9, up, esc]),
        "help": bytes([0x10, f1, 0x41, tab, tab, ctrl_end, left, esc]),
        # Settings bit 0x08: a UTF-8 note's text; typed and deleted around what it keeps.
        "utf8": bytes([0x0A, right, right, right, right, 0xFE, delete, bksp, 0x1B, 0x7F, down, down,
                       delete, enter, bksp, ctrl_end, up, ctrl_y, 0xF5, f9, esc]),
    }


def write(target, cases):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    for name, data in cases.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)


write("fuzz_config", CONFIG)
write("fuzz_index_file", INDEX)
write("fuzz_keywords", TEXTS)
write("fuzz_viewer", {k: b"\x02\x00" + v for k, v in TEXTS.items()})
write("fuzz_editor_load", {k: b"\x3a" + v for k, v in TEXTS.items()})
write("fuzz_file_list", FILE_LIST)
write("fuzz_editor_keys", editor_keys())
write("fuzz_note_text", {k: v for k, v in TEXTS.items() if k in ("utf8", "tabs", "nul", "cafe.vbk")})
write("fuzz_note_lines", dict(TEXTS, **{
    "dos-long": b"a\r\n;x\r\n" + b"y" * 200 + b"\r\nb\r\n",
    "own-form": "caf\u00e9\n;x\n".encode() + b"z" * 170 + b"\nb\rc\r",
    "exact-piece": b"x" * 159 + b"\r\n\r;y\r\n",
}))


def search_seed(query, note):
    return bytes([len(query)]) + query + note


write("fuzz_search", {
    "word": search_seed(b"motor", b"de ~Wendlex~ motor\r\n;motor\r\nMOTOR\r\n"),
    "phrase": search_seed(b'"de wendlex" kap', b"de ~Wendlex~ motor\r\nkap\r\n"),
    "accents": search_seed("één ideeen".encode(), "één ÉÉN ideeën\ne\u0301e\u0301n\n".encode()),
    "cp437": search_seed(b"\x82\x82n strasse", b"\x82\x82n Stra\xe1e \x91\r\n"),
    "ligature": search_seed("ij oe".encode(), "Ĳs Œuvre ĳzer\n".encode()),
    "long": search_seed(b"xy", b"x" * 158 + b"yx" * 10 + b"\r\n"),
})



def rxvt_palette():
    return b"".join(b"\x1b]4;%d;rgb:0000/cdcd/0000\x1b" % n for n in range(16)) + b"\x1b[?1;2c"


write("fuzz_input_decoder", {
    # The first byte seeds the splits.
    "keys": b"\x01a\x1b[A\x1bOB\x1b[21~\x1b[1;5D\x1bx\x1b\x1b[C\xc3\xab\r\x7f\x1b",
    "rxvt": b"\x02" + rxvt_palette() + b"\x1b[7$\x1b[8^\x1b[23$\x1bOdq",
    "long-report": b"\x03\x1b[?65" + b";1" * 60 + b"c" + b"\x1b]2;" + b"t" * 300 + b"\x1b\\x",
    "paste": b"\x04\x1b[200~tekst\r\n\x19\x1b[21~\x1b[201~\x19\x19y\x1b[200~zonder einde",
    "mouse": b"\x05\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<128;1;1M\x1b[<65;3;3M\x1b[M !!\x1b[Mab",
    "eight-bit": b"\x06\x9b?62;22c\x9d4;1;rgb:0/0/0\x9c\xc2\x9bA\x8fB",
})
write("fuzz_terminal_strings", {
    "cup": b"\x05\x07\x1b[%i%p1%d;%p2%dH",
    "ansi-colour": b"\x03\x00\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
    "vt52": b"\x02\x09\x1bY%p1%' '%+%c%p2%' '%+%c",
    "string": b"\x01\x01\x1b[%p1%s;%p2%lH",
    "initc": b"\x04\x05\x1b]4;%p1%d;rgb:%p2%{255}%*%{1000}%/%2.2X/%p3%{255}%*%{1000}%/%2.2X\x1b\\",
})


# Line size, then two bytes for where the buffer ends before the fuzzed bytes, then the bytes.
write("fuzz_text_lines", {
    "cr-lf-across": b"\x4f\x00\x01\r\nregel\r\n;commentaar\r\n" + b"lang " * 60 + b"\r\n",
    "cr-at-the-end": b"\x10\x00\x02a\r",
    "ctrl-z": b"\x20\x01\x03voor\r\n\x1aachter\r\n",
    "nul-and-lf": b"\x08\x00\x05ab\x00cd\nef\r\r\n",
})
