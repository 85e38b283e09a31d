// The main window's desktop side: the text field of the main toolbar, View > Theme, File > Open
// Recent, the remembered window and panel layout with the last folders and the look, the fit on the
// screen, and files dropped onto the window.
#include "app/Glyphora.h"

#include "app/DesignHistory.h"
#include "app/DockPanels.h"
#include "app/DocumentCommands.h"
#include "app/Icons.h"
#include "app/RecentFiles.h"
#include "app/SettingsPanel.h"
#include "app/UserSettings.h"
#include "browse/DictTree.h"
#include "platform/Picture.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
// The remembered layout's version for saveState: a layout of another shape is not restored.
constexpr int LayoutVersion = 1;

// These names are both the stored values of Look/Theme and the endings of the menu items' object
// names, so changing one loses saved choices and must be matched in ThemeFromName. They are not
// translated for that reason.
const char* ThemeName(TDataModule1::TTheme Theme) {
    switch (Theme) {
    case TDataModule1::TTheme::Light:
        return "Light";
    case TDataModule1::TTheme::Dark:
        return "Dark";
    default:
        return "System";
    }
}

// The comparison is exact, so an empty, unknown or differently cased name gives System.
TDataModule1::TTheme ThemeFromName(const QString& Name) {
    if (Name == "Light") return TDataModule1::TTheme::Light;
    if (Name == "Dark") return TDataModule1::TTheme::Dark;
    return TDataModule1::TTheme::System;
}

// Judges by the part after the last dot, without regard to case: "a.b.SYM" is a document, while a
// file called just "sym" is not. The content is not looked at.
bool IsDocument(const QString& Path) {
    return QFileInfo(Path).suffix().compare("sym", Qt::CaseInsensitive) == 0;
}
} // namespace

// Cuts the wanted size down to the available area and centres it there. With an area of 1920 x
// 1040 at 0,0, a wanted 1200 x 800 lands at 360,120; a wanted 2500 x 800 becomes 1920 wide at
// 0,120.
QRect FitToScreen(const QRect& Available, const QSize& Wanted) {
    const QSize Size = Wanted.boundedTo(Available.size());
    return {Available.left() + (Available.width() - Size.width()) / 2,
            Available.top() + (Available.height() - Size.height()) / 2, Size.width(), Size.height()};
}

void TfrmGlyphora::CreateDesktopItems(QMenu* File, QMenu* View) {
    dxBarOpenRecent = new QMenu(tr("Open Recent"), this);
    dxBarOpenRecent->setObjectName("dxBarOpenRecent");
    dxBarOpenRecent->setIcon(AppIcon("document-open-recent"));
    // The submenu goes in front of the save action, which must already exist under this object
    // name. Without it Qt appends the submenu at the end of the menu.
    File->insertMenu(findChild<QAction*>("dxBarSaveSymFile"), dxBarOpenRecent);
    FRecent = new TRecentFiles(*dxBarOpenRecent, this);
    FRecent->OnOpen = [this](const QString& Path) {
        // FDocuments is looked up when an entry is chosen, so this menu can be built before it is
        // set.
        if (FDocuments) FDocuments->OpenWithPrompt(Path);
    };
    FRecent->OnPruned = [this](const QStringList& Gone) {
        QStringList Names;
        for (const QString& Path : Gone)
            Names << QFileInfo(Path).fileName();
        const QString Note =
            tr("Taken off Open Recent because they are no longer there: %1").arg(Names.join(", "));
        statusBar()->showMessage(Note, 10000);
        std::fprintf(stderr, "glyphora: %s\n", Note.toLocal8Bit().constData());
    };
    // Each change of the list is written at once rather than at exit. Until UseSettings has handed
    // over the settings there is nowhere to write, and the change stays in memory.
    connect(FRecent, &TRecentFiles::Changed, this, [this] {
        if (!FSettings) return;
        FSettings->SetValue("Recent/Files", FRecent->Files());
        FSettings->Save();
    });

    View->addSeparator();
    QMenu* Theme = View->addMenu(tr("Theme"));
    Theme->setObjectName("dxBarThemeMenu");
    Theme->setIcon(AppIcon("preferences-desktop-theme"));
    dxBarTheme = new QActionGroup(this);
    dxBarTheme->setExclusive(true);
    // QT_TR_NOOP only marks the captions for translation; tr in the loop does the translating. The
    // object name is built from the untranslated ThemeName, so findChild works in any language.
    const std::pair<TDataModule1::TTheme, const char*> Items[] = {
        {TDataModule1::TTheme::System, QT_TR_NOOP("System")},
        {TDataModule1::TTheme::Light, QT_TR_NOOP("Light")},
        {TDataModule1::TTheme::Dark, QT_TR_NOOP("Dark")}};
    for (const auto& [Value, Caption] : Items) {
        QAction* Item = Theme->addAction(tr(Caption));
        Item->setObjectName(QString("dxBarTheme") + ThemeName(Value));
        Item->setCheckable(true);
        Item->setChecked(Value == FDataModule.Theme());
        dxBarTheme->addAction(Item);
        // A plain copy is taken because C++17 does not let a lambda capture a structured binding.
        const TDataModule1::TTheme Chosen = Value;
        // Qt emits triggered when the user picks an item but not on setChecked, so the check mark
        // set in SetTheme does not call SetTheme again.
        connect(Item, &QAction::triggered, this, [this, Chosen] { SetTheme(Chosen); });
    }
}

// The skin is applied first, since the window and its colours are then drawn from it. The check
// mark is set here as well, so a call from code keeps the menu in step, and the choice is saved at
// once.
void TfrmGlyphora::SetTheme(TDataModule1::TTheme Theme) {
    FDataModule.ApplySkin(Theme);
    FDataModule.ApplySkinTo(*this);
    ApplySkinColors();
    if (auto* Item = findChild<QAction*>(QString("dxBarTheme") + ThemeName(Theme))) Item->setChecked(true);
    if (FSettings) {
        FSettings->SetValue("Look/Theme", ThemeName(Theme));
        FSettings->Save();
    }
}

namespace {
// Icon in one light ink, its shape kept (the shipped set is single-coloured dark slate).
QIcon LightIcon(const QIcon& Icon) {
    QIcon Result;
    // Draws the icon at two sizes. An icon that yields no image at a size is left out there, so an
    // empty icon gives an empty result.
    for (const int Side : {16, 32}) {
        QImage Image = Icon.pixmap(Side, Side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (Image.isNull()) continue;
        QPainter P(&Image);
        // SourceIn replaces the colour but multiplies it by the alpha already in the image: a
        // half-transparent edge pixel becomes half-transparent light ink, and a clear pixel stays
        // clear.
        P.setCompositionMode(QPainter::CompositionMode_SourceIn);
        P.fillRect(Image.rect(), QColor(0xD8, 0xDE, 0xE9));
        P.end();
        Result.addPixmap(QPixmap::fromImage(Image));
    }
    return Result;
}
} // namespace

void TfrmGlyphora::ShowThemeArt() {
    const bool Dark = FDataModule.DarkSkin();
    // Repainting every icon and polishing every styled widget again is costly, so it is done only
    // when the darkness differs from the last call's.
    if (Dark == FIconsDark) return;
    FIconsDark = Dark;
    // A desktop icon theme brings its own colours; only the shipped single-ink set is turned light.
    const bool Shipped = QIcon::themeName() == "glyphora";
    for (QAction* Item : findChildren<QAction*>()) {
        if (Item->icon().isNull() && !Item->property("glyphoraIcon").isValid()) continue;
        // The untouched icon is stored on the action at the first pass, and later passes start
        // from it. Going dark, light and dark again therefore tints the original each time, and
        // going light brings it back exactly.
        if (!Item->property("glyphoraIcon").isValid()) Item->setProperty("glyphoraIcon", Item->icon());
        const QIcon Original = Item->property("glyphoraIcon").value<QIcon>();
        Item->setIcon(Dark && Shipped ? LightIcon(Original) : Original);
    }
    // Widgets with a style sheet keep the colours they were polished with until polished again.
    for (QWidget* Widget : findChildren<QWidget*>()) {
        const QString Sheet = Widget->styleSheet();
        if (Sheet.isEmpty()) continue;
        Widget->setStyleSheet(QString());
        Widget->setStyleSheet(Sheet);
    }
}

// --- the text field ---------------------------------------------------------------------------

void TfrmGlyphora::ShowCaptionInField() {
    // While the user types, the field is theirs.
    if (!edCaption || FCaptionPause->isActive()) return;
    const QString Text = ToQString(AALabel1->Caption());
    // setText moves the cursor to the end and drops the selection and the field's own undo steps,
    // so it is called only when the text differs.
    if (edCaption->text() != Text) edCaption->setText(Text);
}

void TfrmGlyphora::ApplyCaptionField() {
    // Stopping the pause first keeps the timer from applying the same text a second time, and lets
    // ShowCaptionInField write to the field again, which it refuses to do while the pause runs.
    FCaptionPause->stop();
    const std::u16string Text = ToU16(edCaption->text());
    // An unchanged text ends here, so it opens no step in the history.
    if (Text == AALabel1->Caption()) return;
    // The field's change is a step as Insert Text's is.
    try {
        TDesignHistory::TStep Step(FHistory, tr("Type Text"));
        ChangeMainText(Text);
        set_pinyin();
    } catch (const std::exception& E) {
        ReportError(QString::fromUtf8(E.what()));
    }
}

// --- settings -----------------------------------------------------------------------------------

void TfrmGlyphora::ShowSettingsNote(const QString& Note) {
    std::fprintf(stderr, "glyphora: %s\n", Note.toLocal8Bit().constData());
    statusBar()->showMessage(Note, 15000);
}

// Takes ownership of the settings, which must not be null, and brings the window into the
// remembered state. The menus, the documents object, the settings panel and the dock panels are
// used without a check, so they have to exist before this call.
void TfrmGlyphora::UseSettings(std::unique_ptr<TUserSettings> Settings) {
    FSettings = std::move(Settings);
    if (!FSettings->Note().isEmpty()) ShowSettingsNote(FSettings->Note());
    const TUserSettings& S = *FSettings;
    // A missing value leaves the current theme alone; it is not read as System.
    if (S.Value("Look/Theme").isValid()) {
        const TDataModule1::TTheme Theme = ThemeFromName(S.Value("Look/Theme").toString());
        if (Theme != FDataModule.Theme()) FDataModule.ApplySkin(Theme);
        if (auto* Item = findChild<QAction*>(QString("dxBarTheme") + ThemeName(Theme))) Item->setChecked(true);
        ApplySkinColors();
    }
    FDocuments->LastFolder = S.Value("Folders/Documents").toString();
    SettingsPanel->LastPictureFolder = S.Value("Folders/Pictures").toString();
    {
        const QSignalBlocker Quiet(FRecent); // what was read needs no writing back
        FRecent->SetFiles(S.Value("Recent/Files").toStringList());
    }

    // The panels first (pinned or auto-hidden, shown or closed, their sizes), then the docked
    // layout over them, then the window's place.
    for (TDockPanel* Panel : {dpSymbolLibrary, dpDictionary, dxDockPanel2, dpSettings, dpPresets, dxCInfo}) {
        // The key is built from the panel's object name, and SaveSettings builds the same one.
        // Renaming a panel object makes its remembered size and state unfindable.
        const QString Key = "Panels/" + Panel->objectName() + "/";
        // Values that were never stored are skipped, so a first start keeps the panels' built-in
        // sizes and states.
        if (const QVariant Size = S.Value(Key + "Size"); Size.isValid()) Panel->SetPanelSize(Size.toInt());
        if (const QVariant Auto = S.Value(Key + "AutoHide"); Auto.isValid()) Panel->SetAutoHide(Auto.toBool());
    }
    const QByteArray State = QByteArray::fromBase64(S.Value("Window/State").toByteArray());
    // restoreState refuses data saved under another version number and then leaves the layout as
    // it is.
    if (!State.isEmpty()) restoreState(State, LayoutVersion);
    for (TDockPanel* Panel : {dpSymbolLibrary, dpDictionary, dxDockPanel2, dpSettings, dpPresets, dxCInfo}) {
        const QString Key = "Panels/" + Panel->objectName() + "/";
        // Visibility comes after restoreState, because that call shows and hides docks itself and
        // would override a choice made earlier.
        if (const QVariant Shown = S.Value(Key + "Visible"); Shown.isValid()) Panel->SetPanelVisible(Shown.toBool());
        // A docked panel the layout did not know keeps its place.
        if (!Panel->AutoHide() && Panel->PanelVisible() && Panel->isHidden()) Panel->show();
    }
    AutoHide().RefreshStrips();
    const QByteArray Geometry = QByteArray::fromBase64(S.Value("Window/Geometry").toByteArray());
    if (!Geometry.isEmpty()) restoreGeometry(Geometry);
    // The screen may be smaller or arranged differently than when the geometry was saved, so the
    // restored place is checked last.
    FitOnScreen();
    PanelLayoutChanged();
}

// Writes the keys UseSettings reads. Geometry and state are binary, so they are stored as base64
// text.
void TfrmGlyphora::SaveSettings() {
    if (!FSettings) return;
    TUserSettings& S = *FSettings;
    S.SetValue("Window/Geometry", QString::fromLatin1(saveGeometry().toBase64()));
    S.SetValue("Window/State", QString::fromLatin1(saveState(LayoutVersion).toBase64()));
    for (TDockPanel* Panel : {dpSymbolLibrary, dpDictionary, dxDockPanel2, dpSettings, dpPresets, dxCInfo}) {
        const QString Key = "Panels/" + Panel->objectName() + "/";
        S.SetValue(Key + "AutoHide", Panel->AutoHide());
        S.SetValue(Key + "Visible", Panel->PanelVisible());
        S.SetValue(Key + "Size", Panel->CurrentSize());
    }
    S.SetValue("Look/Theme", ThemeName(FDataModule.Theme()));
    S.SetValue("Folders/Documents", FDocuments->LastFolder);
    S.SetValue("Folders/Pictures", SettingsPanel->LastPictureFolder);
    S.SetValue("Recent/Files", FRecent->Files());
    // Settings known to be read-only fail without a message here; only a failed write to writable
    // ones is reported.
    if (S.Writable() && !S.Save())
        ShowSettingsNote(tr("The settings could not be written to %1.").arg(S.FileName()));
}

void TfrmGlyphora::FitOnScreen() {
    QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!Screen || isMaximized() || isFullScreen()) return;
    const QRect Free = Screen->availableGeometry();
    // The frame (title bar, borders) counts: the whole window stays on the free area.
    const QRect Frame = frameGeometry();
    // The border is the frame's overhang on each side. With the frame at 98,100 and the content at
    // 100,130 it is 2 on the left and 30 on top, and Inner is the free area less these margins,
    // comparable with geometry().
    const QMargins Border(geometry().left() - Frame.left(), geometry().top() - Frame.top(),
                          Frame.right() - geometry().right(), Frame.bottom() - geometry().bottom());
    const QRect Inner = Free.marginsRemoved(Border);
    QRect Wanted = geometry();
    if (Inner.contains(Wanted)) return;
    // The size is cut to the inner area, then raised to the minimum hint, which is itself cut to
    // that area. With an inner area of 1000 x 700, a window of 1400 x 600 and a hint of 800 x 640,
    // the result is 1000 x 640.
    Wanted.setSize(Wanted.size().boundedTo(Inner.size()).expandedTo(minimumSizeHint().boundedTo(Inner.size())));
    // QRect::right() is left plus width minus 1, hence the + 1. In an area from 0 to 999, a window
    // 800 wide can start at 200 at most. std::max keeps the upper bound from falling below the
    // lower one, which std::clamp does not allow.
    Wanted.moveLeft(std::clamp(Wanted.left(), Inner.left(), std::max(Inner.left(), Inner.right() + 1 - Wanted.width())));
    Wanted.moveTop(std::clamp(Wanted.top(), Inner.top(), std::max(Inner.top(), Inner.bottom() + 1 - Wanted.height())));
    setGeometry(Wanted);
}

// --- drops --------------------------------------------------------------------------------------

void TfrmGlyphora::dragEnterEvent(QDragEnterEvent* Event) {
    const QMimeData* Data = Event->mimeData();
    if (!Data->hasUrls()) return;
    // One local file is enough to accept the drag; dropEvent then leaves out the other URLs.
    for (const QUrl& Url : Data->urls())
        if (Url.isLocalFile()) {
            Event->acceptProposedAction();
            return;
        }
}

void TfrmGlyphora::dropEvent(QDropEvent* Event) {
    QStringList Files;
    for (const QUrl& Url : Event->mimeData()->urls())
        if (Url.isLocalFile()) Files << Url.toLocalFile();
    if (Files.isEmpty()) return;
    Event->acceptProposedAction();
    // The drag's source waits until the drop returns: the questions come after it.
    QTimer::singleShot(0, this, [this, Files] {
        // One document opens (the first); pictures are taken one by one.
        bool DocumentTaken = false;
        // The flag is set before opening, so a document that fails or is declined still uses up
        // the turn. Dropping a.sym, p.png, b.sym and q.png handles a.sym, p.png and q.png.
        for (const QString& File : Files) {
            if (IsDocument(File)) {
                if (DocumentTaken) continue;
                DocumentTaken = true;
            }
            OpenDroppedFile(File);
        }
    });
}

// Returns true only when the file was put to use; an error and a cancelled question both give
// false. For a document the answer is OpenWithPrompt's.
bool TfrmGlyphora::OpenDroppedFile(const QString& Path) {
    const QFileInfo Info(Path);
    const QString Name = Info.fileName();
    // isFile is false for a folder as well as for a missing path, so a dropped folder ends here.
    if (!Info.isFile() || !Info.isReadable()) {
        ReportError(tr("Cannot open \"%1\": the file is missing or cannot be read.").arg(Name));
        return false;
    }
    if (IsDocument(Path)) return FDocuments->OpenWithPrompt(Info.absoluteFilePath());

    // Anything else should be a picture: read it before asking, so that a bad file is said at once.
    TPicture Picture;
    try {
        Picture.LoadFromFile(QFile::encodeName(Info.absoluteFilePath()).toStdString());
    } catch (const std::exception& E) {
        // Only the first line of the exception's text is shown.
        ReportError(tr("Cannot use \"%1\" as a picture: %2").arg(Name, QString::fromUtf8(E.what()).section('\n', 0, 0)));
        return false;
    }
    // The answer is 0 for texture, 1 for background and negative for neither. AskPictureUse, when
    // set, replaces the menu. Closing the menu without a choice makes exec return null, which
    // gives -1 just as Cancel does.
    const int Use = AskPictureUse ? AskPictureUse(Name) : [&] {
        QMenu Menu(this);
        Menu.setObjectName("mnuDroppedPicture");
        QAction* Texture = Menu.addAction(tr("Use as &Texture"));
        QAction* Background = Menu.addAction(tr("Use as &Background"));
        Menu.addSeparator();
        Menu.addAction(tr("Cancel"));
        const QAction* Chosen = Menu.exec(QCursor::pos());
        return Chosen == Texture ? 0 : Chosen == Background ? 1 : -1;
    }();
    if (Use < 0) return false;
    // The folder is remembered only once a use is chosen, so a cancelled drop does not change it.
    SettingsPanel->LastPictureFolder = Info.absolutePath();
    try {
        if (Use == 0) {
            // As the texture page's own picture button does: the scripts take it from the page.
            TDesignHistory::TStep Step(FHistory, tr("Texture Picture"));
            // The preview loads the file itself and the box is ticked before
            // OnUpdateControlExecute runs, because the update reads the page. The Picture read
            // above serves only as a check in this branch; the background branch uses it directly.
            SettingsPanel->imTexturePreview->LoadFromFile(Info.absoluteFilePath());
            SettingsPanel->cbTexture->setChecked(true);
            OnUpdateControlExecute();
        } else {
            TDesignHistory::TStep Step(FHistory, tr("Background Picture"));
            SetLabelPicture(*AALabel1, "Effect.BackGround", Picture);
        }
        // Both branches end here, after their step has gone out of scope. ShowDesignChoices then
        // sets the texture preview from the label's own picture.
        LabelReposition();
        ShowDesignChoices();
    } catch (const std::exception& E) {
        ReportError(tr("Cannot use \"%1\" as a picture: %2").arg(Name, QString::fromUtf8(E.what()).section('\n', 0, 0)));
        return false;
    }
    return true;
}
