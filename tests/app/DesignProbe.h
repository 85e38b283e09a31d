// What the window tests read off a design: its values as comparable text, its rendered pixels, and
// small whole-file reads and writes for documents.
#pragma once

#include "browse/DictTree.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

// The caption and every Font.* and Effect.* value, one "Path=value" a line (pictures as held or not).
inline QStringList DesignSnapshot(const TAALabel& Label) {
    QStringList Result{"Caption=" + ToQString(Label.Caption())};
    for (const TPropInfo& Info : LabelProperties()) {
        if (Info.Path.rfind("Font.", 0) != 0 && Info.Path.rfind("Effect.", 0) != 0) continue;
        const TPropValue V = GetLabelProperty(Label, Info.Path);
        QString Text;
        if (const auto* I = std::get_if<std::int64_t>(&V)) Text = QString::number(*I);
        else if (const auto* B = std::get_if<bool>(&V)) Text = *B ? "1" : "0";
        else if (const auto* S = std::get_if<std::string>(&V)) Text = QString::fromStdString(*S);
        else if (const auto* L = std::get_if<std::vector<std::string>>(&V))
            for (const std::string& Item : *L) Text += QString::fromStdString(Item) + ",";
        Result << QString::fromStdString(Info.Path) + "=" + Text;
    }
    return Result;
}

// The value of one path in a snapshot ("" when it has none).
inline QString DesignValue(const TAALabel& Label, const QString& Path) {
    for (const QString& Entry : DesignSnapshot(Label))
        if (Entry.startsWith(Path + "=")) return Entry.mid(Path.size() + 1);
    return {};
}

// The rendered buffer, byte for byte, with its size in front.
inline QByteArray RenderedPixels(const TAALabel& Label) {
    const TBitmap24& B = Label.GetBitmap();
    QByteArray Bytes = QByteArray::number(B.Width()) + "x" + QByteArray::number(B.Height()) + ":";
    for (int Y = 0; Y < B.Height(); ++Y)
        Bytes.append(reinterpret_cast<const char*>(B.ScanLine(Y)), qsizetype(B.Width()) * 3);
    return Bytes;
}

inline QByteArray ReadAll(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

inline void WriteAll(const QString& Path, const QByteArray& Data) {
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(Path));
    File.write(Data);
}

// Reads each message box into Messages as it comes up and closes it with OK, so that a test sees what
// a user is told and never waits on a dialog. Timer runs for as long as Context lives.
inline void CloseMessageBoxesAsTheyCome(QTimer& Timer, QObject* Context, QStringList& Messages) {
    Timer.setInterval(30);
    QObject::connect(&Timer, &QTimer::timeout, Context, [&Messages] {
        for (QWidget* Top : QApplication::topLevelWidgets())
            if (auto* Box = qobject_cast<QMessageBox*>(Top); Box && Box->isVisible()) {
                Messages << Box->text();
                Box->done(QMessageBox::Ok);
            }
    });
    Timer.start();
}
