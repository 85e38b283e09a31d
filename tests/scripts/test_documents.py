"""".sym" documents, temporary files and the vendor symbol tree."""

import base64
import json
import os
import stat
import tempfile
import threading
import unittest

import support
import hostmodel
import labelstate
import symdigest
import symdoc
import tempfiles
import vtsymbols


def styled_label():
    label = hostmodel.make_label()
    label.Caption = u"福寿"
    label.Font.Name = "AR PL UKai CN"
    label.Font.Height = -200
    label.Font.Color = 0x0000FF
    label.Font.Style = ["fsBold"]
    label.Effect.Quality = "aqLow"
    label.Effect.BackColor = 0x00FFFF
    fe = label.Effect.FontEffect
    fe.Angle = -45
    fe.Noise = 200
    fe.Outline = True
    fe.Shadow.Enabled = True
    fe.Shadow.OffsetX = -20
    fe.Shadow.Color = 0x123456
    fe.Gradual.Enabled = True
    fe.Gradual.Style = "gsCenterToTB"
    fe.Texture.Mode = "tmCenter"
    fe.Stroke.Enabled = True
    fe.Stroke.Width = 7
    fe.Stroke.Color = 0xFFFFFF
    fe.Stroke2.Enabled = True
    fe.Stroke2.Alpha = 40
    fe.Glow.Size = 25
    fe.Glow.Color = 0x00FF00
    fe.InnerShadow.Enabled = True
    fe.InnerShadow.OffsetX = -3
    fe.InnerShadow.Blur = 9
    fe.Bevel.Enabled = True
    fe.Bevel.Angle = -60
    fe.Bevel.ShadowColor = 0x202020
    return label


def state(label):
    paths = [p for p, _k, _d in labelstate.EFFECT_PATHS + labelstate.FONT_PATHS]
    out = labelstate.read_state(label, paths)
    out["Caption"] = label.Caption
    return out


class SymDocumentTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=os.environ["XDG_CACHE_HOME"])
        self.path = os.path.join(self.dir, u"福字.sym")

    def test_round_trip(self):
        source = styled_label()
        self.assertTrue(symdoc.save(self.path, source, source.Caption))
        target = hostmodel.make_label()
        self.assertTrue(symdoc.load(self.path, target))
        self.assertEqual(state(target), state(source))
        with open(self.path, "rb") as fh:
            doc = json.loads(fh.read().decode("utf-8"))
        self.assertEqual((doc["format"], doc["version"]), ("glyphora-sym", 3))
        self.assertNotIn("pictures", doc)  # none held, none written
        self.assertTrue(doc["digest"].startswith("sha256:"))
        self.assertEqual(os.listdir(self.dir), [u"福字.sym"])  # no temporary left

    def test_layer_styles_travel_and_older_documents_leave_them_off(self):
        source = styled_label()
        symdoc.save(self.path, source, source.Caption)
        with open(self.path, "rb") as fh:
            doc = json.loads(fh.read().decode("utf-8"))
        self.assertEqual(doc["effect"]["Effect.FontEffect.Stroke.Width"], 7)
        self.assertIs(doc["effect"]["Effect.FontEffect.Bevel.Enabled"], True)
        styles = ("Stroke", "Stroke2", "Glow", "InnerShadow", "Bevel")
        symdoc.set_base(labelstate.read_state(hostmodel.make_label(), labelstate.DESIGN_PATHS))
        try:
            for version in (1, 2):
                # A document of an earlier version knows no layer styles: they are off.
                with open(self.path, "w", encoding="utf-8") as fh:
                    json.dump({"format": "glyphora-sym", "version": version, "caption": u"龙",
                               "effect": {"Effect.FontEffect.Blur": 5}}, fh)
                target = styled_label()
                self.assertTrue(symdoc.load(self.path, target), symdoc.last_error)
                for style in styles:
                    path = "Effect.FontEffect.%s.Enabled" % style
                    self.assertIs(labelstate.get_path(target, path), False, path)
                self.assertEqual(target.Effect.FontEffect.Blur, 5)
        finally:
            symdoc.set_base(None)

    def test_save_replaces_and_keeps_mode(self):
        with open(self.path, "w") as fh:
            fh.write("old")
        os.chmod(self.path, 0o640)
        symdoc.save(self.path, styled_label(), u"新")
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o640)
        target = hostmodel.make_label()
        self.assertTrue(symdoc.load(self.path, target))
        self.assertEqual(target.Caption, u"新")

    def test_save_to_unwritable_place_raises(self):
        with self.assertRaises(OSError):
            symdoc.save(os.path.join(self.dir, "missing", "x.sym"), styled_label(), u"x")

    def write_doc(self, mutate, seal=True):
        doc = symdoc.build(u"福", styled_label())
        doc.pop("digest")
        mutate(doc)
        if seal:
            doc = symdigest.seal(doc)
        with open(self.path, "w", encoding="utf-8") as fh:
            json.dump(doc, fh)

    def assert_refused(self, name):
        target = hostmodel.make_label()
        before = state(target)
        self.assertIs(symdoc.load(self.path, target), False, name)
        self.assertEqual(state(target), before, name)

    def test_numbers_out_of_range_are_refused(self):
        # Found by the .sym fuzzing loop: 1e999 reads as infinity and broke the digest check.
        for number in ("1e999", "-1e999"):
            data = ('{"format": "glyphora-sym", "version": 1, "caption": "A", "font": {}, '
                    '"effect": {"Effect.FontEffect.Alpha": %s}}' % number).encode()
            self.assertRaises(symdoc.EBadDocument, symdoc.parse, data)

    def test_only_regular_files_are_read(self):
        # A FIFO named like a document must not block: it is refused at once, as a folder is.
        fifo = os.path.join(self.dir, "pipe.sym")
        os.mkfifo(fifo)
        results = []
        reader = threading.Thread(target=lambda: results.append(symdoc.load(fifo, hostmodel.make_label())),
                                  daemon=True)
        reader.start()
        reader.join(10)
        if reader.is_alive():
            # Unblock the reader so the test run can end, then fail.
            with open(fifo, "wb"):
                pass
            self.fail("loading a FIFO blocked")
        self.assertEqual(results, [False])
        self.assertIn("regular", symdoc.last_error)
        self.assertFalse(symdoc.load(self.dir, hostmodel.make_label()))

    def test_save_at_the_name_length_limit_leaves_no_temporary_file(self):
        longest = os.pathconf(self.dir, "PC_NAME_MAX")
        path = os.path.join(self.dir, "n" * (longest - 4) + ".sym")
        source = styled_label()
        self.assertTrue(symdoc.save(path, source, source.Caption))
        self.assertTrue(symdoc.save(path, source, source.Caption))  # replacing it too
        self.assertEqual(os.listdir(self.dir), [os.path.basename(path)])

    def test_bad_documents_are_refused_without_change(self):
        def setter(key, value):
            return lambda d: d.__setitem__(key, value)

        def effect(path, value):
            return lambda d: d["effect"].__setitem__(path, value)
        cases = [
            ("unknown version", setter("version", 4)),
            ("version as text", setter("version", "1")),
            ("other format", setter("format", "something-else")),
            ("caption not text", setter("caption", 5)),
            ("effect not an object", setter("effect", [])),
            ("unknown path", effect("Effect.FontEffect.Explode", 1)),
            ("path of another section", effect("Font.Name", "x")),
            ("out of range", effect("Effect.FontEffect.Shadow.OffsetX", 99)),
            ("stroke width out of range", effect("Effect.FontEffect.Stroke.Width", 0)),
            ("glow colour as text", effect("Effect.FontEffect.Glow.Color", "gold")),
            ("wrong type", effect("Effect.FontEffect.Outline", "yes")),
            ("bad enumeration", effect("Effect.Quality", "aqUltra")),
            ("bool for a number", effect("Effect.FontEffect.Alpha", True)),
            ("font name with control characters", lambda d: d["font"].__setitem__(
                "Font.Name", "a\nb")),
        ]
        for name, mutate in cases:
            with self.subTest(name):
                self.write_doc(mutate)
                self.assert_refused(name)

    def test_damaged_files_are_refused(self):
        symdoc.save(self.path, styled_label(), u"福")
        with open(self.path, "rb") as fh:
            good = fh.read()
        cases = [
            ("not JSON", b"{not json"),
            ("truncated", good[:len(good) // 2]),
            ("empty", b""),
            ("binary", os.urandom(300)),
            ("JSON list", b"[1, 2]"),
            ("NaN", good.replace(b'"Effect.FontEffect.Alpha": 100', b'"Effect.FontEffect.Alpha": NaN')),
            ("edited under the digest", good.replace(u"福".encode("utf-8"), u"禄".encode("utf-8"))),
            ("pickle", b"\x80\x04\x95\x05\x00\x00\x00\x00\x00\x00\x00\x8c\x01a\x94."),
            ("too large", b" " * (symdoc.MAX_BYTES + 10) + good),
            ("nested deeper than the parser goes", b"[" * 200000 + b"]" * 200000),
        ]
        for name, data in cases:
            with self.subTest(name):
                with open(self.path, "wb") as fh:
                    fh.write(data)
                self.assert_refused(name)
        self.assertIs(symdoc.load(os.path.join(self.dir, "absent.sym"), hostmodel.make_label()), False)

    def test_hand_written_document_without_digest(self):
        with open(self.path, "w", encoding="utf-8") as fh:
            json.dump({"format": "glyphora-sym", "version": 1, "caption": u"龙",
                       "effect": {"Effect.Quality": 0, "Effect.FontEffect.Shadow.Enabled": 1}}, fh)
        target = hostmodel.make_label()
        self.assertTrue(symdoc.load(self.path, target))
        self.assertEqual(target.Caption, u"龙")
        self.assertEqual(target.Effect.Quality, "aqHigh")
        self.assertIs(target.Effect.FontEffect.Shadow.Enabled, True)

    def test_typography_travels_and_older_documents_keep_the_defaults(self):
        source = styled_label()
        source.Caption = u"春回大地\n福满人间"
        source.Effect.Vertical = True
        source.Effect.LetterSpacing = 12
        source.Effect.LineSpacing = 140
        source.Effect.Warp.Style = "wsArc"
        source.Effect.Warp.Amount = -30
        self.assertTrue(symdoc.save(self.path, source, source.Caption))
        target = hostmodel.make_label()
        self.assertTrue(symdoc.load(self.path, target))
        self.assertEqual(state(target), state(source))
        self.assertEqual(target.Caption, u"春回大地\n福满人间")
        self.assertEqual((target.Effect.Warp.Style, target.Effect.Warp.Amount), ("wsArc", -30))
        # A version 2 document has no typography: laid over the start-up look, it is set flat again.
        with open(self.path, "w", encoding="utf-8") as fh:
            json.dump({"format": "glyphora-sym", "version": 2, "caption": u"龙",
                       "effect": {"Effect.Quality": "aqHigh"}}, fh)
        self.assertTrue(symdoc.load(self.path, target))
        self.assertEqual((target.Effect.Vertical, target.Effect.LetterSpacing, target.Effect.LineSpacing,
                          target.Effect.Warp.Style, target.Effect.Warp.Amount), (False, 0, 100, "wsNone", 0))
        for path, value in (("Effect.LineSpacing", 5), ("Effect.Warp.Style", "wsTwist"),
                            ("Effect.LetterSpacing", 99999), ("Effect.Vertical", "yes")):
            with self.subTest(path):
                with self.assertRaises(labelstate.EBadValue):
                    labelstate.check_value(path, value)

    def test_host_failure_while_applying_restores_label(self):
        symdoc.save(self.path, styled_label(), u"福")
        target = hostmodel.make_label()
        before = state(target)
        broken = target.Effect.FontEffect.Gradual
        object.__setattr__(broken, "_enums", {"Style": []})  # the host refuses every style
        self.assertIs(symdoc.load(self.path, target), False)
        self.assertEqual(state(target), before)

    # --- documents that carry their pictures, laid over the start-up look --------------------

    TEXTURE = "Effect.FontEffect.Texture.Picture"
    BACKGROUND = "Effect.BackGround"
    # The smallest files of two kinds; the host's decoders check them for real in the window tests.
    PNG = b"\x89PNG\r\n\x1a\n" + b"\x00" * 40
    JPEG = b"\xff\xd8\xff\xe0" + b"\x11" * 300

    def pictured_label(self):
        label = styled_label()
        label.Effect.FontEffect.Texture.Enabled = True
        label.SetPictureData(self.TEXTURE, self.JPEG, "paper.jpg")
        label.SetPictureData(self.BACKGROUND, self.PNG, "silk.png")
        return label

    def test_pictures_travel_inside_the_document(self):
        source = self.pictured_label()
        symdoc.save(self.path, source, source.Caption)
        with open(self.path, "rb") as fh:
            doc = json.loads(fh.read().decode("utf-8"))
        self.assertEqual(doc["version"], 3)
        self.assertEqual(doc["pictures"][self.TEXTURE]["kind"], "jpeg")
        self.assertEqual(doc["pictures"][self.BACKGROUND]["name"], "silk.png")
        target = hostmodel.make_label()
        self.assertTrue(symdoc.load(self.path, target))
        self.assertEqual(target.PictureData(self.TEXTURE), (self.JPEG, "paper.jpg"))
        self.assertEqual(target.PictureData(self.BACKGROUND), (self.PNG, "silk.png"))
        self.assertIs(target.Effect.FontEffect.Texture.Picture, True)
        self.assertEqual(state(target), state(source))

    def test_a_document_replaces_the_whole_design(self):
        # Opened after a design with pictures and many effects, a document that lists only a few
        # values shows those over the start-up look: nothing of the design before stays.
        symdoc.set_base(labelstate.read_state(hostmodel.make_label(), labelstate.DESIGN_PATHS))
        try:
            target = self.pictured_label()
            with open(self.path, "w", encoding="utf-8") as fh:
                json.dump({"format": "glyphora-sym", "version": 1, "caption": u"龙",
                           "effect": {"Effect.FontEffect.Blur": 5}}, fh)
            self.assertTrue(symdoc.load(self.path, target))
            fresh = hostmodel.make_label()
            fresh.Caption = u"龙"
            fresh.Effect.FontEffect.Blur = 5
            self.assertEqual(state(target), state(fresh))
            self.assertIsNone(target.PictureData(self.TEXTURE))
            self.assertIsNone(target.PictureData(self.BACKGROUND))
            self.assertIs(target.Effect.BackGround, False)
        finally:
            symdoc.set_base(None)

    def test_bad_pictures_refuse_the_whole_document(self):
        def picture(**entry):
            def mutate(d):
                good = {"name": "p.jpg", "kind": "jpeg",
                        "data": base64.b64encode(self.JPEG).decode("ascii")}
                good.update(entry)
                d["pictures"] = {self.TEXTURE: good}
            return mutate
        too_long = "A" * ((symdoc.MAX_PICTURE_BYTES + 2) // 3 * 4 + 4)
        cases = [
            ("not base64", picture(data="not base64!")),
            ("kind that is not the data's", picture(kind="png")),
            ("unknown kind", picture(kind="gif")),
            ("data of no picture kind", picture(data=base64.b64encode(b"GIF89a....").decode())),
            ("empty data", picture(data="")),
            ("name with a folder", picture(name="../../etc/passwd")),
            ("name with control characters", picture(name="a\nb")),
            ("larger than a document may carry", picture(data=too_long)),
            ("not a picture path", lambda d: d.__setitem__("pictures", {"Effect.BackColor": None})),
            ("pictures not an object", lambda d: d.__setitem__("pictures", [])),
            ("pictures in a version 1 document", lambda d: (d.__setitem__("version", 1),
                                                            d.__setitem__("pictures", {}))),
        ]
        for name, mutate in cases:
            with self.subTest(name):
                self.write_doc(mutate)
                target = self.pictured_label()
                before = (state(target), target.PictureData(self.TEXTURE))
                self.assertIs(symdoc.load(self.path, target), False, name)
                self.assertEqual((state(target), target.PictureData(self.TEXTURE)), before, name)
                self.assertTrue(symdoc.last_error, name)

    def test_a_picture_the_host_refuses_leaves_the_label_as_it_was(self):
        source = self.pictured_label()
        symdoc.save(self.path, source, source.Caption)
        target = hostmodel.make_label()
        target.SetPictureData(self.TEXTURE, self.PNG, "old.png")
        before = (state(target), target.PictureData(self.TEXTURE))

        def refuse(path, data, name):
            raise RuntimeError("Picture \"%s\" of 90000 x 90000 pixels needs 30 GiB" % name)
        object.__setattr__(target, "SetPictureData", refuse)
        self.assertIs(symdoc.load(self.path, target), False)
        self.assertIn("90000", symdoc.last_error)
        self.assertEqual((state(target), target.PictureData(self.TEXTURE)), before)

    def test_a_picture_too_large_to_carry_is_refused_on_save(self):
        label = styled_label()
        label.Effect.FontEffect.Texture._props["Picture"] = True  # held, but its file was not kept
        with self.assertRaises(symdoc.EBadDocument) as caught:
            symdoc.save(self.path, label, u"x")
        self.assertIn("texture picture", str(caught.exception))
        self.assertFalse(os.path.exists(self.path))

    def test_long_texts_are_written_as_json_writes_them(self):
        # Pictures' base64 goes around the JSON encoder for speed; the text must stay the encoder's.
        tricky = {"blob": "QUJD" * 3000, "list": ["B" * 5000, "xyz"], "quotes": 'x"' * 3000,
                  "backslashes": "a\\" * 3000, "control": "a\x01" * 3000, "unicode": u"福" * 5000,
                  "token-like": "glyphora-blob-0", "caption": u'"quoted" 福'}
        for options in ({"indent": 1, "sort_keys": True, "ensure_ascii": False},
                        {"sort_keys": True, "ensure_ascii": False, "separators": (",", ":")}):
            with self.subTest(options=options):
                self.assertEqual(symdigest.dumps(tricky, **options), json.dumps(tricky, **options))

    def test_extract_filename(self):
        cases = [("/home/u/docs/福.sym", u"福"), ("a.b.sym", "a.b"), ("/x/noext", "noext"),
                 ("/x/.hidden", ".hidden"), (b"/x/bytes.sym", "bytes"), ("", "")]
        for path, title in cases:
            with self.subTest(path=path):
                self.assertEqual(symdoc.extract_filename(path), title)


class CryptoScriptTest(unittest.TestCase):
    def test_console_helpers(self):
        ns = support.load_script("crypto")
        path = os.path.join(tempfile.mkdtemp(dir=os.environ["XDG_CACHE_HOME"]), "a.sym")
        symdoc.save(path, styled_label(), u"福")
        self.assertTrue(ns["SymFileDigest"](path).startswith("sha256:"))
        self.assertIs(ns["VerifySymFile"](path), True)
        with open(path, "rb") as fh:
            data = fh.read()
        with open(path, "wb") as fh:
            fh.write(data.replace(b'"aqLow"', b'"aqHigh"'))
        self.assertIs(ns["VerifySymFile"](path), False)
        self.assertIs(ns["VerifySymFile"](path + ".missing"), False)
        with open(path, "wb") as fh:
            fh.write(b"[" * 200000 + b"]" * 200000)
        self.assertIs(ns["VerifySymFile"](path), False)
        self.assertEqual(ns["SymFileDigest"](path), "")


class TempFilesTest(unittest.TestCase):
    def test_created_private_and_listed(self):
        before = tempfiles.get_temp_files()
        a = tempfiles.get_temp_file_name(".bmp")
        b = tempfiles.get_temp_file_name("png")
        self.assertNotEqual(a, b)
        for path in (a, b):
            self.assertTrue(os.path.isfile(path))
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
            self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(path)).st_mode), 0o700)
        self.assertTrue(a.endswith(".bmp") and b.endswith(".png"))
        listed = tempfiles.get_temp_files()
        self.assertIsInstance(listed, list)
        self.assertEqual(listed, before + [a, b])

    def test_suffix_cannot_escape_the_folder(self):
        for suffix in ("/../../etc/passwd", "../x", ".a/b", "\x00", None, 5, ".toolongsuffix12345"):
            with self.subTest(suffix=suffix):
                path = tempfiles.get_temp_file_name(suffix)
                folder = os.path.dirname(path)
                self.assertTrue(os.path.isfile(path))
                self.assertEqual(os.path.basename(folder), "tmp")
                self.assertNotIn("..", os.path.basename(path))


class VendorTreeTest(unittest.TestCase):
    def test_structure(self):
        nodes = vtsymbols.g_SymbolTree.nodes
        self.assertGreaterEqual(len(nodes), 10)
        for i in range(len(nodes)):
            node = vtsymbols.get_parent_node(i)
            self.assertIsInstance(node.text, str)
            self.assertTrue(node.chinese)
            self.assertGreater(len(node.childrens), 0)
            for j in range(len(node.childrens)):
                child = vtsymbols.get_child_node(node, j)
                self.assertTrue(child.text and child.chinese)
                self.assertEqual(len(child.childrens), 0)
            self.assertIsNone(vtsymbols.get_child_node(node, len(node.childrens)))
        self.assertIsNone(vtsymbols.get_parent_node(len(nodes)))
        self.assertIsNone(vtsymbols.get_parent_node(-1))
        self.assertIsNone(vtsymbols.get_child_node(None, 0))

    def test_content(self):
        by_text = dict((n.text, n) for n in vtsymbols.g_SymbolTree.nodes)
        zodiac = "".join(c.chinese for c in by_text["Zodiac animals"].childrens)
        self.assertEqual(zodiac, u"鼠牛虎兔龙蛇马羊猴鸡狗猪")
        self.assertEqual("".join(c.chinese for c in by_text["Five elements"].childrens), u"金木水火土")
        festivals = [c.chinese for c in by_text["Festivals"].childrens]
        for name in (u"春节", u"中秋", u"端午", u"元宵"):
            self.assertIn(name, festivals)
        self.assertIn(u"囍", [c.chinese for c in by_text["Blessings"].childrens])

    def test_symbols_are_in_the_character_data(self):
        support.cache_for("unihan")
        import unihan_data
        for node in vtsymbols.g_SymbolTree.nodes:
            for child in node.childrens:
                for ch in child.chinese:
                    mandarin, _meaning = unihan_data.char_info(ch)
                    self.assertTrue(mandarin, u"%s %s" % (child.text, ch))


if __name__ == "__main__":
    unittest.main()
