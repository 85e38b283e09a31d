// What every end-to-end driver of the designer shares: the checks it prints, waiting for the event
// loop, input through the X server (xdotool, the XTEST extension) as a person's devices give it,
// screenshots, and the program's main that starts the designer with the driver inside it.
#pragma once

#include "app/Designer.h"
#include "app/Glyphora.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <cstdio>

namespace e2e {

inline int Failures = 0;
inline QString Out, Exe;     // the screenshot folder; the program, for drivers that run it
inline int SettleMs = 200;   // how long the driver lets the event loop run after a step

inline void Check(bool Condition, const QString& What) {
    std::printf("%s: %s\n", Condition ? "ok" : "FAILED", qPrintable(What));
    std::fflush(stdout);
    if (!Condition) ++Failures;
}

inline void Settle(int Ms = -1) {
    QTest::qWait(Ms < 0 ? SettleMs : Ms);
}

inline void X(const QStringList& Args) {
    const int Code = QProcess::execute("xdotool", Args);
    if (Code != 0) Check(false, "xdotool " + Args.join(' ') + " exited " + QString::number(Code));
    Settle();
}

// A click at Local in Widget (its centre when not given).
inline void ClickAt(QWidget* Widget, QPoint Local = QPoint(-1, -1)) {
    if (Local.x() < 0) Local = Widget->rect().center();
    const QPoint At = Widget->mapToGlobal(Local);
    X({"mousemove", "--sync", QString::number(At.x()), QString::number(At.y()), "click", "1"});
}

inline void Keys(const QString& Chord) {
    X({"key", "--clearmodifiers", Chord});
}

// The widget as it shows, kept as OUT/NAME.png.
inline QImage Shot(QWidget& Widget, const QString& Name) {
    Settle();
    const QImage Image = Widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    Image.save(Out + "/" + Name + ".png", "PNG");
    return Image;
}

// The end of a drive: the count of failures, and the window closed, which ends the program.
inline void Finish(TfrmGlyphora& W) {
    std::printf("e2e: %d failure(s)\n", Failures);
    std::fflush(stdout);
    W.close();
}

// main: OUTPUT_DIR (and GLYPHORA_EXE when the driver runs the program), then the designer with Drive.
inline int Run(int argc, char** argv, bool WantsExe, int Settling, void (*Drive)(TfrmGlyphora&)) {
    if (argc < (WantsExe ? 3 : 2)) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR%s\n", argv[0], WantsExe ? " GLYPHORA_EXE" : "");
        return 2;
    }
    Out = QString::fromLocal8Bit(argv[1]);
    if (WantsExe) Exe = QString::fromLocal8Bit(argv[2]);
    SettleMs = Settling;
    QDir().mkpath(Out);
    SetDesignerDriver(Drive);
    char* Args[] = {argv[0], nullptr};
    const int Code = RunDesigner(1, Args);
    return Code != 0 ? Code : (Failures ? 1 : 0);
}

} // namespace e2e
