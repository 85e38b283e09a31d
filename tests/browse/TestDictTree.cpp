// The library tree as the scripts build it: insertion point rules, images, focus and the info list.
#include "browse/DictTree.h"
#include "tests/browse/TreeShape.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {
// Caption and symbol are the same text, so a test can recognise a node by either. The other two
// strings are fixed and turn up in the info list. Nodes start as leaves.
TDictNodeData D(const char16_t* Caption) {
    return {Caption, Caption, u"py", u"mean", 1};
}

// A null node becomes "-", so the data rows can also state that there is no current node or
// parent.
QString Name(TDictNode* Node) {
    return Node ? ToQString(Node->Data.Caption) : QString("-");
}

// Script: one letter per call: "n" AddNode, "s" AddSubNode, "u" NodeMoveUp; captions follow in order.
void Run(TDictTreeModel& Model, const QString& Calls, const QStringList& Captions) {
    // Moves on for "n" and "s" only, since "u" takes no caption: "nsnuns" makes six calls with
    // five captions.
    int Next = 0;
    for (QChar Call : Calls) {
        if (Call == 'u') {
            Model.NodeMoveUp();
            continue;
        }
        const std::u16string Caption = ToU16(Captions.at(Next++));
        if (Call == 'n')
            Model.AddNode(D(Caption.c_str()));
        else
            Model.AddSubNode(D(Caption.c_str()));
    }
}
} // namespace

class TestDictTree : public QObject {
    Q_OBJECT
private slots:
    // The rows pin down where a node goes after a given run of calls, and what the model then
    // holds as current node and parent, which later insertions depend on.
    void BuildsShapeFromCallSequence_data() {
        QTest::addColumn<QString>("Calls");
        QTest::addColumn<QStringList>("Captions");
        QTest::addColumn<QString>("Shape");
        QTest::addColumn<QString>("Current");
        QTest::addColumn<QString>("Parent");
        // A goes to the top, A1 under it and A2 beside A1. Moving up makes A current, so B lands
        // next to A, and B1 under B.
        QTest::newRow("typical sequence")
            << "nsnuns" << QStringList{"A", "A1", "A2", "B", "B1"} << "A(A1,A2),B(B1)"
            << "B1"
            << "B";
        QTest::newRow("first AddNode appends, second follows") << "nn" << QStringList{"A", "B"} << "A,B"
                                                               << "B"
                                                               << "-";
        QTest::newRow("AddSubNode after AddNode nests under it")
            << "nns" << QStringList{"A", "B", "X"} << "A,B(X)"
            << "X"
            << "B";
        QTest::newRow("AddSubNode with no current node") << "s" << QStringList{"X"} << "X"
                                                         << "X"
                                                         << "-";
        // Starting from B1, the three moves make B, then A, then nothing current. With no current
        // node, X is put in front of A and not at the end.
        QTest::newRow("AddSubNode after moving up to nothing is first at top")
            << "nnsuuus" << QStringList{"A", "B", "B1", "X"} << "X,A,B(B1)"
            << "X"
            << "-";
        QTest::newRow("two sub nodes build a grandchild")
            << "nss" << QStringList{"A", "A1", "A11"} << "A(A1(A11))"
            << "A11"
            << "A1";
        // Moving up from A2 makes A current again; AddSubNode then inserts A0 before A1 and A2,
        // not after them.
        QTest::newRow("sub node goes in front of existing children")
            << "nsnus" << QStringList{"A", "A1", "A2", "A0"} << "A(A0,A1,A2)"
            << "A0"
            << "A";
        // The first move makes B current with A2 as parent, the second makes A2 current with A1 as
        // parent. The stored parent is thus the preceding node, not the real one.
        QTest::newRow("moveup twice after typical sequence")
            << "nsnunsuu" << QStringList{"A", "A1", "A2", "B", "B1"} << "A(A1,A2),B(B1)"
            << "A2"
            << "A1";
    }
    void BuildsShapeFromCallSequence() {
        QFETCH(QString, Calls);
        QFETCH(QStringList, Captions);
        TDictTreeModel Model;
        Run(Model, Calls, Captions);
        // QTEST fetches the expected column by name, which is why these three columns have no
        // QFETCH.
        QTEST(Shape(Model), "Shape");
        QTEST(Name(Model.CurrentNode()), "Current");
        QTEST(Name(Model.CurrentParent()), "Parent");
    }

    void FirstMoveUpAfterSequenceSetsPredecessorNotParent() {
        TDictTreeModel Model;
        Run(Model, "nsnuns", {"A", "A1", "A2", "B", "B1"});
        Model.NodeMoveUp();
        QCOMPARE(Name(Model.CurrentNode()), QString("B"));
        // B is a top node, yet A2, the last node before it in the tree, is reported as its parent.
        // Code that reads CurrentParent after a move must not take it for the node's real parent.
        QCOMPARE(Name(Model.CurrentParent()), QString("A2"));
    }

    void ImagesFollowLeafAndExpansion() {
        TDictTreeModel Model;
        Run(Model, "nss", {"A", "A1", "A11"});
        TDictNode* A = Model.Root(0);
        TDictNode* A1 = A->Child(0);
        TDictNode* A11 = A1->Child(0);
        // D creates A with IsLeaf 1; getting a child turns it to 0. A11 has no child and keeps 1.
        QCOMPARE(A->Data.IsLeaf, 0);
        QCOMPARE(A1->Data.IsLeaf, 0);
        QCOMPARE(A11->Data.IsLeaf, 1);
        QCOMPARE(TDictTreeModel::ImageIndex(*A), int(diClosedBook));
        QCOMPARE(TDictTreeModel::ImageIndex(*A11), int(diPage));
        TDictTreeView View(&Model);
        // ImageIndex is given nothing but the node, so expanding in the view has to reach the
        // node's own state for the book to open.
        View.expand(Model.IndexOf(A));
        QCOMPARE(TDictTreeModel::ImageIndex(*A), int(diOpenBook));
        View.collapse(Model.IndexOf(A));
        QCOMPARE(TDictTreeModel::ImageIndex(*A), int(diClosedBook));
    }

    void ModelServesCaptionInColumnZeroOnly() {
        TDictTreeModel Model;
        Model.AddNode({u"cap", u"sym", u"p", u"m", 1});
        const QModelIndex I = Model.index(0, 0);
        QCOMPARE(I.data().toString(), QString("cap"));
        QVERIFY(!Model.index(0, 1).isValid());
        QCOMPARE(Model.columnCount(), 1);
        QVERIFY(I.data(Qt::DecorationRole).isNull()); // no image list given
        Model.SetImages(MakeDictTreeImages());
        QVERIFY(!I.data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    void FocusReportsNodeDataAndInfoListShowsOneRow() {
        TDictTreeModel Model;
        Run(Model, "nsn", {"A", "A1", "A2"});
        // A node whose strings are all empty, used below to show that it still fills one row, with
        // blank text in place of the earlier node's.
        Model.AddNode({u"", u"", u"", u"", 1});
        TDictTreeView View(&Model);
        TInfoList Info;
        // Connected before the first focus change, so the info list receives the same report as
        // the spy.
        QObject::connect(&View, &TDictTreeView::FocusChanged, &Info, &TInfoList::ChangeLvInfo);
        QSignalSpy Spy(&View, &TDictTreeView::FocusChanged);
        View.setCurrentIndex(Model.IndexOf(Model.Root(0)->Child(1)));
        QCOMPARE(Spy.count(), 1);
        QCOMPARE(ToQString(Spy.at(0).at(0).value<TDictNodeData>().Symbol), QString("A2"));
        QCOMPARE(Info.rowCount(), 1);
        QCOMPARE(Info.item(0, 0)->text(), QString("py"));
        QCOMPARE(Info.item(0, 1)->text(), QString("mean"));
        View.setCurrentIndex(QModelIndex());
        QCOMPARE(Spy.count(), 1);                                 // focus to no node reports nothing
        View.setCurrentIndex(Model.IndexOf(Model.CurrentNode())); // the node with empty strings
        QCOMPARE(Info.rowCount(), 1);
        QCOMPARE(Info.item(0, 0)->text(), QString());
        QCOMPARE(Info.objectName(), QString("lvInfo"));
        QCOMPARE(View.objectName(), QString("vtrDictTree"));
    }

    // Only a click, Enter or a double-click pick a node for the preview; focus moves never do.
    void PicksComeFromClicksAndEnterOnly() {
        TDictTreeModel Model;
        Run(Model, "nsn", {"A", "A1", "A2"});
        TDictTreeView View(&Model);
        View.resize(200, 200);
        View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&View));
        // Down and End move over visible rows, so A has to be open for them to reach A1 and A2.
        View.expandAll();
        QSignalSpy Picks(&View, &TDictTreeView::Picked);
        View.setFocus();
        // The current row goes from A to A1 with Down and to A2 with End, and none of the three
        // changes counts as a pick. Return then picks A2, where the focus ended.
        View.setCurrentIndex(Model.IndexOf(Model.Root(0)));
        QTest::keyClick(&View, Qt::Key_Down);
        QTest::keyClick(&View, Qt::Key_End);
        QCOMPARE(Picks.count(), 0);
        QTest::keyClick(&View, Qt::Key_Return);
        QCOMPARE(Picks.count(), 1);
        QCOMPARE(ToQString(Picks.at(0).at(0).value<TDictNodeData>().Symbol), QString("A2"));
        const QModelIndex A1 = Model.IndexOf(Model.Root(0)->Child(0));
        QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, View.visualRect(A1).topLeft() + QPoint(12, View.visualRect(A1).height() / 2));
        QCOMPARE(Picks.count(), 2);
        QCOMPARE(ToQString(Picks.at(1).at(0).value<TDictNodeData>().Symbol), QString("A1"));
    }

    void ModelStaysConsistentUnderManyInserts() {
        TDictTreeModel Model;
        // Mixes the three calls at steps of 7 and 11, so that they meet in changing combinations:
        // 300 AddNode calls, 43 AddSubNode calls and 28 moves up.
        for (int i = 0; i < 300; ++i) {
            Model.AddNode(D(u"n"));
            if (i % 7 == 0) Model.AddSubNode(D(u"s"));
            if (i % 11 == 0) Model.NodeMoveUp();
        }
        // A std::function, because the lambda calls itself for each child. It walks the whole tree
        // from the invalid root index.
        std::function<void(const QModelIndex&)> Check = [&](const QModelIndex& Parent) {
            for (int r = 0; r < Model.rowCount(Parent); ++r) {
                const QModelIndex I = Model.index(r, 0, Parent);
                // Going down by row and back up by parent must give the same index, and the node
                // must know its own row. Views rely on this when rows are inserted.
                QCOMPARE(Model.parent(I), Parent);
                QCOMPARE(Model.NodeOf(I)->Index(), r);
                Check(I);
            }
        };
        Check({});
    }
};

QTEST_MAIN(TestDictTree)
#include "TestDictTree.moc"
