"""Pinyin of a text, read by words: the Pronunciation panel, the "pinyin"
command and the readings of the "translate" command.

A run of Chinese characters is cut into words the way a reader would: of all
ways to cut it into words the data knows (CC-CEDICT's words and the word
frequency list's), the one whose words are together the most probable wins
(each word weighs its count in the list; dynamic programming over the run).
A word CC-CEDICT knows is read with the word's own reading (银行 yínháng,
长城 chángchéng); any other character takes its most common reading
(Unihan's kMandarin). The particles 了 的 得 着 standing alone are read
neutral after a verb or at the end of the run (福到了 fú dào le).

Words are separated by spaces and their syllables written together, with an
apostrophe where a syllable starting with a, o or e would otherwise run into
the one before (xī'ān). Anything that is not a Chinese character is kept as
it is; punctuation stays on the word it follows; a text without Chinese
characters comes back unchanged.
"""

import math
import unicodedata

import dict_index
import unihan_data
from pinyin_marks import marked_to_numbered, mark_syllable

MAX_WORD = 6
MAX_TEXT = 10000
_BATCH = 400
NEUTRAL = {"了": "le5", "的": "de5", "得": "de5", "着": "zhe5"}
# 得 also follows adjectives as the complement marker (好得很 hǎo de hěn);
# parts of speech are the frequency list's (v verb, a adjective).
_GOVERNS = {"得": "va"}
# A word the frequency list lacks still beats reading its characters apart
# when they are no more common than this.
_UNLISTED_COUNT = 3

_totals = {}


def _log_total(conn):
    total = _totals.get(id(conn))
    if total is None:
        row = conn.execute("SELECT value FROM meta WHERE key='word_total'").fetchone()
        total = _totals[id(conn)] = math.log(max(int(row[0]) if row else 1, 1))
    return total


def _lookup(conn, table_sql, keys):
    out = {}
    keys = list(keys)
    for i in range(0, len(keys), _BATCH):
        part = keys[i:i + _BATCH]
        out.update((r[0], r[1:]) for r in conn.execute(
            table_sql % ",".join("?" * len(part)), part))
    return out


def _segment(conn, run):
    """[(word, [numbered syllables])] for a run of Chinese characters."""
    n = len(run)
    pieces = {run[i:j] for i in range(n) for j in range(i + 1, min(n, i + MAX_WORD) + 1)}
    known = _lookup(conn, "SELECT word, pinyin, freq, pos FROM words WHERE word IN (%s)", pieces)
    log_total = _log_total(conn)

    def weight(word):
        info = known.get(word)
        if info is None or (len(word) > 1 and not info[0]):
            # Only words with a reading of their own are read as words.
            return None if len(word) > 1 else -log_total
        return math.log(max(info[1], _UNLISTED_COUNT)) - log_total

    # best[i]: (score, end of the first word) of the best cut of run[i:].
    best = [(0.0, n)] * (n + 1)
    for i in range(n - 1, -1, -1):
        choice = None
        for j in range(i + 1, min(n, i + MAX_WORD) + 1):
            w = weight(run[i:j])
            if w is None:
                continue
            score = w + best[j][0]
            if choice is None or score > choice[0]:
                choice = (score, j)
        best[i] = choice
    words = []
    i = 0
    while i < n:
        j = best[i][1]
        words.append(run[i:j])
        i = j
    readings = _lookup(conn, "SELECT cp, mandarin FROM chars WHERE cp IN (%s)",
                       {ord(ch) for ch in run})
    out = []
    for k, word in enumerate(words):
        info = known.get(word)
        syllables = info[0].lower().split() if info and info[0] else []
        if len(syllables) != len(word):
            syllables = [_char_reading(readings, ch) for ch in word]
        if len(word) == 1 and word in NEUTRAL:
            before = known.get(words[k - 1]) if k else None
            if k == len(words) - 1 or (before and before[2][:1] in _GOVERNS.get(word, "v")):
                syllables = [NEUTRAL[word]]
        out.append((word, syllables))
    return out


def _char_reading(readings, ch):
    mandarin = readings.get(ord(ch))
    if mandarin and mandarin[0]:
        return marked_to_numbered(mandarin[0].split()[0])
    return ch


def _spell(syllables, numbers):
    if numbers:
        return "".join(s.replace("u:", "ü") for s in syllables)
    out = ""
    for s in syllables:
        marked = mark_syllable(s)
        if out and marked[:1] in "aāáǎàoōóǒòeēéěè" and marked:
            out += "'"
        out += marked
    return out


def reading(text, numbers=False):
    """The pinyin of TEXT by words: tone marks, or tone numbers (neutral 5)."""
    if text is None:
        return ""
    if isinstance(text, bytes):
        text = text.decode("utf-8", "replace")
    text = str(text)
    if not any(dict_index.is_han(ch) for ch in text):
        return text
    if len(text) > MAX_TEXT:
        raise ValueError("a text to read may have at most %d characters" % MAX_TEXT)
    conn = unihan_data.connection()
    pieces = []
    other = []
    run = []

    def flush_other():
        if other:
            chunk = "".join(other)
            # Punctuation stays on the word it follows ("zhōngguó!").
            if pieces and not chunk[0].isspace() and unicodedata.category(chunk[0])[0] == "P":
                pieces[-1] += chunk.rstrip()
            elif chunk.strip():
                pieces.append(chunk.strip())
            del other[:]

    def flush_run():
        if run:
            pieces.extend(_spell(s, numbers) for _w, s in _segment(conn, "".join(run)))
            del run[:]

    for ch in text:
        if dict_index.is_han(ch):
            flush_other()
            run.append(ch)
        else:
            flush_run()
            other.append(ch)
    flush_run()
    flush_other()
    return " ".join(pieces)


def word_readings(words, numbers=False):
    """{word: reading} for dictionary words: a word's own reading when CC-CEDICT
    has it as a word, a single character's most common one, else as reading()
    cuts it. The data is read for all of them at once."""
    conn = unihan_data.connection()
    own = _lookup(conn, "SELECT word, pinyin FROM words WHERE word IN (%s) AND pinyin != ''",
                  {w for w in words if len(w) > 1})
    chars = _lookup(conn, "SELECT cp, mandarin FROM chars WHERE cp IN (%s)",
                    {ord(w) for w in words if len(w) == 1})
    out = {}
    for w in words:
        syllables = own[w][0].lower().split() if w in own else None
        if syllables and len(syllables) == len(w):
            out[w] = _spell(syllables, numbers)
        elif len(w) == 1 and dict_index.is_han(w):
            out[w] = _spell([_char_reading(chars, w)], numbers)
        else:
            out[w] = reading(w, numbers)
    return out


def word_reading(word, numbers=False):
    """The reading of one dictionary word (see word_readings)."""
    return word_readings([word], numbers)[word]


def getWordPinYin(text):
    """Tone-marked pinyin of TEXT, words separated by a space."""
    return reading(text)
