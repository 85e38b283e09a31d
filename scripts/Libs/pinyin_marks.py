"""Numbered pinyin ("zhong1 guo2", CC-CEDICT style) to tone-marked pinyin ("zhōng guó")."""

_MARKS = {
    "a": "āáǎà", "e": "ēéěè", "i": "īíǐì", "o": "ōóǒò", "u": "ūúǔù", "ü": "ǖǘǚǜ",
}
_BODY = frozenset("abcdefghijklmnopqrstuvwxyzü:")


def mark_syllable(syl):
    """One numbered syllable to its marked form; anything else comes back as it was.

    The mark goes on a or e when present, on the o of "ou", otherwise on the
    last vowel: the standard placement rule.
    """
    low = syl.lower().replace("u:", "ü").replace("v", "ü")
    body, tone = (low[:-1], low[-1]) if low[-1:] in ("1", "2", "3", "4", "5") else (low, "")
    if not body or not _BODY.issuperset(body) or ":" in body:
        return syl
    if not tone or tone == "5":
        return body
    t = int(tone) - 1
    if "a" in body:
        pos = body.index("a")
    elif "e" in body:
        pos = body.index("e")
    elif "ou" in body:
        pos = body.index("o")
    else:
        pos = -1
        for i, ch in enumerate(body):
            if ch in _MARKS:
                pos = i
        if pos < 0:
            return body  # "r5", "m2", "ng4": no vowel to mark
    return body[:pos] + _MARKS[body[pos]][t] + body[pos + 1:]


def numbered_to_marked(text):
    """A space-separated numbered pinyin string to lower-case marked pinyin."""
    return " ".join(mark_syllable(s) for s in text.split())


_UNMARK = {m: (v, t + 1) for v, marks in _MARKS.items() for t, m in enumerate(marks)}


def marked_to_numbered(syl):
    """One tone-marked syllable ("zhǎng") to its numbered form ("zhang3"); a
    syllable without a mark is neutral ("le" -> "le5")."""
    out = []
    tone = 5
    for ch in syl.lower():
        plain = _UNMARK.get(ch)
        if plain is None:
            out.append(ch)
        else:
            out.append(plain[0])
            tone = plain[1]
    body = "".join(out).replace("ü", "u:")
    return "%s%d" % (body, tone)
