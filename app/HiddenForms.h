// The windows that live hidden from start-up to the end: the 3D EPS export window, the outline EPS
// window and the Insert Text dialog. Their content arrives with their commands.
#pragma once

#include <QDialog>
#include <QWidget>

class TfrmEpsPrint : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEpsPrint(QWidget* Parent = nullptr);
};

class TfrmEpsOutline : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEpsOutline(QWidget* Parent = nullptr);
};

class TfrmTextInsert : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTextInsert(QWidget* Parent = nullptr);
};
