"""English -> Chinese translation for the Translation panel and the
"translate" command.

Candidates are the glosses that hold every asked word as a whole word; they are
read through the token index (never by scanning all glosses) and ranked so
that what a person most likely means comes first:
  1. the gloss is exactly the word ("to love" for "love"), then glosses that
     start with it, then glosses that merely contain it;
  2. shorter words (a single character before a compound);
  3. common characters (GB2312 level 1, then level 2, then the rest);
  4. the gloss's place among the word's senses (its first sense first);
  5. how often the characters are used (Hanyu Pinlu counts, kFrequency).
CC-CEDICT answers first; Unihan's character definitions answer only a word
that CC-CEDICT does not know.
"""

import re

import dict_index
import pinyin_simple
import unihan_data

MAX_RESULTS = 60
MAX_INPUT = 200
_CANDIDATE_LIMIT = 20000


def _candidates(conn, query):
    """Gloss rows holding every word of QUERY, read through the rarest word's tokens."""
    words = sorted(set(query.split()), key=len, reverse=True)
    counts = []
    for w in words:
        n = conn.execute("SELECT COUNT(*) FROM token WHERE tok=?", (w,)).fetchone()[0]
        if n == 0:
            return []
        counts.append((n, w))
    rarest = min(counts)[1]
    return conn.execute(
        "SELECT g.word, g.pos, g.norm, g.len, g.rarity, g.pinlu, g.kfreq, g.src"
        " FROM token t JOIN gloss g ON g.id = t.gloss WHERE t.tok=? LIMIT ?",
        (rarest, _CANDIDATE_LIMIT)).fetchall()


def _ranked(word):
    """[(key, chinese word)] best first, one per Chinese word."""
    if not isinstance(word, str):
        word = str(word or "")
    query = dict_index.normalize(word[:MAX_INPUT])
    if not query:
        return []
    conn = unihan_data.connection()
    # "love" must not find "glove": tokens are whole words, and the phrase
    # itself must stand between word boundaries.
    boundary = re.compile(r"(?:^|\s)" + re.escape(query) + r"(?:\s|$)")
    best = {}
    found_src = None
    for chinese, pos, norm, length, rarity, pinlu, kfreq, src in _candidates(conn, query):
        if norm == query:
            tier = 0
        elif norm.startswith(query + " "):
            tier = 1
        elif boundary.search(norm):
            tier = 2
        else:
            continue
        if found_src is None or src < found_src:
            if found_src is not None:
                best.clear()
            found_src = src
        elif src > found_src:
            continue
        key = (tier, length, rarity, min(pos, 8), -pinlu, kfreq, chinese)
        old = best.get(chinese)
        if old is None or key < old:
            best[chinese] = key
    return sorted((k, w) for w, k in best.items())


def GetWords(word):
    """Chinese words for an English word, best first (a list of str)."""
    return [w for _key, w in _ranked(word)[:MAX_RESULTS]]


def AdvanceTranslate(word):
    """The single best translation, or "" when no gloss is exactly the word."""
    ranked = _ranked(word)
    if ranked and ranked[0][0][0] == 0:
        return ranked[0][1]
    return ""


def meaning_of(chinese):
    """A short English definition of CHINESE ("" when the data has none)."""
    conn = unihan_data.connection()
    row = conn.execute("SELECT text FROM meaning WHERE word=?", (chinese,)).fetchone()
    if row:
        return row[0]
    if len(chinese) == 1:
        _mandarin, definition = unihan_data.char_info(chinese)
        return definition or ""
    return ""


def Translate(word):
    """[(chinese, tone-marked pinyin, meaning)] for WORD, best first."""
    return [(w, pinyin_simple.getWordPinYin(w), meaning_of(w)) for w in GetWords(word)]
