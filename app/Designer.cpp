// Program entry of the designer and its start-up and shutdown order.
#include "app/Designer.h"

#include "app/DocumentCommands.h"

#include "app/AppLog.h"
#include "platform/UserMessage.h"
#include "app/DataModule.h"
#include "app/Glyphora.h"
#include "app/Icons.h"
#include "app/ExportCommands.h"
#include "app/HiddenForms.h"
#include "app/Translations.h"
#include "app/UserSettings.h"
#include "browse/DictTree.h"
#include "render/AACtrls/AALabel.h"

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
// The application's standard error report: an exception that escapes an event handler ends that
// user action with a message, and the program goes on.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool Dialogs = true;

    bool notify(QObject* Receiver, QEvent* Event) override {
        try {
            return QApplication::notify(Receiver, Event);
        } catch (const std::exception& E) {
            Report(QString::fromStdString(PlainMessage(E)));
        } catch (...) {
            Report(QCoreApplication::translate("TfrmGlyphora", "Unknown error"));
        }
        return false;
    }

private:
    void Report(const QString& Message) {
        std::fprintf(stderr, "glyphora: %s\n", Message.toLocal8Bit().constData());
        if (Dialogs) QMessageBox::critical(activeWindow(), QCoreApplication::translate("TfrmGlyphora", "Error"), Message);
    }
};

bool DialogsWanted() {
    if (qEnvironmentVariable("GLYPHORA_NO_DIALOGS") == "1") return false;
    return QGuiApplication::platformName() != "offscreen" &&
           qEnvironmentVariable("QT_QPA_PLATFORM") != "offscreen";
}

void Fail(const QString& Message, bool Dialogs) {
    std::fprintf(stderr, "glyphora: %s\n", Message.toLocal8Bit().constData());
    if (Dialogs) QMessageBox::critical(nullptr, QCoreApplication::translate("TfrmGlyphora", "Error"), Message);
}

QJsonObject RectOf(const TfrmGlyphora& Window, const QWidget* Part) {
    const QPoint At = Part->mapTo(&Window, QPoint(0, 0));
    return {{"x", At.x()},
            {"y", At.y()},
            {"width", Part->width()},
            {"height", Part->height()},
            {"visible", Part->isVisible()}};
}

void SaveScreenshot(TfrmGlyphora& Window, const QString& FileName) {
    Window.grab().save(FileName, "PNG");
    QJsonObject Parts{
        {"window", RectOf(Window, &Window)},           {"preview", RectOf(Window, Window.ScrollBox())},
        {"label", RectOf(Window, Window.Label())},     {"tree", RectOf(Window, Window.DictTree())},
        {"treeRows", Window.DictModel()->RootCount()}, {"caption", Window.windowTitle()}};
    QFile Json(FileName + ".json");
    if (Json.open(QIODevice::WriteOnly)) Json.write(QJsonDocument(Parts).toJson());
}
std::function<void(TfrmGlyphora&)>& Driver() {
    static std::function<void(TfrmGlyphora&)> Instance;
    return Instance;
}
} // namespace

void SetDesignerDriver(std::function<void(TfrmGlyphora&)> Value) {
    Driver() = std::move(Value);
}

int RunDesigner(int argc, char** argv) {
    QElapsedTimer Clock;
    Clock.start();
    TApplication App(argc, argv);
    QApplication::setApplicationName("Glyphora");
    // The desktop entry that launched us: taskbars and Wayland compositors find the icon and name there.
    QGuiApplication::setDesktopFileName(DesktopFileName);
    InstallTranslations(App);
    const bool Dialogs = DialogsWanted();
    App.Dialogs = Dialogs;

    // What is left after the toolkit took its options are documents to open. A running designer has
    // another current folder, so they travel as absolute names.
    QStringList Arguments = QApplication::arguments();
    for (int I = 1; I < Arguments.size(); ++I)
        if (!Arguments[I].isEmpty()) Arguments[I] = QFileInfo(Arguments[I]).absoluteFilePath();
    const QStringList Documents = Arguments.mid(1);

    TDataModule1 DataModule1;
    if (!DataModule1.ActivateInstance(Arguments)) return 0;
    DataModule1.ApplySkin();

    TDesignerOptions Options;
    Options.ProgramFolder = qEnvironmentVariable("GLYPHORA_PROGRAM_FOLDER").toStdString();
    Options.Dialogs = Dialogs;
    std::unique_ptr<TfrmGlyphora> frmGlyphora;
    try {
        frmGlyphora = std::make_unique<TfrmGlyphora>(DataModule1, Options);
        frmGlyphora->Loaded();
        frmGlyphora->FormCreate();
    } catch (const std::exception& E) {
        // The window never shows, so its console pane cannot: the traceback goes to stderr as well.
        if (frmGlyphora && frmGlyphora->Memo1) {
            const QString Console = frmGlyphora->Memo1->toPlainText();
            if (!Console.isEmpty()) std::fprintf(stderr, "%s\n", Console.toLocal8Bit().constData());
        }
        Fail(QString::fromStdString(PlainMessage(E)), Dialogs);
        return 1;
    }
    // The user's look, layout, folders and recent documents (a damaged file is ignored with a note).
    frmGlyphora->UseSettings(std::make_unique<TUserSettings>());
    QObject::connect(&DataModule1, &TDataModule1::InstanceActivated, frmGlyphora.get(),
                     [&frmGlyphora](const QStringList& Handed) {
                         // The window comes to the front, with the documents the other start named.
                         frmGlyphora->Documents()->OpenFromOutside(Handed.mid(1));
                     });

    QCoreApplication::processEvents();
    auto frmEpsPrint = std::make_unique<TfrmEpsPrint>();
    QCoreApplication::processEvents();
    auto frmEpsOutline = std::make_unique<TfrmEpsOutline>();
    frmGlyphora->Exports().SetOutlineWindow(frmEpsOutline.get());
    QCoreApplication::processEvents();
    auto frmTextInsert = std::make_unique<TfrmTextInsert>(frmGlyphora.get());

    const QString Screenshot = qEnvironmentVariable("GLYPHORA_SCREENSHOT");
    const bool ExitAfterPaint = qEnvironmentVariable("GLYPHORA_EXIT_AFTER_FIRST_PAINT") == "1";
    const int ExitDelay = qEnvironmentVariableIntValue("GLYPHORA_EXIT_DELAY_MS");
    frmGlyphora->OnFirstPaint = [&] {
        if (Driver()) {
            Driver()(*frmGlyphora);
            return;
        }
        if (Screenshot.isEmpty() && !ExitAfterPaint) return;
        std::printf("first-paint %.3f\n", static_cast<double>(Clock.nsecsElapsed()) / 1e9);
        std::fflush(stdout);
        if (!Screenshot.isEmpty()) SaveScreenshot(*frmGlyphora, Screenshot);
        if (!Screenshot.isEmpty() || ExitAfterPaint)
            QTimer::singleShot(ExitDelay, frmGlyphora.get(), [&] { frmGlyphora->close(); });
    };

    // Documents from the command line open before the window shows, so the first picture is theirs.
    if (!Documents.isEmpty()) frmGlyphora->Documents()->OpenFromOutside(Documents);
    frmGlyphora->show();
    // A design a crashed run left behind is offered once the window is up (a scripted run, without
    // dialogs, leaves it for a start that can ask).
    if (!Driver())
        QTimer::singleShot(0, frmGlyphora.get(), [&frmGlyphora] { frmGlyphora->Documents()->OfferRecovery(); });
    const int Code = QApplication::exec();
    try {
        frmGlyphora->FormDestroy();
    } catch (const std::exception& E) {
        Fail(QString::fromUtf8(E.what()), Dialogs);
    }
    frmTextInsert.reset();
    frmEpsOutline.reset();
    frmEpsPrint.reset();
    frmGlyphora.reset();
    return Code;
}
