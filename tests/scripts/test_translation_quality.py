"""What a new user gets from the real dictionary: first answers for common
English words however they are typed, no rare character near the top while a
common word answers, and native readings of words with polyphonic characters.
These need the full CC-CEDICT file and the word frequency list."""

import unittest

import support
import app_paths
import dictionary
import english_lemma
import pinyin_simple
import unihan_data

# English as people type it, with the first answers a native speaker accepts.
FIRST_ANSWERS = [
    ("love", "爱"), ("loves", "爱"), ("loved", "爱"), ("loving", "爱 慈爱 亲爱"), ("Love", "爱"),
    ("dog", "狗"), ("dogs", "狗"), ("DOGS", "狗"), ("cat", "猫"), ("cats", "猫"),
    ("friend", "朋友 友"), ("friends", "朋友 友"), ("dream", "梦 梦想"), ("dreams", "梦 梦想"),
    ("dragon", "龙"), ("dragons", "龙"), ("tiger", "虎 老虎"), ("horse", "马"), ("horses", "马"),
    ("bird", "鸟"), ("birds", "鸟 鸟类"), ("fish", "鱼"), ("water", "水"), ("fire", "火"),
    ("mountain", "山"), ("mountains", "山"), ("river", "河 江"), ("tree", "树"), ("trees", "树"),
    ("flower", "花"), ("flowers", "花"), ("moon", "月 月亮"), ("sun", "太阳 日"),
    ("star", "星 星星"), ("stars", "星 星星"), ("sky", "天 天空"), ("peace", "和平 和 平安"),
    ("harmony", "和谐 和"), ("strength", "力 力量"), ("courage", "勇气 勇 胆量"),
    ("hope", "希望"), ("happiness", "幸福 福 喜"), ("happy", "快乐 高兴 幸福"),
    ("luck", "运气 福 运"), ("family", "家 家庭"), ("home", "家"), ("life", "生命 生活 命"),
    ("death", "死 死亡"), ("wisdom", "智慧 智"), ("beauty", "美 美丽"), ("beautiful", "美丽 美"),
    ("strong", "强 强大"), ("warrior", "战士 勇士 武士"), ("soul", "灵魂 魂"),
    ("spirit", "精神 灵 神"), ("heart", "心"), ("mother", "母亲 妈妈 母"),
    ("father", "父亲 爸爸 父"), ("brother", "兄弟 哥哥"), ("sister", "姐妹 姐姐"),
    ("children", "孩子 儿童 子女"), ("eating", "吃"), ("running", "跑 跑步"),
    ("swimming", "游泳"), ("singing", "唱 唱歌"), ("walked", "走 步行"), ("jumped", "跳"),
    ("cried", "哭"), ("laughed", "笑"), ("kings", "王 国王"), ("books", "书"),
    ("teacher", "老师 教师"), ("red", "红 红色"), ("black", "黑 黑色"), ("white", "白 白色"),
    ("faith", "信仰 信念 信"), ("freedom", "自由"), ("honor", "荣誉 荣耀"),
    ("loyalty", "忠诚 忠 忠心"), ("patience", "耐心 忍耐"), ("good luck", "好运 吉"),
    ("double happiness", "囍 双喜"), ("forever", "永远"), ("eternal", "永恒 永远"),
]
# Rows whose first answer is not yet one of those accepted (what comes instead
# is in the closing figures); every other row must hold.
KNOWN_MISSES = {"tree", "trees", "strength", "beauty", "soul", "teacher", "faith", "good luck"}
LEAST_SHARE = 0.85

# Words read by their own reading, and particles after a verb or at the end.
READINGS = [
    ("银行", "yínháng"), ("行长", "hángzhǎng"), ("行人", "xíngrén"), ("长大", "zhǎngdà"),
    ("长城", "chángchéng"), ("成长", "chéngzhǎng"), ("长安", "cháng'ān"), ("重要", "zhòngyào"),
    ("重新", "chóngxīn"), ("重庆", "chóngqìng"), ("快乐", "kuàilè"), ("音乐", "yīnyuè"),
    ("睡觉", "shuìjiào"), ("觉得", "juéde"), ("还是", "háishi"), ("朝代", "cháodài"),
    ("传记", "zhuànjì"), ("传说", "chuánshuō"), ("教书", "jiāoshū"), ("教育", "jiàoyù"),
    ("了解", "liǎojiě"), ("的确", "díquè"), ("目的", "mùdì"), ("得到", "dédào"),
    ("着急", "zháojí"), ("数学", "shùxué"), ("调查", "diàochá"), ("空调", "kōngtiáo"),
    ("为了", "wèile"), ("因为", "yīnwèi"), ("中奖", "zhòngjiǎng"), ("爱好", "àihào"),
    ("种子", "zhǒngzi"), ("种地", "zhòngdì"), ("首都", "shǒudū"), ("差不多", "chàbuduō"),
    ("暖和", "nuǎnhuo"), ("西安", "xī'ān"),
    ("福到了", "fú dào le"), ("银行行长", "yínháng hángzhǎng"), ("长大了", "zhǎngdà le"),
    ("跑得快", "pǎo de kuài"), ("看着我", "kàn zhe wǒ"), ("我的", "wǒ de"),
    ("音乐让我快乐", "yīnyuè ràng wǒ kuàilè"), ("重新开始", "chóngxīn kāishǐ"),
]


def _level1(text):
    """All characters of TEXT are GB2312 level 1, the characters in common use."""
    conn = unihan_data.connection()
    for ch in text:
        row = conn.execute("SELECT gb0 FROM chars WHERE cp=?", (ord(ch),)).fetchone()
        if row is None or row[0] is None or row[0] // 100 >= 56:
            return False
    return True


class RealDictionary(object):
    def setUp(self):
        if support.cache_for("real") is None:
            self.skipTest("no CC-CEDICT file fetched")
        if app_paths.find_word_counts() is None:
            self.skipTest("no word frequency list (python3-jieba)")


class FirstAnswerTest(RealDictionary, unittest.TestCase):
    def test_first_answers_of_common_words(self):
        misses = []
        for word, accepted in FIRST_ANSWERS:
            first = (dictionary.GetWords(word) or ["-"])[0]
            if first not in accepted.split():
                misses.append("%s -> %s" % (word, first))
            if word not in KNOWN_MISSES:
                with self.subTest(word=word):
                    self.assertIn(first, accepted.split())
        share = 1 - len(misses) / len(FIRST_ANSWERS)
        print("\n[figure] first answers judged right: %d of %d (%.0f%%); misses: %s"
              % (len(FIRST_ANSWERS) - len(misses), len(FIRST_ANSWERS), 100 * share,
                 ", ".join(misses)))
        self.assertGreaterEqual(share, LEAST_SHARE)

    def test_inflected_forms_answer_as_their_base_word(self):
        cases = [("loves", "love"), ("loved", "love"), ("loving", "love"), ("dogs", "dog"),
                 ("running", "run"), ("dragons", "dragon"), ("cities", "city"),
                 ("wolves", "wolf"), ("married", "marry"), ("Cats", "cat"), ("HOPES", "hope")]
        for inflected, base in cases:
            with self.subTest(inflected=inflected):
                self.assertEqual(dictionary.GetWords(inflected)[:1], dictionary.GetWords(base)[:1])
                self.assertEqual(dictionary.AdvanceTranslate(inflected),
                                 dictionary.AdvanceTranslate(base))

    def test_phrases_first_for_several_words(self):
        # The whole phrase is an entry's gloss: it comes before words that merely
        # hold both words somewhere.
        words = dictionary.GetWords("double happiness")
        self.assertTrue(set(words[:2]) & {"囍", "双喜"}, words[:5])
        self.assertIn("好运", dictionary.GetWords("good luck")[:3])

    def test_no_rare_character_in_the_top_three_while_a_common_word_answers(self):
        queries = [w for w, _a in FIRST_ANSWERS] + [
            "harmony", "longevity", "peace", "snow", "wind", "rain", "light", "dark", "gold",
            "jade", "tea", "king", "queen", "ghost", "angel", "devil", "fox", "wolf", "snake",
            "monkey", "rabbit", "pig", "ox", "rooster", "sheep", "bear", "lion", "eagle"]
        # A rare word may stand among the first three only when no common word
        # is left below it to take its place (囍 after 双喜 and 喜饼, the only
        # common answers of "double happiness").
        for query in queries:
            words = dictionary.GetWords(query)
            with self.subTest(query=query):
                for k, w in enumerate(words[:3]):
                    if not _level1(w):
                        below = [v for v in words[k + 1:] if _level1(v)]
                        self.assertEqual(below, [], "%s: %s" % (query, " ".join(words[:6])))

    def test_suggestions_for_misspelt_words(self):
        cases = [("hapiness", "happiness"), ("strenght", "strength"), ("dragom", "dragon"),
                 ("famly", "family")]
        for typed, meant in cases:
            with self.subTest(typed=typed):
                self.assertEqual(dictionary.GetWords(typed), [])
                self.assertIn(meant, dictionary.Suggest(typed))
        self.assertEqual(dictionary.Suggest("love"), [], "a word with answers needs none")
        self.assertEqual(dictionary.Suggest("qxzqxzqxz"), [])


class PolyphonicReadingTest(RealDictionary, unittest.TestCase):
    def test_words_take_their_own_readings(self):
        for text, expected in READINGS:
            with self.subTest(text=text):
                self.assertEqual(pinyin_simple.reading(text), expected)

    def test_tone_numbers(self):
        cases = [("福到了", "fu2 dao4 le5"), ("银行行长", "yin2hang2 hang2zhang3"),
                 ("绿色", "lü4se4"), ("西安", "xi1an1")]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(pinyin_simple.reading(text, numbers=True), expected)

    def test_translations_carry_word_readings(self):
        rows = dictionary.Translate("bank")
        self.assertIn(("银行", "yínháng"), [(c, p) for c, p, _m in rows])


class LemmaTest(unittest.TestCase):
    VOCABULARY = {"love", "dog", "run", "hope", "stop", "walk", "wolf", "knife", "baby", "fly",
                  "box", "wish", "horse", "go", "tie", "lie", "play", "city", "marry", "new",
                  "even", "see", "die", "use", "us", "bless", "swim", "kiss", "miss", "child",
                  "wick", "ring"}

    def test_inflections_to_base_forms(self):
        cases = [("loves", "love"), ("loved", "love"), ("loving", "love"), ("dogs", "dog"),
                 ("running", "run"), ("hoped", "hope"), ("hoping", "hope"), ("stopped", "stop"),
                 ("walked", "walk"), ("wolves", "wolf"), ("knives", "knife"), ("babies", "baby"),
                 ("flies", "fly"), ("boxes", "box"), ("wishes", "wish"), ("horses", "horse"),
                 ("goes", "go"), ("went", "go"), ("ties", "tie"), ("playing", "play"),
                 ("cities", "city"), ("married", "marry"), ("dying", "die"), ("used", "use"),
                 ("swimming", "swim"), ("kisses", "kiss"), ("missed", "miss"),
                 ("children", "child"), ("dog's", "dog")]
        for word, base in cases:
            with self.subTest(word=word):
                self.assertEqual(english_lemma.lemma(word, self.VOCABULARY.__contains__), base)

    def test_words_that_only_look_inflected_stay(self):
        # A rule's candidate is ignored where the word is a word of its own or the
        # candidate is unknown.
        for word in ("news", "evening", "seed", "wicked", "string", "bus", "kiss", "glass",
                     "thing", "ring", "this", "during", "always", "dragonfly"):
            with self.subTest(word=word):
                self.assertEqual(english_lemma.lemma(word, self.VOCABULARY.__contains__), word)


if __name__ == "__main__":
    unittest.main()
