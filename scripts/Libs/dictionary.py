"""English -> Chinese translation for the Translation panel.

Candidates are the glosses that contain the asked words; they are ranked so
that what a person most likely means comes first:
  1. the gloss is exactly the word ("to love" for "love"), then glosses that
     start with it, then glosses that merely contain it;
  2. shorter words (a single character before a compound);
  3. common characters (GB2312 level 1, then level 2, then the rest);
  4. the gloss's place among the word's senses (its first sense first);
  5. how often the characters are used (Hanyu Pinlu counts, kFrequency).
"""

import re

import dict_index
import unihan_data

MAX_RESULTS = 60
MAX_INPUT = 200
_CANDIDATE_LIMIT = 20000


def _like_escape(text):
    return text.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_")


def _ranked(word):
    """[(key, chinese word)] best first, one per Chinese word."""
    if not isinstance(word, str):
        word = str(word or "")
    query = dict_index.normalize(word[:MAX_INPUT])
    if not query:
        return []
    conn = unihan_data.connection()
    # Substring candidates first (cheap in SQLite), then whole-word matching
    # in Python: "love" must not find "glove".
    rows = conn.execute(
        "SELECT word, pos, norm, len, rarity, pinlu, kfreq FROM gloss"
        " WHERE norm LIKE ? ESCAPE '\\' LIMIT ?",
        ("%" + _like_escape(query) + "%", _CANDIDATE_LIMIT)).fetchall()
    boundary = re.compile(r"(?:^|\s)" + re.escape(query) + r"(?:\s|$)")
    best = {}
    for chinese, pos, norm, length, rarity, pinlu, kfreq in rows:
        if norm == query:
            tier = 0
        elif norm.startswith(query + " "):
            tier = 1
        elif boundary.search(norm):
            tier = 2
        else:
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
