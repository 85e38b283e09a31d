// The vendor symbol tree: nodes created empty, script objects fetched on the view's first request.
#include "browse/VendorTree.h"

#include <QHeaderView>
#include <QTimer>

// Presents a two-level symbol tree held by a script module and fetches its parts only when they
// are needed. SetModule reads just the number of top-level nodes and creates empty ones; InitNode
// fills a node when the view first asks for its text or children, and fetchMore creates the child
// nodes on demand. Failed reads are remembered in the node, so later requests do not repeat the
// call. The view turns clicks and activation into the node's symbol text.
TVendorTreeModel::TVendorTreeModel(QObject* Parent) : QAbstractItemModel(Parent) {}

TVendorTreeModel::~TVendorTreeModel() = default;

void TVendorTreeModel::SetModule(TScriptObject Module) {
    beginResetModel();
    // The old tree is dropped before the new module is read, so a failure below leaves the model
    // empty, not showing the previous module.
    FRoots.clear();
    FModule = TScriptObject();
    std::int64_t Count = 0;
    try {
        Count = Module.GetAttr("g_SymbolTree").GetAttr("nodes").Length();
    } catch (...) {
        // Every beginResetModel needs its endResetModel, even when the exception goes on to the
        // caller.
        endResetModel();
        throw;
    }
    FModule = std::move(Module);
    for (std::int64_t Row = 0; Row < Count; ++Row) {
        auto Node = std::make_unique<TVendorNode>();
        // The position is all a node knows at first, and InitNode uses it as the script's index.
        Node->FIndex = static_cast<int>(Row);
        FRoots.push_back(std::move(Node));
    }
    endResetModel();
}

void TVendorTreeModel::Clear() {
    beginResetModel();
    FRoots.clear();
    FModule = TScriptObject();
    endResetModel();
}

TVendorNode* TVendorTreeModel::NodeOf(const QModelIndex& Index) const {
    return Index.isValid() ? static_cast<TVendorNode*>(Index.internalPointer()) : nullptr;
}

// The text is copied because the exception is gone when the timer fires. With the model as
// context, the call is dropped if the model is destroyed first, and OnError is tested again
// because it may have been cleared meanwhile.
void TVendorTreeModel::Report(const std::exception& E) const {
    if (!OnError) return;
    // Asked from inside the view's painting: the report waits until that is over.
    const QString Message = QString::fromUtf8(E.what());
    QTimer::singleShot(0, const_cast<TVendorTreeModel*>(this), [this, Message] {
        if (OnError) OnError(Message);
    });
}

// Makes at most one attempt per node. Without the failed flag every repaint would call the script
// and report the error again. It is const because Qt's const queries trigger it; the nodes
// themselves stay changeable.
void TVendorTreeModel::InitNode(TVendorNode& Node) const {
    if (Node.FInitialised || Node.FFailed) return;
    try {
        if (!Node.FParent) {
            TScriptObject Data = FModule.CallMethod("get_parent_node", {Node.FIndex});
            // Worked out before the node is touched, so an exception from the script leaves no
            // half-filled node.
            const bool HasChildren = !Data.IsNone() && Data.GetAttr("childrens").Length() >= 1;
            Node.FData = std::move(Data);
            Node.FHasChildren = HasChildren;
        } else if (!Node.FParent->FData.IsNone()) {
            // Two levels: a child never has children of its own.
            Node.FData = FModule.CallMethod("get_child_node", {Node.FParent->FData, Node.FIndex});
        }
        Node.FInitialised = true;
    } catch (const std::exception& E) {
        Node.FFailed = true;
        Node.FData = TScriptObject();
        Report(E);
    }
}

QString TVendorTreeModel::TextOf(TVendorNode& Node) const {
    InitNode(Node);
    if (!Node.FInitialised || Node.FData.IsNone()) return {};
    try {
        return Node.FData.GetAttr("text").ToWideText();
    } catch (const std::exception& E) {
        Node.FFailed = true;
        // The object was fetched but its text was not readable, so the node moves from initialised
        // to failed. SymbolOf then throws for it too.
        Node.FInitialised = false;
        Node.FData = TScriptObject();
        Report(E);
        return {};
    }
}

// Throws where TextOf reports and returns an empty text, so a caller can tell a failed node from
// one without data. An earlier failure gives the fixed message; a failure while reading the symbol
// passes the script's own error on.
QString TVendorTreeModel::SymbolOf(TVendorNode& Node) const {
    InitNode(Node);
    if (!Node.FInitialised) throw EScriptError("the symbol could not be read from the scripts");
    if (Node.FData.IsNone()) return {};
    return Node.FData.GetAttr("chinese").ToWideText();
}

QModelIndex TVendorTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
    if (Column != 0 || Row < 0) return {};
    if (!Parent.isValid()) {
        if (Row >= RootCount()) return {};
        return createIndex(Row, 0, FRoots[static_cast<std::size_t>(Row)].get());
    }
    TVendorNode* P = NodeOf(Parent);
    // Child rows exist only after fetchMore; until then every row under a parent is refused here.
    if (!P || Row >= P->ChildCount()) return {};
    return createIndex(Row, 0, P->Child(Row));
}

QModelIndex TVendorTreeModel::parent(const QModelIndex& Child) const {
    TVendorNode* Node = NodeOf(Child);
    if (!Node || !Node->FParent) return {};
    return createIndex(Node->FParent->FIndex, 0, Node->FParent);
}

int TVendorTreeModel::rowCount(const QModelIndex& Parent) const {
    if (!Parent.isValid()) return RootCount();
    if (Parent.column() != 0) return 0;
    TVendorNode* Node = NodeOf(Parent);
    return Node ? Node->ChildCount() : 0;
}

int TVendorTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

// Asks the script instead of counting rows: before fetchMore a parent has zero rows, yet the view
// must already draw its expand arrow.
bool TVendorTreeModel::hasChildren(const QModelIndex& Parent) const {
    if (!Parent.isValid()) return RootCount() > 0;
    TVendorNode* Node = NodeOf(Parent);
    if (!Node || Node->FParent) return false;
    InitNode(*Node);
    return Node->FHasChildren;
}

// True only for a top-level node that has children not yet created. It fills the node first, as
// fetchMore relies on that.
bool TVendorTreeModel::canFetchMore(const QModelIndex& Parent) const {
    TVendorNode* Node = NodeOf(Parent);
    if (!Node || Node->FParent || Node->FChildrenFetched) return false;
    InitNode(*Node);
    return Node->FHasChildren;
}

void TVendorTreeModel::fetchMore(const QModelIndex& Parent) {
    TVendorNode* Node = NodeOf(Parent);
    if (!Node || Node->FChildrenFetched || !Node->FInitialised) return;
    // Set before the script is asked, so a failing read is reported once and not tried again on
    // each expansion.
    Node->FChildrenFetched = true;
    std::int64_t Count = 0;
    try {
        Count = Node->FData.GetAttr("childrens").Length();
    } catch (const std::exception& E) {
        Report(E);
        return;
    }
    // With no children the last row below would be -1, which is not a valid range. Three children
    // announce rows 0 to 2.
    if (Count <= 0) return;
    beginInsertRows(Parent, 0, static_cast<int>(Count - 1));
    for (std::int64_t Row = 0; Row < Count; ++Row) {
        auto Child = std::make_unique<TVendorNode>();
        Child->FParent = Node;
        Child->FIndex = static_cast<int>(Row);
        Node->FChildren.push_back(std::move(Child));
    }
    endInsertRows();
}

QVariant TVendorTreeModel::data(const QModelIndex& Index, int Role) const {
    TVendorNode* Node = NodeOf(Index);
    if (!Node) return {};
    // For a node not seen before this calls the scripts, so the first painting of a row is what
    // loads it.
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole) return TextOf(*Node);
    return {};
}

Qt::ItemFlags TVendorTreeModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

TVendorTreeView::TVendorTreeView(TVendorTreeModel* Model, QWidget* Parent) : QTreeView(Parent), FModel(Model) {
    setObjectName("vtSC");
    setModel(Model);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // Lets the view take one row's height for all. Measuring each row would ask for its text and
    // so load every node from the scripts.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    const auto Pick = [this](const QModelIndex& Index) {
        TVendorNode* Node = FModel->NodeOf(Index);
        if (!Node) return;
        // Emitted from inside the view's event handling, which an exception must not cross.
        try {
            const QString Symbol = FModel->SymbolOf(*Node);
            // Inside the try as well, so an error thrown by a directly connected handler also ends
            // in OnError.
            emit Picked(Symbol);
        } catch (const std::exception& E) {
            // Called at once, unlike in the model's Report, because a click or key is being
            // handled here and not a paint.
            if (FModel->OnError) FModel->OnError(QString::fromUtf8(E.what()));
        }
    };
    connect(this, &QAbstractItemView::clicked, this, Pick);
    connect(this, &QAbstractItemView::activated, this, Pick);
}
