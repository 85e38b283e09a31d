"""The preview label's state as the scripts see it: its dotted property paths,
what values each may take, and reading, writing, snapshotting and restoring
them through the host's component objects.
"""

QUALITY = ("aqHigh", "aqNormal", "aqLow", "aqNone")
GRADUAL_STYLE = ("gsLeftToRight", "gsRightToLeft", "gsTopToBottom", "gsBottomToTop",
                 "gsCenterToLR", "gsCenterToTB")
TEXTURE_MODE = ("tmTiled", "tmStretched", "tmCenter", "tmNormal")
BACKGROUND_MODE = ("bmTiled", "bmStretched", "bmCenter", "bmNormal")
ALIGNMENT = ("taLeftJustify", "taRightJustify", "taCenter")
LAYOUT = ("tlTop", "tlCenter", "tlBottom")
FONT_STYLE = ("fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
WARP_STYLE = ("wsNone", "wsArc", "wsWave")

import os

COLOR_MIN, COLOR_MAX = -(1 << 31), (1 << 32) - 1

# (path, kind, detail): kind is "enum" (detail: names), "bool", "int" (detail:
# (min, max)) or "color". The picture paths (texture, background) are left out:
# the host reads them only as "holds a picture", so they cannot be copied.
EFFECT_PATHS = (
    ("Effect.Quality", "enum", QUALITY),
    ("Effect.Transparent", "bool", None),
    ("Effect.Layout", "enum", LAYOUT),
    ("Effect.Alignment", "enum", ALIGNMENT),
    ("Effect.BackColor", "color", None),
    ("Effect.BackGroundMode", "enum", BACKGROUND_MODE),
    ("Effect.LetterSpacing", "int", (-100, 1000)),
    ("Effect.LineSpacing", "int", (10, 1000)),
    ("Effect.Vertical", "bool", None),
    ("Effect.Warp.Style", "enum", WARP_STYLE),
    ("Effect.Warp.Amount", "int", (-100, 100)),
    ("Effect.FontEffect.Alpha", "int", (0, 100)),
    ("Effect.FontEffect.Blur", "int", (0, 100)),
    ("Effect.FontEffect.Angle", "int", (-360, 360)),
    ("Effect.FontEffect.Noise", "int", (0, 255)),
    ("Effect.FontEffect.Spray", "int", (0, 255)),
    ("Effect.FontEffect.Outline", "bool", None),
    ("Effect.FontEffect.HorzMirror", "bool", None),
    ("Effect.FontEffect.VertMirror", "bool", None),
    ("Effect.FontEffect.Shadow.Enabled", "bool", None),
    ("Effect.FontEffect.Shadow.Blur", "int", (0, 100)),
    ("Effect.FontEffect.Shadow.Alpha", "int", (0, 100)),
    ("Effect.FontEffect.Shadow.Color", "color", None),
    ("Effect.FontEffect.Shadow.OffsetX", "int", (-20, 20)),
    ("Effect.FontEffect.Shadow.OffsetY", "int", (-20, 20)),
    ("Effect.FontEffect.Gradual.Enabled", "bool", None),
    ("Effect.FontEffect.Gradual.Style", "enum", GRADUAL_STYLE),
    ("Effect.FontEffect.Gradual.StartColor", "color", None),
    ("Effect.FontEffect.Gradual.EndColor", "color", None),
    ("Effect.FontEffect.Texture.Enabled", "bool", None),
    ("Effect.FontEffect.Texture.Mode", "enum", TEXTURE_MODE),
    # The layer styles (documents of version 3 and later).
    ("Effect.FontEffect.Stroke.Enabled", "bool", None),
    ("Effect.FontEffect.Stroke.Width", "int", (1, 100)),
    ("Effect.FontEffect.Stroke.Color", "color", None),
    ("Effect.FontEffect.Stroke.Alpha", "int", (0, 100)),
    ("Effect.FontEffect.Stroke2.Enabled", "bool", None),
    ("Effect.FontEffect.Stroke2.Width", "int", (1, 100)),
    ("Effect.FontEffect.Stroke2.Color", "color", None),
    ("Effect.FontEffect.Stroke2.Alpha", "int", (0, 100)),
    ("Effect.FontEffect.Glow.Enabled", "bool", None),
    ("Effect.FontEffect.Glow.Size", "int", (1, 100)),
    ("Effect.FontEffect.Glow.Color", "color", None),
    ("Effect.FontEffect.Glow.Alpha", "int", (0, 100)),
    ("Effect.FontEffect.InnerShadow.Enabled", "bool", None),
    ("Effect.FontEffect.InnerShadow.OffsetX", "int", (-20, 20)),
    ("Effect.FontEffect.InnerShadow.OffsetY", "int", (-20, 20)),
    ("Effect.FontEffect.InnerShadow.Blur", "int", (0, 50)),
    ("Effect.FontEffect.InnerShadow.Color", "color", None),
    ("Effect.FontEffect.InnerShadow.Alpha", "int", (0, 100)),
    ("Effect.FontEffect.Bevel.Enabled", "bool", None),
    ("Effect.FontEffect.Bevel.Depth", "int", (0, 100)),
    ("Effect.FontEffect.Bevel.Size", "int", (1, 50)),
    ("Effect.FontEffect.Bevel.Angle", "int", (-360, 360)),
    ("Effect.FontEffect.Bevel.Highlight", "color", None),
    ("Effect.FontEffect.Bevel.ShadowColor", "color", None),
)

# The typography a design has unless it says otherwise: one flat line of text. A document from
# before these settings existed is laid out so.
TYPOGRAPHY_DEFAULTS = (
    ("Effect.LetterSpacing", 0),
    ("Effect.LineSpacing", 100),
    ("Effect.Vertical", False),
    ("Effect.Warp.Style", "wsNone"),
    ("Effect.Warp.Amount", 0),
)

FONT_PATHS = (
    ("Font.Name", "name", None),
    ("Font.Height", "int", (-4000, 4000)),
    ("Font.Color", "color", None),
    ("Font.Charset", "int", (0, 255)),
    ("Font.Style", "set", FONT_STYLE),
)

KINDS = dict((p, (k, d)) for p, k, d in EFFECT_PATHS + FONT_PATHS)

# Every value of a design (pictures aside): what a document stores.
DESIGN_PATHS = tuple(p for p, _k, _d in FONT_PATHS + EFFECT_PATHS)

# The look the program starts with (a red symbol with a soft grey shadow on
# white, at the highest quality) is defined once, in startup_look.txt beside
# this file: the host's render command takes its defaults from the same file.
LOOK_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "startup_look.txt")


class EBadValue(ValueError):
    """A value that does not fit the property it is meant for."""


def check_value(path, value):
    """VALUE in the form the host takes for PATH; raises EBadValue otherwise."""
    try:
        kind, detail = KINDS[path]
    except KeyError:
        raise EBadValue("unknown property %s" % path)
    if kind == "enum":
        if isinstance(value, str) and value in detail:
            return value
        if isinstance(value, int) and not isinstance(value, bool) and 0 <= value < len(detail):
            return detail[value]
    elif kind == "bool":
        if isinstance(value, bool):
            return value
        if isinstance(value, int) and value in (0, 1):
            return bool(value)
    elif kind == "int":
        if isinstance(value, int) and not isinstance(value, bool) and detail[0] <= value <= detail[1]:
            return value
    elif kind == "color":
        if isinstance(value, int) and not isinstance(value, bool) and COLOR_MIN <= value <= COLOR_MAX:
            return value
    elif kind == "name":
        if (isinstance(value, str) and 0 < len(value) <= 128
                and not any(ord(c) < 32 for c in value)):
            return value
    elif kind == "set":
        if isinstance(value, (list, tuple)) and all(isinstance(v, str) and v in detail for v in value):
            return sorted(set(value), key=detail.index)
    raise EBadValue("bad value for %s: %r" % (path, value))


def get_path(obj, path):
    for part in path.split("."):
        obj = getattr(obj, part)
    return obj


def set_path(obj, path, value):
    parts = path.split(".")
    for part in parts[:-1]:
        obj = getattr(obj, part)
    setattr(obj, parts[-1], value)


def set_if_changed(obj, path, value):
    """Write only a different value: every write makes the label render again."""
    try:
        if get_path(obj, path) == value:
            return False
    except Exception:
        pass
    set_path(obj, path, value)
    return True


def read_state(label, paths):
    """{path: value} of the readable PATHS, in host form; unreadable ones are left out."""
    state = {}
    for path in paths:
        try:
            value = get_path(label, path)
            if KINDS[path][0] == "set":
                value = list(value)
            state[path] = check_value(path, value)
        except Exception:
            continue
    return state


def snapshot_effect(label):
    return read_state(label, [p for p, _k, _d in EFFECT_PATHS])


def apply_state(label, state):
    """Write STATE (already checked) to LABEL; Enabled switches go last so that
    a sub-effect is complete before it is shown."""
    switches = [p for p in state if p.endswith(".Enabled")]
    for path in [p for p in state if p not in switches] + switches:
        set_if_changed(label, path, state[path])


def _look_value(path, text):
    """TEXT of the look file as the value check_value takes for PATH."""
    kind = KINDS[path][0]
    if kind == "int":
        return int(text)
    if kind == "bool":
        return text.lower() in ("1", "true")
    if kind == "color":
        if text.startswith("#") and len(text) == 7:
            rgb = int(text[1:], 16)
            return (rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)
        return int(text, 0)
    return text


def startup_look(look_file=None):
    """The start-up look as ((path, value), ...) in file order, values checked."""
    look = []
    with open(look_file or LOOK_FILE, encoding="utf-8") as fh:
        for line in fh:
            line = line.strip()
            if not line or line.startswith("#") or "=" not in line:
                continue
            path, _sep, text = line.partition("=")
            path, text = path.strip(), text.strip()
            look.append((path, check_value(path, _look_value(path, text))))
    return tuple(look)


def apply_default_look(label, font_name):
    """The start-up look on LABEL; FONT_NAME (the first style's face), when
    given, stands for the look's own face."""
    look = dict(startup_look())
    if font_name:
        look["Font.Name"] = font_name
    name = look.pop("Font.Name", None)
    if name:
        set_if_changed(label, "Font.Name", name)
    apply_state(label, look)


# The look without its face (the designer takes the face from the first style).
DEFAULT_LOOK = tuple((p, v) for p, v in startup_look() if p != "Font.Name")
