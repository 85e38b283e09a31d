"""How common Chinese words and characters are, from a word frequency list in
jieba's dictionary format: one ``word count part-of-speech`` a line, counted
in a large body of modern text.

A character's count is the sum of the counts of the words it occurs in, so a
character that is common only inside words ("蝴" of "蝴蝶") still counts as
common. Which characters are in common use is not taken from these counts:
the list holds mis-encoded entries and rare name characters with high counts,
so GB2312's first level (the 3,755 most used characters) decides that.
"""


def read_counts(path):
    """{word: (count, part of speech)}; lines that do not parse are skipped."""
    out = {}
    if not path:
        return out
    with open(path, "r", encoding="utf-8", errors="replace") as fh:
        for line in fh:
            parts = line.split()
            if len(parts) < 2:
                continue
            try:
                count = int(parts[1])
            except ValueError:
                continue
            word = parts[0]
            pos = parts[2] if len(parts) > 2 else ""
            old = out.get(word)
            if old is None or count > old[0]:
                out[word] = (count, pos)
    return out


def char_counts(words):
    """{character: summed count of the words holding it}."""
    counts = {}
    for word, (count, _pos) in words.items():
        for ch in word:
            counts[ch] = counts.get(ch, 0) + count
    return counts

