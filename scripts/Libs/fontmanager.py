# -*- coding: utf-8 -*-
"""The style catalogue: the Chinese font faces the user can pick, with their
descriptions and preview pictures for the style gallery.

Styles are the faces of CATALOGUE that are installed (asked of fontconfig),
followed by any other simplified-Chinese face found. The host calls
GetCount(), GetPreviewFilname(i) and _UninstallFonts() on the object that the
gui script binds to the name FontManager.
"""

import hashlib
import os
import subprocess
import sys

import app_paths

# (face, description), in the order the gallery shows them.
CATALOGUE = (
    ("AR PL UMing CN", "宋体 Song"),
    ("AR PL UKai CN", "楷体 Kai"),
    ("WenQuanYi Zen Hei", "黑体 Hei"),
    ("WenQuanYi Micro Hei", "微米黑 Micro Hei"),
    ("Noto Sans CJK SC", "思源黑体 Noto Sans"),
    ("Noto Serif CJK SC", "思源宋体 Noto Serif"),
)

# Faces fontconfig lists for Chinese that are other-region or fixed-pitch
# variants of faces already in the catalogue.
_SKIP_SUFFIXES = (" HK", " TW", " JP", " KR", " TC", " MBE")

PREVIEW_VERSION = 1
PREVIEW_TEXT = "福"
PREVIEW_HEIGHT = -96
FC_LIST = "fc-list"
FC_TIMEOUT = 10


def discover_faces(fc_list=FC_LIST):
    """{family: font file} of the installed faces that cover Chinese, or None
    when fontconfig cannot be asked."""
    try:
        result = subprocess.run([fc_list, ":lang=zh", "family", "file"], capture_output=True,
                                timeout=FC_TIMEOUT, check=False)
    except (OSError, subprocess.SubprocessError):
        return None
    if result.returncode != 0:
        return None
    faces = {}
    for line in result.stdout.decode("utf-8", "replace").splitlines():
        path, sep, families = line.partition(": ")
        if not sep:
            continue
        for family in families.split(","):
            family = family.replace("\\", "").strip()
            if family:
                faces.setdefault(family, path)
    return faces


class Style(object):
    __slots__ = ("face", "description", "file")

    def __init__(self, face, description, file=""):
        self.face, self.description, self.file = face, description, file


def make_styles(faces):
    """The style list for the installed FACES (None: fontconfig unavailable)."""
    if faces is None:
        return [Style(face, desc) for face, desc in CATALOGUE]
    styles = [Style(face, desc, faces[face]) for face, desc in CATALOGUE if face in faces]
    known = set(face for face, _desc in CATALOGUE)
    extra = sorted(f for f in faces if f not in known and "Mono" not in f
                   and not f.endswith(_SKIP_SUFFIXES) and f.isascii())
    styles += [Style(face, face, faces[face]) for face in extra]
    return styles


def _host():
    try:
        import spam
    except ImportError:
        return None
    return spam


class FontManager(object):
    """The scripts' font manager (the host's FontManager object)."""

    def __init__(self, faces_source=discover_faces, preview_dir=None):
        self._faces_source = faces_source
        self._styles = None
        self._preview_dir = preview_dir
        self._label = None
        self._installed = []

    # -- catalogue
    @property
    def styles(self):
        if self._styles is None:
            self._styles = make_styles(self._faces_source())
        return self._styles

    def _style(self, index):
        try:
            index = int(index)
        except (TypeError, ValueError):
            return None
        styles = self.styles
        return styles[index] if 0 <= index < len(styles) else None

    def GetCount(self):
        return len(self.styles)

    def GetFontName(self, index):
        style = self._style(index)
        return style.face if style else ""

    def GetFontDesc(self, index):
        style = self._style(index)
        return style.description if style else ""

    def IndexOf(self, face):
        for i, style in enumerate(self.styles):
            if style.face == face:
                return i
        return -1

    # -- previews
    def _preview_path(self, style):
        folder = self._preview_dir or os.path.join(app_paths.cache_dir(), "previews")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        try:
            stamp = "%d:%d" % (os.stat(style.file).st_mtime_ns, os.stat(style.file).st_size)
        except OSError:
            stamp = ""
        key = "%s|%s|%s|%d|%d" % (style.face, stamp, PREVIEW_TEXT, PREVIEW_HEIGHT, PREVIEW_VERSION)
        name = "style-%s.bmp" % hashlib.sha1(key.encode("utf-8")).hexdigest()[:20]
        return os.path.join(folder, name)

    def _preview_label(self, spam):
        if self._label is None:
            self._label = spam.CreateComponent("TAALabel", None)
        return self._label

    def GetPreviewFilname(self, index):
        """Path of a picture of the style (drawn once, then kept in the cache),
        or "" when there is no such style or no host to draw it."""
        style = self._style(index)
        if style is None:
            return ""
        path = self._preview_path(style)
        if os.path.isfile(path) and os.path.getsize(path) > 0:
            return path
        spam = _host()
        if spam is None or not hasattr(spam, "CreateComponent"):
            return ""
        tmp = path + ".%d.tmp.bmp" % os.getpid()
        try:
            label = self._preview_label(spam)
            try:
                label.AutoSize = True   # the picture takes the symbol's size
            except Exception:
                pass
            label.Caption = PREVIEW_TEXT
            label.Font.Name = style.face
            label.Font.Height = PREVIEW_HEIGHT
            label.Font.Charset = 134
            label.Font.Color = 0
            label.Effect.Quality = "aqHigh"
            label.Effect.BackColor = 0xFFFFFF
            label.Paint()
            label.SaveToFile(tmp)
            os.replace(tmp, path)
        except Exception as exc:
            print("Style preview for %s failed: %s" % (style.face, exc), file=sys.stderr)
            try:
                os.unlink(tmp)
            except OSError:
                pass
            return ""
        return path

    # -- fonts the scripts install
    def _UninstallFonts(self):
        """Remove fonts installed for this run. The catalogue uses system fonts
        only, so this is normally nothing; the preview label goes too."""
        while self._installed:
            path = self._installed.pop()
            try:
                os.unlink(path)
            except OSError:
                pass
        self._label = None
