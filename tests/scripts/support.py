"""Shared set-up of the script tests: the script folders on the search path, a
private cache folder per test run, and the character data built once per
dictionary source."""

import atexit
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
SCRIPTS = os.path.join(REPO, "scripts")
LIBS = os.path.join(SCRIPTS, "Libs")
if LIBS not in sys.path:
    sys.path.insert(0, LIBS)
if HERE not in sys.path:
    sys.path.insert(0, HERE)

_root = tempfile.mkdtemp(prefix="glyphora-script-tests-")
atexit.register(shutil.rmtree, _root, True)
os.environ["XDG_CACHE_HOME"] = os.path.join(_root, "cache")
os.makedirs(os.environ["XDG_CACHE_HOME"])
os.environ.pop("XDG_RUNTIME_DIR", None)
# The tests choose their dictionary themselves; nothing from the caller's
# environment or program folder may slip in.
os.environ["GLYPHORA_CEDICT"] = ""

import unihan_data  # noqa: E402

# A few real CC-CEDICT lines: enough to show that the ranking puts the
# common word first and that proper-name readings lose to common ones.
CEDICT_FIXTURE = u"""\
# CC-CEDICT
# test fixture
% % [pa1] /percent (Tw)/
愛 爱 [ai4] /to love/to be fond of/to like/affection/to be inclined (to do sth)/to tend to (happen)/
寵 宠 [chong3] /to love/to pamper/to spoil/to favor/
喜好 喜好 [xi3 hao4] /to like/fond of/to prefer/to love/one's tastes/preference/
愛情 爱情 [ai4 qing2] /romance/love (romantic)/CL:個|个[ge4],份[fen4]/
情愛 情爱 [qing2 ai4] /affection/friendly feelings towards sb/love/
福 福 [Fu2] /surname Fu/abbr. for Fujian province 福建省[Fu2 jian4 sheng3]/
福 福 [fu2] /good fortune/happiness/luck/
幸福 幸福 [xing4 fu2] /happiness/happy/blessed/
冥福 冥福 [ming2 fu2] /afterlife happiness/
囍 囍 [xi3] /double happiness (similar to 喜喜)/symbol of good luck, esp. marriage/
中國 中国 [Zhong1 guo2] /China/
長城 长城 [Chang2 cheng2] /the Great Wall/
銀行 银行 [yin2 hang2] /bank/CL:家[jia1],個|个[ge4]/
行人 行人 [xing2 ren2] /pedestrian/traveler on foot/passer-by/official responsible for arranging audiences with the emperor/
手套 手套 [shou3 tao4] /glove/mitten/CL:雙|双[shuang1],隻|只[zhi1]/
"""

_dirs = {}


def cache_for(source):
    """Configure the shared data for SOURCE ("unihan", "fixture" or "real") and
    return its cache folder. "real" is None when no CC-CEDICT file is around."""
    cedict = None
    if source == "fixture":
        cedict = os.path.join(_root, "cedict_fixture.u8")
        if not os.path.exists(cedict):
            with open(cedict, "w", encoding="utf-8") as fh:
                fh.write(CEDICT_FIXTURE)
    elif source == "real":
        cedict = real_cedict()
        if cedict is None:
            return None
    folder = _dirs.get(source)
    if folder is None:
        folder = _dirs[source] = os.path.join(_root, "data-" + source)
        os.makedirs(folder)
        start, cpu = time.time(), time.process_time()
        unihan_data.configure(folder, None, cedict)
        unihan_data.connection()
        print("\n[figure] cold cache build (%s): %.2f s wall, %.2f s CPU"
              % (source, time.time() - start, time.process_time() - cpu))
    unihan_data.configure(folder, None, cedict)
    return folder


def real_cedict():
    """The full CC-CEDICT file when one has been fetched (tools/fetch-cedict.sh)."""
    for path in (os.environ.get("GLYPHORA_TEST_CEDICT", ""),
                 os.path.join(REPO, "third_party", "cedict", "cedict_ts.u8")):
        if path and os.path.isfile(path):
            return path
    return None


def load_script(name, namespace=None, crlf=True):
    """Run scripts/NAME.py the way the host does: its text, with CR LF line
    ends, executed in a __main__-like namespace."""
    with open(os.path.join(SCRIPTS, name + ".py"), "rb") as fh:
        text = fh.read().decode("ascii")
    if crlf:
        text = text.replace("\r\n", "\n").replace("\n", "\r\n")
    ns = namespace if namespace is not None else {"__name__": "__main__", "FontManager": object()}
    exec(compile(text, name, "exec"), ns)
    return ns
