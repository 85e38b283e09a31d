// Test helper: a library tree rendered as "A(A1,A2),B(B1)", so a whole shape is one comparison.
#pragma once

#include "browse/DictTree.h"

#include <QString>
#include <QStringList>

inline QString Shape(const TDictTreeModel& Model, TDictNode* Parent = nullptr) {
    QStringList Parts;
    const int Count = Parent ? Parent->ChildCount() : Model.RootCount();
    for (int i = 0; i < Count; ++i) {
        TDictNode* Node = Parent ? Parent->Child(i) : Model.Root(i);
        QString Part = ToQString(Node->Data.Caption);
        if (Node->ChildCount() > 0) Part += "(" + Shape(Model, Node) + ")";
        Parts << Part;
    }
    return Parts.join(",");
}
