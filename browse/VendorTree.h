// The vendor symbol tree (vtSC): a two-level tree read lazily from the script module vtsymbols.
// Every node holds a reference to its script object, fetched when the view first asks for the node;
// a node's children are counted when it is first expanded. Nodes and their references go with the
// model.
#pragma once

#include "scripting/ScriptHost.h"

#include <QAbstractItemModel>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

class TVendorNode {
public:
    TVendorNode* Parent() const { return FParent; }
    int Index() const { return FIndex; }
    // The script object; empty until the node is initialised, None when the scripts have no node.
    const TScriptObject& Data() const { return FData; }
    bool Initialised() const { return FInitialised; }
    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    TVendorNode* Child(int Index) const { return FChildren[static_cast<std::size_t>(Index)].get(); }

private:
    friend class TVendorTreeModel;
    TVendorNode* FParent = nullptr;
    int FIndex = 0;
    bool FInitialised = false;
    bool FFailed = false;
    bool FHasChildren = false;
    bool FChildrenFetched = false;
    TScriptObject FData;
    std::vector<std::unique_ptr<TVendorNode>> FChildren;
};

class TVendorTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TVendorTreeModel(QObject* Parent = nullptr);
    ~TVendorTreeModel() override;

    // Takes the module and makes len(module.g_SymbolTree.nodes) uninitialised top-level nodes.
    // A script error propagates (EScriptError) and leaves the tree empty.
    void SetModule(TScriptObject Module);
    // Drops every node and its script reference (before the interpreter goes).
    void Clear();

    int RootCount() const { return static_cast<int>(FRoots.size()); }
    TVendorNode* Root(int Index) const { return FRoots[static_cast<std::size_t>(Index)].get(); }
    TVendorNode* NodeOf(const QModelIndex& Index) const;
    // Fetches the node's script object on first use. Script errors are reported through OnError and
    // leave the node uninitialised (it is not asked again, so a broken node does not fail every paint).
    void InitNode(TVendorNode& Node) const;
    // The node's text as shown (node.text), "" for a node without a script object.
    QString TextOf(TVendorNode& Node) const;
    // node.chinese, for the preview. Raises EScriptError.
    QString SymbolOf(TVendorNode& Node) const;

    // How the model reports a script error raised while the view asked for a node.
    std::function<void(const QString&)> OnError;

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    bool hasChildren(const QModelIndex& Parent = {}) const override;
    bool canFetchMore(const QModelIndex& Parent) const override;
    void fetchMore(const QModelIndex& Parent) override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    void Report(const std::exception& E) const;

    TScriptObject FModule;
    std::vector<std::unique_ptr<TVendorNode>> FRoots;
};

// vtSC: no header, buttons and root lines, whole-row selection; reports the focused node's symbol.
class TVendorTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TVendorTreeView(TVendorTreeModel* Model, QWidget* Parent = nullptr);
    TVendorTreeModel* VendorModel() const { return FModel; }

signals:
    // The user picked a node (a click, Enter, a double-click): its node.chinese (never emitted for
    // "no node" or a failed read). Focus alone, as when the panel opens, changes nothing.
    void Picked(const QString& Symbol);

private:
    TVendorTreeModel* FModel;
};
