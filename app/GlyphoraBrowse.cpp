// The main window's side of the browsing panels: the translation panel's script calls, set_pinyin,
// and the vendor symbol tree.
#include "app/Glyphora.h"

#include "app/DesignHistory.h"

#include "browse/DictTree.h"
#include "browse/TranslatePanel.h"
#include "browse/VendorTree.h"
#include "render/AACtrls/AALabel.h"

#include <QListWidget>

// Builds the model as a child of the window, so Qt deletes it with the window. The view is made
// without a parent here, so the caller has to put it in a layout or a dock that takes it over.
QWidget* TfrmGlyphora::CreateVendorTree() {
    FVendorModel = new TVendorTreeModel(this);
    FVendorModel->setObjectName("vtSCModel");
    FVendorModel->OnError = [this](const QString& Message) { ReportError(Message); };
    auto* View = new TVendorTreeView(FVendorModel);
    connect(View, &TVendorTreeView::Picked, this, [this](const QString& Symbol) {
        try {
            // The step is opened before the text changes, so the change falls under its title,
            // which takes at most the first 8 UTF-16 units of the symbol.
            TDesignHistory::TStep Step(FHistory, tr("Symbol %1").arg(Symbol.left(8)));
            ChangeMainText(ToU16(Symbol));
        } catch (const std::exception& E) {
            ReportError(QString::fromUtf8(E.what()));
        }
    });
    return View;
}

void TfrmGlyphora::ConnectBrowsePanels() {
    TTranslateScripts Scripts;
    Scripts.AdvanceTranslate = [this](const QString& Word) { return AdvanceTranslate(Word); };
    // An empty optional means there was no usable answer, either no host or a result that is not
    // an array. An empty list means the script answered with no words.
    Scripts.GetWords = [this](const QString& Word) -> std::optional<QStringList> {
        if (!FHost) return std::nullopt;
        const TScriptValue List = FHost->Call(sfGetWords, {Word});
        if (List.Kind() != TScriptValue::TKind::Array) return std::nullopt;
        QStringList Words;
        for (const TScriptValue& Item : List.AsArray())
            Words << Item.ToWideText();
        return Words;
    };
    // Unlike GetWords, a missing host and a result of another kind both come back as an empty
    // list.
    Scripts.Suggest = [this](const QString& Word) {
        QStringList Near;
        if (!FHost) return Near;
        const TScriptValue List = FHost->Import("dictionary").CallMethod("Suggest", {Word}).ToValue();
        if (List.Kind() == TScriptValue::TKind::Array)
            for (const TScriptValue& Item : List.AsArray())
                Near << Item.ToWideText();
        return Near;
    };
    FTranslatePanel->SetScripts(std::move(Scripts));
    FTranslatePanel->OnError = [this](const QString& Message) { ReportError(Message); };
    connect(FTranslatePanel, &TTranslatePanel::SymbolChosen, this, [this](const QString& Symbol) {
        try {
            TDesignHistory::TStep Step(FHistory, tr("Translation %1").arg(Symbol.left(8)));
            ChangeMainText(ToU16(Symbol));
            // The old rows go first. set_pinyin reads the caption from AALabel1, so it has to
            // follow ChangeMainText.
            lvInfo->setRowCount(0);
            set_pinyin();
        } catch (const std::exception& E) {
            ReportError(QString::fromUtf8(E.what()));
        }
    });
}

void TfrmGlyphora::ReleaseBrowseScripts() {
    if (FVendorModel) FVendorModel->Clear();
}

// Gives an empty string without a host. Script exceptions are not caught here and reach the
// caller.
QString TfrmGlyphora::AdvanceTranslate(const QString& Word) {
    if (!FHost) return {};
    return FHost->Call(sfAdvanceTranslate, {Word}).ToWideText();
}

void TfrmGlyphora::DoTranslate() {
    FTranslatePanel->DoTranslate();
}

void TfrmGlyphora::set_pinyin() {
    // Blank values go in first, so an empty module or a throwing call does not end with the
    // previous reading being shown as this caption's.
    lvInfo->ShowRow(QString(), QString());
    if (PinyinModule.IsEmpty()) return;
    const QString Pinyin =
        PinyinModule.CallMethod("getWordPinYin", {ToQString(AALabel1->Caption())}).ToWideText();
    lvInfo->ShowRow(Pinyin, QString());
}
