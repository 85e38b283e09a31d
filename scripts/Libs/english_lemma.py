"""English words to their base form ("loves", "loved", "loving" -> "love";
"dogs" -> "dog"; "running" -> "run"; "wolves" -> "wolf"), so that a query
finds the glosses of the word however it is inflected.

The rules only propose candidates; a candidate counts when the vocabulary (the
words the dictionary's glosses use) knows it, so "news" does not become "new"
by accident of spelling unless a rule says so, and a word whose stem is no
English word stays as it is. Irregular forms and look-alikes ("evening" is
no form of "even") are listed.
"""

IRREGULAR = {
    # nouns
    "children": "child", "men": "man", "women": "woman", "people": "person", "mice": "mouse",
    "feet": "foot", "teeth": "tooth", "geese": "goose", "oxen": "ox", "lice": "louse",
    "dice": "die", "wolves": "wolf", "knives": "knife", "wives": "wife",
    "leaves": "leaf", "loaves": "loaf", "halves": "half", "thieves": "thief", "calves": "calf",
    "shelves": "shelf", "selves": "self", "elves": "elf", "heroes": "hero", "potatoes": "potato",
    "tomatoes": "tomato", "cacti": "cactus", "fungi": "fungus", "phenomena": "phenomenon",
    "criteria": "criterion",
    # verbs
    "am": "be", "is": "be", "are": "be", "was": "be", "were": "be", "been": "be", "being": "be",
    "has": "have", "had": "have", "having": "have", "does": "do", "did": "do", "done": "do",
    "went": "go", "gone": "go", "goes": "go", "ran": "run", "came": "come",
    "seen": "see", "ate": "eat", "eaten": "eat", "gave": "give", "given": "give", "took": "take",
    "taken": "take", "made": "make", "said": "say", "knew": "know", "known": "know",
    "thought": "think", "brought": "bring", "bought": "buy", "caught": "catch",
    "taught": "teach", "fought": "fight", "sought": "seek", "flew": "fly", "flown": "fly",
    "grew": "grow", "grown": "grow", "drew": "draw", "drawn": "draw", "threw": "throw",
    "thrown": "throw", "wrote": "write", "written": "write", "rode": "ride", "ridden": "ride",
    "risen": "rise", "spoke": "speak", "spoken": "speak", "broke": "break",
    "broken": "break", "chose": "choose", "chosen": "choose", "froze": "freeze",
    "frozen": "freeze", "stole": "steal", "stolen": "steal", "woke": "wake", "woken": "wake",
    "drove": "drive", "driven": "drive", "fallen": "fall",
    "kept": "keep", "slept": "sleep", "wept": "weep", "swept": "sweep",
    "lost": "lose", "meant": "mean", "met": "meet", "paid": "pay", "laid": "lay", "led": "lead",
    "fed": "feed", "fled": "flee", "held": "hold", "told": "tell", "sold": "sell",
    "won": "win", "sang": "sing", "sung": "sing",
    "rang": "ring", "rung": "ring", "swam": "swim", "swum": "swim", "began": "begin",
    "begun": "begin", "drank": "drink", "sank": "sink", "stood": "stand",
    "understood": "understand", "sat": "sit", "spent": "spend", "sent": "send", "built": "build",
    "lent": "lend", "bent": "bend", "heard": "hear", "wore": "wear", "worn": "wear",
    "tore": "tear", "torn": "tear", "shone": "shine",
    "struck": "strike", "stuck": "stick", "hung": "hang", "dug": "dig",
    "hid": "hide", "hidden": "hide", "bitten": "bite", "forgot": "forget",
    "forgotten": "forget", "forgave": "forgive", "forgiven": "forgive",
   
}

# Words that look inflected but are words of their own.
KEEP = frozenset("""
news series species means physics politics mathematics economics ethics athletics always
perhaps lens chaos alms thus plus bus gas yes us this his its hers ours yours theirs
evening morning ceiling during nothing something anything everything thing king ring sing
wing spring string bring swing sting sling cling fling pudding herring darling sibling
lightning earring seed need feed speed bleed breed weed deed greed steed creed indeed
hundred sacred naked wicked kindred bed red shed wed bred led fled sled
""".split())

_VOWELS = "aeiou"


def candidates(word):
    """Base forms WORD may come from, most likely first (WORD itself not included)."""
    w = word
    if w in IRREGULAR:
        return [IRREGULAR[w]]
    if w in KEEP or len(w) <= 3:
        return []
    if w.endswith("'s"):
        return [w[:-2]]
    out = []
    if w.endswith("s") and not w.endswith(("ss", "us", "is")):
        if w.endswith("ies") and len(w) > 4:
            out.append(w[:-3] + "y")
        if w.endswith("ves"):
            out += [w[:-3] + "f", w[:-3] + "fe"]
        out.append(w[:-1])
        if w.endswith("es"):
            out.append(w[:-2])
    elif w.endswith("ied") and len(w) > 4:
        out.append(w[:-3] + "y")
    elif w.endswith("ed"):
        stem = w[:-2]
        out += _stem_forms(stem)
    elif w.endswith("ing") and len(w) >= 5:
        stem = w[:-3]
        if w.endswith("ying"):
            out.append(w[:-4] + "ie")  # dying -> die
        if stem.endswith("y") or stem.endswith("ck"):
            out.append(stem)
        else:
            out += _stem_forms(stem)
    return [c for c in out if len(c) >= 2]


def _stem_forms(stem):
    """A stem left by -ed or -ing: hoped -> hope, stopped -> stop, walked -> walk."""
    if len(stem) == 2:
        return [stem + "e"]  # used -> use, aged -> age
    forms = []
    if len(stem) >= 3 and stem[-1] == stem[-2] and stem[-1] not in _VOWELS + "lsz":
        forms.append(stem[:-1])  # running -> run, stopped -> stop
    forms += [stem + "e", stem] if _wants_e(stem) else [stem, stem + "e"]
    return forms


def _wants_e(stem):
    # A consonant after a single vowel after a consonant ("lov", "hop", "smil")
    # usually lost an e; "walk", "jump", "play" did not.
    return (len(stem) >= 3 and stem[-1] not in _VOWELS + "wxy"
            and stem[-2] in _VOWELS and stem[-3] not in _VOWELS)


def lemma(word, known):
    """The base form of the lower-case WORD: the first candidate that KNOWN(word)
    accepts, else WORD itself. KNOWN is the vocabulary test."""
    for c in candidates(word):
        if known(c):
            return c
    return word
