"""The scripts' character data: one SQLite file built from the system's Unicode
data (Unihan, UnicodeData, CJKRadicals) and, when present, the CC-CEDICT
dictionary. The build puts a read-only copy into the program folder
(data/chardata.sqlite3); the user's cache holds one built at run time, used
when the program's copy is missing, out of date or damaged.

The word frequency list (jieba's dictionary) gives the words' and characters'
use, which ranks translations and segments text into words for pinyin.

The file is never trusted: it carries a signature of what it was built from
(the schema version, the builder's modules, and the name and content digest of
every source file; never where the files lie or when they were written), and
the cache is rebuilt when the sources' contents differ, when it cannot be
opened or when it fails SQLite's quick check (run again whenever the file's
identity, size or modification time changes). The program's copy is used as it
was built wherever the program is installed or moved to: its sources are the
ones recorded in it, so only the schema, the builder and the choice of
dictionary must match. It comes with a digest written by the build
(DIGEST_SUFFIX): while the file keeps the size and modification time recorded
there it is taken as proven without reading it; a copy whose time changed (a
copied install) is proven once by its digest. A file is written to a temporary
file beside its final name and renamed, so a crash during the build leaves the
old file (or none) behind. Two builds from the same sources give the same file,
byte for byte.
"""

import errno
import fcntl
import math
import os
import sqlite3
import time

import app_paths
import dict_index

try:
    from _sha1 import sha1  # the interpreter's own: no OpenSSL to load for a few short digests
except ImportError:  # pragma: no cover
    from hashlib import sha1

# What only a build needs (symbol_library, cedict, word_freq, bz2, threads) is
# imported by the build: a lookup starts without it.
_HERE = os.path.dirname(os.path.abspath(__file__))

SCHEMA_VERSION = 7
DB_NAME = "chardata.sqlite3"

UNIHAN_FILES = {
    "Unihan_Readings.txt.bz2": ("kMandarin", "kDefinition", "kHanyuPinlu"),
    "Unihan_IRGSources.txt.bz2": ("kTotalStrokes", "kRSUnicode"),
    "Unihan_OtherMappings.txt.bz2": ("kGB0",),
    "Unihan_DictionaryLikeData.txt.bz2": ("kFrequency",),
}
OTHER_FILES = ("UnicodeData.txt", "CJKRadicals.txt")

SCHEMA = """
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE chars (
  cp INTEGER PRIMARY KEY,
  mandarin TEXT,
  definition TEXT,
  strokes INTEGER,
  radical INTEGER,
  residual INTEGER,
  gb0 INTEGER,
  pinlu INTEGER,
  kfreq INTEGER
);
CREATE TABLE library (
  ord INTEGER PRIMARY KEY,
  level INTEGER NOT NULL,
  caption TEXT NOT NULL,
  symbol TEXT NOT NULL,
  pinyin TEXT NOT NULL,
  meaning TEXT NOT NULL
);
CREATE TABLE words (word TEXT PRIMARY KEY, pinyin TEXT NOT NULL, freq INTEGER NOT NULL,
                    pos TEXT NOT NULL) WITHOUT ROWID;
"""


class TSourceMissing(Exception):
    """A Unicode data file the cache is built from does not exist."""


_AUTO = object()


def _counts_path(path):
    return app_paths.find_word_counts() if path is _AUTO else path


def _source_paths(unicode_dir, cedict_path, counts_path):
    paths = [os.path.join(unicode_dir, n) for n in UNIHAN_FILES]
    paths += [os.path.join(unicode_dir, n) for n in OTHER_FILES]
    if cedict_path:
        paths.append(cedict_path)
    if counts_path:
        paths.append(counts_path)
    return paths


def signature(unicode_dir, cedict_path, counts_path=_AUTO, stamp_dir=None):
    """What the data is built from, as text; a different text means stale: the
    recipe (below) and every source file by name and content digest. Where the
    files lie and when they were written do not count, so the same sources
    moved or copied give the same signature. COUNTS_PATH is the word frequency
    list (found by app_paths when left out); STAMP_DIR, when given, remembers
    the sources' digests by file identity, so that they are read once."""
    counts_path = _counts_path(counts_path)
    files = [[os.path.basename(path), _source_digest(path, stamp_dir)]
             for path in _source_paths(unicode_dir, cedict_path, counts_path)]
    # Plain text rather than JSON: the json module would bring the re module into every start.
    return "%s files=%r" % (_recipe(cedict_path), files)


def _recipe(cedict_path):
    """The part of the signature known without reading any source: the schema,
    the builder's modules and whether the dictionary takes part. The program's
    copy must match this much; its sources are the ones it was built from."""
    return "schema=%d cedict=%d builder=%s" % (SCHEMA_VERSION, bool(cedict_path), _builder_digest())


def _source_digest(path, stamp_dir=None):
    """The SHA-1 of a source file's content; remembered in STAMP_DIR (by path,
    device, inode, size and modification time) when one is given."""
    try:
        st = os.stat(path)
    except OSError:
        raise TSourceMissing("missing Unicode data file: %s" % path)
    identity = "%d:%d:%d:%d" % (st.st_dev, st.st_ino, st.st_size, st.st_mtime_ns)
    key = "source:" + os.path.abspath(path)
    if stamp_dir is not None:
        known = _read_stamp(stamp_dir, key)
        if isinstance(known, str) and known.startswith(identity + ":"):
            return known[len(identity) + 1:]
    import hashlib
    h = hashlib.sha1()
    try:
        with open(path, "rb") as fh:
            for block in iter(lambda: fh.read(1 << 20), b""):
                h.update(block)
    except OSError:
        raise TSourceMissing("unreadable Unicode data file: %s" % path)
    digest = h.hexdigest()
    # (A file written within the clock's resolution may change again unseen.)
    if stamp_dir is not None and time.time_ns() - st.st_mtime_ns >= _RACY_NS:
        _write_stamp(stamp_dir, key, identity + ":" + digest)
    return digest


def _builder_digest():
    """Digest of the modules that decide what goes into the cache, so that a
    changed builder (a new symbol group, another ranking input) rebuilds it."""
    h = sha1()
    for name in ("symbol_library.py", "dict_index.py", "cedict.py", "unihan_data.py",
                 "word_freq.py", "english_lemma.py"):
        path = os.path.join(_HERE, name)
        try:
            with open(path, "rb") as fh:
                h.update(fh.read())
        except (OSError, TypeError):
            h.update(str(SCHEMA_VERSION).encode("ascii"))
    return h.hexdigest()


# ---------------------------------------------------------------- reading

def _decompress(path):
    import bz2
    # bz2 releases the interpreter lock while it works, so the files can be
    # unpacked side by side on the pool's threads.
    with open(path, "rb") as fh:
        return bz2.decompress(fh.read())


def _extract(data, field, want=None):
    """{cp: text} for one Unihan field of the unpacked file DATA.

    Searching for the field's tab-delimited name and stepping back to the line
    start is much faster than looking at every line of the file.
    """
    key = b"\t" + field.encode("ascii") + b"\t"
    out = {}
    i = data.find(key)
    while i >= 0:
        start = data.rfind(b"\n", 0, i) + 1
        end = data.find(b"\n", i)
        if end < 0:
            end = len(data)
        cp = int(data[start + 2:i], 16)
        if want is None or cp in want:
            out[cp] = data[i + len(key):end].rstrip(b"\r").decode("utf-8")
        i = data.find(key, end)
    return out


def _read_unicode_names(path, wanted):
    names = {}
    with open(path, "r", encoding="utf-8") as fh:
        for line in fh:
            parts = line.split(";", 2)
            cp = int(parts[0], 16)
            if cp in wanted and not parts[1].startswith("<"):
                names[cp] = parts[1]
            elif 0x2F00 <= cp <= 0x2FDF:
                names[cp] = parts[1]
    return names


def _read_radicals(path):
    """{number: (kangxi radical cp, unified cp, simplified unified cp or None)}."""
    out = {}
    with open(path, "r", encoding="utf-8") as fh:
        for line in fh:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            num, radical, unified = [p.strip() for p in line.split(";")]
            simplified = num.endswith("'")
            n = int(num.rstrip("'"))
            entry = out.setdefault(n, [None, None, None])
            if simplified:
                entry[2] = int(unified, 16)
            else:
                entry[0], entry[1] = int(radical, 16), int(unified, 16)
    return out


def _first_int(text):
    try:
        return int(text.split()[0])
    except (ValueError, IndexError, AttributeError):
        return None


def _parse_rs(text):
    """kRSUnicode "120'.3" -> (120, 3, True); the first (zh) value counts."""
    first = text.split()[0]
    rad, _dot, residual = first.partition(".")
    simplified = rad.endswith("'")
    return int(rad.rstrip("'")), int(residual or 0), simplified


def _pinlu_total(text):
    total = 0
    for item in text.split():
        if "(" in item:
            try:
                total += int(item[item.index("(") + 1:item.rindex(")")])
            except ValueError:
                pass
    return total


# ---------------------------------------------------------------- building

def build(db_path, unicode_dir, cedict_path, progress=None, counts_path=_AUTO, stamp_dir=None):
    """Build the cache at DB_PATH (replacing it atomically). STAMP_DIR: where the
    sources' digests are remembered (None: nowhere, as for the program's copy)."""
    import tempfile
    from concurrent.futures import ThreadPoolExecutor

    import symbol_library
    import word_freq

    def report(text, percent):
        if progress is not None:
            progress(text, percent)

    counts_path = _counts_path(counts_path)
    sig = signature(unicode_dir, cedict_path, counts_path, stamp_dir)
    report("Reading Unihan data", 2)
    with ThreadPoolExecutor(max_workers=2) as pool:
        unpacked = {name: pool.submit(_decompress, os.path.join(unicode_dir, name))
                    for name in UNIHAN_FILES}
        parsed_cedict = pool.submit(_cedict_entries, cedict_path) if cedict_path else None
        counts = word_freq.read_counts(counts_path)
        data = unpacked["Unihan_Readings.txt.bz2"].result()
        mandarin = _extract(data, "kMandarin")
        definition = _extract(data, "kDefinition")
        pinlu = _extract(data, "kHanyuPinlu")
        report("Reading GB2312 mappings", 15)
        gb0 = _extract(unpacked["Unihan_OtherMappings.txt.bz2"].result(), "kGB0")
        freq = _extract(unpacked["Unihan_DictionaryLikeData.txt.bz2"].result(), "kFrequency")
        radical_table = _read_radicals(os.path.join(unicode_dir, "CJKRadicals.txt"))
        all_cps = set(mandarin) | set(definition) | set(gb0)
        for _kangxi, unified, simp in radical_table.values():
            all_cps.add(unified)
            if simp:
                all_cps.add(simp)
        report("Reading radicals and strokes", 25)
        data = unpacked["Unihan_IRGSources.txt.bz2"].result()
        strokes = _extract(data, "kTotalStrokes", all_cps)
        rs = _extract(data, "kRSUnicode", all_cps)
        del data, unpacked
        report("Reading character names", 35)
        names = _read_unicode_names(os.path.join(unicode_dir, "UnicodeData.txt"),
                                    symbol_library.wanted_symbol_code_points())
        if parsed_cedict is not None:
            report("Reading CC-CEDICT", 40)
            parsed_cedict = parsed_cedict.result()

    char_rows = []
    level1 = set()
    gb_chars = []
    for cp in sorted(all_cps):
        m = mandarin.get(cp)
        m = m.split()[0] if m else None
        d = definition.get(cp)
        g = gb0.get(cp)
        g = int(g) if g else None
        rad = res = None
        simplified_rad = False
        if cp in rs:
            try:
                rad, res, simplified_rad = _parse_rs(rs[cp])
            except ValueError:
                pass
        p = _pinlu_total(pinlu[cp]) if cp in pinlu else 0
        f = _first_int(freq.get(cp, ""))
        char_rows.append((cp, m, d, _first_int(strokes.get(cp, "")), rad, res, g, p, f))
        if g is not None and g // 100 < 56:
            level1.add(chr(cp))
        if g is not None and rad is not None:
            gb_chars.append({"cp": cp, "char": chr(cp), "radical": rad, "residual": res,
                             "mandarin": m, "definition": d, "gb0": g,
                             "simplified_radical": simplified_rad})

    radicals = {}
    used_simplified = {c["radical"] for c in gb_chars if c["simplified_radical"]}
    for number, (kangxi, unified, simp) in radical_table.items():
        if unified is None:
            continue
        name = names.get(kangxi, "")
        prefix = "KANGXI RADICAL "
        radicals[number] = {
            "number": number, "char": chr(unified),
            "strokes": _first_int(strokes.get(unified, "")) or 0,
            "name": name[len(prefix):].lower() if name.startswith(prefix) else "",
            "simplified": chr(simp) if simp and number in used_simplified else "",
            "pinyin": (mandarin.get(unified) or "").split()[0] if mandarin.get(unified) else "",
        }

    report("Arranging the symbol library", 55)
    library = symbol_library.character_rows(gb_chars, radicals)
    library += symbol_library.symbol_rows(names, symbol_library.installed_coverage())

    folder = os.path.dirname(db_path)
    _remove_stale_builds(folder)
    fd, tmp = tempfile.mkstemp(prefix=".chardata-", suffix=".tmp", dir=folder)
    os.close(fd)
    try:
        conn = sqlite3.connect(tmp)
        try:
            # No journal and no syncing: the file is private until it is
            # renamed, and one damaged by a crash fails the check on open and
            # is built again.
            conn.execute("PRAGMA journal_mode=OFF")
            conn.execute("PRAGMA synchronous=OFF")
            conn.executescript(SCHEMA)
            conn.executemany("INSERT INTO chars VALUES (?,?,?,?,?,?,?,?,?)", char_rows)
            conn.executemany("INSERT INTO library (ord, level, caption, symbol, pinyin, meaning)"
                             " VALUES (?,?,?,?,?,?)",
                             ((i,) + r for i, r in enumerate(library)))
            unihan_entries = ((chr(cp), dict_index.unihan_glosses(d), 0.0)
                              for cp, d in definition.items())
            readings = {}
            if parsed_cedict is not None:
                entries, readings = parsed_cedict
                entries = _with_reading_share(entries, mandarin, pinlu)
                source = "cedict"
                fallback = unihan_entries
            else:
                entries, fallback = unihan_entries, ()
                source = "unihan"
            conn.executemany("INSERT INTO words VALUES (?,?,?,?)", _word_rows(readings, counts))
            report("Indexing the dictionary", 75)
            char_counts = word_freq.char_counts(counts)
            dict_index.build(conn, entries, counts, char_counts, level1, fallback)
            conn.executemany("INSERT INTO meta VALUES (?,?)", [
                ("schema", str(SCHEMA_VERSION)), ("signature", sig),
                ("dictionary", source),
                ("word_total", str(sum(c for c, _pos in counts.values()) or 1))])
            conn.commit()
        finally:
            conn.close()
        os.chmod(tmp, 0o600)
        os.replace(tmp, db_path)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise
    report("Ready", 100)


def _remove_stale_builds(folder, age=3600):
    """Temporary files of builds that died (a killed program) would pile up;
    one younger than AGE seconds may belong to a build still running."""
    now = time.time()
    try:
        names = os.listdir(folder)
    except OSError:
        return
    for name in names:
        if name.startswith(".chardata-") and name.endswith(".tmp"):
            path = os.path.join(folder, name)
            try:
                if now - os.path.getmtime(path) > age:
                    os.unlink(path)
            except OSError:
                pass


def _cedict_entries(path):
    """(dictionary entries, pinyin words) from a CC-CEDICT file.

    Entries are keyed by the simplified form (what GB2312 fonts show); only
    words of Han characters up to four long are kept, which is what makes
    sense as symbol art. Word readings for the pinyin lookup keep the common
    noun reading ("zhong1 guo2") before a proper-name one when both exist.
    """
    entries = []
    readings = {}
    import cedict
    for trad, simp, pinyin, glosses in cedict.read_entries(path):
        if not all(dict_index.is_han(ch) for ch in simp):
            continue
        if len(simp) <= 4:
            entries.append((simp, glosses, pinyin))
        syllables = pinyin.split()
        if len(simp) >= 2 and len(syllables) == len(simp):
            proper = pinyin[:1].isupper()
            for form in {simp, trad}:
                if len(form) != len(simp):
                    continue
                old = readings.get(form)
                if old is None or (old[0] and not proper):
                    readings[form] = (proper, pinyin)
    # Marks are put on at lookup time: converting every reading here would
    # cost more than the rest of the dictionary build.
    return entries, {w: p for w, (_proper, p) in readings.items()}


MAX_WORD = 6
_LEAST_SHARE = 0.02


def _with_reading_share(entries, mandarin, pinlu):
    """(word, glosses, log of the reading's share) for CC-CEDICT's entries.

    A character's count in the word list is the count of all its readings; a
    reading that is seldom used (那 nuó "beautiful", 号 háo "to howl") gets its
    share of it, from Hanyu Pinlu's counts per reading, or else from whether it
    is Unihan's customary reading (kMandarin)."""
    from pinyin_marks import marked_to_numbered
    shares = {}
    for cp, text in pinlu.items():
        counts = {}
        for item in text.split():
            reading, _open, count = item.partition("(")
            try:
                counts[marked_to_numbered(reading)] = int(count.rstrip(")"))
            except ValueError:
                pass
        total = sum(counts.values())
        if total:
            shares[chr(cp)] = {r: n / total for r, n in counts.items()}
    for word, glosses, pinyin in entries:
        share = 1.0
        if len(word) == 1:
            reading = pinyin.lower()
            known = shares.get(word)
            if known is not None:
                share = known.get(reading, 0.0)
            elif mandarin.get(ord(word)):
                share = 1.0 if marked_to_numbered(mandarin[ord(word)].split()[0]) == reading else 0.1
        yield word, glosses, math.log(max(share, _LEAST_SHARE))


def _word_rows(readings, counts):
    """(word, numbered reading or "", count, part of speech) for every word the
    pinyin reader may segment: CC-CEDICT's words with their readings and the
    frequency list's words of Chinese characters (single ones too, for their
    counts and parts of speech)."""
    rows = {w: [p, 0, ""] for w, p in readings.items()}
    for word, (count, pos) in counts.items():
        if len(word) > MAX_WORD or not all(dict_index.is_han(ch) for ch in word):
            continue
        row = rows.get(word)
        if row is None:
            rows[word] = ["", count, pos]
        else:
            row[1], row[2] = count, pos
    return ((w, p, n, pos) for w, (p, n, pos) in rows.items())


# ---------------------------------------------------------------- opening

def _try_open(db_path, sig, stamp_dir=None, proven=False, as_built=False):
    """A read-only connection to a valid, current cache, or None. PROVEN: the
    file's integrity is already established (its build digest, unchanged).
    AS_BUILT: SIG is only the recipe (the program's copy, whose sources are the
    ones it was built from).

    A file with a digest recorded by the build is proven by that digest; any
    other by SQLite's quick check. Both read the whole file (a fifth of a
    second for the dictionary), so a file that passed is remembered in
    stamp_dir by path, inode, size and modification time, and is checked again
    only when any of those changes. A file modified less than a couple of seconds before its
    stamp was written may have changed within the clock's resolution since,
    so it gets no lasting stamp (the rule git uses for its index)."""
    if not os.path.isfile(db_path):
        return None
    conn = None
    try:
        conn = sqlite3.connect("file:%s?mode=ro" % _uri_path(db_path), uri=True)
        row = conn.execute("SELECT value FROM meta WHERE key='signature'").fetchone()
        if row is None or not (row[0].startswith(sig + " files=") if as_built else row[0] == sig):
            conn.close()
            return None
        if _shape(conn) != _expected_shape():
            conn.close()
            return None
        if proven:
            return conn
        key = _stamp_key(db_path, sig)
        if key is not None and _read_stamp(stamp_dir, db_path) == key:
            return conn
        proof = _digest_matches(db_path)
        if proof is None:
            # No build digest: SQLite's own check, and the values' types while
            # the whole file is being read anyway.
            ok = conn.execute("PRAGMA quick_check").fetchone()
            proof = ok is not None and ok[0] == "ok" and _values_typed(conn)
        if not proof:
            conn.close()
            return None
        if key is not None:
            _write_stamp(stamp_dir, db_path, key)
        return conn
    except sqlite3.DatabaseError:
        if conn is not None:
            conn.close()
        return None


# ---------------------------------------------------------------- what the queries need

_expected = None


def _shape(conn):
    """Every table and index with its columns' names, declared types, NOT NULL
    and key positions: a dropped table, a retyped column or a lost index shows."""
    shape = []
    for kind, name, table in conn.execute(
            "SELECT type, name, tbl_name FROM sqlite_master WHERE type IN ('table', 'index')"
            " ORDER BY type, name").fetchall():
        if kind == "table":
            columns = tuple((c[1], c[2].upper(), c[3], c[5])
                            for c in conn.execute("PRAGMA table_info(%s)" % _quoted(name)).fetchall())
        else:
            columns = tuple(c[2] for c in conn.execute("PRAGMA index_info(%s)" % _quoted(name)).fetchall())
        shape.append((kind, name, table, columns))
    return shape


def _quoted(name):
    return '"%s"' % name.replace('"', '""')


def _expected_shape():
    """The shape of a database the builder makes, from an empty build in memory."""
    global _expected
    if _expected is None:
        conn = sqlite3.connect(":memory:")
        try:
            conn.executescript(SCHEMA)
            dict_index.build(conn, [], {}, {}, set())
            _expected = _shape(conn)
        finally:
            conn.close()
    return _expected


def _values_typed(conn):
    """True when every value has the type its column declares (NULL only where
    allowed) and no text holds a NUL: a value of the wrong kind would reach the
    user as raw bytes or a number where words belong."""
    for kind, table, _table, columns in _expected_shape():
        if kind != "table":
            continue
        tests = []
        for name, declared, notnull, _pk in columns:
            want = {"INTEGER": "integer", "TEXT": "text"}.get(declared)
            if want is None:
                continue
            column = _quoted(name)
            allowed = "('%s')" % want if notnull else "('%s', 'null')" % want
            tests.append("typeof(%s) NOT IN %s" % (column, allowed))
            if want == "text":
                tests.append("instr(%s, char(0)) > 0" % column)
        if tests:
            row = conn.execute("SELECT 1 FROM %s WHERE %s LIMIT 1"
                               % (_quoted(table), " OR ".join(tests))).fetchone()
            if row is not None:
                return False
    return True


STAMP_NAME = "verified.json"
_RACY_NS = 2 * 1000 * 1000 * 1000


def _stamp_key(db_path, sig):
    try:
        st = os.stat(db_path)
    except OSError:
        return None
    if time.time_ns() - st.st_mtime_ns < _RACY_NS:
        return None
    digest = sha1(sig.encode("utf-8")).hexdigest()
    return "%d:%d:%d:%d:%s" % (st.st_dev, st.st_ino, st.st_size, st.st_mtime_ns, digest)


def _stamp_file(stamp_dir):
    try:
        return os.path.join(stamp_dir or app_paths.cache_dir(), STAMP_NAME)
    except OSError:
        return None


def _read_stamp(stamp_dir, db_path):
    """The stamp of DB_PATH (a file, or a "source:" key), or None."""
    import json
    path = _stamp_file(stamp_dir)
    if path is None:
        return None
    try:
        with open(path, "r", encoding="utf-8") as fh:
            stamps = json.load(fh)
    except (OSError, ValueError):
        return None
    return stamps.get(_stamp_name(db_path)) if isinstance(stamps, dict) else None


def _stamp_name(name):
    return name if name.startswith("source:") else os.path.abspath(name)


def _write_stamp(stamp_dir, db_path, key):
    """Best effort: without a stamp the next open simply checks again."""
    import json
    path = _stamp_file(stamp_dir)
    if path is None:
        return
    try:
        with open(path, "r", encoding="utf-8") as fh:
            stamps = json.load(fh)
        if not isinstance(stamps, dict):
            stamps = {}
    except (OSError, ValueError):
        stamps = {}
    stamps[_stamp_name(db_path)] = key
    import tempfile
    tmp = None
    try:
        fd, tmp = tempfile.mkstemp(prefix=".stamp-", dir=os.path.dirname(path))
        with os.fdopen(fd, "w", encoding="utf-8") as fh:
            json.dump(stamps, fh)
        os.replace(tmp, path)
        tmp = None
    except OSError:
        pass
    finally:
        if tmp is not None:
            try:
                os.unlink(tmp)
            except OSError:
                pass


def _uri_path(path):
    # The characters an SQLite file URI gives a meaning to.
    return os.path.abspath(path).replace("%", "%25").replace("?", "%3f").replace("#", "%23")


def program_database():
    """Where the build puts the program's own read-only copy."""
    return os.path.join(app_paths.program_dir(), "data", DB_NAME)


DIGEST_SUFFIX = ".digest"


def write_digest(db_path):
    """Record DB_PATH's size, modification time and SHA-256 beside it (the build
    does this for the program's copy, after its last change to the file)."""
    st = os.stat(db_path)
    with open(db_path + DIGEST_SUFFIX, "w", encoding="ascii") as fh:
        fh.write("size %d\nmtime_ns %d\nsha256 %s\n"
                 % (st.st_size, st.st_mtime_ns, _file_sha256(db_path)))


def _read_digest(db_path):
    """{"size": int, "mtime_ns": int, "sha256": text} as written by write_digest, or None."""
    try:
        with open(db_path + DIGEST_SUFFIX, "r", encoding="ascii") as fh:
            fields = dict(line.split(None, 1) for line in fh.read().splitlines() if line.strip())
        return {"size": int(fields["size"]), "mtime_ns": int(fields["mtime_ns"]),
                "sha256": fields["sha256"].strip()}
    except (OSError, ValueError, KeyError):
        return None


def _file_sha256(path):
    import hashlib
    h = hashlib.sha256()
    with open(path, "rb") as fh:
        for block in iter(lambda: fh.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def _unchanged_since_digest(db_path):
    """True when the build's digest was recorded for the file as it is now
    (same size and modification time): proven without reading it."""
    record = _read_digest(db_path)
    if record is None:
        return False
    try:
        st = os.stat(db_path)
    except OSError:
        return False
    return record.get("size") == st.st_size and record.get("mtime_ns") == st.st_mtime_ns


def _digest_matches(db_path):
    """Whether the file's content is what the build recorded (a full read);
    None when no digest was recorded for it."""
    record = _read_digest(db_path)
    if record is None or "sha256" not in record:
        return None
    try:
        return record.get("size") == os.path.getsize(db_path) and \
            _file_sha256(db_path) == record["sha256"]
    except OSError:
        return False


def open_database(cache_dir=None, unicode_dir=None, cedict_path=None, progress=None,
                  program_db=None, counts_path=_AUTO):
    """A connection to the current data: the program's copy when it passes the
    same checks as the cache, else the cache, building it first when needed."""
    unicode_dir = unicode_dir or app_paths.unicode_dir()
    counts_path = _counts_path(counts_path)
    program_db = program_db or program_database()
    # The program's copy is taken as it was built: no source is read for it.
    conn = _try_open(program_db, _recipe(cedict_path), cache_dir, _unchanged_since_digest(program_db),
                     as_built=True)
    if conn is not None:
        return conn
    cache_dir = cache_dir or app_paths.cache_dir()
    sig = signature(unicode_dir, cedict_path, counts_path, cache_dir)
    db_path = os.path.join(cache_dir, DB_NAME)
    conn = _try_open(db_path, sig, cache_dir)
    if conn is not None:
        return conn
    # One builder at a time: twenty first starts would otherwise each spend the
    # build's time and memory. The others wait here and then use its result.
    os.makedirs(cache_dir, mode=0o700, exist_ok=True)
    with _BuildLock(cache_dir, progress):
        conn = _try_open(db_path, sig, cache_dir)
        if conn is None:
            build(db_path, unicode_dir, cedict_path, progress, counts_path, cache_dir)
            conn = _try_open(db_path, sig, cache_dir)
            if conn is None:
                raise TDataDamaged("the character data could not be built in %s" % cache_dir)
    return conn


class _BuildLock:
    """flock on the cache folder itself, held while the cache is checked and
    built (a lock file would stay behind in the folder for ever); a start that
    has to wait says so through PROGRESS."""

    def __init__(self, cache_dir, progress):
        self.path = cache_dir
        self.progress = progress
        self.fd = None

    def __enter__(self):
        self.fd = os.open(self.path, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
        try:
            fcntl.flock(self.fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError as exc:
            if exc.errno not in (errno.EWOULDBLOCK, errno.EAGAIN):
                raise
            if self.progress is not None:
                self.progress("Waiting for another start that builds the character data", 0)
            fcntl.flock(self.fd, fcntl.LOCK_EX)
        return self

    def __exit__(self, *exc):
        fcntl.flock(self.fd, fcntl.LOCK_UN)
        os.close(self.fd)
        return False


class TDataDamaged(sqlite3.DatabaseError):
    """The character data cannot be used and could not be made anew."""


# ---------------------------------------------------------------- shared use

_settings = {"cache_dir": None, "unicode_dir": None, "cedict": _AUTO}
_conn = None
_progress = None


def configure(cache_dir=None, unicode_dir=None, cedict_path=_AUTO):
    """Choose where the shared connection comes from (tests pick their data here).

    CEDICT_PATH None means Unihan definitions only; left out, the file is found
    through app_paths.find_cedict().
    """
    global _conn
    if _conn is not None:
        _conn.close()
        _conn = None
    _settings.update(cache_dir=cache_dir, unicode_dir=unicode_dir, cedict=cedict_path, skip_program_db=False)


def set_progress(callback):
    global _progress
    _progress = callback


def _open_shared():
    ced = _settings["cedict"]
    if ced is _AUTO:
        ced = app_paths.find_cedict()
    program_db = os.devnull if _settings.get("skip_program_db") else None
    return open_database(_settings["cache_dir"], _settings["unicode_dir"], ced, _progress, program_db)


class _Rows:
    """The rows of one query, read in full, with the cursor calls the callers use."""

    def __init__(self, rows):
        self._rows = rows

    def fetchone(self):
        return self._rows[0] if self._rows else None

    def fetchall(self):
        return list(self._rows)

    def __iter__(self):
        return iter(self._rows)


class _Checked:
    """The shared connection as the lookups see it: any query that fails is
    damage the checks on open did not see (a file changed under the program).
    The cache is then set aside, made anew from the sources and the query asked
    once more; a second failure is a plain TDataDamaged."""

    def __init__(self, conn):
        self.conn = conn

    def execute(self, sql, args=()):
        if not sql.lstrip().upper().startswith("SELECT"):
            return self.conn.execute(sql, args)  # (the connection is read-only: writes fail as such)
        try:
            return _Rows(self.conn.execute(sql, args).fetchall())
        except sqlite3.Error:
            pass
        self._rebuild()
        try:
            return _Rows(self.conn.execute(sql, args).fetchall())
        except sqlite3.Error as exc:
            raise TDataDamaged("the character data is damaged (%s)" % exc)

    def _rebuild(self):
        path = None
        try:
            path = self.conn.execute("PRAGMA database_list").fetchone()[2]
        except (sqlite3.Error, TypeError, IndexError):
            pass
        self.conn.close()
        cache = os.path.join(_settings["cache_dir"] or app_paths.cache_dir(), DB_NAME)
        if path and os.path.abspath(path) == os.path.abspath(cache):
            try:
                os.replace(cache, cache + ".damaged")
            except OSError:
                pass
        elif path:
            # The program's own copy cannot be rebuilt in place: use the cache.
            _settings["skip_program_db"] = True
        self.conn = _open_shared()

    def close(self):
        self.conn.close()


def connection():
    """The shared connection, opened (and if need be built) on first use."""
    global _conn
    if _conn is None:
        _conn = _Checked(_open_shared())
    return _conn


def close():
    global _conn
    if _conn is not None:
        _conn.close()
        _conn = None


def char_info(ch):
    """(mandarin, definition) of one character, or (None, None)."""
    row = connection().execute("SELECT mandarin, definition FROM chars WHERE cp=?",
                               (ord(ch),)).fetchone()
    return row if row else (None, None)


def library_rows():
    return connection().execute(
        "SELECT level, caption, symbol, pinyin, meaning FROM library ORDER BY ord").fetchall()
