"""The gui and crypto scripts run as the host runs them, against the host model."""

import os
import sys
import tempfile
import time
import unittest

import support
import hostmodel
import fontmanager
import labelstate
import symdoc
import symdigest

CONTRACT = ["GuiInit", "GuiFini", "GetFontName", "GetFontIndex", "GetFontDesc", "RefreshControl",
            "UpdateControl", "SyncSettingsPanelToToolBar", "SyncToolBarToSettingsPanel",
            "SaveCurrentEffectAsDefaultEffect", "ApplyDefaultEffect", "LoadSymFile", "SaveSymFile",
            "ExtractFilename", "GetTempFileName", "GetTempFiles", "GetWords", "AdvanceTranslate",
            "FontManagerGetCount", "FontManagerGetPreviewFilname"]


class HostSession(object):
    """A started program: spam in sys.modules, gui and crypto run in one namespace."""

    def __init__(self, with_panel=True, progress=None):
        self.form = hostmodel.make_form(with_panel)
        self.spam = hostmodel.make_spam(self.form, progress=progress)
        self.old = sys.modules.get("spam")
        sys.modules["spam"] = self.spam
        self.placeholder = object()
        self.ns = {"__name__": "__main__", "FontManager": self.placeholder}
        support.load_script("gui", self.ns)
        support.load_script("crypto", self.ns)

    @property
    def label(self):
        return self.form.AALabel1

    def start(self):
        """The host's start-up calls, in its order."""
        ns = self.ns
        ns["GuiInit"]()
        name = str(ns["GetFontName"](0))
        self.form.edFontName.Text = name
        self.label.Font.Name = name
        ns["SaveCurrentEffectAsDefaultEffect"]()
        ns["SyncSettingsPanelToToolBar"]()
        ns["RefreshControl"]()
        ns["GetFontIndex"]()
        for _ in range(3):
            ns["SyncSettingsPanelToToolBar"]()
            self.form.edFontName.Text = str(ns["GetFontName"](-1))
            ns["UpdateControl"]()

    def close(self):
        self.ns["GuiFini"]()
        if self.old is None:
            sys.modules.pop("spam", None)
        else:
            sys.modules["spam"] = self.old


class GuiScriptTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        support.cache_for("unihan")

    def setUp(self):
        self.session = HostSession()
        self.ns = self.session.ns

    def tearDown(self):
        self.session.close()
        symdoc.set_integrity(symdigest)

    def test_contract_functions_exist_and_font_manager_is_bound(self):
        for name in CONTRACT:
            self.assertTrue(callable(self.ns.get(name)), name)
        fm = self.ns["FontManager"]
        self.assertIsNot(fm, self.session.placeholder)
        count = int(str(fm.GetCount()))
        self.assertGreater(count, 0)
        self.assertEqual(self.ns["FontManagerGetCount"](), count)
        for i in range(count):
            self.assertTrue(self.ns["GetFontDesc"](i))

    def test_start_up_shows_the_default_symbol_and_look(self):
        self.session.start()
        label = self.session.label
        self.assertEqual(label.Caption, u"福")
        self.assertEqual(label.Font.Name, self.ns["FontManager"].GetFontName(0))
        self.assertEqual((label.Font.Height, label.Font.Charset), (-133, 134))
        self.assertEqual(label.Effect.Quality, "aqHigh")
        shadow = label.Effect.FontEffect.Shadow
        self.assertEqual((shadow.Enabled, shadow.Blur, shadow.OffsetX, shadow.OffsetY),
                         (True, 88, 8, 1))
        # the panel shows the label, and the three updates changed nothing
        form = self.session.form
        self.assertEqual(form.seFontSize.Value, 133)
        self.assertEqual(form.dxbSize.Value, 133)
        self.assertTrue(form.cbShadow.Checked and form.dxbShadowEnabled.Down)
        self.assertEqual(form.seShadowBlur.Value, 88)
        self.assertEqual(form.dxbBlur.Value, 88)
        self.assertEqual(self.ns["GetFontIndex"](), 0)

    def test_start_up_look_is_the_shared_file(self):
        # The file the host's render command takes its defaults from, every line applied.
        self.session.start()
        label = self.session.label
        look = labelstate.startup_look()
        self.assertIn(("Font.Color", 0x2020C0), look)
        self.assertIn(("Effect.FontEffect.Shadow.Enabled", True), look)
        for path, value in look:
            if path != "Font.Name":
                self.assertEqual(labelstate.get_path(label, path), value, path)
        # A look file with a value the property cannot take is refused, not half applied.
        with tempfile.TemporaryDirectory() as folder:
            bad = os.path.join(folder, "look.txt")
            with open(bad, "w") as fh:
                fh.write("Effect.FontEffect.Alpha=101\n")
            self.assertRaises(labelstate.EBadValue, labelstate.startup_look, bad)

    def test_library_tree_is_built(self):
        self.ns["GuiInit"]()
        tree = self.session.spam.tree
        groups = [n for depth, n in tree.walk() if depth == 0]
        items = [n for depth, n in tree.walk() if depth == 1]
        self.assertGreater(len(groups), 200)
        self.assertGreater(len(items), 7000)
        self.assertEqual(set(d for d, _n in tree.walk()), {0, 1})

    def test_panel_change_reaches_the_label(self):
        self.session.start()
        form, label = self.session.form, self.session.label
        form.seShadowBlur.Value = 40
        form.rbHigh.Checked = False
        form.rbLow.Checked = True
        form.cbHorzMirror.Checked = True
        form.spForeground.Brush.Color = 0x00FF00
        form.seFontSize.Value = 300
        self.ns["UpdateControl"]()
        self.assertEqual(label.Effect.FontEffect.Shadow.Blur, 40)
        self.assertEqual(label.Effect.Quality, "aqLow")
        self.assertIs(label.Effect.FontEffect.HorzMirror, True)
        self.assertEqual(label.Font.Color, 0x00FF00)
        self.assertEqual(label.Font.Height, -300)

    def test_toolbar_change_reaches_the_panel_within_its_range(self):
        self.session.start()
        form = self.session.form
        form.dxbBlur.Value = 200       # the toolbar goes to 255, the panel to 100
        form.dxbSize.Value = 20        # the toolbar starts at 0, the panel at 50
        form.dxbOuline.Down = True
        self.ns["SyncToolBarToSettingsPanel"]()
        self.assertEqual(form.seShadowBlur.Value, 100)
        self.assertEqual(form.seFontSize.Value, 50)
        self.assertIs(form.cbOutline.Checked, True)

    def test_new_document_restores_the_start_effect(self):
        self.session.start()
        label = self.session.label
        start = labelstate.snapshot_effect(label)
        label.Effect.FontEffect.Angle = 90
        label.Effect.FontEffect.Shadow.Enabled = False
        label.Effect.Quality = "aqNone"
        self.ns["ApplyDefaultEffect"]()
        self.assertEqual(labelstate.snapshot_effect(label), start)

    def test_out_of_range_style_keeps_the_current_face(self):
        self.session.start()
        self.session.label.Font.Name = "AR PL UKai CN"
        self.assertEqual(self.ns["GetFontName"](-1), "AR PL UKai CN")
        self.assertEqual(self.ns["GetFontName"](10 ** 6), "AR PL UKai CN")
        self.assertEqual(self.ns["GetFontDesc"](-1), "")
        self.session.label.Font.Name = "No Such Face"
        self.assertEqual(self.ns["GetFontIndex"](), -1)

    def test_documents_through_the_contract(self):
        self.session.start()
        folder = os.path.join(os.environ["XDG_CACHE_HOME"], "docs")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "blessing.sym")
        self.session.label.Effect.FontEffect.Angle = 30
        self.ns["SaveSymFile"](path, u"禄")
        self.assertEqual(self.ns["ExtractFilename"](path), "blessing")
        self.session.label.Effect.FontEffect.Angle = 0
        self.assertTrue(self.ns["LoadSymFile"](path))
        self.assertEqual(self.session.label.Caption, u"禄")
        self.assertEqual(self.session.label.Effect.FontEffect.Angle, 30)
        with open(path, "w") as fh:
            fh.write("{}")
        self.assertIs(self.ns["LoadSymFile"](path), False)

    def test_temp_files_and_translation(self):
        path = self.ns["GetTempFileName"](".bmp")
        self.assertIn(path, self.ns["GetTempFiles"]())
        self.assertIsInstance(self.ns["GetTempFiles"](), list)
        self.assertEqual(self.ns["GetWords"]("love")[0], u"爱")
        self.assertEqual(self.ns["AdvanceTranslate"]("qwertyuiop"), "")

    def test_style_preview_is_drawn_once(self):
        fm = self.ns["FontManager"]
        first = fm.GetPreviewFilname(0)
        self.assertTrue(first.endswith(".bmp"))
        with open(first, "rb") as fh:
            self.assertEqual(fh.read(2), b"BM")
        label = self.session.spam.created[0]
        self.assertEqual((label.Caption, label.Font.Name), (u"福", fm.GetFontName(0)))
        self.assertEqual(fm.GetPreviewFilname(0), first)
        self.assertEqual(len(self.session.spam.created), 1)
        self.assertNotEqual(fm.GetPreviewFilname(1), first)
        self.assertEqual(fm.GetPreviewFilname(fm.GetCount()), "")
        fm._UninstallFonts()


class MinimalHostTest(unittest.TestCase):
    """A host without the settings panel, without spam functions or with nothing at all."""

    def test_start_up_without_panel_controls(self):
        support.cache_for("unihan")
        session = HostSession(with_panel=False)
        try:
            session.start()
            ns = session.ns
            for name in ("RefreshControl", "UpdateControl", "SyncSettingsPanelToToolBar",
                         "SyncToolBarToSettingsPanel"):
                ns[name]()
            self.assertEqual(session.label.Font.Height, -133)
        finally:
            session.close()

    def test_scripts_without_spam(self):
        old = sys.modules.pop("spam", None)
        try:
            ns = support.load_script("gui")
            ns["GuiInit"]()
            self.assertTrue(ns["GetFontName"](0))
            self.assertIs(ns["LoadSymFile"]("/nonexistent.sym"), False)
            self.assertEqual(ns["FontManager"].GetPreviewFilname(0), "") if not os.path.exists(
                ns["FontManager"]._preview_path(ns["FontManager"].styles[0])) else None
            ns["GuiFini"]()
        finally:
            if old is not None:
                sys.modules["spam"] = old


class FontCatalogueTest(unittest.TestCase):
    def test_installed_faces_come_from_fontconfig(self):
        faces = fontmanager.discover_faces()
        self.assertIsNotNone(faces, "fc-list is part of the platform")
        styles = fontmanager.make_styles(faces)
        names = [s.face for s in styles]
        self.assertIn("AR PL UMing CN", names)
        self.assertEqual(names[0], "AR PL UMing CN")
        self.assertFalse([n for n in names if n.endswith((" TW", " HK", " JP"))])

    def test_without_fontconfig_the_catalogue_is_used(self):
        self.assertIsNone(fontmanager.discover_faces("/nonexistent/fc-list"))
        fm = fontmanager.FontManager(faces_source=lambda: None)
        self.assertEqual(fm.GetCount(), len(fontmanager.CATALOGUE))
        self.assertEqual(fm.GetFontName(1), "AR PL UKai CN")


class WarmStartFigures(unittest.TestCase):
    def test_print_gui_init_time(self):
        support.cache_for("unihan")
        import unihan_data
        unihan_data.close()
        session = HostSession()
        try:
            start = time.time()
            session.ns["GuiInit"]()
            elapsed = time.time() - start
            calls = len(session.spam.tree.calls)
        finally:
            session.close()
        print("\n[figure] warm GuiInit: %.3f s (%d tree calls into the host model)" % (elapsed, calls))


if __name__ == "__main__":
    unittest.main()
