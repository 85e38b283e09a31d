// The document commands of the File and Help menus: New, Open and Save of ".sym" documents (their
// content is the scripts'; the host picks the file), Insert Text, Help and About.
#pragma once

#include "app/HelpWindow.h"
#include "app/HiddenForms.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class TDataModule1;
class QTimer;
class TfrmGlyphora;

class TDocumentCommands : public QObject {
    Q_OBJECT
public:
    TDocumentCommands(TfrmGlyphora& Window, TDataModule1& DataModule);
    ~TDocumentCommands() override;

    // The menu commands. Each is an event boundary: a failure is reported, never thrown.
    void dxBarNewClick();
    void dxBarOpenSymFileClick();
    void dxBarSaveSymFileClick();
    void dxBarLargeButton2Click();
    void dxBarButton1Click();
    void dxbAboutClick();

    // Open and Save once the file is chosen. Open: true when the scripts loaded and showed the
    // document; otherwise the preview is as it was and the reason has been reported. Both throw
    // EScriptError for a script error.
    bool OpenSymFile(const QString& Path);
    void SaveSymFile(const QString& Path);

    // Documents named from outside the window (the command line, a second start of the program):
    // a shown window comes to the front, un-minimised and focused, and each file opens as File > Open
    // opens it, after the question about unsaved changes. A file that cannot be opened is named in
    // one message and the design stays as it was; the rest still open (the last one shows).
    // Relative names are taken from Folder. Returns how many opened.
    int OpenFromOutside(const QStringList& Paths, const QString& Folder = QString());

    // The title of the current document ("" until a document is opened or saved, and after New).
    const std::string& DocumentTitle() const { return FDocumentTitle; }
    // The file of the current document ("" while it is Untitled).
    const QString& DocumentPath() const { return FDocumentPath; }
    // "name.sym — Glyphora" or "Untitled — Glyphora", with the modified mark while the design
    // differs from the saved one.
    void UpdateTitle();
    // "name.sym", or "Untitled" before the design was first saved or opened.
    QString DocumentName() const;

    // Before the design is replaced or the window closes: when it has changes, asks "Save changes to
    // name.sym?" (Save / Discard / Cancel). True to go on (saved or discarded); false on Cancel or
    // when the save failed or was cancelled.
    bool MaybeSaveChanges();
    // The question; tests and scripted runs replace it. Without dialogs the answer is Discard.
    std::function<int(const QString& Question)> AskSaveChanges;

    // Crash recovery: while the design has unsaved changes it is written every RecoveryInterval
    // milliseconds (whole, atomically) to the user's state folder; the next start offers it back.
    static QString RecoveryFolder();
    QString RecoveryFile() const;
    void WriteRecovery();
    void RemoveRecovery();
    // At start: a design left by a run that did not end cleanly is offered back. A damaged one is
    // set aside (renamed) with one line of explanation. Returns true when a design was restored.
    bool OfferRecovery();
    // The offer: 1 restore, 0 discard, -1 not asked (no dialogs: the copy stays for a start that
    // can ask). Tests replace it.
    std::function<int(const QString& Question)> AskRestore;
    QTimer* RecoveryTimer() const { return FRecoveryTimer; }
    // The line that explained the last recovery file set aside ("" when none was).
    const QString& RecoveryNote() const { return FRecoveryNote; }

    // The file dialogs; an empty text is a cancel. Tests and scripted runs replace them.
    std::function<QString()> ChooseOpenFile;
    std::function<QString()> ChooseSaveFile;
    // Where the document dialogs open ("" the current folder); it follows the user's last choice.
    QString LastFolder;

    // Opens Path as File > Open does once the file is chosen: asks first when the design has
    // changes; a failure is reported, never thrown. True when the document was opened.
    bool OpenWithPrompt(const QString& Path);

signals:
    // A document was opened from or saved to Path (absolute).
    void FileUsed(const QString& Path);

public:
    TfrmTextInsert& TextInsertForm();
    THelpWindow* HelpWindow() const { return FHelp; }

private:
    void SetTitleFrom(const QString& Path);
    bool SaveTo(const QString& Path);

    QString FDocumentPath;
    QTimer* FRecoveryTimer = nullptr;
    bool FRecoveryOwned = false; // the copy on disk is this run's (written or taken over), so it may go
    QString FRecoveryNote;

    TfrmGlyphora& FWindow;
    TDataModule1& FDataModule;
    std::string FDocumentTitle;
    QPointer<TfrmTextInsert> FTextInsert;
    QPointer<THelpWindow> FHelp;
};
