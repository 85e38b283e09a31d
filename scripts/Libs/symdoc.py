"""".sym" documents: the preview's text, font and effect as versioned JSON.

    {"format": "glyphora-sym", "version": 1, "caption": "福",
     "font": {"Font.Name": "AR PL UMing CN", "Font.Height": -133, ...},
     "effect": {"Effect.Quality": "aqHigh", ...},
     "digest": "sha256:..."}

Reading never executes anything from the file: it is parsed as JSON, every
value is checked against the property it names, and only then is anything
applied to the label. A document that fails any check is refused whole.
Writing goes to a temporary file in the target folder that is renamed over the
target, so an interrupted save leaves the old document intact.
"""

import base64
import binascii
import errno
import json
import os

import labelstate
import safefile
import symdigest

FORMAT = "glyphora-sym"
# Version 3 added the layer styles (strokes, glow, inner shadow, bevel) and the typography settings
# (spacing, vertical text, warp): a reader of version 2 would refuse their paths as unknown, so it is
# told the version instead. 1 and 2 are still read, and what they leave out is the start-up look's.
VERSION = 3
VERSIONS = (1, 2, 3)
# A picture file a document carries: at most 16 MiB (the host keeps the file of
# a picture up to that size); the whole document, with base64's third more for
# two such pictures, at most 48 MiB. A version 1 document holds no pictures and
# stays under 1 MiB.
MAX_PICTURE_BYTES = 16 << 20
MAX_BYTES = 48 << 20
MAX_V1_BYTES = 1 << 20
MAX_CAPTION = 4096
PICTURE_PATHS = ("Effect.FontEffect.Texture.Picture", "Effect.BackGround")
PICTURE_NAMES = {"Effect.FontEffect.Texture.Picture": "texture picture",
                 "Effect.BackGround": "background picture"}
KINDS = ("png", "jpeg", "bmp", "ico")

# The design a document is laid over: the start-up look as the program shows it
# ({path: value} of every font and effect property). The designer and the render
# command set it once the look is on the label; without it the look file's values
# are used.
_base_state = None

_integrity = symdigest

# Why the last load() refused its document ("" after a load that worked).
last_error = ""


def set_integrity(provider):
    """Use PROVIDER's seal()/verify() for documents (the crypto start-up script's)."""
    global _integrity
    _integrity = provider or symdigest


class EBadDocument(ValueError):
    pass


def _reject_constant(name):
    raise EBadDocument("not a JSON number: %s" % name)


def _finite_float(text):
    """A number such as 1e999 reads as infinity, which no property takes and the digest cannot
    encode: refused like the NaN and Infinity constants."""
    value = float(text)
    if value != value or value in (float("inf"), float("-inf")):
        raise ValueError("number out of range: %s" % text)
    return value


def set_base(state):
    """STATE ({path: value}) is the design every document is laid over."""
    global _base_state
    _base_state = dict(state) if state is not None else None


def base_state():
    if _base_state is not None:
        return dict(_base_state)
    state = dict(labelstate.TYPOGRAPHY_DEFAULTS)
    state.update(labelstate.startup_look())
    return state


def picture_kind(data):
    """The kind of picture file DATA is by its first bytes, or None."""
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        return "png"
    if data[:3] == b"\xff\xd8\xff":
        return "jpeg"
    if data[:2] == b"BM":
        return "bmp"
    if data[:4] == b"\x00\x00\x01\x00":
        return "ico"
    return None


def _describe_size(n):
    return "%d MiB" % (n >> 20) if n >= 1 << 20 else "%d KiB" % max(1, n >> 10)


def _parse_pictures(section):
    """{path: (bytes, name)} of a document's pictures section, checked."""
    if not isinstance(section, dict):
        raise EBadDocument("bad pictures section")
    pictures = {}
    for path, entry in section.items():
        if path not in PICTURE_PATHS:
            raise EBadDocument("%r is not a picture of the design" % (path,))
        what = PICTURE_NAMES[path]
        if entry is None:
            pictures[path] = None
            continue
        if not isinstance(entry, dict):
            raise EBadDocument("the %s is damaged" % what)
        name, kind, text = entry.get("name", ""), entry.get("kind"), entry.get("data")
        if (not isinstance(name, str) or len(name) > 255 or "/" in name
                or any(ord(c) < 32 for c in name)):
            raise EBadDocument("the %s has a bad name" % what)
        if kind not in KINDS or not isinstance(text, str):
            raise EBadDocument("the %s is damaged" % what)
        if len(text) > (MAX_PICTURE_BYTES + 2) // 3 * 4:
            raise EBadDocument("the %s is larger than a document may carry (%s)"
                               % (what, _describe_size(MAX_PICTURE_BYTES)))
        try:
            data = base64.b64decode(text.encode("ascii"), validate=True)
        except (binascii.Error, UnicodeEncodeError, ValueError):
            raise EBadDocument("the %s is damaged (not base64)" % what)
        if not data or picture_kind(data) != kind:
            raise EBadDocument("the %s is damaged (not a %s file)" % (what, kind.upper()))
        pictures[path] = (data, name or what)
    return pictures


def parse(data):
    """The checked content of a document: (caption, {path: value}, {picture path:
    (bytes, name) or None}). Raises EBadDocument."""
    if len(data) > MAX_BYTES:
        raise EBadDocument("document too large (over %s)" % _describe_size(MAX_BYTES))
    try:
        text = data.decode("utf-8-sig")
        doc = json.loads(text, parse_constant=_reject_constant, parse_float=_finite_float)
    except (UnicodeDecodeError, ValueError) as exc:
        raise EBadDocument("not a symbol document: %s" % exc)
    except RecursionError:
        # Nesting that deep is never a document; the parser runs out of stack before it can say so.
        raise EBadDocument("not a symbol document: nested too deeply")
    if not isinstance(doc, dict) or doc.get("format") != FORMAT:
        raise EBadDocument("not a symbol document")
    version = doc.get("version")
    if not isinstance(version, int) or isinstance(version, bool) or version not in VERSIONS:
        raise EBadDocument("unsupported document version: %r" % (version,))
    if version == 1 and len(data) > MAX_V1_BYTES:
        raise EBadDocument("document too large")
    if _integrity.verify(doc) is False:
        raise EBadDocument("the document is damaged (digest mismatch)")
    caption = doc.get("caption", "")
    if not isinstance(caption, str) or len(caption) > MAX_CAPTION:
        raise EBadDocument("bad caption")
    state = {}
    for section, prefix in (("font", "Font."), ("effect", "Effect.")):
        values = doc.get(section, {})
        if not isinstance(values, dict):
            raise EBadDocument("bad %s section" % section)
        for path, value in values.items():
            if not isinstance(path, str) or not path.startswith(prefix):
                raise EBadDocument("property %r does not belong in %s" % (path, section))
            try:
                state[path] = labelstate.check_value(path, value)
            except labelstate.EBadValue as exc:
                raise EBadDocument(str(exc))
    pictures = {}
    if version >= 2:
        pictures = _parse_pictures(doc.get("pictures", {}))
    elif "pictures" in doc:
        raise EBadDocument("a version 1 document holds no pictures")
    return caption, state, pictures


def read_pictures(label):
    """{path: (bytes, name)} of the pictures LABEL holds. A picture whose file the
    host could not keep (too large) cannot go into a document: EBadDocument."""
    pictures = {}
    data_of = getattr(label, "PictureData", None)
    for path in PICTURE_PATHS:
        try:
            held = labelstate.get_path(label, path)
        except Exception:
            continue
        if not held:
            continue
        entry = data_of(path) if data_of is not None else None
        if entry is None:
            raise EBadDocument("the %s is larger than a document may carry (%s); choose a smaller file"
                               % (PICTURE_NAMES[path], _describe_size(MAX_PICTURE_BYTES)))
        data, name = entry
        if len(data) > MAX_PICTURE_BYTES:
            raise EBadDocument("the %s is larger than a document may carry (%s); choose a smaller file"
                               % (PICTURE_NAMES[path], _describe_size(MAX_PICTURE_BYTES)))
        pictures[path] = (bytes(data), name)
    return pictures


def build(caption, label):
    """The document for CAPTION and LABEL's current font, effect and pictures."""
    font = labelstate.read_state(label, [p for p, _k, _d in labelstate.FONT_PATHS])
    effect = labelstate.snapshot_effect(label)
    pictures = {}
    for path, (data, name) in read_pictures(label).items():
        pictures[path] = {"name": os.path.basename(name)[:255], "kind": picture_kind(data),
                          "data": base64.b64encode(data).decode("ascii")}
    doc = {"format": FORMAT, "version": VERSION, "caption": caption,
           "font": font, "effect": effect}
    if pictures:
        doc["pictures"] = pictures
    return _integrity.seal(doc)


# Documents are written and read by the rules every file of the program follows.
write_atomically = safefile.write_atomically


def _text(value):
    if isinstance(value, bytes):
        return os.fsdecode(value)
    return "" if value is None else str(value)


def save(path, label, caption=None):
    """Write LABEL's state to PATH. Errors (a read-only folder...) are raised so
    that the user sees them instead of a title for a file that was never written."""
    path = _text(path)
    if caption is None:
        caption = _text(labelstate.get_path(label, "Caption"))
    doc = build(_text(caption)[:MAX_CAPTION], label)
    data = symdigest.dumps(doc, ensure_ascii=False, indent=1, sort_keys=True).encode("utf-8") + b"\n"
    write_atomically(path, data)
    return True


def _read_regular(path, limit):
    """At most LIMIT bytes of PATH, which must be a regular file: a FIFO or a
    device would block the program or never end, so it is refused before any
    read (opened without blocking, checked on the open descriptor)."""
    fd = safefile.open_regular(path, None, "document")
    with os.fdopen(fd, "rb") as fh:
        return fh.read(limit)


def show(label, caption, state, pictures):
    """Lay CAPTION, STATE and PICTURES over the start-up look on LABEL as one change."""
    full = base_state()
    full.update(state)
    for path in PICTURE_PATHS:
        pictures.setdefault(path, None)
    label.ApplyDesign(caption, full, pictures)


def load(path, label):
    """Read PATH and show it on LABEL; False (with the label unchanged) when the
    file cannot be read or is not a valid document."""
    global last_error
    last_error = ""
    try:
        data = _read_regular(_text(path), MAX_BYTES + 1)
        caption, state, pictures = parse(data)
    except OSError as exc:
        last_error = exc.strerror or str(exc)
        print("Cannot open %s: %s" % (_text(path), exc))
        return False
    except EBadDocument as exc:
        last_error = str(exc)
        print("Cannot open %s: %s" % (_text(path), exc))
        return False
    try:
        show(label, caption, state, pictures)
    except Exception as exc:
        last_error = "the document could not be shown: %s" % exc
        print("Cannot show %s: %s" % (_text(path), exc))
        return False
    return True


def extract_filename(path):
    """The document title: the file name without folder and extension."""
    name = os.path.basename(_text(path))
    stem, _ext = os.path.splitext(name)
    return stem or name
