// The vendor symbol tree and the translation panel against a real interpreter and small script
// modules that record what they are asked: which nodes are fetched when, what the panel lists.
#include "browse/TranslatePanel.h"
#include "browse/VendorTree.h"
#include "scripting/ScriptHost.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {
// Truncates any older file and ends the whole run through qFatal when the file can't be opened, so
// a missing fixture never shows up later as a puzzling import error. The file is closed when File
// goes out of scope, so its text is complete on disk before the host imports it.
void WriteText(const QString& Path, const QByteArray& Text) {
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(Path));
    File.write(Text);
}

// A vendor tree whose sequences count how often their length is asked for.
const char* const VendorFixture = R"PY(
calls = []

class Kids(tuple):
    def __len__(self):
        calls.append('len:' + self.owner)
        return tuple.__len__(self)

class Node(object):
    def __init__(self, text, chinese, kids=()):
        self.text = text
        self.chinese = chinese
        self.childrens = Kids(kids)
        self.childrens.owner = text

class Broken(object):
    childrens = ()
    chinese = 'x'
    @property
    def text(self):
        raise KeyError('no text here')

class Tree(object):
    pass

g_SymbolTree = Tree()

def make(nodes):
    g_SymbolTree.nodes = nodes
    del calls[:]

make([Node('Seasons', '四季', [Node('Spring', '春'), Node('Summer', '夏'), Node('Autumn', '秋')]),
      Node('Alone', '独'),
      Node('Empty text', '')])

def get_parent_node(index):
    calls.append('parent:%d' % index)
    nodes = g_SymbolTree.nodes
    return nodes[index] if 0 <= index < len(nodes) else None

def get_child_node(node, index):
    calls.append('child:%s:%d' % (node.text, index))
    return node.childrens[index] if node is not None else None
)PY";

// Each entry in answers pairs the best word with what GetWords returns: a list, a tuple, None or a
// bare number, so the panel meets every kind of answer. 'boom' has no entry: its best word comes
// back normally and GetWords then raises, which splits a translation in the middle. Suggest knows
// two words and answers an empty list for the rest.
const char* const TranslateFixture = R"PY(
calls = []
answers = {
    'love': ('爱', ['爱', '宠', '恋爱']),
    'none': ('', []),
    'nolist': ('', None),
    'bestonly': ('福', None),
    'tuple': ('', ('山', '水')),
    'single': ('', 42),
}

def AdvanceTranslate(word):
    calls.append('best:' + word)
    if word == 'boom':
        return '火'
    return answers.get(word, ('', []))[0]

def GetWords(word):
    calls.append('words:' + word)
    if word == 'boom':
        raise RuntimeError('dictionary unavailable')
    return answers.get(word, ('', []))[1]

def Suggest(word):
    calls.append('near:' + word)
    return {'lvoe': ['love', 'lore & more'], 'nolist': ['tuple']}.get(word, [])
)PY";
} // namespace

// One interpreter serves all the tests: initTestCase starts it and imports both fixture modules,
// and cleanupTestCase ends it. The modules' calls lists are therefore shared between tests, so a
// test that compares them must call ResetCalls first. Models, views and panels are made anew in
// each test.
class TestBrowsePanels : public QObject {
    Q_OBJECT
    QTemporaryDir FFolder;
    // Declared before FHost, so it is built first and destroyed after the host that was
    // constructed with it.
    TScriptHostEvents FEvents;
    std::unique_ptr<TScriptHost> FHost;
    TScriptObject FVendor, FTranslate;

    // Returns what the module has recorded since the last reset, in call order. Reading the
    // attribute runs none of the recording functions, so looking at the record doesn't change it.
    QStringList Calls(const TScriptObject& Module) {
        QStringList Result;
        // Kept in a named local so that the value lives through the whole loop over its array.
        const TScriptValue List = Module.GetAttr("calls").ToValue();
        for (const TScriptValue& V : List.AsArray()) Result << V.ToWideText();
        return Result;
    }
    // Empties the list in place; the module's functions go on appending to the same object.
    void ResetCalls(const TScriptObject& Module) { Module.GetAttr("calls").CallMethod("clear"); }

    // Wires the panel's three script calls to the translate fixture. The lambdas capture this, and
    // nothing is caught in them, so a failing script is left for the panel to handle.
    TTranslateScripts Scripts() {
        TTranslateScripts S;
        S.AdvanceTranslate = [this](const QString& W) {
            return FTranslate.CallMethod("AdvanceTranslate", {W}).ToWideText();
        };
        S.GetWords = [this](const QString& W) -> std::optional<QStringList> {
            const TScriptValue V = FTranslate.CallMethod("GetWords", {W}).ToValue();
            // Keeps "no list" apart from "an empty list": None for 'nolist' and 42 for 'single'
            // become nullopt, while [] for 'none' becomes an empty QStringList. A tuple has to
            // arrive as an Array too, since the 'tuple' row expects both of its words.
            if (V.Kind() != TScriptValue::TKind::Array) return std::nullopt;
            QStringList L;
            for (const TScriptValue& Item : V.AsArray()) L << Item.ToWideText();
            return L;
        };
        S.Suggest = [this](const QString& W) {
            QStringList L;
            const TScriptValue V = FTranslate.CallMethod("Suggest", {W}).ToValue();
            // Unlike GetWords, an answer that is no array simply gives no suggestions.
            if (V.Kind() == TScriptValue::TKind::Array)
                for (const TScriptValue& Item : V.AsArray())
                    L << Item.ToWideText();
            return L;
        };
        return S;
    }
    static QStringList Items(const QListWidget* List) {
        QStringList R;
        for (int K = 0; K < List->count(); ++K) R << List->item(K)->text();
        return R;
    }

private slots:
    // Qt Test runs this once before the first test. The folder and both modules must be on disk
    // before the imports, and QFile doesn't create missing folders, hence mkpath first.
    void initTestCase() {
        QVERIFY(FFolder.isValid());
        QDir(FFolder.path()).mkpath("Libs");
        WriteText(FFolder.path() + "/Libs/vtfixture.py", VendorFixture);
        WriteText(FFolder.path() + "/Libs/trfixture.py", TranslateFixture);
        TScriptHostOptions Options;
        Options.ProgramFolder = FFolder.path().toStdString();
        FHost = std::make_unique<TScriptHost>(FEvents, Options);
        FVendor = FHost->Import("vtfixture");
        FTranslate = FHost->Import("trfixture");
    }
    // The module references go before Finalize, because a Python object must not be released once
    // its interpreter has ended.
    void cleanupTestCase() {
        FVendor.Reset();
        FTranslate.Reset();
        FHost->Finalize();
    }

    // Follows the fixture's record step by step: the root count needs no node, the first read of a
    // row fetches that node, and the children wait for fetchMore.
    void VendorNodesAreFetchedOnFirstNeedOnly() {
        ResetCalls(FVendor);
        TVendorTreeModel Model;
        Model.SetModule(FVendor);
        QCOMPARE(Model.rowCount(), 3);
        QCOMPARE(Calls(FVendor), QStringList()); // the root count asks nothing of the nodes

        QCOMPARE(Model.data(Model.index(1, 0)).toString(), QString("Alone"));
        // The first read of row 1 fetches the node and takes its child count with it. The
        // hasChildren call and the second read below must then be answered from what the model
        // kept, so the record stays at these two entries.
        QCOMPARE(Calls(FVendor), QStringList({"parent:1", "len:Alone"}));
        QVERIFY(!Model.hasChildren(Model.index(1, 0))); // empty childrens: no expand button
        QCOMPARE(Model.data(Model.index(1, 0)).toString(), QString("Alone"));
        QCOMPARE(Calls(FVendor), QStringList({"parent:1", "len:Alone"}));

        // Expanding asks the child count once; the children come in index order as they are shown.
        ResetCalls(FVendor);
        const QModelIndex Seasons = Model.index(0, 0);
        QVERIFY(Model.hasChildren(Seasons));
        // Before fetching, hasChildren is already true while rowCount is still 0. That pair lets a
        // view draw the expand button without any child having been fetched.
        QCOMPARE(Model.rowCount(Seasons), 0);
        QVERIFY(Model.canFetchMore(Seasons));
        Model.fetchMore(Seasons);
        QVERIFY(!Model.canFetchMore(Seasons));
        QCOMPARE(Model.rowCount(Seasons), 3);
        QStringList Texts;
        for (int Row = 0; Row < 3; ++Row) Texts << Model.data(Model.index(Row, 0, Seasons)).toString();
        QCOMPARE(Texts, QStringList({"Spring", "Summer", "Autumn"}));
        // One length belongs to reading the node and the other to expanding it. Indexing the tuple
        // from 0 upwards doesn't go through Kids.__len__, so fetching the three children adds no
        // further length entries.
        QCOMPARE(Calls(FVendor), QStringList({"parent:0", "len:Seasons", "len:Seasons", "child:Seasons:0",
                                              "child:Seasons:1", "child:Seasons:2"}));
        // A repeated fetchMore must not insert the same three rows again.
        Model.fetchMore(Seasons);
        QCOMPARE(Model.rowCount(Seasons), 3);
        QVERIFY(!Model.hasChildren(Model.index(0, 0, Seasons))); // two levels only
    }

    void ViewAsksOnlyForWhatItShowsAndReportsPicksNotFocus() {
        TVendorTreeModel Model;
        Model.SetModule(FVendor);
        // Cleared after SetModule and before the view exists, so the record holds just what the
        // view causes.
        ResetCalls(FVendor);
        TVendorTreeView View(&Model);
        QSignalSpy Picks(&View, &TVendorTreeView::Picked);
        View.resize(200, 300);
        View.show();
        // Rows are read when the view lays out and paints itself, so the record means nothing
        // before the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&View));
        QVERIFY(!Calls(FVendor).filter("parent:").isEmpty());
        QVERIFY(Calls(FVendor).filter("child:").isEmpty()); // nothing is expanded yet

        View.expand(Model.index(0, 0));
        // Runs the event loop for a moment, so that layout and painting triggered by the expansion
        // happen before the record is read.
        QTest::qWait(20);
        QCOMPARE(Model.rowCount(Model.index(0, 0)), 3);
        // The same two lengths as without a view: one for the node, one for its expansion.
        // Collapsing and expanding again must leave the number at 2, since the children are kept.
        QCOMPARE(Calls(FVendor).filter("len:Seasons").size(), 2);
        View.collapse(Model.index(0, 0));
        View.expand(Model.index(0, 0));
        QTest::qWait(20);
        QCOMPARE(Calls(FVendor).filter("len:Seasons").size(), 2);

        // Focus alone (a panel that opens makes its first row current, arrows move it) picks nothing.
        View.setFocus();
        View.setCurrentIndex(Model.index(2, 0, Model.index(0, 0)));
        QTest::keyClick(&View, Qt::Key_Up);
        QCOMPARE(Picks.size(), 0);
        // A click, Enter and a double-click pick.
        const QModelIndex Autumn = Model.index(2, 0, Model.index(0, 0));
        // visualRect starts to the right of the indentation, so a point 12 pixels in and halfway
        // down falls on the row itself and not on its expand button.
        QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, View.visualRect(Autumn).topLeft() + QPoint(12, View.visualRect(Autumn).height() / 2));
        View.setCurrentIndex(Model.index(2, 0)); // a node whose symbol is empty empties the preview
        QTest::keyClick(&View, Qt::Key_Return);
        QCOMPARE(Picks.size(), 2);
        QCOMPARE(Picks[0][0].toString(), QString("秋"));
        QCOMPARE(Picks[1][0].toString(), QString(""));
    }

    void EmptyTreeAndBrokenNodes() {
        // saved lives in the interpreter's own namespace, which later ExecStatements calls share.
        // The last statement of this test puts the nodes back for the tests that follow.
        FHost->ExecStatements("import vtfixture\nsaved = vtfixture.g_SymbolTree.nodes\nvtfixture.make([])");
        TVendorTreeModel Empty;
        Empty.SetModule(FVendor);
        QCOMPARE(Empty.rowCount(), 0);
        QVERIFY(!Empty.hasChildren());

        // A node whose text raises: reported once, shown without text, not asked again on each paint.
        FHost->ExecStatements("vtfixture.make([vtfixture.Broken(), vtfixture.Node('Fine', 'f')])");
        TVendorTreeModel Model;
        QStringList Errors;
        // Set before any row is read, so the error raised by row 0 lands in Errors.
        Model.OnError = [&Errors](const QString& M) { Errors << M; };
        Model.SetModule(FVendor);
        QCOMPARE(Model.data(Model.index(0, 0)).toString(), QString());
        QCOMPARE(Model.data(Model.index(0, 0)).toString(), QString());
        QCOMPARE(Model.data(Model.index(1, 0)).toString(), QString("Fine"));
        // Gives a report that arrives through the event loop time to come in, so that a second one
        // would be counted as well.
        QTest::qWait(10);
        QCOMPARE(Errors.size(), 1);
        QVERIFY2(Errors[0].contains("no text here"), qPrintable(Errors[0]));
        FHost->ExecStatements("vtfixture.make(saved)");
    }

    void NodesReleaseTheirScriptObjects() {
        // sys.getrefcount also counts the references made by the evaluation itself, so the
        // absolute number says little. The test compares it with Before, which was measured the
        // same way.
        const auto RefCount = [this] { return FHost->EvalObject("sys.getrefcount(vtfixture.g_SymbolTree.nodes[0])")
                                          .ToValue().AsInteger(); };
        FHost->ExecStatements("import sys, vtfixture");
        const std::int64_t Before = RefCount();
        {
            TVendorTreeModel Model;
            Model.SetModule(FVendor);
            // Called for its effect: reading the row makes the model hold node 0, which raises the
            // count by one.
            Model.data(Model.index(0, 0));
            QCOMPARE(RefCount(), Before + 1);
            Model.Clear();
            QCOMPARE(RefCount(), Before);
            // The second round leaves the reference to the model's destructor, where the first one
            // gave it back through Clear.
            Model.SetModule(FVendor);
            Model.data(Model.index(0, 0));
            QCOMPARE(RefCount(), Before + 1);
        }
        QCOMPARE(RefCount(), Before);
    }

    void TranslateListsBestFirstAndCounts_data() {
        QTest::addColumn<QString>("Word");
        QTest::addColumn<QStringList>("Expected");
        QTest::addColumn<QString>("Label");
        // The best word goes in front of the list without removing duplicates: 爱 plus 爱, 宠, 恋爱
        // makes four items, and the label counts all four.
        QTest::newRow("best and three listed, duplicate kept")
            << "love" << QStringList({"爱", "爱", "宠", "恋爱"}) << "found 4";
        QTest::newRow("nothing") << "none" << QStringList() << "found 0";
        QTest::newRow("no best, None") << "nolist" << QStringList() << "found 0";
        QTest::newRow("best, None") << "bestonly" << QStringList({"福"}) << "found 1";
        QTest::newRow("tuple") << "tuple" << QStringList({"山", "水"}) << "found 2";
        QTest::newRow("single value is no list") << "single" << QStringList() << "found 0";
    }
    void TranslateListsBestFirstAndCounts() {
        QFETCH(QString, Word);
        QFETCH(QStringList, Expected);
        QFETCH(QString, Label);
        TTranslatePanel Panel;
        Panel.SetScripts(Scripts());
        // A leftover item shows whether the old list is cleared, even for words that find nothing.
        Panel.lbWordInfos->addItem("stale");
        Panel.edWord->setText(Word);
        Panel.DoTranslate();
        QCOMPARE(Items(Panel.lbWordInfos), Expected);
        QCOMPARE(Panel.laDictResult->text(), Label);
    }

    // With no word, the old items still go and the label still says 0, but none of the three
    // scripts is asked, not even for suggestions.
    void EmptyWordCallsNoScript() {
        TTranslatePanel Panel;
        Panel.SetScripts(Scripts());
        Panel.lbWordInfos->addItem("stale");
        ResetCalls(FTranslate);
        Panel.DoTranslate();
        QCOMPARE(Panel.lbWordInfos->count(), 0);
        QCOMPARE(Panel.laDictResult->text(), QString("found 0"));
        QCOMPARE(Calls(FTranslate), QStringList());
    }

    void EnterAndGoTranslateClickChooses() {
        TTranslatePanel Panel;
        Panel.SetScripts(Scripts());
        Panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Panel));
        QSignalSpy Chosen(&Panel, &TTranslatePanel::SymbolChosen);
        ResetCalls(FTranslate);
        Panel.edWord->setText("love");
        // Shift is held to show that a modifier doesn't stop Enter from translating.
        QTest::keyClick(Panel.edWord, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(Panel.lbWordInfos->count(), 4);
        Panel.edWord->setText("tuple");
        QTest::mouseClick(Panel.SpeedButton1, Qt::LeftButton);
        QCOMPARE(Items(Panel.lbWordInfos), QStringList({"山", "水"}));
        // Each translation asks for the best word first and the list second. There is no "near:"
        // entry, because both words found something.
        QCOMPARE(Calls(FTranslate), QStringList({"best:love", "words:love", "best:tuple", "words:tuple"}));
        QCOMPARE(Panel.edWord->text(), QString("tuple")); // the edit keeps its text after Enter

        // A click with nothing selected chooses nothing; a click on an item chooses it.
        Panel.lbWordInfos->clearSelection();
        // The signal below is emitted by hand with item 0 while nothing is selected or current. No
        // choice may follow, so the panel has to go by the list's state and not by the item the
        // signal carries.
        Panel.lbWordInfos->setCurrentItem(nullptr);
        emit Panel.lbWordInfos->itemClicked(Panel.lbWordInfos->item(0));
        QCOMPARE(Chosen.size(), 0);
        const QRect Second = Panel.lbWordInfos->visualItemRect(Panel.lbWordInfos->item(1));
        QTest::mouseClick(Panel.lbWordInfos->viewport(), Qt::LeftButton, {}, Second.center());
        QCOMPARE(Chosen.size(), 1);
        QCOMPARE(Chosen[0][0].toString(), QString("水"));
    }

    void NothingFoundOffersNearSpellings_data() {
        QTest::addColumn<QString>("Word");
        QTest::addColumn<QStringList>("Links");
        QTest::newRow("misspelt, empty list") << "lvoe" << QStringList({"love", "lore & more"});
        QTest::newRow("no list at all") << "nolist" << QStringList({"tuple"});
        QTest::newRow("nothing near") << "none" << QStringList();
        QTest::newRow("found something: not asked") << "love" << QStringList();
    }
    void NothingFoundOffersNearSpellings() {
        QFETCH(QString, Word);
        QFETCH(QStringList, Links);
        TTranslatePanel Panel;
        Panel.SetScripts(Scripts());
        // isVisible is false for a label in a window that isn't shown, so the panel must be on
        // screen for the checks below.
        Panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Panel));
        ResetCalls(FTranslate);
        Panel.edWord->setText(Word);
        Panel.DoTranslate();
        QCOMPARE(Panel.laSuggest->isVisible(), !Links.isEmpty());
        // Suggest is asked exactly once when the list stays empty, and not at all otherwise.
        QCOMPARE(Calls(FTranslate).filter("near:").size(), Panel.lbWordInfos->count() ? 0 : 1);
        // The label holds rich text, so "lore & more" has to appear in it as "lore &amp; more".
        for (const QString& L : Links)
            QVERIFY2(Panel.laSuggest->text().contains(">" + L.toHtmlEscaped() + "</a>"),
                     qPrintable(Panel.laSuggest->text()));
        if (Links.isEmpty()) return;
        // Following a suggestion translates it; the count and the label follow it.
        emit Panel.laSuggest->linkActivated(QString::fromUtf8(QUrl::toPercentEncoding(Links[0])));
        // The link carries the word percent-encoded and the panel decodes it. 'love' and 'tuple'
        // both have answers, so the suggestions disappear again.
        QCOMPARE(Panel.edWord->text(), Links[0]);
        QVERIFY(Panel.lbWordInfos->count() > 0);
        QVERIFY(!Panel.laSuggest->isVisible());
    }

    void ScriptErrorKeepsWhatWasListed() {
        TTranslatePanel Panel;
        Panel.SetScripts(Scripts());
        QStringList Errors;
        Panel.OnError = [&Errors](const QString& M) { Errors << M; };
        Panel.edWord->setText("boom");
        // Key_Enter is the keypad key; the test further up uses Key_Return, and both must
        // translate.
        QTest::keyClick(Panel.edWord, Qt::Key_Enter);
        QCOMPARE(Errors.size(), 1);
        QVERIFY2(Errors[0].contains("dictionary unavailable"), qPrintable(Errors[0]));
        // AdvanceTranslate had already answered 火 when GetWords raised, and that item stays in the
        // list.
        QCOMPARE(Items(Panel.lbWordInfos), QStringList({"火"}));
    }
};

QTEST_MAIN(TestBrowsePanels)
#include "TestBrowsePanels.moc"
