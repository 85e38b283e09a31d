# Glyphora application script "gui": the functions the program calls, run in
# __main__ at start-up. The work is done by the modules in Libs; this file only
# connects them to the host (the spam module and MainForm).
# Keep this file ASCII: it is stored scrambled byte by byte.

import traceback

import dictionary
import fontmanager
import labelstate
import panel
import symbol_library
import symdoc
import tempfiles
import unihan_data

PREVIEW_TEXT = u"\u798f"

# The host looks for the scripts' font manager under this name in __main__.
FontManager = fontmanager.FontManager()

_default_effect = {}


def _spam():
    try:
        import spam
    except ImportError:
        return None
    return spam


def _form():
    return getattr(_spam(), "MainForm", None)


def _label():
    form = _form()
    return getattr(form, "AALabel1", None) if form is not None else None


def _progress(text, percent):
    show = getattr(_spam(), "ShowProgress", None)
    if show is not None:
        show(text, int(percent))
    else:
        print("%3d%% %s" % (int(percent), text))


def GuiInit():
    spam = _spam()
    unihan_data.set_progress(_progress)
    label = _label()
    if label is not None:
        label.Caption = PREVIEW_TEXT
        labelstate.apply_default_look(label, FontManager.GetFontName(0))
    if spam is None or not hasattr(spam, "AddNode"):
        return
    try:
        rows = unihan_data.library_rows()
    except Exception:
        # Without the character data the program still works (typed text,
        # effects, export); the console shows why the library is empty.
        traceback.print_exc()
        return
    symbol_library.replay(rows, spam.AddNode, spam.AddSubNode, spam.NodeMoveUp)


def GuiFini():
    tempfiles.remove_all()
    unihan_data.close()


def GetFontName(index):
    name = FontManager.GetFontName(index)
    if name:
        return name
    # No such style (the host asks for -1 while the gallery is still empty):
    # keep the face the preview has.
    label = _label()
    try:
        current = labelstate.get_path(label, "Font.Name") if label is not None else ""
    except Exception:
        current = ""
    return current or FontManager.GetFontName(0)


def GetFontIndex():
    label = _label()
    try:
        return FontManager.IndexOf(labelstate.get_path(label, "Font.Name"))
    except Exception:
        return -1


def GetFontDesc(index):
    return FontManager.GetFontDesc(index)


def FontManagerGetCount():
    return FontManager.GetCount()


def FontManagerGetPreviewFilname(index):
    return FontManager.GetPreviewFilname(index)


def RefreshControl():
    form, label = _form(), _label()
    if form is not None and label is not None:
        panel.refresh_control(form, label)


def UpdateControl():
    form, label = _form(), _label()
    if form is not None and label is not None:
        panel.update_control(form, label)


def SyncSettingsPanelToToolBar():
    form = _form()
    if form is not None:
        panel.sync_panel_to_toolbar(form)


def SyncToolBarToSettingsPanel():
    form = _form()
    if form is not None:
        panel.sync_toolbar_to_panel(form)


def SaveCurrentEffectAsDefaultEffect():
    label = _label()
    if label is not None:
        _default_effect.clear()
        _default_effect.update(labelstate.snapshot_effect(label))
        # Documents are laid over the look the program starts with.
        symdoc.set_base(labelstate.read_state(label, labelstate.DESIGN_PATHS))


def _show_label_in_controls():
    # The label changed behind the settings panel: without this the panel and
    # the toolbar would show the old values and the next change of any control
    # would write them back over the preview.
    form, label = _form(), _label()
    if form is not None and label is not None:
        panel.show_label(form, label, FontManager)


def ApplyDefaultEffect():
    label = _label()
    if label is not None and _default_effect:
        # The effect saved at start-up had no pictures: they go with the rest, in one change.
        label.ApplyDesign(None, dict(_default_effect), dict((p, None) for p in symdoc.PICTURE_PATHS))
        _show_label_in_controls()


def ShowLabelInControls():
    """The label changed behind the controls (an undo, a restored design): show
    its values in the settings panel and the toolbars."""
    _show_label_in_controls()


def LoadSymFile(path):
    label = _label()
    if label is None:
        return False
    loaded = symdoc.load(path, label)
    if loaded:
        _show_label_in_controls()
    return loaded


def SaveSymFile(path, caption):
    return symdoc.save(path, _label(), caption)


def LastDocumentError():
    """Why the last LoadSymFile refused its file ("" when it loaded)."""
    return symdoc.last_error


def ExtractFilename(path):
    return symdoc.extract_filename(path)


def GetTempFileName(suffix):
    return tempfiles.get_temp_file_name(suffix)


def GetTempFiles():
    return tempfiles.get_temp_files()


def GetWords(word):
    return dictionary.GetWords(word)


def AdvanceTranslate(word):
    return dictionary.AdvanceTranslate(word)
