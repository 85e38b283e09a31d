"""The panel module: every panel control reaches its effect path, the copies
between panel and toolbar, and the texture picture hand-over."""

import unittest

import hostmodel
import labelstate
import panel


def _form():
    form = hostmodel.make_form()
    form._props["imTexturePreview"] = hostmodel.TProps({"FileName": ""})
    return form


class PanelToLabelTest(unittest.TestCase):
    # (control, property, value written, label path, value the label must hold)
    CASES = (
        ("seFontSize", "Value", 300, "Font.Height", -300),
        ("spForeground", "Brush.Color", 0x00FF00, "Font.Color", 0x00FF00),
        ("spBackground", "Brush.Color", 0x123456, "Effect.BackColor", 0x123456),
        ("cbShadow", "Checked", True, "Effect.FontEffect.Shadow.Enabled", True),
        ("spShadow", "Brush.Color", 0x0000FF, "Effect.FontEffect.Shadow.Color", 0x0000FF),
        ("seShadowBlur", "Value", 40, "Effect.FontEffect.Shadow.Blur", 40),
        ("seShadowAlpha", "Value", 55, "Effect.FontEffect.Shadow.Alpha", 55),
        ("seOffsetX", "Value", -7, "Effect.FontEffect.Shadow.OffsetX", -7),
        ("seOffsetY", "Value", 12, "Effect.FontEffect.Shadow.OffsetY", 12),
        ("cbTexture", "Checked", True, "Effect.FontEffect.Texture.Enabled", True),
        ("cbGradual", "Checked", True, "Effect.FontEffect.Gradual.Enabled", True),
        ("spStartColor", "Brush.Color", 0x00FFFF, "Effect.FontEffect.Gradual.StartColor", 0x00FFFF),
        ("spEndColor", "Brush.Color", 0xFF00FF, "Effect.FontEffect.Gradual.EndColor", 0xFF00FF),
        ("seBlur", "Value", 9, "Effect.FontEffect.Blur", 9),
        ("seAlpha", "Value", 60, "Effect.FontEffect.Alpha", 60),
        ("seAngle", "Value", -45, "Effect.FontEffect.Angle", -45),
        ("seNoise", "Value", 200, "Effect.FontEffect.Noise", 200),
        ("seSpray", "Value", 17, "Effect.FontEffect.Spray", 17),
        ("cbOutline", "Checked", True, "Effect.FontEffect.Outline", True),
        ("cbHorzMirror", "Checked", True, "Effect.FontEffect.HorzMirror", True),
        ("cbVertMirror", "Checked", True, "Effect.FontEffect.VertMirror", True),
    )
    # (button that becomes checked, the one that was checked, label path, value)
    RADIOS = (
        ("rbLow", "rbHigh", "Effect.Quality", "aqLow"),
        ("rbNone", "rbHigh", "Effect.Quality", "aqNone"),
        ("rbCenterToTB", "rbLeftToRight", "Effect.FontEffect.Gradual.Style", "gsCenterToTB"),
        ("rbBottomToTop", "rbLeftToRight", "Effect.FontEffect.Gradual.Style", "gsBottomToTop"),
        ("rbCenter", "rbTile", "Effect.FontEffect.Texture.Mode", "tmCenter"),
    )

    def test_each_control_reaches_its_effect_path(self):
        for control, prop, value, path, expected in self.CASES:
            with self.subTest(control=control):
                form = _form()
                label = form.AALabel1
                panel.update_control(form, label)        # label = the panel as it stands
                before = labelstate.get_path(label, path)
                labelstate.set_path(getattr(form, control), prop, value)
                self.assertGreaterEqual(panel.update_control(form, label), 1)
                self.assertEqual(labelstate.get_path(label, path), expected)
                self.assertNotEqual(before, expected)

    def test_each_radio_button_reaches_its_enumeration(self):
        for checked, cleared, path, expected in self.RADIOS:
            with self.subTest(button=checked):
                form = _form()
                getattr(form, cleared).Checked = False
                getattr(form, checked).Checked = True
                panel.update_control(form, form.AALabel1)
                self.assertEqual(labelstate.get_path(form.AALabel1, path), expected)

    def test_refresh_then_update_changes_nothing(self):
        form = _form()
        label = form.AALabel1
        label.Effect.FontEffect.Shadow.Enabled = True
        label.Effect.FontEffect.Gradual.Style = "gsCenterToLR"
        label.Effect.Quality = "aqLow"
        label.Font.Color = 0x2020C0
        panel.refresh_control(form, label)
        self.assertTrue(form.rbCenterToLR.Checked and not form.rbLeftToRight.Checked)
        self.assertTrue(form.rbLow.Checked and not form.rbHigh.Checked)
        before = labelstate.snapshot_effect(label)
        self.assertEqual(panel.update_control(form, label), 0)
        self.assertEqual(labelstate.snapshot_effect(label), before)


class PanelToolbarCopyTest(unittest.TestCase):
    def test_opposite_copy_asked_for_during_a_copy_does_nothing(self):
        # The host answers every toolbar change with SyncToolBarToSettingsPanel at once; in the
        # middle of panel -> toolbar that would carry the toolbar's old values into the panel.
        form = _form()
        form.seShadowBlur.Value = 30
        form.seNoise.Value = 99
        form.spBackground.Brush.Color = 0xFFFFFF
        nested = []

        def answer(_name, _value):
            nested.append(panel.sync_toolbar_to_panel(form))
        for item in ("dxbForegroundColor", "dxbBlur", "dxbNoise"):
            object.__setattr__(getattr(form, item), "_on_write", answer)
        panel.sync_panel_to_toolbar(form)
        self.assertTrue(nested)
        self.assertEqual(set(nested), {0})
        self.assertEqual((form.dxbBlur.Value, form.dxbNoise.Value), (30, 99))
        self.assertEqual(form.dxbBackgroundColor.Color, 0xFFFFFF)
        self.assertEqual(form.spBackground.Brush.Color, 0xFFFFFF)
        # and the next copy runs again
        form.dxbSpray.Value = 5
        self.assertEqual(panel.sync_toolbar_to_panel(form), 1)
        self.assertEqual(form.seSpray.Value, 5)

    # (panel control, panel value, toolbar item, value the toolbar shows)
    CLAMPED = (
        ("seFontSize", 1300, "dxbSize", 1200),
        ("seShadowBlur", 100, "dxbBlur", 100),
    )

    def test_toolbar_showing_a_cut_value_leaves_the_panel_alone(self):
        for control, value, item, shown in self.CLAMPED:
            with self.subTest(control=control):
                form = _form()
                getattr(form, control).Value = value
                panel.sync_panel_to_toolbar(form)
                self.assertEqual(getattr(form, item).Value, shown)
                panel.sync_toolbar_to_panel(form)
                self.assertEqual(getattr(form, control).Value, value)

    def test_toolbar_values_beyond_the_panel_range_are_cut(self):
        form = _form()
        form.dxbBlur.Value = 200
        form.dxbSize.Value = 20
        panel.sync_toolbar_to_panel(form)
        self.assertEqual(form.seShadowBlur.Value, 100)
        self.assertEqual(form.seFontSize.Value, 50)
        # and the toolbar shows what the panel took
        self.assertEqual((form.dxbBlur.Value, form.dxbSize.Value), (100, 50))


class ShowLabelTest(unittest.TestCase):
    class Fonts(object):
        def IndexOf(self, face):
            return ["A Face", "B Face"].index(face) if face in ("A Face", "B Face") else -1

    def test_panel_and_toolbar_show_the_label_and_updates_meanwhile_change_nothing(self):
        form = _form()
        label = form.AALabel1
        label.Effect.FontEffect.Angle = 45
        label.Effect.FontEffect.Shadow.Blur = 12
        label.Font.Name = "B Face"
        form._props["ievPreviewBox"] = hostmodel.TProps({"SelectedIndex": 0})
        before = labelstate.snapshot_effect(label)

        # the host answers every panel change with an update
        def answer(_name, _value):
            panel.update_control(form, label)
        for name in ("seAngle", "seShadowBlur", "cbShadow", "seFontSize"):
            object.__setattr__(getattr(form, name), "_on_write", answer)
        panel.show_label(form, label, self.Fonts())
        self.assertEqual(labelstate.snapshot_effect(label), before)
        self.assertEqual((form.seAngle.Value, form.seShadowBlur.Value), (45, 12))
        self.assertEqual((form.dxbOtherAngle.Value, form.dxbBlur.Value), (45, 12))
        self.assertEqual(form.ievPreviewBox.SelectedIndex, 1)
        self.assertEqual(form.edFontName.Text, "B Face")
        # afterwards updates apply the panel again
        form.seAngle.Value = 50
        self.assertEqual(label.Effect.FontEffect.Angle, 50)


class TexturePictureTest(unittest.TestCase):
    def setUp(self):
        self.form = _form()
        self.label = self.form.AALabel1
        self.writes = []
        texture = self.label.Effect.FontEffect.Texture

        def record(name, value):
            if name == "Picture":
                self.writes.append(value)
                # the label answers with whether it holds a picture now
                texture._props["Picture"] = bool(value)
        object.__setattr__(texture, "_on_write", record)

    def test_picture_file_is_handed_over_once_and_cleared(self):
        self.form.imTexturePreview._props["FileName"] = "/pictures/wood.png"
        panel.update_control(self.form, self.label)
        panel.update_control(self.form, self.label)
        self.assertEqual(self.writes, ["/pictures/wood.png"])
        self.form.imTexturePreview._props["FileName"] = ""
        panel.update_control(self.form, self.label)
        self.assertEqual(self.writes, ["/pictures/wood.png", ""])

    def test_label_that_lost_its_picture_gets_it_again(self):
        self.form.imTexturePreview._props["FileName"] = "/pictures/wood.png"
        panel.update_control(self.form, self.label)
        self.label.Effect.FontEffect.Texture._props["Picture"] = False  # e.g. a document was opened
        panel.update_control(self.form, self.label)
        self.assertEqual(self.writes, ["/pictures/wood.png", "/pictures/wood.png"])


if __name__ == "__main__":
    unittest.main()
