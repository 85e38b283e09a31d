"""The symbol library: what goes into the library tree and how it is handed to
the host.

The rows are computed once, when the data cache is built, and stored in build
order; at start-up the scripts replay them through the host's three tree
callbacks (see ``replay``).
"""

# Symbol groups taken from the Unicode character names. Each group is a
# caption, the symbol that stands for the group, a list of code point ranges,
# and optionally words that the name must contain (None takes every assigned
# character of the ranges).
SYMBOL_GROUPS = [
    ("Stars", 0x2605, [(0x2600, 0x27BF)], ("STAR", "ASTERISK", "SPARKLE")),
    ("Hearts", 0x2665, [(0x2600, 0x27BF)], ("HEART",)),
    ("Card suits", 0x2660, [(0x2660, 0x2667)], None),
    ("Chess", 0x2654, [(0x2654, 0x265F)], None),
    ("Weather and sky", 0x2600, [(0x2600, 0x2604), (0x2608, 0x2609), (0x2614, 0x2615),
                                 (0x263C, 0x263E), (0x26C4, 0x26C8), (0x2744, 0x2746)], None),
    ("Zodiac signs", 0x2648, [(0x2648, 0x2653)], None),
    ("Music", 0x266A, [(0x2669, 0x266F)], None),
    ("Yijing trigrams", 0x2630, [(0x2630, 0x2637)], None),
    ("Yijing hexagrams", 0x4DC0, [(0x4DC0, 0x4DFF)], None),
    ("Circled ideographs", 0x3293, [(0x3280, 0x32B0)], None),
    ("Arrows", 0x2192, [(0x2190, 0x21FF)], None),
    ("Mathematical operators", 0x2211, [(0x2200, 0x22FF)], None),
    ("Currency", 0x00A5, [(0x0024, 0x0024), (0x00A2, 0x00A5), (0x20A0, 0x20C0)], None),
    ("Geometric shapes", 0x25A0, [(0x25A0, 0x25FF)], None),
    ("Box drawing", 0x253C, [(0x2500, 0x257F)], None),
    ("Dingbats", 0x273F, [(0x2700, 0x27BF)], None),
]

LEVEL_GROUP = 0
LEVEL_ITEM = 1


def wanted_symbol_code_points():
    """Every code point that some symbol group may take (for reading UnicodeData)."""
    cps = set()
    for _caption, _icon, ranges, _words in SYMBOL_GROUPS:
        for lo, hi in ranges:
            cps.update(range(lo, hi + 1))
    return cps


def radical_caption(radical):
    forms = radical["char"]
    if radical.get("simplified"):
        forms += " " + radical["simplified"]
    strokes = radical["strokes"]
    return "%s (radical %d, %d stroke%s)" % (forms, radical["number"], strokes,
                                             "" if strokes == 1 else "s")


def radical_meaning(radical):
    name = radical.get("name") or ""
    if name:
        return "Kangxi radical %d: %s" % (radical["number"], name)
    return "Kangxi radical %d" % radical["number"]


def character_rows(gb_chars, radicals):
    """Rows for the GB2312 characters grouped by Kangxi radical.

    GB_CHARS: iterable of dicts with cp, char, radical, residual, mandarin,
    definition, gb0. RADICALS: dict number -> radical dict (char, number,
    strokes, name, simplified, pinyin, definition).
    Characters are ordered by remaining strokes, then by GB2312 code, which
    puts the common (level 1) characters of equal stroke count first.
    """
    groups = {}
    for c in gb_chars:
        groups.setdefault(c["radical"], []).append(c)
    rows = []
    for number in sorted(groups):
        members = sorted(groups[number], key=lambda c: (c["residual"], c["gb0"], c["cp"]))
        rad = radicals.get(number) or {"char": "?", "number": number, "strokes": 0}
        rows.append((LEVEL_GROUP, radical_caption(rad), rad["char"], rad.get("pinyin", ""),
                     radical_meaning(rad)))
        for c in members:
            pinyin = c["mandarin"] or ""
            caption = c["char"] + (" " + pinyin if pinyin else "")
            rows.append((LEVEL_ITEM, caption, c["char"], pinyin, c["definition"] or ""))
    return rows


def installed_coverage(fc_list="fc-list", timeout=20):
    """The set of code points some installed face covers, from one fc-list call
    (every face's charset as hex ranges); None when fontconfig cannot be asked,
    in which case nothing is left out."""
    import subprocess
    try:
        result = subprocess.run([fc_list, "--format", "%{charset}\n"], capture_output=True,
                                timeout=timeout, check=False)
    except (OSError, subprocess.SubprocessError):
        return None
    if result.returncode != 0:
        return None
    import bisect
    wanted = sorted(wanted_symbol_code_points())
    covered = set()
    for line in result.stdout.decode("ascii", "replace").splitlines():
        for item in line.split():
            lo, _sep, hi = item.partition("-")
            try:
                lo = int(lo, 16)
                hi = int(hi, 16) if hi else lo
            except ValueError:
                continue
            covered.update(wanted[bisect.bisect_left(wanted, lo):bisect.bisect_right(wanted, hi)])
    return covered


def symbol_rows(names, covered=None):
    """Rows for the symbol groups. NAMES: dict code point -> Unicode name.
    COVERED, when given, is the set of code points an installed face draws:
    the others would show as boxes and are left out."""
    rows = []
    for caption, icon, ranges, words in SYMBOL_GROUPS:
        members = []
        seen = set()
        for lo, hi in ranges:
            for cp in range(lo, hi + 1):
                name = names.get(cp)
                if not name or cp in seen:
                    continue
                if covered is not None and cp not in covered:
                    continue
                if words and not set(words) & set(name.split()):
                    continue
                seen.add(cp)
                members.append((cp, name))
        if not members:
            continue  # an empty group would leave the host's insertion point astray
        if covered is not None and icon not in covered:
            icon = members[0][0]  # the group's own sign must not be a box either
        rows.append((LEVEL_GROUP, "%s %s" % (chr(icon), caption), chr(icon), "", caption))
        for cp, name in members:
            low = name.lower()
            rows.append((LEVEL_ITEM, "%s %s" % (chr(cp), low), chr(cp), "U+%04X" % cp, low))
    return rows


def replay(rows, add_node, add_sub_node, node_move_up):
    """Build the two-level tree through the host's insertion-point callbacks.

    The host inserts AddNode after the current node and AddSubNode as the
    first child of the current node; NodeMoveUp makes the parent of the last
    AddSubNode current again. A group therefore goes in as AddNode(group),
    AddSubNode(first item), AddNode(next items)..., NodeMoveUp, after which the
    group is current and the next AddNode puts the next group behind it.
    A group without items gets no NodeMoveUp (there is nothing to climb from).
    Returns the number of nodes added.
    """
    count = 0
    in_group = False      # the current node is the group itself
    has_items = False     # the current node is an item of the group
    for level, caption, symbol, pinyin, meaning in rows:
        if level == LEVEL_GROUP:
            if has_items:
                node_move_up()
            add_node(caption, symbol, pinyin, meaning)
            in_group, has_items = True, False
        elif in_group and not has_items:
            add_sub_node(caption, symbol, pinyin, meaning)
            has_items = True
        else:
            # Items before any group land on the top level, which is what
            # AddNode does with no current node.
            add_node(caption, symbol, pinyin, meaning)
        count += 1
    if has_items:
        node_move_up()
    return count
