# -*- coding: utf-8 -*-
"""The vendor's symbol tree: a hand-picked, two-level collection of symbols.

The host reads it lazily: len(g_SymbolTree.nodes), get_parent_node(i),
get_child_node(node, i), and on each node ``childrens``, ``text`` (the English
label shown in the tree) and ``chinese`` (the symbol put into the preview).
"""


class SymbolNode(object):
    __slots__ = ("text", "chinese", "childrens")

    def __init__(self, text, chinese, childrens=()):
        self.text = text
        self.chinese = chinese
        self.childrens = tuple(childrens)

    def __repr__(self):
        return "SymbolNode(%r, %r, %d children)" % (self.text, self.chinese, len(self.childrens))


class SymbolTree(object):
    def __init__(self, nodes):
        self.nodes = tuple(nodes)


def _group(text, chinese, items):
    return SymbolNode(text, chinese, [SymbolNode(t, c) for t, c in items])


_TREE = [
    _group("Festivals", "节日", [
        ("Spring Festival", "春节"), ("Lantern Festival", "元宵"), ("Qingming Festival", "清明"),
        ("Dragon Boat Festival", "端午"), ("Double Seventh Festival", "七夕"),
        ("Mid-Autumn Festival", "中秋"), ("Double Ninth Festival", "重阳"),
        ("Laba Festival", "腊八"), ("New Year's Eve", "除夕"), ("New Year's Day", "元旦"),
    ]),
    _group("Zodiac animals", "生肖", [
        ("Rat", "鼠"), ("Ox", "牛"), ("Tiger", "虎"), ("Rabbit", "兔"), ("Dragon", "龙"),
        ("Snake", "蛇"), ("Horse", "马"), ("Goat", "羊"), ("Monkey", "猴"), ("Rooster", "鸡"),
        ("Dog", "狗"), ("Pig", "猪"),
    ]),
    _group("Five elements", "五行", [
        ("Metal", "金"), ("Wood", "木"), ("Water", "水"), ("Fire", "火"), ("Earth", "土"),
    ]),
    _group("Virtues", "美德", [
        ("Benevolence", "仁"), ("Righteousness", "义"), ("Propriety", "礼"), ("Wisdom", "智"),
        ("Fidelity", "信"), ("Loyalty", "忠"), ("Filial piety", "孝"), ("Integrity", "廉"),
        ("Sense of shame", "耻"), ("Courage", "勇"), ("Harmony", "和"), ("Virtue", "德"),
    ]),
    _group("Blessings", "吉祥", [
        ("Good fortune", "福"), ("Prosperity", "禄"), ("Longevity", "寿"), ("Joy", "喜"),
        ("Wealth", "财"), ("Double happiness", "囍"), ("Good luck", "吉"), ("Good omen", "祥"),
        ("Peace", "安"), ("Health", "康"), ("Fortune and longevity", "福寿"),
        ("Wishing you prosperity", "恭喜发财"), ("Peace all year round", "岁岁平安"),
    ]),
    _group("Seasons", "四季", [
        ("Spring", "春"), ("Summer", "夏"), ("Autumn", "秋"), ("Winter", "冬"),
    ]),
    _group("Numbers", "数字", [
        ("One", "一"), ("Two", "二"), ("Three", "三"), ("Four", "四"), ("Five", "五"),
        ("Six", "六"), ("Seven", "七"), ("Eight", "八"), ("Nine", "九"), ("Ten", "十"),
        ("Hundred", "百"), ("Thousand", "千"), ("Ten thousand", "万"), ("Hundred million", "亿"),
    ]),
    _group("Financial numerals", "大写数字", [
        ("One", "壹"), ("Two", "贰"), ("Three", "叁"), ("Four", "肆"), ("Five", "伍"),
        ("Six", "陆"), ("Seven", "柒"), ("Eight", "捌"), ("Nine", "玖"), ("Ten", "拾"),
        ("Hundred", "佰"), ("Thousand", "仟"),
    ]),
    _group("Colours", "颜色", [
        ("Red", "红"), ("Orange", "橙"), ("Yellow", "黄"), ("Green", "绿"), ("Blue-green", "青"),
        ("Blue", "蓝"), ("Purple", "紫"), ("White", "白"), ("Black", "黑"), ("Grey", "灰"),
        ("Gold", "金"), ("Pink", "粉"),
    ]),
    _group("Heavenly stems", "天干", [
        ("Jia", "甲"), ("Yi", "乙"), ("Bing", "丙"), ("Ding", "丁"), ("Wu", "戊"),
        ("Ji", "己"), ("Geng", "庚"), ("Xin", "辛"), ("Ren", "壬"), ("Gui", "癸"),
    ]),
    _group("Earthly branches", "地支", [
        ("Zi", "子"), ("Chou", "丑"), ("Yin", "寅"), ("Mao", "卯"), ("Chen", "辰"), ("Si", "巳"),
        ("Wu", "午"), ("Wei", "未"), ("Shen", "申"), ("You", "酉"), ("Xu", "戌"), ("Hai", "亥"),
    ]),
    _group("Nature", "自然", [
        ("Sun", "日"), ("Moon", "月"), ("Star", "星"), ("Mountain", "山"), ("River", "川"),
        ("Wind", "风"), ("Cloud", "云"), ("Rain", "雨"), ("Snow", "雪"), ("Sky", "天"),
        ("Sea", "海"), ("Stone", "石"),
    ]),
    _group("Plants", "花木", [
        ("Flower", "花"), ("Plum blossom", "梅"), ("Orchid", "兰"), ("Bamboo", "竹"),
        ("Chrysanthemum", "菊"), ("Pine", "松"), ("Lotus", "莲"), ("Peony", "牡丹"),
    ]),
    _group("Directions", "方位", [
        ("East", "东"), ("South", "南"), ("West", "西"), ("North", "北"), ("Centre", "中"),
        ("Up", "上"), ("Down", "下"), ("Left", "左"), ("Right", "右"),
    ]),
    _group("Four arts", "琴棋书画", [
        ("Zither", "琴"), ("Chess", "棋"), ("Calligraphy", "书"), ("Painting", "画"),
    ]),
    _group("Love", "爱情", [
        ("Love", "爱"), ("Affection", "情"), ("Heart", "心"), ("Destiny", "缘"),
        ("Forever", "永"), ("Together forever", "永结同心"),
    ]),
    _group("Martial arts", "武术", [
        ("Martial", "武"), ("Zen", "禅"), ("The Way", "道"), ("Qi", "气"), ("Strength", "力"),
        ("Calm", "静"), ("Dragon and tiger", "龙虎"),
    ]),
]

g_SymbolTree = SymbolTree(_TREE)


def get_parent_node(index):
    """Top-level node INDEX (from 0), or None when there is none."""
    nodes = g_SymbolTree.nodes
    if isinstance(index, int) and 0 <= index < len(nodes):
        return nodes[index]
    return None


def get_child_node(node, index):
    """Child INDEX (from 0) of NODE, or None when NODE or the child is missing."""
    if node is None:
        return None
    children = getattr(node, "childrens", ())
    if isinstance(index, int) and 0 <= index < len(children):
        return children[index]
    return None
