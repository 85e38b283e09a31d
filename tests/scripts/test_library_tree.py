"""The library tree: the host's insertion-point model and the tree the scripts
build through it."""

import unittest

import support
import hostmodel
import symbol_library
import unihan_data


def shape(tree):
    """The tree as nested (caption, [children]) tuples."""
    def rec(nodes):
        return [(n.caption, rec(n.children)) for n in nodes]
    return rec(tree.roots)


class HostTreeModelTest(unittest.TestCase):
    """The fixture itself must behave as the host does, or the tests below mean nothing."""

    @staticmethod
    def run_calls(calls):
        tree = hostmodel.TTreeModel()
        for call in calls:
            if call == "up":
                tree.NodeMoveUp()
            else:
                kind, caption = call
                fn = tree.AddNode if kind == "add" else tree.AddSubNode
                fn(caption, caption, "", "")
        return tree

    def test_typical_sequence(self):
        tree = self.run_calls([("add", "A"), ("sub", "A1"), ("add", "A2"), "up",
                               ("add", "B"), ("sub", "B1")])
        self.assertEqual(shape(tree), [("A", [("A1", []), ("A2", [])]), ("B", [("B1", [])])])
        # two more NodeMoveUp: B current with A2 as "parent", then A2 current
        tree.NodeMoveUp()
        self.assertEqual((tree.current.caption, tree.current_parent.caption), ("B", "A2"))
        tree.NodeMoveUp()
        self.assertEqual(tree.current.caption, "A2")

    def test_edge_cases(self):
        cases = [
            ("first AddNode appends on top", [("add", "A"), ("add", "B")],
             [("A", []), ("B", [])]),
            ("first AddSubNode goes on top", [("sub", "A")], [("A", [])]),
            ("AddSubNode twice builds a grandchild", [("add", "A"), ("sub", "B"), ("sub", "C")],
             [("A", [("B", [("C", [])])])]),
            ("AddSubNode goes in front of existing children",
             [("add", "A"), ("sub", "A2"), "up", ("sub", "A1")],
             [("A", [("A1", []), ("A2", [])])]),
            ("AddSubNode after climbing to nothing goes first on top",
             [("add", "A"), ("sub", "A1"), "up", "up", ("sub", "Z")],
             [("Z", []), ("A", [("A1", [])])]),
        ]
        for name, calls, expected in cases:
            with self.subTest(name):
                self.assertEqual(shape(self.run_calls(calls)), expected)

    def test_wrong_arguments_change_nothing(self):
        tree = self.run_calls([("add", "A")])
        for args in [("a", "b", "c"), ("a", "b", "c", 4), ("a", "b", "c", "d", "e")]:
            tree.AddNode(*args)
            tree.AddSubNode(*args)
        self.assertEqual(shape(tree), [("A", [])])
        self.assertEqual(tree.current.caption, "A")


class ReplayTest(unittest.TestCase):
    def replay(self, rows):
        tree = hostmodel.TTreeModel()
        symbol_library.replay(rows, tree.AddNode, tree.AddSubNode, tree.NodeMoveUp)
        return tree

    def test_groups_become_two_levels(self):
        G, I = symbol_library.LEVEL_GROUP, symbol_library.LEVEL_ITEM

        def row(level, caption):
            return (level, caption, caption, "", "")
        cases = [
            ("three groups", [row(G, "A"), row(I, "a1"), row(I, "a2"), row(G, "B"), row(I, "b1"),
                              row(G, "C"), row(I, "c1"), row(I, "c2"), row(I, "c3")],
             [("A", [("a1", []), ("a2", [])]), ("B", [("b1", [])]),
              ("C", [("c1", []), ("c2", []), ("c3", [])])]),
            ("empty group in between", [row(G, "A"), row(I, "a1"), row(G, "B"), row(G, "C"),
                                        row(I, "c1")],
             [("A", [("a1", [])]), ("B", []), ("C", [("c1", [])])]),
            ("single group", [row(G, "A"), row(I, "a1")], [("A", [("a1", [])])]),
            ("nothing", [], []),
        ]
        for name, rows, expected in cases:
            with self.subTest(name):
                self.assertEqual(shape(self.replay(rows)), expected)


class LibraryContentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        support.cache_for("unihan")
        cls.tree = hostmodel.TTreeModel()
        symbol_library.replay(unihan_data.library_rows(), cls.tree.AddNode,
                              cls.tree.AddSubNode, cls.tree.NodeMoveUp)

    def test_tree_has_two_levels(self):
        depths = set(depth for depth, _node in self.tree.walk())
        self.assertEqual(depths, {0, 1})
        for group in self.tree.roots:
            self.assertTrue(group.children, group.caption)
            self.assertEqual(group.is_leaf, 0)
            self.assertTrue(all(c.is_leaf == 1 for c in group.children))

    def test_every_gb2312_character_is_in_the_tree_once(self):
        han = [n.symbol for depth, n in self.tree.walk()
               if depth == 1 and len(n.symbol) == 1 and 0x4E00 <= ord(n.symbol) <= 0x9FFF]
        self.assertEqual(len(han), 6763)
        self.assertEqual(len(set(han)), 6763)

    def find_group(self, prefix):
        for group in self.tree.roots:
            if group.caption.startswith(prefix):
                return group
        self.fail("no group %r in %r" % (prefix, [g.caption for g in self.tree.roots[:5]]))

    def test_radical_groups(self):
        mouth = self.find_group(u"口 ")
        self.assertIn("radical 30", mouth.caption)
        self.assertIn("3 strokes", mouth.caption)
        symbols = [c.symbol for c in mouth.children]
        self.assertIn(u"吃", symbols)
        self.assertEqual(symbols[0], u"口")  # no remaining strokes: the radical itself first
        # ordered by remaining strokes: 叫 (2) before 吃 (3) before 唱 (8)
        self.assertLess(symbols.index(u"叫"), symbols.index(u"吃"))
        self.assertLess(symbols.index(u"吃"), symbols.index(u"唱"))
        silk = self.find_group(u"糸")
        self.assertIn(u"纟", silk.caption)
        self.assertIn(u"红", [c.symbol for c in silk.children])

    def test_character_node_fields(self):
        spirit = self.find_group(u"示")
        node = [c for c in spirit.children if c.symbol == u"福"][0]
        self.assertEqual(node.caption, u"福 fú")
        self.assertEqual(node.pinyin, u"fú")
        self.assertIn("happiness", node.meaning)

    def test_symbol_groups(self):
        stars = self.find_group(u"★ Stars")
        black_star = [c for c in stars.children if c.symbol == u"★"][0]
        self.assertEqual(black_star.caption, u"★ black star")
        self.assertEqual(black_star.pinyin, "U+2605")
        self.assertEqual(black_star.meaning, "black star")
        for title, member in [("Zodiac signs", u"♈"), ("Chess", u"♔"), ("Card suits", u"♠"),
                              ("Yijing trigrams", u"☰"), ("Arrows", u"→"), ("Currency", u"¥"),
                              ("Box drawing", u"┼"), ("Hearts", u"♥")]:
            with self.subTest(title):
                group = [g for g in self.tree.roots if g.caption.endswith(" " + title)]
                self.assertEqual(len(group), 1, title)
                self.assertIn(member, [c.symbol for c in group[0].children])


if __name__ == "__main__":
    unittest.main()


class NeverABoxTest(unittest.TestCase):
    # The symbols the library offered that showed as boxes before a symbol face was installed.
    DINGBATS = (0x2702, 0x2705, 0x270A, 0x2728, 0x274C, 0x2753)

    def test_an_installed_face_covers_the_symbol_blocks(self):
        covered = symbol_library.installed_coverage()
        self.assertIsNotNone(covered, "fontconfig could not be asked")
        missing = ["U+%04X" % cp for cp in self.DINGBATS if cp not in covered]
        self.assertEqual(missing, [])

    def test_characters_no_face_covers_are_left_out(self):
        names = {0x2700: "BLACK SAFETY SCISSORS", 0x2702: "BLACK SCISSORS", 0x273F: "BLACK FLORETTE",
                 0x2705: "WHITE HEAVY CHECK MARK"}
        rows = symbol_library.symbol_rows(names, covered={0x2702, 0x2705})
        items = [r[2] for r in rows if r[0] == symbol_library.LEVEL_ITEM]
        self.assertEqual(items, [chr(0x2702), chr(0x2705)])
        group = [r for r in rows if r[0] == symbol_library.LEVEL_GROUP][0]
        self.assertEqual(group[2], chr(0x2702))  # the group's sign is one that can be drawn
        # Without coverage information nothing is left out.
        everything = symbol_library.symbol_rows(names)
        self.assertEqual(len([r for r in everything if r[0] == symbol_library.LEVEL_ITEM]), 4)
