"""English -> Chinese translation for the Translation panel and the
"translate" command.

The query's words are brought to their base form ("loves" -> "love", "dogs" ->
"dog") with the same rules that indexed the glosses, and the candidates are
the glosses that hold every asked word, read through the token index (never by
scanning all glosses). What a person most likely means comes first; a
candidate's score adds, on one log scale:
  - how well the English matches: the whole gloss is the query ("to love" for
    "love") >> the gloss starts with it >> it stands inside a longer
    explanation >> its words are there but apart; the same match in the very
    words the user typed ("swimming", not only "swim") counts a little more,
    except for a plural;
  - the gloss's place among the word's senses (its first sense first);
  - how much the Chinese word is used in real text (the word frequency list);
  - its length (a single character or a two-character word before idioms).
A word with a character outside common use never takes one of the first three
places while a word of common characters is left to take it. CC-CEDICT
answers first; Unihan's character definitions answer only a word that
CC-CEDICT does not know.
"""

import dict_index
import pinyin_simple
import unihan_data

MAX_RESULTS = 60
MAX_INPUT = 200
MAX_WORDS = 8
TOP_COMMON = 3
_CANDIDATES = 200

# Score terms, in units of the natural log of a word's count; the terms that
# do not depend on the query are dict_index.static_score.
_MATCH = (0.0, -4.0, -7.0, -9.0)
_SURFACE_BONUS = 2.5


def _base_forms(conn, words):
    """The base form of each query word, as the index knows it."""
    found = dict(conn.execute(
        "SELECT surface, lemma FROM vocab WHERE surface IN (%s)" % ",".join("?" * len(words)),
        words).fetchall())
    out = []
    for w in words:
        base = found.get(w)
        if base is None:
            base = dict_index.english_lemma.lemma(w, lambda c: _known(conn, c))
        out.append(base)
    return out


def _known(conn, word):
    return conn.execute("SELECT 1 FROM vocab WHERE surface=?", (word,)).fetchone() is not None


def _query(word):
    """The normalised query text (words, at most MAX_WORDS of them), or ""."""
    if isinstance(word, bytes):
        word = word.decode("utf-8", "replace")
    elif not isinstance(word, str):
        word = str(word or "")
    return " ".join(dict_index.normalize(word[:MAX_INPUT]).split()[:MAX_WORDS])


_COLUMNS = "g.id, g.word, g.pos, g.norm, g.lemma, g.len, g.static, g.common, g.src"


def _candidates(conn, lemmas):
    """Gloss rows that may answer the base forms LEMMAS, through indexes only:
    the best-ranked CANDIDATES glosses that are the query, that start with it,
    and that hold the query's rarest word, so that a word found in thousands
    of glosses ("of") reads few."""
    # Counting stops at CANDIDATES: past that, any word is as good a way in.
    counts = [(conn.execute("SELECT COUNT(*) FROM (SELECT 1 FROM token WHERE tok=? LIMIT ?)",
                            (w, _CANDIDATES)).fetchone()[0], w) for w in set(lemmas)]
    if min(counts)[0] == 0:
        return []
    rarest = min(counts)[1]
    query = " ".join(lemmas)
    rows = conn.execute("SELECT %s FROM gloss g WHERE g.lemma = ? ORDER BY g.src, g.static DESC"
                        " LIMIT ?" % _COLUMNS, (query, _CANDIDATES)).fetchall()
    rows += conn.execute(
        "SELECT %s FROM gloss g WHERE g.lemma > ? AND g.lemma < ? ORDER BY g.src, g.static DESC"
        " LIMIT ?" % _COLUMNS, (query + " ", query + " \uffff", _CANDIDATES)).fetchall()
    rows += conn.execute(
        "SELECT %s FROM token t JOIN gloss g ON g.id = t.gloss WHERE t.tok = ?"
        " ORDER BY t.rank LIMIT ?" % _COLUMNS, (rarest, _CANDIDATES)).fetchall()
    seen = set()
    out = []
    for row in rows:
        if row[0] not in seen:
            seen.add(row[0])
            out.append(row[1:])
    return out


def _match(text, query, words):
    """0 whole, 1 starts the text, 2 inside it, 3 all words apart, None missing."""
    if text == query:
        return 0
    if text.startswith(query + " "):
        return 1
    padded = " %s " % text
    if " %s " % query in padded:
        return 2
    if len(words) > 1 and all(" %s " % w in padded for w in words):
        return 3
    return None


def _ranked(word):
    """[(tier, chinese word)] best first, one per Chinese word."""
    query = _query(word)
    if not query:
        return []
    conn = unihan_data.connection()
    words = query.split()
    lemmas = _base_forms(conn, words)
    lemma_query = " ".join(lemmas)
    # "swimming" typed is a noun of its own, more than a form of "swim"; "stars"
    # is only more than one star.
    bonus = lemma_query != query and not query.endswith("s")
    best = {}
    found_src = None
    for chinese, _pos, norm, lemma, _length, static, common, src in _candidates(conn, lemmas):
        tier = _match(lemma, lemma_query, lemmas)
        if tier is None:
            continue
        if found_src is None or src < found_src:
            if found_src is not None:
                best.clear()
            found_src = src
        elif src > found_src:
            continue
        score = _MATCH[tier] + static
        if bonus and _match(norm, query, words) == tier:
            score += _SURFACE_BONUS
        old = best.get(chinese)
        if old is None or (-score, tier) < (-old[0], old[1]):
            best[chinese] = (score, tier, common)
    ranked = sorted(best.items(), key=lambda kv: (-kv[1][0], kv[0]))
    return _common_first([(tier, w, common) for w, (_s, tier, common) in ranked])


def _common_first(ranked):
    """RANKED with no rare word among the first TOP_COMMON places while a common
    word further down could take the place; otherwise the order is kept."""
    common = [(k, r) for k, r in enumerate(ranked) if r[2]]
    rare = [(k, r) for k, r in enumerate(ranked) if not r[2]]
    out = []
    ci = ri = 0
    while ci < len(common) or ri < len(rare):
        take_common = ci < len(common) and (
            len(out) < TOP_COMMON or ri == len(rare) or common[ci][0] < rare[ri][0])
        if take_common:
            out.append(common[ci][1])
            ci += 1
        else:
            out.append(rare[ri][1])
            ri += 1
    return [(tier, w) for tier, w, _c in out]


def GetWords(word):
    """Chinese words for an English word, best first (a list of str)."""
    return [w for _tier, w in _ranked(word)[:MAX_RESULTS]]


def AdvanceTranslate(word):
    """The single best translation, or "" when no gloss is exactly the word."""
    ranked = _ranked(word)
    if ranked and ranked[0][0] == 0:
        return ranked[0][1]
    return ""


_LETTERS = "abcdefghijklmnopqrstuvwxyz"
MAX_SUGGESTIONS = 3


def _edits(word):
    """Every word one deletion, transposition, replacement or insertion away."""
    splits = [(word[:i], word[i:]) for i in range(len(word) + 1)]
    out = {a + b[1:] for a, b in splits if b}
    out |= {a + b[1] + b[0] + b[2:] for a, b in splits if len(b) > 1}
    out |= {a + c + b[1:] for a, b in splits if b for c in _LETTERS}
    out |= {a + c + b for a, b in splits for c in _LETTERS}
    out.discard(word)
    return out


def Suggest(word):
    """Near spellings of a query that finds nothing, best first ("did you mean");
    [] when the query finds something or nothing near it does."""
    query = _query(word)
    if not query or len(query) > 40 or _ranked(query):
        return []
    conn = unihan_data.connection()
    words = query.split()
    out = []
    for k, w in enumerate(words):
        if _known(conn, w) or not w.isalpha():
            continue
        near = sorted(_edits(w))
        rows = []
        for i in range(0, len(near), 500):
            part = near[i:i + 500]
            rows += conn.execute(
                "SELECT surface, uses FROM vocab WHERE surface IN (%s) AND uses > 0"
                % ",".join("?" * len(part)), part).fetchall()
        rows.sort(key=lambda r: (-r[1], r[0]))
        for surface, _uses in rows:
            fixed = " ".join(words[:k] + [surface] + words[k + 1:])
            if fixed not in out and _ranked(fixed):
                out.append(fixed)
            if len(out) >= MAX_SUGGESTIONS:
                return out
        break
    return out


def meanings_of(words):
    """{word: a short English definition} ("" when the data has none)."""
    conn = unihan_data.connection()
    words = list(words)
    marks = ",".join("?" * len(words))
    found = dict(conn.execute("SELECT word, text FROM meaning WHERE word IN (%s)" % marks,
                              words).fetchall()) if words else {}
    singles = [ord(w) for w in words if len(w) == 1 and w not in found]
    if singles:
        for cp, definition in conn.execute(
                "SELECT cp, definition FROM chars WHERE cp IN (%s)" % ",".join("?" * len(singles)),
                singles):
            found[chr(cp)] = definition or ""
    return {w: found.get(w, "") for w in words}


def meaning_of(chinese):
    """A short English definition of CHINESE ("" when the data has none)."""
    return meanings_of([chinese])[chinese]


def Translate(word):
    """[(chinese, tone-marked pinyin, meaning)] for WORD, best first."""
    words = GetWords(word)
    readings = pinyin_simple.word_readings(words)
    meanings = meanings_of(words)
    return [(w, readings[w], meanings[w]) for w in words]
