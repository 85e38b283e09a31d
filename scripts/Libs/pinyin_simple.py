"""Pinyin of a text for the Pronunciation panel.

Words that CC-CEDICT knows are read as words (so that a character with several
readings gets the one the word uses); other characters take their most common
reading from Unihan's kMandarin. Anything that is not a Chinese character is
kept as it is.
"""

import unicodedata

import dict_index
import unihan_data
from pinyin_marks import numbered_to_marked

MAX_WORD = 6


def _reading_of_word(conn, text):
    row = conn.execute("SELECT pinyin FROM words WHERE word=?", (text,)).fetchone()
    return numbered_to_marked(row[0]) if row else None


def getWordPinYin(text):
    """Tone-marked pinyin of TEXT, syllables separated by a space."""
    if text is None:
        return ""
    if isinstance(text, bytes):
        text = text.decode("utf-8", "replace")
    text = str(text)
    conn = unihan_data.connection()
    pieces = []
    other = []

    def flush_other():
        if other:
            run = "".join(other)
            # Punctuation stays on the syllable it follows ("zhōng guó!").
            if pieces and not run[0].isspace() and unicodedata.category(run[0])[0] == "P":
                pieces[-1] += run.rstrip()
            elif run.strip():
                pieces.append(run.strip())
            del other[:]

    i, n = 0, len(text)
    while i < n:
        ch = text[i]
        if not dict_index.is_han(ch):
            other.append(ch)
            i += 1
            continue
        flush_other()
        # Longest word first.
        end = i + 1
        while end < n and end - i < MAX_WORD and dict_index.is_han(text[end]):
            end += 1
        matched = False
        for stop in range(end, i + 1, -1):
            reading = _reading_of_word(conn, text[i:stop])
            if reading and len(reading.split()) == stop - i:
                pieces.extend(reading.split())
                i = stop
                matched = True
                break
        if matched:
            continue
        mandarin, _definition = unihan_data.char_info(ch)
        pieces.append(mandarin.split()[0] if mandarin else ch)
        i += 1
    flush_other()
    return " ".join(pieces)
