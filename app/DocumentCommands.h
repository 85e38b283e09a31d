// The document commands of the File and Help menus: New, Open and Save of ".sym" documents (their
// content is the scripts'; the host picks the file), Insert Text, Help and About.
#pragma once

#include "app/HelpWindow.h"
#include "app/HiddenForms.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class TDataModule1;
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

    // The title of the current document ("" until a document is opened or saved).
    const std::string& DocumentTitle() const { return FDocumentTitle; }

    // The file dialogs; an empty text is a cancel. Tests and scripted runs replace them.
    std::function<QString()> ChooseOpenFile;
    std::function<QString()> ChooseSaveFile;

    TfrmTextInsert& TextInsertForm();
    THelpWindow* HelpWindow() const { return FHelp; }

private:
    void SetTitleFrom(const QString& Path);

    TfrmGlyphora& FWindow;
    TDataModule1& FDataModule;
    std::string FDocumentTitle;
    QPointer<TfrmTextInsert> FTextInsert;
    QPointer<THelpWindow> FHelp;
};
