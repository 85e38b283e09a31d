// The symbol library tree's nodes, model, view and the info list beside it.
#include "browse/DictTree.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>

// Keeps a tree of owned nodes, filled one by one at a moving insertion point, and offers it to Qt
// as a one-column item model. Every model index carries a raw node pointer, and each node stores
// its parent and its row, so going from node to index needs no search. The view reports expansion
// back to the model, which picks the book image from it, and passes focus and picks on as signals
// carrying the node's data. The info list shows the reading and meaning of one such record, and
// the icons are painted in code.
TDictTreeModel::TDictTreeModel(QObject* Parent) : QAbstractItemModel(Parent) {}

TDictTreeModel::~TDictTreeModel() = default;

// A null Parent means the top level. The result is the live list, so a change to it changes the
// tree.
std::vector<std::unique_ptr<TDictNode>>& TDictTreeModel::SiblingsOf(TDictNode* Parent) {
    return Parent ? Parent->FChildren : FRoots;
}

// Restores the rule that FIndex equals the node's place in its list. Nodes before From have not
// moved and are left alone.
void TDictTreeModel::Renumber(std::vector<std::unique_ptr<TDictNode>>& Siblings, int From) {
    for (std::size_t i = static_cast<std::size_t>(From); i < Siblings.size(); ++i)
        Siblings[i]->FIndex = static_cast<int>(i);
}

// Row must lie between 0 and the number of siblings, since it is used unchecked as an iterator
// offset. The tree owns the node, and the returned pointer is only a reference to it.
TDictNode* TDictTreeModel::Insert(TDictNode* Parent, int Row, const TDictNodeData& Data) {
    auto& Siblings = SiblingsOf(Parent);
    auto Node = std::make_unique<TDictNode>();
    Node->Data = Data;
    // A new node has no children yet, so the flag in the caller's data is overridden; AddSubNode
    // clears it when a child arrives.
    Node->Data.IsLeaf = 1;
    Node->FParent = Parent;
    TDictNode* Raw = Node.get();
    // Qt requires this announcement before the list changes. Renumbering has to be finished before
    // endInsertRows, because views may then ask at once for the parents and rows of the shifted
    // nodes.
    beginInsertRows(IndexOf(Parent), Row, Row);
    Siblings.insert(Siblings.begin() + Row, std::move(Node));
    Renumber(Siblings, Row);
    endInsertRows();
    return Raw;
}

// The new node becomes the next sibling of the current one, or the last top-level node when there
// is none. It also becomes current, so repeated calls keep their order.
void TDictTreeModel::AddNode(const TDictNodeData& Data) {
    if (FCurrentNode)
        FCurrentNode = Insert(FCurrentNode->FParent, FCurrentNode->FIndex + 1, Data);
    else
        FCurrentNode = Insert(nullptr, RootCount(), Data);
}

// Puts the new node first among the current node's children and makes it current. AddNode(A),
// AddSubNode(B), AddNode(C) thus gives A the children B and C. Without a current node it goes to
// the front of the top level.
void TDictTreeModel::AddSubNode(const TDictNodeData& Data) {
    TDictNode* Parent = FCurrentNode;
    // Gaining a first child turns a page into a book, so the view is told to redraw the icon.
    if (Parent && Parent->Data.IsLeaf != 0) {
        Parent->Data.IsLeaf = 0;
        const QModelIndex Index = IndexOf(Parent);
        emit dataChanged(Index, Index, {Qt::DecorationRole});
    }
    FCurrentNode = Insert(Parent, 0, Data);
    FCurrentParent = Parent;
}

// With top-level nodes A and B, where A has the children A1 and A2, B is preceded by A2, A1 by A,
// and A by nothing.
TDictNode* TDictTreeModel::Predecessor(TDictNode* Node) const {
    if (!Node) return nullptr;
    if (Node->FIndex == 0) return Node->FParent;
    TDictNode* Previous = Node->FParent ? Node->FParent->Child(Node->FIndex - 1) : Root(Node->FIndex - 1);
    // The previous sibling's whole subtree comes before Node, so the answer is its last and
    // deepest descendant.
    while (Previous->ChildCount() > 0)
        Previous = Previous->Child(Previous->ChildCount() - 1);
    return Previous;
}

void TDictTreeModel::NodeMoveUp() {
    FCurrentNode = FCurrentParent;
    FCurrentParent = Predecessor(FCurrentNode);
}

void TDictTreeModel::ClearInsertionPoint() {
    FCurrentNode = nullptr;
    FCurrentParent = nullptr;
}

// Valid only for indexes made by this model, because the internal pointer is cast unchecked.
TDictNode* TDictTreeModel::NodeOf(const QModelIndex& Index) const {
    return Index.isValid() ? static_cast<TDictNode*>(Index.internalPointer()) : nullptr;
}

// A null node gives the invalid index, which is Qt's way of naming the top level and matches
// SiblingsOf(nullptr).
QModelIndex TDictTreeModel::IndexOf(TDictNode* Node) const {
    return Node ? createIndex(Node->FIndex, 0, Node) : QModelIndex();
}

int TDictTreeModel::ImageIndex(const TDictNode& Node) {
    if (Node.Data.IsLeaf != 0) return diPage;
    return Node.FExpanded ? diOpenBook : diClosedBook;
}

void TDictTreeModel::SetImages(std::vector<QIcon> Images) {
    FImages = std::move(Images);
}

// A repeated report of the same state is dropped, which saves a redraw.
void TDictTreeModel::SetExpanded(const QModelIndex& Index, bool Expanded) {
    TDictNode* Node = NodeOf(Index);
    if (!Node || Node->FExpanded == Expanded) return;
    Node->FExpanded = Expanded;
    emit dataChanged(Index, Index, {Qt::DecorationRole});
}

QModelIndex TDictTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
    if (Column != 0 || Row < 0) return {};
    TDictNode* ParentNode = NodeOf(Parent);
    const int Count = ParentNode ? ParentNode->ChildCount() : RootCount();
    // Child and Root do not check their argument, so the row must be tested before either is
    // called.
    if (Row >= Count) return {};
    return createIndex(Row, 0, ParentNode ? ParentNode->Child(Row) : Root(Row));
}

QModelIndex TDictTreeModel::parent(const QModelIndex& Child) const {
    TDictNode* Node = NodeOf(Child);
    return Node ? IndexOf(Node->FParent) : QModelIndex();
}

int TDictTreeModel::rowCount(const QModelIndex& Parent) const {
    // By Qt's convention only column 0 has children.
    if (Parent.isValid() && Parent.column() != 0) return 0;
    TDictNode* Node = NodeOf(Parent);
    return Node ? Node->ChildCount() : RootCount();
}

int TDictTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TDictTreeModel::data(const QModelIndex& Index, int Role) const {
    const TDictNode* Node = NodeOf(Index);
    if (!Node || Index.column() != 0) return {};
    switch (Role) {
    case Qt::DisplayRole:
        return ToQString(Node->Data.Caption);
    case Qt::DecorationRole: {
        const auto Image = static_cast<std::size_t>(ImageIndex(*Node));
        // Before SetImages, or with too short a list, the node is shown without an icon.
        return Image < FImages.size() ? QVariant(FImages[Image]) : QVariant();
    }
    default:
        return {};
    }
}

Qt::ItemFlags TDictTreeModel::flags(const QModelIndex& Index) const {
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

TDictTreeView::TDictTreeView(TDictTreeModel* Model, QWidget* Parent) : QTreeView(Parent), FModel(Model) {
    setObjectName("vtrDictTree");
    setModel(Model);
    setHeaderHidden(true);
    setUniformRowHeights(true); // keeps scrolling through thousands of rows free of per-row measuring
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The hidden header still sets the column's width. With stretching off it stays at 600 pixels,
    // so a narrower view scrolls sideways instead of cutting captions.
    header()->setMinimumSectionSize(600);
    header()->resizeSection(0, 600);
    header()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QTreeView::expanded, Model,
            [Model](const QModelIndex& I) { Model->SetExpanded(I, true); });
    connect(this, &QTreeView::collapsed, Model,
            [Model](const QModelIndex& I) { Model->SetExpanded(I, false); });
    // Must come after setModel, which creates the selection model used here.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& Current) {
        if (TDictNode* Node = FModel->NodeOf(Current)) emit FocusChanged(Node->Data);
    });
    // activated: Enter, and a double-click (or a single click where the desktop opens items so).
    const auto Pick = [this](const QModelIndex& Index) {
        if (TDictNode* Node = FModel->NodeOf(Index)) emit Picked(Node->Data);
    };
    // Both signals lead to Picked, so a double-click can report the same node more than once.
    connect(this, &QAbstractItemView::clicked, this, Pick);
    connect(this, &QAbstractItemView::activated, this, Pick);
}

TInfoList::TInfoList(QWidget* Parent) : QTableWidget(0, 2, Parent) {
    setObjectName("lvInfo");
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionsClickable(false);
    setHorizontalHeaderLabels({tr("Pinyin:"), tr("Means:")});
    // Readings and meanings a little larger than the desktop's font.
    QFont Font = font();
    // The point size is -1 when the font was set in pixels, and scaling that would be meaningless.
    // A 10 point font becomes 12.
    if (Font.pointSizeF() > 0) Font.setPointSizeF(Font.pointSizeF() * 1.2);
    setFont(Font);
}

void TInfoList::ShowRow(const QString& Pinyin, const QString& Meaning) {
    // Going through zero rows deletes the old items. The table takes ownership of the new ones in
    // setItem.
    setRowCount(0);
    setRowCount(1);
    setItem(0, 0, new QTableWidgetItem(Pinyin));
    auto* MeaningItem = new QTableWidgetItem(Meaning);
    MeaningItem->setTextAlignment(Qt::AlignCenter);
    setItem(0, 1, MeaningItem);
}

void TInfoList::ChangeLvInfo(const TDictNodeData& Data) {
    ShowRow(ToQString(Data.Pinyin), ToQString(Data.Meaning));
}

namespace {
QPixmap Canvas16() {
    QPixmap Pixmap(16, 16);
    // A new pixmap's contents are undefined until it is filled.
    Pixmap.fill(Qt::transparent);
    return Pixmap;
}

QIcon ClosedBook() {
    QPixmap Pixmap = Canvas16();
    QPainter P(&Pixmap);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QColor(0x40, 0x30, 0x10));
    P.setBrush(QColor(0xB0, 0x50, 0x20));
    // The half-pixel coordinates centre the one-pixel pen on whole pixels, which keeps the
    // straight edges sharp under antialiasing.
    P.drawRect(QRectF(3.5, 1.5, 10, 13));
    P.setBrush(QColor(0xF0, 0xE8, 0xD0));
    P.drawRect(QRectF(3.5, 12.5, 10, 2));
    P.setPen(QColor(0xF0, 0xD0, 0x60));
    P.drawLine(QPointF(6, 5), QPointF(11, 5));
    return QIcon(Pixmap);
}

QIcon OpenBook() {
    QPixmap Pixmap = Canvas16();
    QPainter P(&Pixmap);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QColor(0x40, 0x30, 0x10));
    P.setBrush(QColor(0xFF, 0xFC, 0xF0));
    QPainterPath Left;
    Left.moveTo(8, 4);
    Left.quadTo(4.5, 2, 1, 3.5);
    Left.lineTo(1, 13.5);
    Left.quadTo(4.5, 12, 8, 14);
    Left.closeSubpath();
    // Mirrors the left page about the spine at x = 8: each pair of x values adds up to 16, such as
    // 4.5 and 11.5.
    QPainterPath Right;
    Right.moveTo(8, 4);
    Right.quadTo(11.5, 2, 15, 3.5);
    Right.lineTo(15, 13.5);
    Right.quadTo(11.5, 12, 8, 14);
    Right.closeSubpath();
    P.drawPath(Left);
    P.drawPath(Right);
    P.setPen(QColor(0x90, 0x90, 0x90));
    for (int y = 6; y <= 10; y += 2) {
        P.drawLine(QPointF(3, y), QPointF(6.5, y));
        P.drawLine(QPointF(9.5, y), QPointF(13, y));
    }
    return QIcon(Pixmap);
}

QIcon Page() {
    QPixmap Pixmap = Canvas16();
    QPainter P(&Pixmap);
    P.setPen(QColor(0x50, 0x50, 0x50));
    P.setBrush(Qt::white);
    // Without antialiasing the outline covers one pixel more than the given size: columns 3 to 13
    // and rows 1 to 15, which just fits the canvas.
    P.drawRect(3, 1, 10, 14);
    P.setPen(QColor(0x30, 0x60, 0xB0));
    for (int y = 4; y <= 12; y += 2)
        P.drawLine(5, y, 11, y);
    return QIcon(Pixmap);
}
} // namespace

// The order must match TDictImage, whose values index this list.
std::vector<QIcon> MakeDictTreeImages() {
    return {ClosedBook(), OpenBook(), Page()};
}
