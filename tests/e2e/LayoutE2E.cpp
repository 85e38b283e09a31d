// A vertical couplet, end to end on a real X server: the user types two lines into the text field
// (Shift+Enter between them), turns on "Vertical text" on the settings panel's Text Layout page and
// sees two columns, right to left; undo lays the text flat again. "glyphora render" draws the same
// couplet from the command line (the text with a real line break, --set Effect.Vertical=1), and
// "render --doc" of the saved design gives the window's own pixels. Screenshots are kept for the
// manual.
// Usage: e2e_layout OUTPUT_DIR GLYPHORA_EXE
#include "E2EDriver.h"
#include "app/Designer.h"
#include "app/DockPanels.h"
#include "app/DocumentCommands.h"
#include "app/ExportCommands.h"
#include "app/Glyphora.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

namespace {
using namespace e2e;

// Columns of ink from right to left: the x ranges of the picture's dark columns, split at gaps.
QList<QPair<int, int>> InkColumns(const QImage& Picture) {
    const QImage P = Picture.convertToFormat(QImage::Format_RGB32);
    QList<QPair<int, int>> Runs;
    int Start = -1;
    for (int X = 0; X <= P.width(); ++X) {
        bool Ink = false;
        for (int Y = 0; X < P.width() && Y < P.height() && !Ink; ++Y) {
            const QRgb C = P.pixel(X, Y);
            // The text (red in the start-up look), not its soft grey shadow.
            Ink = qRed(C) > 150 && qGreen(C) < 100 && qBlue(C) < 100;
        }
        if (Ink && Start < 0) Start = X;
        if (!Ink && Start >= 0) {
            Runs.prepend({Start, X});
            Start = -1;
        }
    }
    return Runs;
}

QString Describe(const QList<QPair<int, int>>& Runs) {
    QStringList R;
    for (const auto& [A, B] : Runs)
        R << QString("%1-%2").arg(A).arg(B);
    return R.join(" ");
}

void Drive(TfrmGlyphora& W) {
    TAALabel& Label = *W.Label();
    const std::u16string Couplet = u"春回大地\n福满人间";

    // Two lines typed into the text field: Shift+Enter between them, Enter applies.
    QLineEdit* Field = W.edCaption;
    Check(Field != nullptr, "the window has its text field");
    if (!Field) return;
    Field->setFocus();
    Field->selectAll();
    // Chinese comes from an input method, not from keys: the text goes in as committed text.
    Field->insert(QString::fromUtf8("春回大地"));
    QTest::keyClick(Field, Qt::Key_Return, Qt::ShiftModifier);
    Field->insert(QString::fromUtf8("福满人间"));
    QTest::keyClick(Field, Qt::Key_Return);
    Settle();
    Check(Label.Caption() == Couplet, "Shift+Enter in the text field starts a second line");
    // A size at which the whole couplet stands in the window (General page).
    W.dpSettings->SetPanelVisible(true);
    if (W.dpSettings->AutoHide()) W.dpSettings->SetAutoHide(false);
    Settle();
    if (auto* Size = W.findChild<QSpinBox*>("seFontSize")) {
        Size->setValue(64);
        Settle();
    }
    const int FlatHeight = Label.height();
    Shot(W, "12-two-lines");

    // The Text Layout page: "Vertical text" stands the lines up as columns.
    auto* Pages = W.findChild<QTabWidget*>("pgcTexture");
    QWidget* Page = W.findChild<QWidget*>("tsLayout");
    Check(Pages && Page, "the settings panel has its Text Layout page");
    if (Pages && Page) Pages->setCurrentWidget(Page);
    Settle();
    auto* Vertical = W.findChild<QCheckBox*>("cbVertical");
    Check(Vertical != nullptr, "the Text Layout page offers Vertical text");
    if (!Vertical) return;
    QTest::mouseClick(Vertical, Qt::LeftButton, {}, QPoint(8, Vertical->height() / 2));
    Settle(400);
    Check(GetLabelProperty(Label, "Effect.Vertical") == TPropValue(true), "Vertical text turns the columns on");
    Check(Label.height() > FlatHeight && Label.height() > Label.width(),
          QString("the preview stands up: %1 x %2").arg(Label.width()).arg(Label.height()));
    const QString FromWindow = Out + "/couplet-window.png";
    QFile::remove(FromWindow);
    if (auto* Exports = W.findChild<TExportCommands*>()) Exports->SaveAsPng(FromWindow);
    const auto Columns = InkColumns(QImage(FromWindow));
    Check(Columns.size() == 2, "the picture holds two columns of text: " + Describe(Columns));
    Shot(W, "13-vertical-couplet");

    // The same couplet from the command line: a real line break in TEXT makes the second column.
    const QString FromCli = Out + "/couplet-render.png";
    QFile::remove(FromCli);
    QProcess Cli;
    Cli.start(Exe, {"render", QString::fromStdU16String(Couplet), "-o", FromCli, "--size", "64", "--set",
                    "Effect.Vertical=1"});
    Cli.waitForFinished(120000);
    Check(Cli.exitCode() == 0, "glyphora render draws the couplet " + QString::fromUtf8(Cli.readAllStandardError()));
    const QImage Rendered(FromCli);
    const auto CliColumns = InkColumns(Rendered);
    Check(CliColumns.size() == 2 && Rendered.height() > Rendered.width(),
          QString("render gives two columns, %1 x %2: %3").arg(Rendered.width()).arg(Rendered.height()).arg(Describe(CliColumns)));

    // Saved and drawn headless from the document: the window's pixels.
    const QString Doc = Out + "/couplet.sym";
    QFile::remove(Doc);
    TDocumentCommands& Docs = *W.Documents();
    Docs.ChooseSaveFile = [Doc] { return Doc; };
    W.findChild<QAction*>("dxBarSaveSymFile")->trigger();
    Settle();
    const QString FromDoc = Out + "/couplet-doc.png";
    QFile::remove(FromDoc);
    QProcess DocCli;
    DocCli.start(Exe, {"render", "--doc", Doc, "-o", FromDoc});
    DocCli.waitForFinished(120000);
    Check(DocCli.exitCode() == 0 && QImage(FromDoc).convertToFormat(QImage::Format_ARGB32) ==
                                        QImage(FromWindow).convertToFormat(QImage::Format_ARGB32),
          "render --doc of the saved couplet gives the window's pixels");

    // Undo lays the text flat again.
    W.dxBarUndo->trigger();
    Settle(400);
    Check(GetLabelProperty(Label, "Effect.Vertical") == TPropValue(false) && Label.height() == FlatHeight,
          "Undo lays the couplet flat again");
    Finish(W);
}
} // namespace

int main(int argc, char** argv) {
    return e2e::Run(argc, argv, true, 200, Drive);
}
