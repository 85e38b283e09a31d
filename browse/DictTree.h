// The symbol library tree: plain C++ nodes the application scripts build through AddNode,
// AddSubNode and NodeMoveUp, the item model over them, the tree view that shows them and the
// pronunciation-and-meaning list (lvInfo) that shows the focused node.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QTableWidget>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

struct TDictNodeData {
    std::u16string Caption;
    std::u16string Symbol;
    std::u16string Pinyin;
    std::u16string Meaning;
    int IsLeaf = 1;
};
Q_DECLARE_METATYPE(TDictNodeData)

class TDictNode {
public:
    TDictNodeData Data;

    TDictNode* Parent() const { return FParent; }
    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    TDictNode* Child(int Index) const { return FChildren[static_cast<std::size_t>(Index)].get(); }
    // Position among the parent's children (or among the top-level nodes).
    int Index() const { return FIndex; }
    bool Expanded() const { return FExpanded; }

private:
    friend class TDictTreeModel;
    TDictNode* FParent = nullptr;
    int FIndex = 0;
    bool FExpanded = false;
    std::vector<std::unique_ptr<TDictNode>> FChildren;
};

// Image indexes into the tree's image list.
enum TDictImage { diClosedBook = 0, diOpenBook = 1, diPage = 2 };

class TDictTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TDictTreeModel(QObject* Parent = nullptr);
    ~TDictTreeModel() override;

    // The insertion callbacks of the scripts. The insertion point lives here, beside the nodes it
    // points into, so that it can never outlive them.
    void AddNode(const TDictNodeData& Data);
    void AddSubNode(const TDictNodeData& Data);
    void NodeMoveUp();

    TDictNode* CurrentNode() const { return FCurrentNode; }
    TDictNode* CurrentParent() const { return FCurrentParent; }
    void ClearInsertionPoint();

    int RootCount() const { return static_cast<int>(FRoots.size()); }
    TDictNode* Root(int Index) const { return FRoots[static_cast<std::size_t>(Index)].get(); }
    // The node before Node in depth-first order, or none for the first top-level node.
    TDictNode* Predecessor(TDictNode* Node) const;

    TDictNode* NodeOf(const QModelIndex& Index) const;
    QModelIndex IndexOf(TDictNode* Node) const;
    // 0 closed book, 1 open book, 2 page.
    static int ImageIndex(const TDictNode& Node);

    // Images 0..2 of the window's shared image list; the model only picks among them.
    void SetImages(std::vector<QIcon> Images);
    // The view reports expansion here so that the book image can follow it.
    void SetExpanded(const QModelIndex& Index, bool Expanded);

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    std::vector<std::unique_ptr<TDictNode>>& SiblingsOf(TDictNode* Parent);
    TDictNode* Insert(TDictNode* Parent, int Row, const TDictNodeData& Data);
    void Renumber(std::vector<std::unique_ptr<TDictNode>>& Siblings, int From);

    std::vector<std::unique_ptr<TDictNode>> FRoots;
    TDictNode* FCurrentNode = nullptr;
    TDictNode* FCurrentParent = nullptr;
    std::vector<QIcon> FImages;
};

// vtrDictTree: one column, no header; reports the focused node.
class TDictTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TDictTreeView(TDictTreeModel* Model, QWidget* Parent = nullptr);
    TDictTreeModel* DictModel() const { return FModel; }

signals:
    // A node received the focus (never emitted for "no node"). Only the pronunciation panel follows
    // the focus: opening, scrolling or focusing the tree never changes the design.
    void FocusChanged(const TDictNodeData& Data);
    // The user picked a node: a click on it, Enter, or a double-click.
    void Picked(const TDictNodeData& Data);

private:
    TDictTreeModel* FModel;
};

// lvInfo: two columns "Pinyin:" and "Means:", headers hidden, grid lines, whole-row selection.
class TInfoList : public QTableWidget {
    Q_OBJECT
public:
    explicit TInfoList(QWidget* Parent = nullptr);
    // Clears the list and adds one row: pinyin, meaning.
    void ChangeLvInfo(const TDictNodeData& Data);
    // The same for callers that hold the two texts only.
    void ShowRow(const QString& Pinyin, const QString& Meaning);
};

// The three images the library tree uses, drawn so that they look alike on every style.
std::vector<QIcon> MakeDictTreeImages();

inline QString ToQString(const std::u16string& Text) {
    return QString(reinterpret_cast<const QChar*>(Text.data()), static_cast<qsizetype>(Text.size()));
}
inline std::u16string ToU16(const QString& Text) {
    return std::u16string(reinterpret_cast<const char16_t*>(Text.utf16()),
                          static_cast<std::size_t>(Text.size()));
}
