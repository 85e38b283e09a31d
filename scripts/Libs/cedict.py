"""Reader for the CC-CEDICT dictionary format.

Each entry is one line: ``Traditional Simplified [pin1 yin1] /gloss 1/gloss 2/``;
lines starting with ``#`` are comments.
"""

import re

_LINE = re.compile(r"^(\S+) (\S+) \[([^\]]*)\] /(.*)/\s*$")


def parse_line(line):
    """(traditional, simplified, numbered pinyin, [glosses]) or None."""
    if not line or line[0] == "#":
        return None
    m = _LINE.match(line)
    if not m:
        return None
    trad, simp, pinyin, defs = m.groups()
    glosses = [g for g in defs.split("/") if g]
    if not glosses:
        return None
    return trad, simp, pinyin, glosses


def read_entries(path):
    """Yield parsed entries of the file at PATH; malformed lines are skipped."""
    with open(path, "r", encoding="utf-8", errors="replace") as fh:
        for line in fh:
            entry = parse_line(line.rstrip("\r\n"))
            if entry is not None:
                yield entry


def check_file(path, minimum=10000):
    """True when PATH looks like a usable CC-CEDICT file.

    Most non-comment lines must parse and there must be more than MINIMUM entries.
    """
    good = bad = 0
    try:
        with open(path, "r", encoding="utf-8") as fh:
            for line in fh:
                if not line.strip() or line.startswith("#"):
                    continue
                if parse_line(line.rstrip("\r\n")) is None:
                    bad += 1
                else:
                    good += 1
    except (OSError, UnicodeDecodeError):
        return False
    return good > minimum and bad * 20 < good
