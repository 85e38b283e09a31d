"""The settings panel and the toolbars, as the scripts drive them.

Each control of the panel stands for one property of the preview label:
RefreshControl copies the label into the panel, UpdateControl copies the
panel (and the style's font name from edFontName) into the label, and the two
Sync functions copy between the panel and the toolbar items that show the same
settings. Controls are found by name on MainForm; one that does not exist (or
whose value cannot be read) is simply left out, so a host that has not got
the whole panel yet still works.
"""

import labelstate

# Alternative names under which a control kind exposes its value.
_VALUE = ("Value",)
_CHECKED = ("Checked",)
_SHAPE_COLOR = ("Brush.Color", "Color")
_DOWN = ("Down",)
_COMBO_COLOR = ("Color", "ColorValue")

# (control, value names, label path, kind): "int", "bool", "color", "size"
# (the panel shows the font height in pixels, the label holds it negative).
PANEL_MAP = (
    ("seFontSize", _VALUE, "Font.Height", "size"),
    ("spForeground", _SHAPE_COLOR, "Font.Color", "color"),
    ("spBackground", _SHAPE_COLOR, "Effect.BackColor", "color"),
    ("cbShadow", _CHECKED, "Effect.FontEffect.Shadow.Enabled", "bool"),
    ("spShadow", _SHAPE_COLOR, "Effect.FontEffect.Shadow.Color", "color"),
    ("seShadowBlur", _VALUE, "Effect.FontEffect.Shadow.Blur", "int"),
    ("seShadowAlpha", _VALUE, "Effect.FontEffect.Shadow.Alpha", "int"),
    ("seOffsetX", _VALUE, "Effect.FontEffect.Shadow.OffsetX", "int"),
    ("seOffsetY", _VALUE, "Effect.FontEffect.Shadow.OffsetY", "int"),
    ("cbTexture", _CHECKED, "Effect.FontEffect.Texture.Enabled", "bool"),
    ("cbGradual", _CHECKED, "Effect.FontEffect.Gradual.Enabled", "bool"),
    ("spStartColor", _SHAPE_COLOR, "Effect.FontEffect.Gradual.StartColor", "color"),
    ("spEndColor", _SHAPE_COLOR, "Effect.FontEffect.Gradual.EndColor", "color"),
    ("seBlur", _VALUE, "Effect.FontEffect.Blur", "int"),
    ("seAlpha", _VALUE, "Effect.FontEffect.Alpha", "int"),
    ("seAngle", _VALUE, "Effect.FontEffect.Angle", "int"),
    ("seNoise", _VALUE, "Effect.FontEffect.Noise", "int"),
    ("seSpray", _VALUE, "Effect.FontEffect.Spray", "int"),
    ("cbOutline", _CHECKED, "Effect.FontEffect.Outline", "bool"),
    ("cbHorzMirror", _CHECKED, "Effect.FontEffect.HorzMirror", "bool"),
    ("cbVertMirror", _CHECKED, "Effect.FontEffect.VertMirror", "bool"),
    # The layer styles' pages.
    ("cbStroke", _CHECKED, "Effect.FontEffect.Stroke.Enabled", "bool"),
    ("seStrokeWidth", _VALUE, "Effect.FontEffect.Stroke.Width", "int"),
    ("spStroke", _SHAPE_COLOR, "Effect.FontEffect.Stroke.Color", "color"),
    ("seStrokeAlpha", _VALUE, "Effect.FontEffect.Stroke.Alpha", "int"),
    ("cbStroke2", _CHECKED, "Effect.FontEffect.Stroke2.Enabled", "bool"),
    ("seStroke2Width", _VALUE, "Effect.FontEffect.Stroke2.Width", "int"),
    ("spStroke2", _SHAPE_COLOR, "Effect.FontEffect.Stroke2.Color", "color"),
    ("seStroke2Alpha", _VALUE, "Effect.FontEffect.Stroke2.Alpha", "int"),
    ("cbGlow", _CHECKED, "Effect.FontEffect.Glow.Enabled", "bool"),
    ("seGlowSize", _VALUE, "Effect.FontEffect.Glow.Size", "int"),
    ("spGlow", _SHAPE_COLOR, "Effect.FontEffect.Glow.Color", "color"),
    ("seGlowAlpha", _VALUE, "Effect.FontEffect.Glow.Alpha", "int"),
    ("cbInnerShadow", _CHECKED, "Effect.FontEffect.InnerShadow.Enabled", "bool"),
    ("seInnerShadowX", _VALUE, "Effect.FontEffect.InnerShadow.OffsetX", "int"),
    ("seInnerShadowY", _VALUE, "Effect.FontEffect.InnerShadow.OffsetY", "int"),
    ("seInnerShadowBlur", _VALUE, "Effect.FontEffect.InnerShadow.Blur", "int"),
    ("spInnerShadow", _SHAPE_COLOR, "Effect.FontEffect.InnerShadow.Color", "color"),
    ("seInnerShadowAlpha", _VALUE, "Effect.FontEffect.InnerShadow.Alpha", "int"),
    ("cbBevel", _CHECKED, "Effect.FontEffect.Bevel.Enabled", "bool"),
    ("seBevelDepth", _VALUE, "Effect.FontEffect.Bevel.Depth", "int"),
    ("seBevelSize", _VALUE, "Effect.FontEffect.Bevel.Size", "int"),
    ("seBevelAngle", _VALUE, "Effect.FontEffect.Bevel.Angle", "int"),
    ("spBevelHighlight", _SHAPE_COLOR, "Effect.FontEffect.Bevel.Highlight", "color"),
    ("spBevelShadow", _SHAPE_COLOR, "Effect.FontEffect.Bevel.ShadowColor", "color"),
    ("seLetterSpacing", _VALUE, "Effect.LetterSpacing", "int"),
    ("seLineSpacing", _VALUE, "Effect.LineSpacing", "int"),
    ("cbVertical", _CHECKED, "Effect.Vertical", "bool"),
    ("seWarpAmount", _VALUE, "Effect.Warp.Amount", "int"),
)

# Radio groups: (label path, [(control, enumeration name)]).
RADIO_MAP = (
    ("Effect.Quality", (("rbHigh", "aqHigh"), ("rbqNormal", "aqNormal"), ("rbLow", "aqLow"),
                        ("rbNone", "aqNone"))),
    ("Effect.FontEffect.Gradual.Style", (
        ("rbLeftToRight", "gsLeftToRight"), ("rbRightToLeft", "gsRightToLeft"),
        ("rbTopToBottom", "gsTopToBottom"), ("rbBottomToTop", "gsBottomToTop"),
        ("rbCenterToLR", "gsCenterToLR"), ("rbCenterToTB", "gsCenterToTB"))),
    ("Effect.FontEffect.Texture.Mode", (
        ("rbTile", "tmTiled"), ("rbStretched", "tmStretched"), ("rbCenter", "tmCenter"),
        ("rbNormal", "tmNormal"))),
    ("Effect.Warp.Style", (("rbWarpNone", "wsNone"), ("rbWarpArc", "wsArc"), ("rbWarpWave", "wsWave"))),
)

# Toolbar item -> panel control, with the toolbar's own range where it differs
# from the panel's (the target's range wins when a value is copied).
TOOLBAR_MAP = (
    ("dxbForegroundColor", _COMBO_COLOR, "spForeground", _SHAPE_COLOR, None, None),
    ("dxbBackgroundColor", _COMBO_COLOR, "spBackground", _SHAPE_COLOR, None, None),
    ("dxbSize", _VALUE, "seFontSize", _VALUE, (0, 1200), (50, 1400)),
    ("dxbShadowEnabled", _DOWN, "cbShadow", _CHECKED, None, None),
    ("dxbShadowColor", _COMBO_COLOR, "spShadow", _SHAPE_COLOR, None, None),
    ("dxbBlur", _VALUE, "seShadowBlur", _VALUE, (0, 255), (0, 100)),
    ("dxbAlpha", _VALUE, "seShadowAlpha", _VALUE, (0, 100), (0, 100)),
    ("dxbXOffset", _VALUE, "seOffsetX", _VALUE, (-20, 20), (-20, 20)),
    ("dxbYOffset", _VALUE, "seOffsetY", _VALUE, (-20, 20), (-20, 20)),
    ("dxbOtherBlur", _VALUE, "seBlur", _VALUE, (0, 100), (0, 100)),
    ("dxbOtherAlpha", _VALUE, "seAlpha", _VALUE, (0, 100), (0, 100)),
    ("dxbOtherAngle", _VALUE, "seAngle", _VALUE, (-360, 360), (-360, 360)),
    ("dxbNoise", _VALUE, "seNoise", _VALUE, (0, 255), (0, 255)),
    ("dxbSpray", _VALUE, "seSpray", _VALUE, (0, 255), (0, 255)),
    ("dxbHorzMirror", _DOWN, "cbHorzMirror", _CHECKED, None, None),
    ("dxbVertMirror", _DOWN, "cbVertMirror", _CHECKED, None, None),
    ("dxbOuline", _DOWN, "cbOutline", _CHECKED, None, None),
)

_MISSING = object()


def _control(form, name):
    try:
        return getattr(form, name)
    except Exception:
        return None


def _read(control, names):
    """(value, name that worked) or (_MISSING, None)."""
    for name in names:
        try:
            return labelstate.get_path(control, name), name
        except Exception:
            continue
    return _MISSING, None


def _write(control, name, value):
    """True when the control took a different value."""
    try:
        return bool(labelstate.set_if_changed(control, name, value))
    except Exception:
        return False


def _as_int(value):
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, (int, float)):
        return int(round(value))
    return int(str(value).strip())


def _clamp(value, limits):
    return value if limits is None else max(limits[0], min(limits[1], value))


def _to_label(kind, value):
    if kind == "bool":
        return bool(value)
    if kind == "size":
        return -abs(_as_int(value))
    return _as_int(value)


def _to_control(kind, value):
    if kind == "bool":
        return bool(value)
    if kind == "size":
        return abs(_as_int(value))
    return _as_int(value)


def refresh_control(form, label):
    """Panel <- label. Returns the number of controls set."""
    count = 0
    for name, names, path, kind in PANEL_MAP:
        control = _control(form, name)
        if control is None:
            continue
        current, prop = _read(control, names)
        if prop is None:
            continue
        try:
            value = _to_control(kind, labelstate.get_path(label, path))
        except Exception:
            continue
        count += _write(control, prop, value)
    for path, buttons in RADIO_MAP:
        try:
            value = labelstate.get_path(label, path)
        except Exception:
            continue
        # The matching button first: in an exclusive group that alone clears
        # the others, and clearing them afterwards is then no change at all.
        ordered = sorted(buttons, key=lambda b: b[1] != value)
        for name, enum_name in ordered:
            control = _control(form, name)
            if control is not None:
                count += _write(control, "Checked", enum_name == value)
    return count


TEXTURE_PICTURE = "Effect.FontEffect.Texture.Picture"

# The user's last picture choice handed to each label (the preview's serial): a
# choice (a file picked, the picture cleared) goes to the label once. The label
# may hold another picture since (a document's, an undo's); the preview showing a
# different one is no reason to write it back. A preview without a serial is
# compared by file name instead.
_texture_files = {}


def _label_key(label):
    """The same key for every wrapper the host hands out for one label."""
    try:
        name = labelstate.get_path(label, "Name")
        if name:
            return "name:%s" % name
    except Exception:
        pass
    return id(label)


def _apply_texture(form, label):
    preview = _control(form, "imTexturePreview")
    if preview is None:
        return 0
    name, prop = _read(preview, ("FileName",))
    if prop is None:
        return 0
    name = str(name or "")
    key = _label_key(label)
    try:
        holds = bool(labelstate.get_path(label, TEXTURE_PICTURE))
    except Exception:
        return 0
    serial, serial_prop = _read(preview, ("Serial",))
    if serial_prop is not None:
        choice = ("serial", serial)
        if _texture_files.get(key) == choice:
            return 0
        _texture_files[key] = choice
        if not name and not holds:
            return 0
        labelstate.set_path(label, TEXTURE_PICTURE, name)
        return 1
    if holds == bool(name) and (not name or _texture_files.get(key) == name):
        _texture_files[key] = name
        return 0
    labelstate.set_path(label, TEXTURE_PICTURE, name)
    _texture_files[key] = name
    return 1


# Set while show_label() brings the panel back in step with the label: the
# panel's change events ask for UpdateControl at each control it sets, and
# applying the half-refreshed panel then would undo what the label shows.
_showing = [False]


def show_label(form, label, font_manager):
    """After the label changed behind the panel (a document was opened, the
    default effect was put back): the panel, the style gallery and combo and
    the toolbar show the label again. Returns the number of controls set."""
    if _showing[0]:
        return 0
    _showing[0] = True
    try:
        count = refresh_control(form, label)
        try:
            face = labelstate.get_path(label, "Font.Name")
            index = font_manager.IndexOf(face)
        except Exception:
            face, index = "", -1
        if index >= 0:
            for name, prop in (("ievPreviewBox", "SelectedIndex"), ("dxbStyle", "ItemIndex")):
                control = _control(form, name)
                if control is not None:
                    count += _write(control, prop, index)
            edit = _control(form, "edFontName")
            if edit is not None:
                _write(edit, "Text", face)
    finally:
        _showing[0] = False
    return count + sync_panel_to_toolbar(form)


def update_control(form, label):
    """Label <- panel and edFontName. Returns the number of properties applied."""
    if _showing[0]:
        return 0
    count = _apply_texture(form, label)
    edit = _control(form, "edFontName")
    if edit is not None:
        face, _prop = _read(edit, ("Text",))
        # "-1" is what the host puts there when no style function answered.
        if isinstance(face, str) and face and face != "-1":
            try:
                count += labelstate.set_if_changed(label, "Font.Name", face)
            except Exception:
                pass
    for name, names, path, kind in PANEL_MAP:
        control = _control(form, name)
        if control is None:
            continue
        value, prop = _read(control, names)
        if prop is None:
            continue
        try:
            count += labelstate.set_if_changed(label, path, _to_label(kind, value))
        except Exception:
            continue
    for path, buttons in RADIO_MAP:
        for name, enum_name in buttons:
            control = _control(form, name)
            if control is None:
                continue
            checked, prop = _read(control, ("Checked",))
            if prop is not None and checked:
                try:
                    count += labelstate.set_if_changed(label, path, enum_name)
                except Exception:
                    pass
                break
    return count


def _copy(form, src_name, src_props, dst_name, dst_props, limits):
    src, dst = _control(form, src_name), _control(form, dst_name)
    if src is None or dst is None:
        return 0
    value, _prop = _read(src, src_props)
    _current, prop = _read(dst, dst_props)
    if value is _MISSING or prop is None:
        return 0
    if isinstance(value, bool):
        pass
    else:
        try:
            value = _clamp(_as_int(value), limits)
        except (TypeError, ValueError):
            return 0
    return int(_write(dst, prop, value))


# Set while one copy between the panel and the toolbar runs. Each value the
# copy writes raises the control's change event, and the host answers that by
# asking for the opposite copy at once; made in the middle of a copy, that
# would carry the half-copied side's old values back over the new ones.
_copying = [False]


def _copy_all(form, to_toolbar):
    if _copying[0]:
        return 0
    _copying[0] = True
    try:
        count = 0
        for item, item_props, control, control_props, item_range, panel_range in TOOLBAR_MAP:
            if to_toolbar:
                count += _copy(form, control, control_props, item, item_props, item_range)
            elif not _shows_clamped(form, item, item_props, control, control_props, item_range):
                count += _copy(form, item, item_props, control, control_props, panel_range)
        if not to_toolbar:
            # A value the panel had to cut (shadow blur 200 -> 100) goes back to the toolbar, so
            # that the toolbar shows what the preview shows.
            for item, item_props, control, control_props, item_range, _panel_range in TOOLBAR_MAP:
                _copy(form, control, control_props, item, item_props, item_range)
        return count
    finally:
        _copying[0] = False


def _shows_clamped(form, item, item_props, control, control_props, item_range):
    """True when the toolbar item holds the panel's value cut to the item's
    narrower range (size 1300 shows as 1200): the panel keeps its own then."""
    if item_range is None:
        return False
    shown, _p = _read(_control(form, item), item_props) if _control(form, item) is not None else (_MISSING, None)
    held, _p = _read(_control(form, control), control_props) if _control(form, control) is not None else (_MISSING, None)
    try:
        return shown is not _MISSING and held is not _MISSING and \
            _as_int(shown) == _clamp(_as_int(held), item_range)
    except (TypeError, ValueError):
        return False


def sync_panel_to_toolbar(form):
    return _copy_all(form, True)


def sync_toolbar_to_panel(form):
    return _copy_all(form, False)
