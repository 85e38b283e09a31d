"""A pure-Python stand-in for what the program gives the scripts: the library
tree with its insertion point (AddNode / AddSubNode / NodeMoveUp, exactly as the
host's algorithm), component objects with published properties, MainForm, and
a ``spam`` module to put into sys.modules."""

import struct
import types


# ---------------------------------------------------------------- library tree

class TNode(object):
    def __init__(self, parent, caption, symbol, pinyin, meaning):
        self.parent = parent
        self.children = []
        self.caption, self.symbol, self.pinyin, self.meaning = caption, symbol, pinyin, meaning
        self.is_leaf = 1

    def __repr__(self):
        return "TNode(%r)" % self.caption


class TTreeModel(object):
    """The host's tree and insertion state: FCurrentNode, FCurrentParent."""

    def __init__(self):
        self.roots = []
        self.current = None
        self.current_parent = None
        self.calls = []

    def _siblings(self, node):
        return node.parent.children if node.parent is not None else self.roots

    @staticmethod
    def _parse(args):
        # "uuuu:": exactly four strings.
        if len(args) != 4 or not all(isinstance(a, str) for a in args):
            return None
        return args

    def AddNode(self, *args):
        self.calls.append(("AddNode",) + args)
        data = self._parse(args)
        if data is None:
            return None
        if self.current is None:
            node = TNode(None, *data)
            self.roots.append(node)
        else:
            siblings = self._siblings(self.current)
            node = TNode(self.current.parent, *data)
            siblings.insert(siblings.index(self.current) + 1, node)
        self.current = node
        return None

    def AddSubNode(self, *args):
        self.calls.append(("AddSubNode",) + args)
        data = self._parse(args)
        if data is None:
            return None
        if self.current is not None:
            self.current.is_leaf = 0
            node = TNode(self.current, *data)
            self.current.children.insert(0, node)
        else:
            node = TNode(None, *data)
            self.roots.insert(0, node)
        self.current_parent = self.current
        self.current = node
        return None

    def NodeMoveUp(self, *args):
        self.calls.append(("NodeMoveUp",))
        self.current = self.current_parent
        node = self.current
        if node is None:
            self.current_parent = None
            return None
        siblings = self._siblings(node)
        i = siblings.index(node)
        if i > 0:
            pred = siblings[i - 1]
            while pred.children:
                pred = pred.children[-1]
            self.current_parent = pred
        else:
            self.current_parent = node.parent
        return None

    def walk(self):
        def rec(nodes, depth):
            for n in nodes:
                yield depth, n
                for item in rec(n.children, depth + 1):
                    yield item
        return rec(self.roots, 0)


# ---------------------------------------------------------------- components

class TProps(object):
    """An object with a fixed set of published properties.

    Enumerations are written by name or number and read back by name, like
    the host's property table; writing an unknown property fails.
    """

    def __init__(self, props, enums=None, on_write=None):
        object.__setattr__(self, "_props", dict(props))
        object.__setattr__(self, "_enums", dict(enums or {}))
        object.__setattr__(self, "_on_write", on_write)

    def __getattr__(self, name):
        props = object.__getattribute__(self, "_props")
        if name in props:
            return props[name]
        raise AttributeError(name)

    def __setattr__(self, name, value):
        props = self._props
        if name not in props or isinstance(props[name], TProps):
            raise AttributeError("cannot set %s" % name)
        names = self._enums.get(name)
        if names is not None:
            if isinstance(value, int) and not isinstance(value, bool):
                value = names[value]
            if value not in names:
                raise ValueError("'%s' is not a value of %s" % (value, name))
        if props[name] != value:
            props[name] = value
            if self._on_write is not None:
                self._on_write(name, value)


QUALITY = ["aqHigh", "aqNormal", "aqLow", "aqNone"]
GRADUAL = ["gsLeftToRight", "gsRightToLeft", "gsTopToBottom", "gsBottomToTop",
           "gsCenterToLR", "gsCenterToTB"]
TEXTURE = ["tmTiled", "tmStretched", "tmCenter", "tmNormal"]
BGMODE = ["bmTiled", "bmStretched", "bmCenter", "bmNormal"]


def make_label(counter=None):
    """An effect label as the main window's form sets it up."""
    def count(_name, _value):
        if counter is not None:
            counter[0] += 1
    shadow = TProps({"Enabled": False, "Blur": 88, "Alpha": 70, "Color": 0x444444,
                     "OffsetX": 8, "OffsetY": 1}, on_write=count)
    gradual = TProps({"Enabled": False, "Style": "gsLeftToRight", "StartColor": 0xFFFFFF,
                      "EndColor": 0}, {"Style": GRADUAL}, on_write=count)
    texture = TProps({"Enabled": False, "Mode": "tmStretched", "Picture": False},
                     {"Mode": TEXTURE}, on_write=count)
    stroke = TProps({"Enabled": False, "Width": 3, "Color": 0, "Alpha": 100}, on_write=count)
    stroke2 = TProps({"Enabled": False, "Width": 3, "Color": 0x00D7FF, "Alpha": 100}, on_write=count)
    glow = TProps({"Enabled": False, "Size": 12, "Color": 0x00D7FF, "Alpha": 80}, on_write=count)
    inner = TProps({"Enabled": False, "OffsetX": 2, "OffsetY": 2, "Blur": 3, "Color": 0,
                    "Alpha": 60}, on_write=count)
    bevel = TProps({"Enabled": False, "Depth": 70, "Size": 4, "Angle": 135,
                    "Highlight": 0xFFFFFF, "ShadowColor": 0}, on_write=count)
    font_effect = TProps({"Shadow": shadow, "Gradual": gradual, "Texture": texture,
                          "Stroke": stroke, "Stroke2": stroke2, "Glow": glow,
                          "InnerShadow": inner, "Bevel": bevel,
                          "Alpha": 100, "Blur": 0, "Angle": 0, "Noise": 0, "Spray": 0,
                          "Outline": False, "HorzMirror": False, "VertMirror": False},
                         on_write=count)
    warp = TProps({"Style": "wsNone", "Amount": 0}, {"Style": ["wsNone", "wsArc", "wsWave"]}, on_write=count)
    effect = TProps({"Quality": "aqHigh", "Transparent": False, "Layout": "tlTop",
                     "Alignment": "taLeftJustify", "BackColor": -2147483643,
                     "BackGround": False, "BackGroundMode": "bmCenter", "FontEffect": font_effect,
                     "LetterSpacing": 0, "LineSpacing": 100, "Vertical": False, "Warp": warp},
                    {"Quality": QUALITY, "BackGroundMode": BGMODE,
                     "Layout": ["tlTop", "tlCenter", "tlBottom"],
                     "Alignment": ["taLeftJustify", "taRightJustify", "taCenter"]}, on_write=count)
    font = TProps({"Name": "MS Sans Serif", "Height": -133, "Color": -2147483640,
                   "Charset": 134, "Style": []}, on_write=count)
    label = TLabel({"Caption": "?", "Font": font, "Effect": effect, "AutoSize": False},
                   on_write=count)
    return label


PICTURE_MAGIC = (b"\x89PNG\r\n\x1a\n", b"\xff\xd8\xff", b"BM", b"\x00\x00\x01\x00")


class TLabel(TProps):
    """A label that can draw itself: a tiny white 24-bit BMP stands for the picture.
    Its pictures hold the bytes of their files, as the host keeps them; a design
    can be written as a whole and is put back when any part of it is refused."""

    def _holder(self, path):
        parts = path.split(".")
        obj = self
        for part in parts[:-1]:
            obj = getattr(obj, part)
        return obj, parts[-1]

    def _pictures(self):
        try:
            return object.__getattribute__(self, "_picture_data")
        except AttributeError:
            object.__setattr__(self, "_picture_data", {})
            return object.__getattribute__(self, "_picture_data")

    def PictureData(self, path):
        return self._pictures().get(path)

    def SetPictureData(self, path, data, name):
        holder, leaf = self._holder(path)
        if data and not any(bytes(data).startswith(m) for m in PICTURE_MAGIC):
            raise ValueError("Cannot load picture \"%s\": not a PNG, BMP, JPEG or ICO picture" % name)
        if data:
            self._pictures()[path] = (bytes(data), name)
        else:
            self._pictures().pop(path, None)
        holder._props[leaf] = bool(data)

    def _snapshot(self):
        def walk(obj, prefix, out):
            for key, value in obj._props.items():
                if isinstance(value, TProps):
                    walk(value, prefix + key + ".", out)
                else:
                    out[prefix + key] = value
            return out
        return walk(self, "", {}), dict(self._pictures())

    def _restore(self, snapshot):
        values, pictures = snapshot
        for path, value in values.items():
            holder, leaf = self._holder(path)
            holder._props[leaf] = value
        self._pictures().clear()
        self._pictures().update(pictures)

    def ApplyDesign(self, caption, values, pictures):
        before = self._snapshot()
        try:
            for path, value in values.items():
                holder, leaf = self._holder(path)
                setattr(holder, leaf, value)
            for path, entry in pictures.items():
                self.SetPictureData(path, entry[0] if entry else b"", entry[1] if entry else "")
            if caption is not None:
                self.Caption = caption
        except Exception:
            self._restore(before)
            raise

    def Paint(self):
        object.__setattr__(self, "_painted", True)

    def SaveToFile(self, path):
        width, height = 2, 2
        row = b"\xff\xff\xff" * width + b"\x00\x00"
        pixels = row * height
        header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
        with open(path, "wb") as fh:
            fh.write(header + info + pixels)


def make_form(with_panel=True):
    """MainForm with AALabel1 and, optionally, the settings panel and toolbar."""
    comps = {"AALabel1": make_label(), "edFontName": TProps({"Text": ""})}
    if with_panel:
        def spin(v=0):
            return TProps({"Value": v})

        def check(v=False):
            return TProps({"Checked": v})

        def shape(c=0):
            return TProps({"Brush": TProps({"Color": c})})
        comps.update({
            "seFontSize": spin(50), "spForeground": shape(), "spBackground": shape(),
            "rbHigh": check(True), "rbqNormal": check(), "rbLow": check(), "rbNone": check(),
            "cbShadow": check(), "spShadow": shape(), "seShadowBlur": spin(), "seShadowAlpha": spin(),
            "seOffsetX": spin(), "seOffsetY": spin(), "cbTexture": check(),
            "rbTile": check(True), "rbStretched": check(), "rbCenter": check(), "rbNormal": check(),
            "cbGradual": check(), "spStartColor": shape(), "spEndColor": shape(),
            "rbLeftToRight": check(True), "rbRightToLeft": check(), "rbTopToBottom": check(),
            "rbBottomToTop": check(), "rbCenterToLR": check(), "rbCenterToTB": check(),
            "seBlur": spin(), "seAlpha": spin(), "seAngle": spin(), "seNoise": spin(),
            "seSpray": spin(), "cbOutline": check(), "cbHorzMirror": check(), "cbVertMirror": check(),
            "dxbForegroundColor": TProps({"Color": 0}), "dxbBackgroundColor": TProps({"Color": 0}),
            "dxbSize": spin(), "dxbShadowEnabled": TProps({"Down": False}),
            "dxbShadowColor": TProps({"Color": 0}), "dxbBlur": spin(), "dxbAlpha": spin(),
            "dxbXOffset": spin(), "dxbYOffset": spin(), "dxbOtherBlur": spin(),
            "dxbOtherAlpha": spin(), "dxbOtherAngle": spin(), "dxbNoise": spin(), "dxbSpray": spin(),
            "dxbHorzMirror": TProps({"Down": False}), "dxbVertMirror": TProps({"Down": False}),
            "dxbOuline": TProps({"Down": False}),
        })
    return TProps(comps)


def make_spam(form=None, tree=None, progress=None):
    """A ``spam`` module with the host's functions and MainForm."""
    spam = types.ModuleType("spam")
    tree = tree if tree is not None else TTreeModel()
    spam.tree = tree
    spam.AddNode = tree.AddNode
    spam.AddSubNode = tree.AddSubNode
    spam.NodeMoveUp = tree.NodeMoveUp
    spam.MainForm = form if form is not None else make_form()
    spam.created = []

    def create_component(class_name, owner):
        if class_name != "TAALabel":
            raise ValueError("unknown class %s" % class_name)
        label = make_label()
        spam.created.append(label)
        return label
    spam.CreateComponent = create_component
    if progress is not None:
        spam.ShowProgress = progress
    return spam
