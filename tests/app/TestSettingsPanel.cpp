// The settings panel, the effect toolbars and the styles, driven as a user drives them, against the
// program's own scripts (wrapped so that the test sees every call the window makes): each control
// reaches the preview's effect, the panel and the toolbar stay in step, the styles, the colour and
// picture dialogs, script failures and the spin edits' ranges.
#include "ScriptFolder.h"
#include "app/DataModule.h"
#include "app/DesignHistory.h"
#include "app/DockPanels.h"
#include "app/EffectToolbars.h"
#include "app/Glyphora.h"
#include "app/SettingsPanel.h"
#include "app/StyleGallery.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <cstring>

namespace {
// The program's gui script with every contract function recorded, and a start without the symbol
// library (which this test does not need).
QByteArray RecordedGui() {
    // The program's real script is executed in this script's own namespace, so its functions
    // become globals that can be replaced. GuiInit is then defined again with a short start, and
    // the loop at the end wraps each listed function: the wrapper records the name, with the
    // arguments in brackets if there are any, then calls the original and returns its result.
    // GetFontName with 1 is recorded as GetFontName(1), UpdateControl as the bare name. The loop
    // has to come last, since it wraps whatever each name stands for at that moment.
    return QByteArray("REAL_GUI = r'") + GLYPHORA_SCRIPTS_DIR + "/gui.py'\n" + R"PY(
exec(compile(open(REAL_GUI, encoding='ascii').read(), REAL_GUI, 'exec'))
calls = []

def GuiInit():
    label = _label()
    label.Caption = PREVIEW_TEXT
    labelstate.apply_default_look(label, FontManager.GetFontName(0))

def _recorded(name):
    inner = globals()[name]
    def call(*args):
        calls.append('%s(%s)' % (name, ','.join(repr(a) for a in args)) if args else name)
        return inner(*args)
    return call

for _name in ('GuiInit', 'GetFontName', 'GetFontIndex', 'GetFontDesc', 'RefreshControl', 'UpdateControl',
              'SyncSettingsPanelToToolBar', 'SyncToolBarToSettingsPanel',
              'SaveCurrentEffectAsDefaultEffect', 'ApplyDefaultEffect'):
    globals()[_name] = _recorded(_name)
)PY";
}

// Appends the rows one by one, three bytes to a pixel, so any padding at the end of a row stays
// out. This is the complete pixel data and not a hash: a bitmap of 100 x 50 gives 15000 bytes, and
// any changed pixel makes the results differ.
QByteArray Digest(const TBitmap24& Bitmap) {
    QByteArray Bytes;
    for (int Y = 0; Y < Bitmap.Height(); ++Y)
        Bytes.append(reinterpret_cast<const char*>(Bitmap.ScanLine(Y)), Bitmap.Width() * 3);
    return Bytes;
}
} // namespace

// One window running the program's own scripts serves all the tests, which run in declaration
// order and mostly start from the look the one before left. The usual path is: change a control,
// read the recorded calls, read the label's property by its path, then compare the bitmap with a
// copy taken before. Dialogs are answered through the FNext members and message boxes by a timer,
// so nothing waits for a person. P and T point to objects reached through the window, are set in
// initTestCase and must not be used once the window is gone.
class TestSettingsPanel : public QObject {
    Q_OBJECT
    QTemporaryDir FFolder;
    // Serves as the cache folder for the run, so nothing from an earlier run is found there and
    // the user's own cache is left alone.
    QTemporaryDir FCache;
    std::unique_ptr<TDataModule1> FData;
    std::unique_ptr<TfrmGlyphora> FWindow;
    TSettingsPanel* P = nullptr;
    TEffectToolbars* T = nullptr;
    // The texts of the message boxes closed by the timer, oldest first. A test that expects a
    // message, or none, clears the list before it acts.
    QStringList FMessages;
    QTimer FMessageWatch;
    // What the replaced colour dialog answers: a colour is a choice, no value means cancelled. The
    // answer is not used up by a dialog, so it holds until a test changes it.
    std::optional<QColor> FNextColor;
    // The colour each dialog was opened with, which shows how often it was opened as well as where
    // it started.
    QList<QColor> FColorDialogStarts;
    std::optional<QString> FNextPicture;

    TScriptHost& Host() { return *FWindow->Host(); }
    // An empty text has to become an empty list here, because split would return one empty entry.
    // Many tests compare with QStringList() to show that no script was called.
    QStringList Calls() {
        const QString Text = QString::fromStdString(Host().EvalText("'|'.join(calls)"));
        return Text.isEmpty() ? QStringList() : Text.split('|');
    }
    void ResetCalls() { Host().ExecStatements("del calls[:]"); }
    TPropValue Prop(const char* Path) { return GetLabelProperty(*FWindow->Label(), Path); }
    // Switches are read back as bool and numbers as 64-bit integers; both become an integer, so a
    // test can compare a switch with 0 or 1. For a property of another kind, such as text,
    // std::get throws.
    std::int64_t IntProp(const char* Path) {
        const TPropValue V = Prop(Path);
        if (const bool* B = std::get_if<bool>(&V)) return *B;
        return std::get<std::int64_t>(V);
    }
    QString TextProp(const char* Path) { return QString::fromStdString(std::get<std::string>(Prop(Path))); }
    // Packs a colour with red in the lowest byte, as the label's colour properties hold it and the
    // reverse of Qt's QRgb: red 0x12, green 0x34 and blue 0x56 give 0x563412.
    std::int64_t Rgb(const QColor& C) { return C.red() | (C.green() << 8) | (C.blue() << 16); }
    // Mouse clicks land where the control is on screen: bring its page to the front first.
    bool Reveal(QWidget* Control) {
        // isAncestorOf looks through all levels, so the outer page is found even when the control
        // sits on a tab inside that page; the inner tabs are then turned by the second loop. The
        // tabs of pgcTexture are left as they are.
        for (int I = 0; I < P->count(); ++I)
            if (P->widget(I)->isAncestorOf(Control)) P->setCurrentIndex(I);
        // A page may hold its own tabs (the strokes, the inner shadow and the bevel).
        for (QTabWidget* Inner : P->findChildren<QTabWidget*>())
            for (int I = 0; I < Inner->count(); ++I)
                if (Inner != P->pgcTexture && Inner->widget(I)->isAncestorOf(Control)) Inner->setCurrentIndex(I);
        // If the control does not come into view in time the result is false. Callers put Reveal
        // into QVERIFY, so the test stops there and no click is sent to a place where the control
        // is not.
        if (!QTest::qWaitFor([Control] { return Control->isVisible(); })) return false;
        QTest::qWait(10); // the page's layout places its controls after the show
        return true;
    }
    // A check box or radio button takes clicks on its box and caption, not on the empty rest of its row.
    static void ClickButton(QAbstractButton* Button) {
        // mouseClick aims at the widget's centre by default, which in a wide row can lie to the
        // right of the caption. Seven pixels from the left edge at half the height is on the box
        // itself.
        QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(7, Button->height() / 2));
    }
    // Runs the text, then binds again so that the host takes up the new function. The order
    // matters: binding first would only find the old one.
    void Redefine(const char* Text) {
        Host().ExecStatements(Text);
        Host().BindScriptFunctions();
    }

private slots:
    void initTestCase() {
        QVERIFY(FFolder.isValid() && FCache.isValid());
        // Set before the data module and the window exist, so whatever looks for the cache folder
        // during start-up already finds the temporary one.
        qputenv("XDG_CACHE_HOME", FCache.path().toUtf8());
        // The library folder of the built program is linked into the script folder, so its real
        // modules run, while gui.py and crypto.py beside it are the test's own files.
        QVERIFY(QFile::link(GLYPHORA_BIN_DIR "/Libs", FFolder.path() + "/Libs"));
        WriteText(FFolder.path() + "/gui.py", RecordedGui());
        WriteText(FFolder.path() + "/crypto.py", "\n");
        // Every message box the window shows is read and closed, as a user would.
        FMessageWatch.setInterval(20);
        // A modal message box runs its own event loop inside the call that opened it, so the test
        // gets no chance to close it afterwards. The timer still fires in that loop: every 20 ms
        // it looks for an active box, keeps its text and accepts it, which lets the waiting call
        // return. Without it the first script error would stop the run.
        connect(&FMessageWatch, &QTimer::timeout, this, [this] {
            if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                FMessages << Box->text();
                Box->accept();
            }
        });
        FMessageWatch.start();
        FData = std::make_unique<TDataModule1>();
        FData->ApplySkin();
        FWindow = std::make_unique<TfrmGlyphora>(*FData, TDesignerOptions{FFolder.path().toStdString(), true});
        P = FWindow->SettingsPanel;
        T = FWindow->EffectBars;
        // The panel asks for colours and pictures through these two functions. Replacing them
        // before Loaded and FormCreate means that no real dialog can open; the test gives the
        // answers through the FNext members.
        P->ChooseColor = [this](const QColor& Start) {
            FColorDialogStarts << Start;
            return FNextColor;
        };
        P->ChoosePicture = [this] { return FNextPicture; };
        FWindow->Loaded();
        FWindow->FormCreate();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        FWindow->dpSettings->SetAutoHide(false); // docked, so that its controls can be clicked
        QTRY_VERIFY(P->isVisible());
    }

    void StartShowsThePreviewsValuesInPanelAndToolbar() {
        // A script error during start-up would have been shown in a box and collected by the
        // timer, so its text becomes the reason for the failure.
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join('\n')));
        QCOMPARE(P->seFontSize->value(), 133);
        // Panel and toolbar are read side by side because start-up fills them one after the other,
        // from the preview to the panel and from there to the toolbar. A break in either copy
        // shows as a difference here.
        QCOMPARE(T->dxbSize->value(), 133);
        QVERIFY(P->cbShadow->isChecked() && T->dxbShadowEnabled->isChecked());
        QCOMPARE(P->seShadowBlur->value(), 88);
        QCOMPARE(T->dxbBlur->value(), 88);
        QCOMPARE(T->dxbXOffset->value(), 8);
        // Rgb brings the control's colour into the property's byte order; comparing the raw QRgb
        // would swap red and blue.
        QCOMPARE(Rgb(P->spForeground->Color()), IntProp("Font.Color"));
        QCOMPARE(T->dxbForegroundColor->Color(), P->spForeground->Color());
        QCOMPARE(Rgb(T->dxbShadowColor->Color()), IntProp("Effect.FontEffect.Shadow.Color"));
        QVERIFY(P->rbHigh->isChecked());
        // The items come as QObject pointers because the list of toolbar items mixes actions and
        // widgets. The ones that belong to the shadow are all widgets, which is what allows the
        // static_cast.
        for (QObject* Item : T->ShadowItems())
            QVERIFY2(static_cast<QWidget*>(Item)->isEnabled(), qPrintable(Item->objectName()));
    }

    void StylesFillGalleryAndComboFromTheFontManager() {
        const int Count = QString::fromStdString(Host().EvalText("FontManager.GetCount()")).toInt();
        // Later tests switch between style 0 and style 1, so they need at least two.
        QVERIFY(Count >= 2);
        TStyleGallery& Gallery = *P->ievPreviewBox;
        QCOMPARE(Gallery.ImageCount(), Count);
        QCOMPARE(T->dxbStyle->count(), Count);
        for (int I = 0; I < Count; ++I) {
            // Gallery, combo and font manager have to agree on the order, because only the index
            // of a style is passed to the scripts. The same index with another text would set the
            // wrong font.
            const QString Desc = QString::fromStdString(Host().EvalText(QString("GetFontDesc(%1)").arg(I).toStdString()));
            QCOMPARE(Gallery.ImageText(I), Desc);
            QCOMPARE(T->dxbStyle->itemText(I), Desc);
            // The font manager's real preview: a picture with ink in it.
            const QImage Thumb = Gallery.Picture(I);
            QVERIFY(!Thumb.isNull());
            QVERIFY2(Thumb.convertToFormat(QImage::Format_Grayscale8) != QImage(Thumb.size(), QImage::Format_Grayscale8),
                     "empty thumbnail");
            // Counts the pixels darker than middle grey. More than 50 are required, so a pale
            // background or a few stray dots do not pass for a drawn symbol.
            int Dark = 0;
            for (int Y = 0; Y < Thumb.height(); ++Y)
                for (int X = 0; X < Thumb.width(); ++X)
                    Dark += qGray(Thumb.pixel(X, Y)) < 128;
            QVERIFY2(Dark > 50, qPrintable(QString("style %1 has no symbol in its thumbnail").arg(I)));
        }
        QCOMPARE(Gallery.SelectedIndex(), 0);
        QCOMPARE(T->dxbStyle->currentIndex(), 0);
        QCOMPARE(TextProp("Font.Name"),
                 QString::fromStdString(Host().EvalText("FontManager.GetFontName(0)")));
    }

    // Writes to each control the value it already has, and expects neither a script call nor a
    // render. This is what lets panel and toolbar copy to each other without going round in
    // circles: a copy that changes nothing ends there.
    void SettingAControlToItsValueRaisesNoEvent() {
        ResetCalls();
        const int Renders = FWindow->Label()->RenderCount();
        for (QSpinBox* S : P->findChildren<QSpinBox*>())
            S->setValue(S->value());
        for (QAbstractButton* B : P->findChildren<QAbstractButton*>())
            if (B->isCheckable()) B->setChecked(B->isChecked());
        for (TColorShape* S : P->findChildren<TColorShape*>())
            S->SetColor(S->Color());
        for (QObject* Item : T->Items()) {
            // The toolbar items share no common setter, so each is tried as a spin box, a colour
            // combo and an action. An item that is none of these is left alone here; the style
            // combo gets its own line below.
            if (auto* S = qobject_cast<QSpinBox*>(Item)) S->setValue(S->value());
            if (auto* C = qobject_cast<TColorCombo*>(Item)) C->SetColor(C->Color());
            if (auto* A = qobject_cast<QAction*>(Item)) A->setChecked(A->isChecked());
        }
        P->ievPreviewBox->SetSelectedIndex(P->ievPreviewBox->SelectedIndex());
        T->dxbStyle->setCurrentIndex(T->dxbStyle->currentIndex());
        QCOMPARE(Calls(), QStringList());
        QCOMPARE(FWindow->Label()->RenderCount(), Renders);
    }

    void PanelControlChangesThePreview_data() {
        QTest::addColumn<QString>("Control");
        QTest::addColumn<int>("Value");
        QTest::addColumn<QString>("Path");
        QTest::addColumn<qlonglong>("Expected");
        QTest::addColumn<QString>("ToolbarItem"); // "" when the toolbar has no such item
        // The font's height property holds the size with a minus sign, so 160 in the panel reads
        // back as -160.
        QTest::newRow("size") << "seFontSize" << 160 << "Font.Height" << -160LL << "dxbSize";
        QTest::newRow("shadow blur") << "seShadowBlur" << 30 << "Effect.FontEffect.Shadow.Blur" << 30LL << "dxbBlur";
        QTest::newRow("shadow alpha") << "seShadowAlpha" << 45 << "Effect.FontEffect.Shadow.Alpha" << 45LL << "dxbAlpha";
        QTest::newRow("x offset") << "seOffsetX" << -6 << "Effect.FontEffect.Shadow.OffsetX" << -6LL << "dxbXOffset";
        QTest::newRow("y offset") << "seOffsetY" << 9 << "Effect.FontEffect.Shadow.OffsetY" << 9LL << "dxbYOffset";
        QTest::newRow("blur") << "seBlur" << 3 << "Effect.FontEffect.Blur" << 3LL << "dxbOtherBlur";
        QTest::newRow("alpha") << "seAlpha" << 70 << "Effect.FontEffect.Alpha" << 70LL << "dxbOtherAlpha";
        QTest::newRow("angle") << "seAngle" << -30 << "Effect.FontEffect.Angle" << -30LL << "dxbOtherAngle";
        QTest::newRow("noise") << "seNoise" << 80 << "Effect.FontEffect.Noise" << 80LL << "dxbNoise";
        QTest::newRow("spray") << "seSpray" << 6 << "Effect.FontEffect.Spray" << 6LL << "dxbSpray";
        // This row and the two mirror rows switch their effects on and leave them on.
        // ToolbarItemChangesPanelAndPreview depends on that: its trigger on the same three has to
        // switch them off.
        QTest::newRow("outline") << "cbOutline" << 1 << "Effect.FontEffect.Outline" << 1LL << "dxbOuline";
        QTest::newRow("horizontal mirror") << "cbHorzMirror" << 1 << "Effect.FontEffect.HorzMirror" << 1LL << "dxbHorzMirror";
        QTest::newRow("vertical mirror") << "cbVertMirror" << 1 << "Effect.FontEffect.VertMirror" << 1LL << "dxbVertMirror";
        QTest::newRow("gradual") << "cbGradual" << 1 << "Effect.FontEffect.Gradual.Enabled" << 1LL << "";
        // For a radio button the value 1 only stands for being chosen. The expected number is the
        // position of the property's name in its list of names, counted from 0, so 2 means the
        // third quality.
        QTest::newRow("quality low") << "rbLow" << 1 << "Effect.Quality" << 2LL << "";
        QTest::newRow("gradual centre") << "rbCenterToTB" << 1 << "Effect.FontEffect.Gradual.Style" << 5LL << "";
    }
    void PanelControlChangesThePreview() {
        QFETCH(QString, Control);
        QFETCH(int, Value);
        QFETCH(QString, Path);
        QFETCH(qlonglong, Expected);
        QFETCH(QString, ToolbarItem);
        QWidget* Target = P->findChild<QWidget*>(Control);
        QVERIFY(Target && Reveal(Target));
        // The copy is taken after Reveal, just before the change, so that a difference further
        // down comes from this control alone.
        const QByteArray Before = Digest(FWindow->Label()->GetBitmap());
        ResetCalls();
        if (auto* S = qobject_cast<QSpinBox*>(Target))
            S->setValue(Value);
        else
            ClickButton(qobject_cast<QAbstractButton*>(Target));
        const QByteArray PathBytes = Path.toUtf8();
        const TPropValue V = Prop(PathBytes.constData());
        std::int64_t Got = 0;
        if (const auto* B = std::get_if<bool>(&V)) Got = *B;
        else if (const auto* I = std::get_if<std::int64_t>(&V)) Got = *I;
        else {
            // Enumerations read back by name; compare by their position in the table.
            const TPropInfo* Info = FindLabelProperty(PathBytes.constData());
            QVERIFY(Info);
            Got = std::find(Info->EnumNames.begin(), Info->EnumNames.end(), std::get<std::string>(V)) -
                  Info->EnumNames.begin();
        }
        QCOMPARE(qlonglong(Got), Expected);
        // Exactly one update is allowed. The change also writes the toolbar, and if the toolbar's
        // signal came back as a user's change, a second update would follow. The toolbar copy has
        // to come first in the list.
        QCOMPARE(Calls().count("UpdateControl"), 1);
        QCOMPARE(Calls().first(), QString("SyncSettingsPanelToToolBar"));
        QVERIFY2(Digest(FWindow->Label()->GetBitmap()) != Before, "the preview did not change");
        if (!ToolbarItem.isEmpty()) {
            QObject* Item = FWindow->findChild<QObject*>(ToolbarItem);
            // The toolbar item can be a spin box, which has to show the same number, or a check
            // button, which has to be down for any value but 0.
            if (auto* S = qobject_cast<QSpinBox*>(Item)) QCOMPARE(S->value(), Value);
            if (auto* A = qobject_cast<QAction*>(Item)) QCOMPARE(A->isChecked(), Value != 0);
        }
        QVERIFY(!FWindow->Updating());
    }

    // Each layer style's page: its switch turns the style on and its settings live, a setting reaches
    // the preview, and undoing both steps gives back the picture and the controls as they were.
    void LayerStyleControlsChangeThePreviewAndUndoRestoresThem_data() {
        QTest::addColumn<QString>("Switch");
        QTest::addColumn<QString>("Control");
        QTest::addColumn<int>("Value");
        QTest::addColumn<QString>("Style");
        QTest::addColumn<QString>("Setting");
        QTest::newRow("stroke") << "cbStroke" << "seStrokeWidth" << 6 << "Stroke" << "Width";
        QTest::newRow("second stroke") << "cbStroke2" << "seStroke2Alpha" << 40 << "Stroke2" << "Alpha";
        QTest::newRow("glow") << "cbGlow" << "seGlowSize" << 20 << "Glow" << "Size";
        QTest::newRow("inner shadow") << "cbInnerShadow" << "seInnerShadowX" << -4 << "InnerShadow" << "OffsetX";
        QTest::newRow("bevel") << "cbBevel" << "seBevelAngle" << -45 << "Bevel" << "Angle";
    }
    void LayerStyleControlsChangeThePreviewAndUndoRestoresThem() {
        QFETCH(QString, Switch);
        QFETCH(QString, Control);
        QFETCH(int, Value);
        QFETCH(QString, Style);
        QFETCH(QString, Setting);
        // Both property paths are built from the row: Stroke and Width give
        // Effect.FontEffect.Stroke.Enabled for the switch and Effect.FontEffect.Stroke.Width for
        // the setting.
        const QByteArray Enabled = ("Effect.FontEffect." + Style + ".Enabled").toUtf8();
        const QByteArray Path = ("Effect.FontEffect." + Style + "." + Setting).toUtf8();
        auto* Box = P->findChild<QCheckBox*>(Switch);
        auto* Spin = P->findChild<QSpinBox*>(Control);
        QVERIFY(Box && Spin && Reveal(Box));
        QVERIFY(!Box->toolTip().isEmpty() && !Spin->toolTip().isEmpty());
        QVERIFY(!Box->isChecked());
        QVERIFY(!Spin->isEnabled()); // greyed while the style is off
        TDesignHistory& History = *FWindow->History();
        // The history is flushed before its index is read and again after each change, so that
        // earlier changes stay out of the count and the switch and the setting become two separate
        // steps. The test needs exactly Steps + 2, because it undoes them one at a time.
        History.Flush();
        const int Steps = History.Stack().index();
        const QByteArray Before = Digest(FWindow->Label()->GetBitmap());
        const std::int64_t SettingBefore = IntProp(Path.constData());
        QCOMPARE(Spin->value(), int(SettingBefore)); // the page shows the label's value

        ResetCalls();
        ClickButton(Box);
        QCOMPARE(IntProp(Enabled.constData()), 1);
        QVERIFY(Spin->isEnabled());
        QCOMPARE(Calls().count("UpdateControl"), 1);
        // Kept as the picture between the two steps. The first undo has to lead back to this one
        // and the second to Before, so a history that merged or skipped a step would fail.
        const QByteArray On = Digest(FWindow->Label()->GetBitmap());
        QVERIFY2(On != Before, "switching the style on did not change the preview");
        History.Flush();

        Spin->setValue(Value);
        QCOMPARE(IntProp(Path.constData()), std::int64_t(Value));
        QVERIFY2(Digest(FWindow->Label()->GetBitmap()) != On, "the setting did not change the preview");
        History.Flush();
        QCOMPARE(History.Stack().index(), Steps + 2);

        FWindow->findChild<QAction*>("dxBarUndo")->trigger();
        QCOMPARE(IntProp(Path.constData()), SettingBefore);
        // The control has to follow the undo, not just the label: an update takes its values from
        // the panel, and a stale number there would come back with the next change.
        QCOMPARE(Spin->value(), int(SettingBefore));
        QVERIFY(Digest(FWindow->Label()->GetBitmap()) == On);
        FWindow->findChild<QAction*>("dxBarUndo")->trigger();
        QCOMPARE(IntProp(Enabled.constData()), 0);
        QVERIFY(!Box->isChecked());
        QVERIFY(!Spin->isEnabled());
        QVERIFY2(Digest(FWindow->Label()->GetBitmap()) == Before, "undo gives the picture back pixel for pixel");
        QVERIFY(!FWindow->Updating());
    }

    void ToolbarItemChangesPanelAndPreview_data() {
        QTest::addColumn<QString>("Item");
        QTest::addColumn<int>("Value");
        QTest::addColumn<QString>("Control");
        QTest::addColumn<int>("PanelValue");
        QTest::addColumn<QString>("Path");
        QTest::addColumn<qlonglong>("Expected");
        QTest::newRow("size") << "dxbSize" << 210 << "seFontSize" << 210 << "Font.Height" << -210LL;
        // The toolbar accepts 10 but the panel's range starts at 50. The panel cuts the value, the
        // preview gets the panel's -50, and the toolbar is then set to 50 as well.
        QTest::newRow("size below the panel's range") << "dxbSize" << 10 << "seFontSize" << 50 << "Font.Height" << -50LL;
        // The same at the upper end: 200 on the toolbar becomes 100 in the panel, and that is what
        // reaches the preview and returns to the toolbar.
        QTest::newRow("shadow blur beyond the panel's range")
            << "dxbBlur" << 200 << "seShadowBlur" << 100 << "Effect.FontEffect.Shadow.Blur" << 100LL;
        QTest::newRow("shadow alpha") << "dxbAlpha" << 20 << "seShadowAlpha" << 20 << "Effect.FontEffect.Shadow.Alpha" << 20LL;
        QTest::newRow("x offset") << "dxbXOffset" << 15 << "seOffsetX" << 15 << "Effect.FontEffect.Shadow.OffsetX" << 15LL;
        QTest::newRow("y offset") << "dxbYOffset" << -15 << "seOffsetY" << -15 << "Effect.FontEffect.Shadow.OffsetY" << -15LL;
        QTest::newRow("blur") << "dxbOtherBlur" << 5 << "seBlur" << 5 << "Effect.FontEffect.Blur" << 5LL;
        QTest::newRow("alpha") << "dxbOtherAlpha" << 40 << "seAlpha" << 40 << "Effect.FontEffect.Alpha" << 40LL;
        QTest::newRow("angle") << "dxbOtherAngle" << 90 << "seAngle" << 90 << "Effect.FontEffect.Angle" << 90LL;
        QTest::newRow("noise") << "dxbNoise" << 120 << "seNoise" << 120 << "Effect.FontEffect.Noise" << 120LL;
        QTest::newRow("spray") << "dxbSpray" << 12 << "seSpray" << 12 << "Effect.FontEffect.Spray" << 12LL;
        // A check button is triggered, which turns it over whatever the value column says. The 0
        // holds because PanelControlChangesThePreview has left the outline and both mirrors on.
        QTest::newRow("outline") << "dxbOuline" << 0 << "cbOutline" << 0 << "Effect.FontEffect.Outline" << 0LL;
        QTest::newRow("horizontal mirror") << "dxbHorzMirror" << 0 << "cbHorzMirror" << 0 << "Effect.FontEffect.HorzMirror" << 0LL;
        QTest::newRow("vertical mirror") << "dxbVertMirror" << 0 << "cbVertMirror" << 0 << "Effect.FontEffect.VertMirror" << 0LL;
    }
    void ToolbarItemChangesPanelAndPreview() {
        QFETCH(QString, Item);
        QFETCH(int, Value);
        QFETCH(QString, Control);
        QFETCH(int, PanelValue);
        QFETCH(QString, Path);
        QFETCH(qlonglong, Expected);
        QObject* Target = FWindow->findChild<QObject*>(Item);
        QVERIFY(Target);
        const QByteArray Before = Digest(FWindow->Label()->GetBitmap());
        ResetCalls();
        if (auto* S = qobject_cast<QSpinBox*>(Target))
            S->setValue(Value);
        else
            qobject_cast<QAction*>(Target)->trigger(); // a click on the check button
        QObject* Panel = P->findChild<QObject*>(Control);
        if (auto* S = qobject_cast<QSpinBox*>(Panel)) QCOMPARE(S->value(), PanelValue);
        if (auto* B = qobject_cast<QAbstractButton*>(Panel)) QCOMPARE(int(B->isChecked()), PanelValue);
        QCOMPARE(qlonglong(IntProp(Path.toUtf8().constData())), Expected);
        QVERIFY(Calls().contains("SyncToolBarToSettingsPanel"));
        // A toolbar change travels to the panel first and reaches the preview through one update,
        // even when the panel cuts the value and the toolbar has to be corrected afterwards.
        QCOMPARE(Calls().count("UpdateControl"), 1);
        QVERIFY2(Digest(FWindow->Label()->GetBitmap()) != Before, "the preview did not change");
        // The panel's value back on the toolbar, cut to the toolbar's own range.
        if (auto* S = qobject_cast<QSpinBox*>(Target)) QCOMPARE(S->value(), std::min(PanelValue, S->maximum()));
    }

    void ColourItemsReachTheirShapesAndThePreview() {
        ResetCalls();
        T->dxbForegroundColor->SetColor(QColor(0, 0x80, 0));
        QCOMPARE(P->spForeground->Color(), QColor(0, 0x80, 0));
        QCOMPARE(IntProp("Font.Color"), 0x008000);
        T->dxbBackgroundColor->SetColor(QColor(0xFF, 0xFF, 0));
        // Yellow has red and green at full, which gives 0x00FFFF with red in the lowest byte, and
        // the pure blue below gives 0xFF0000. The green above reads the same in both byte orders,
        // so these two are the ones that prove the order.
        QCOMPARE(IntProp("Effect.BackColor"), 0x00FFFF);
        T->dxbShadowColor->SetColor(QColor(0, 0, 0xFF));
        QCOMPARE(IntProp("Effect.FontEffect.Shadow.Color"), 0xFF0000);
        QCOMPARE(Calls().count("UpdateControl"), 3);
        // The custom-colour button takes any colour.
        T->dxbForegroundColor->ChooseColor = [](const QColor&) { return std::optional<QColor>(QColor(0x12, 0x34, 0x56)); };
        // The toolbar item has a dialog function of its own, apart from the panel's ChooseColor,
        // so it is replaced separately. Its colour 12 34 56 reads back as 0x563412.
        T->dxbForegroundColor->ChooseCustomColor();
        QCOMPARE(IntProp("Font.Color"), 0x563412);
    }

    void ColourShapeOpensTheDialogForTheLeftButtonOnly() {
        FColorDialogStarts.clear();
        QVERIFY(Reveal(P->spShadow));
        ResetCalls();
        QTest::mouseClick(P->spShadow, Qt::RightButton);
        QTest::mouseClick(P->spShadow, Qt::MiddleButton);
        QVERIFY(FColorDialogStarts.isEmpty());
        FNextColor.reset(); // cancelled
        QTest::mouseClick(P->spShadow, Qt::LeftButton);
        // The cancelled dialog was opened exactly once and started from the shape's present
        // colour, yet no script ran. The two clicks before it, with the other buttons, did not
        // open it at all.
        QCOMPARE(FColorDialogStarts, QList<QColor>{P->spShadow->Color()});
        QCOMPARE(Calls(), QStringList());
        FNextColor = QColor(0x20, 0x40, 0x60);
        QTest::mouseClick(P->spShadow, Qt::LeftButton);
        QCOMPARE(P->spShadow->Color(), QColor(0x20, 0x40, 0x60));
        QCOMPARE(IntProp("Effect.FontEffect.Shadow.Color"), 0x604020);
        QCOMPARE(Calls().count("UpdateControl"), 1);
        QCOMPARE(T->dxbShadowColor->Color(), QColor(0x20, 0x40, 0x60));
        for (TColorShape* Shape : {P->spForeground, P->spBackground, P->spStartColor, P->spEndColor}) {
            // All four shapes get the same colour, and Reveal has to come before each click since
            // they may sit on different pages. Reading back the end colour afterwards shows that
            // the last one went to its own property.
            FNextColor = QColor(0x11, 0x22, 0x33);
            QVERIFY(Reveal(Shape));
            QTest::mouseClick(Shape, Qt::LeftButton);
            QCOMPARE(Shape->Color(), QColor(0x11, 0x22, 0x33));
        }
        QCOMPARE(IntProp("Effect.FontEffect.Gradual.EndColor"), 0x332211);
        // From here on the dialog counts as cancelled again, so a click on a shape in a later test
        // cannot change a colour unnoticed.
        FNextColor.reset();
    }

    void ShowShadowSwitchesExactlyTheShadowPage() {
        // Notes for each named widget of the whole panel whether it is enabled; names starting
        // with qt_ belong to Qt's inner parts. Comparing two such maps shows what the switch
        // touched, on other pages too.
        auto EnabledStates = [this] {
            QMap<QString, bool> States;
            for (QWidget* W : P->findChildren<QWidget*>())
                if (!W->objectName().isEmpty() && !W->objectName().startsWith("qt_"))
                    States[W->objectName()] = W->isEnabled();
            return States;
        };
        QVERIFY(P->cbShadow->isChecked());
        QVERIFY(Reveal(P->cbShadow));
        const auto Before = EnabledStates();
        ResetCalls();
        ClickButton(P->cbShadow);
        QCOMPARE(Calls().count("UpdateControl"), 1);
        QCOMPARE(IntProp("Effect.FontEffect.Shadow.Enabled"), 0);
        const auto After = EnabledStates();
        QStringList Changed;
        for (auto It = Before.begin(); It != Before.end(); ++It)
            if (After.value(It.key()) != It.value()) Changed << It.key();
        Changed.sort();
        QStringList ShadowPage;
        // The expected set is the group's direct children without the switch itself. The switch
        // has to stay enabled, or the shadow could not be turned on again. Both name lists are
        // sorted, so the order of the children does not matter.
        for (QWidget* W : P->gbShadow->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (W != P->cbShadow && !W->objectName().isEmpty()) ShadowPage << W->objectName();
        ShadowPage.sort();
        QCOMPARE(Changed, ShadowPage);
        QVERIFY(P->cbShadow->isEnabled());
        // The toolbar's check button followed, and with it exactly its five items.
        QVERIFY(!T->dxbShadowEnabled->isChecked());
        for (QObject* Item : T->ShadowItems())
            QVERIFY2(!static_cast<QWidget*>(Item)->isEnabled(), qPrintable(Item->objectName()));
        ResetCalls();
        ClickButton(P->cbShadow);
        QCOMPARE(Calls().count("UpdateControl"), 1);
        // The second click has to give back the whole map, which also fails if a control is now
        // enabled that was greyed before. It leaves the shadow on for the next test.
        QCOMPARE(EnabledStates(), Before);
    }

    void ToolbarShadowButtonEnablesExactlyTheFiveItems() {
        // Actions and widgets each have their own isEnabled with no common base for it, hence the
        // cast. The results are in the order of Items(), so an index means the same item in both
        // lists.
        auto States = [this] {
            QList<bool> S;
            for (QObject* Item : T->Items())
                S << (qobject_cast<QAction*>(Item) ? qobject_cast<QAction*>(Item)->isEnabled()
                                                    : static_cast<QWidget*>(Item)->isEnabled());
            return S;
        };
        const QList<QObject*> Items = T->Items();
        const QList<QObject*> Five = T->ShadowItems();
        QCOMPARE(Five.size(), 5);
        // The shadow is on at the start, so the first trigger has to give false and the second
        // true. The order of the two values cannot be swapped, and the loop ends in the state it
        // began with.
        for (bool Down : {false, true}) {
            const QList<bool> Before = States();
            T->dxbShadowEnabled->trigger();
            QCOMPARE(T->dxbShadowEnabled->isChecked(), Down);
            QCOMPARE(P->cbShadow->isChecked(), Down);
            QCOMPARE(IntProp("Effect.FontEffect.Shadow.Enabled"), std::int64_t(Down));
            const QList<bool> After = States();
            // The five shadow items have to take the button's state, and each other item has to
            // keep the state it had before this trigger.
            for (int I = 0; I < Items.size(); ++I)
                QCOMPARE(After[I], Five.contains(Items[I]) ? Down : Before[I]);
        }
    }

    void RefreshEndsWithThreeUpdates() {
        // The blur is set on the label's effect directly, so only a refresh can bring 12 into the
        // panel. It also checks the order inside the refresh: the panel has to read the label
        // before the updates write the panel back, otherwise the panel's old value would replace
        // the 12.
        FWindow->Label()->Effect().FontEffect().Shadow().SetBlur(12); // the preview changed behind the panel
        ResetCalls();
        FWindow->RefreshFromScripts();
        const QStringList C = Calls();
        QCOMPARE(C.mid(0, 2), QStringList({"RefreshControl", "GetFontIndex"}));
        QCOMPARE(C.count("UpdateControl"), 3);
        QCOMPARE(C.last(), QString("UpdateControl"));
        QCOMPARE(P->seShadowBlur->value(), 12);
        QCOMPARE(T->dxbBlur->value(), 12);
    }

    void ComboChoiceSetsTheFontWithoutUpdateControl() {
        const int Before = T->dxbStyle->currentIndex();
        ResetCalls();
        T->dxbStyle->setCurrentIndex(1);
        // The font lookup is the only recorded call. A choice in the combo sets the face and moves
        // the gallery's selection without an update, unlike a click in the gallery, which does run
        // one.
        QCOMPARE(Calls(), QStringList({"GetFontName(1)"}));
        const QString Face = QString::fromStdString(Host().EvalText("FontManager.GetFontName(1)"));
        QCOMPARE(TextProp("Font.Name"), Face);
        QCOMPARE(P->edFontName->text(), Face);
        QCOMPARE(P->ievPreviewBox->SelectedIndex(), 1);
        QCOMPARE(T->dxbStyle->currentText(), P->ievPreviewBox->ImageText(1));
        T->dxbStyle->setCurrentIndex(Before);
    }

    // A document or the default effect changes the preview behind the panel: afterwards the panel,
    // the styles and the toolbar show the preview, and the next change of a control keeps it.
    void ControlsFollowAnOpenedDocumentAndTheDefaultEffect() {
        const QString Doc = FFolder.path() + "/look.sym";
        P->seAngle->setValue(30);
        T->dxbStyle->setCurrentIndex(1);
        P->seShadowBlur->setValue(25);
        QCOMPARE(Host().Call(sfSaveSymFile, {Doc.toStdString(), std::string("look")}).ToBool(), true);
        const QString SavedFace = TextProp("Font.Name");

        // Angle, style and blur are all moved away from the saved 30, 1 and 25, so loading the
        // document has to bring each of them back and cannot pass by doing nothing.
        P->seAngle->setValue(-90);
        T->dxbStyle->setCurrentIndex(0);
        P->seShadowBlur->setValue(70);
        QVERIFY(TextProp("Font.Name") != SavedFace);
        QCOMPARE(Host().Call(sfLoadSymFile, {Doc.toStdString()}).ToBool(), true);
        QCOMPARE(IntProp("Effect.FontEffect.Angle"), 30);
        QCOMPARE(TextProp("Font.Name"), SavedFace);
        QCOMPARE(P->seAngle->value(), 30);
        QCOMPARE(T->dxbOtherAngle->value(), 30);
        QCOMPARE(P->seShadowBlur->value(), 25);
        QCOMPARE(T->dxbBlur->value(), 25);
        QCOMPARE(P->ievPreviewBox->SelectedIndex(), 1);
        QCOMPARE(T->dxbStyle->currentIndex(), 1);
        P->seSpray->setValue(P->seSpray->value() + 1); // any later change keeps the document's look
        // An update writes the panel's values to the label. Had the panel kept -90 after loading,
        // the small step in the spray would have put -90 on the preview in place of the document's
        // 30.
        QCOMPARE(IntProp("Effect.FontEffect.Angle"), 30);
        QCOMPARE(IntProp("Effect.FontEffect.Shadow.Blur"), 25);
        QCOMPARE(TextProp("Font.Name"), SavedFace);

        Host().Call(sfApplyDefaultEffect);
        QCOMPARE(IntProp("Effect.FontEffect.Angle"), 0);
        QCOMPARE(P->seAngle->value(), 0);
        QCOMPARE(T->dxbOtherAngle->value(), 0);
        // The default blur is not written here as a number; the panel is compared with the label,
        // so the test still holds if the default look gets another blur.
        QCOMPARE(P->seShadowBlur->value(), int(IntProp("Effect.FontEffect.Shadow.Blur")));
        P->seSpray->setValue(P->seSpray->value() + 1);
        QCOMPARE(IntProp("Effect.FontEffect.Angle"), 0);
    }

    void ComboDrawsAndMeasuresOnlyItsThumbnails() {
        const TStyleComboDelegate& Delegate = *T->dxbStyle->Delegate();
        const TStyleGallery& Gallery = *P->ievPreviewBox;
        const int Last = Gallery.ImageCount() - 1;
        // Besides the first and the last style this tries -1, which a combo uses for no choice,
        // and one past the end. The height starts at 7, so a measured item can be told from one
        // that left the argument alone.
        for (int Index : {-1, 0, Last, Last + 1}) {
            const bool Valid = Index >= 0 && Index <= Last;
            int Height = 7;
            Delegate.MeasureItem(Index, Height);
            QCOMPARE(Height, Valid ? Gallery.Picture(Index).height() : 7);
            QImage Canvas(120, 100, QImage::Format_RGB32);
            Canvas.fill(QColor(128, 128, 128));
            {
                // The painter has a block of its own so that it is finished before the canvas is
                // read or compared.
                QPainter Painter(&Canvas);
                Painter.setBrush(QColor(255, 0, 0));
                Delegate.DrawItem(Painter, Index, QRect(10, 5, 90, 90));
            }
            if (!Valid) {
                QImage Untouched(120, 100, QImage::Format_RGB32);
                Untouched.fill(QColor(128, 128, 128));
                QCOMPARE(Canvas, Untouched);
                continue;
            }
            // Two one-pixel frames in the brush colour, the picture from the rectangle's corner inside.
            QCOMPARE(Canvas.pixel(10, 5), qRgb(255, 0, 0));
            QCOMPARE(Canvas.pixel(11, 6), qRgb(255, 0, 0));
            // A rectangle at (10, 5) of 90 x 90 has its last pixel at (99, 94). The frames lie at
            // its edge and one pixel further in, and the pixel at (9, 4), just outside, keeps the
            // canvas's grey.
            QCOMPARE(Canvas.pixel(99, 94), qRgb(255, 0, 0));
            QCOMPARE(Canvas.pixel(9, 4), qRgb(128, 128, 128));
            // The picture starts at the rectangle's corner and not inside the frames, so canvas
            // pixel (40, 50) is picture pixel (40 - 10, 50 - 5) = (30, 45).
            QCOMPARE(Canvas.pixel(40, 50), Gallery.Picture(Index).pixel(30, 45));
        }
    }

    void GalleryClickRunsOneUpdateAndMovesTheCombo() {
        QVERIFY(Reveal(P->ievPreviewBox));
        const int Combo = T->dxbStyle->currentIndex();
        TStyleGallery& Gallery = *P->ievPreviewBox;
        // The third thumbnail is used if there is one, otherwise the second. The check further
        // down that the combo stood elsewhere makes sure that the click was a real change.
        const int Index = Gallery.ImageCount() > 2 ? 2 : 1;
        ResetCalls();
        // visualItemRect counts from the viewport's corner, so the click goes to the viewport and
        // not to the gallery widget around it.
        const QRect Cell = Gallery.visualItemRect(Gallery.item(Index));
        QTest::mouseClick(Gallery.viewport(), Qt::LeftButton, {}, Cell.center());
        QCOMPARE(Gallery.SelectedIndex(), Index);
        QCOMPARE(Calls().count("UpdateControl"), 1);
        QVERIFY(Calls().contains(QString("GetFontName(%1)").arg(Index)));
        QCOMPARE(TextProp("Font.Name"),
                 QString::fromStdString(Host().EvalText(QString("FontManager.GetFontName(%1)").arg(Index).toStdString())));
        QVERIFY(Combo != Index);
        QCOMPARE(T->dxbStyle->currentIndex(), Index); // gallery and combo are one choice
        // Selecting from code is silent.
        ResetCalls();
        Gallery.SetSelectedIndex(0);
        // ImageCount() is one past the last index, so this request has to leave the selection at
        // 0.
        Gallery.SetSelectedIndex(Gallery.ImageCount()); // outside: no change
        QCOMPARE(Gallery.SelectedIndex(), 0);
        QCOMPARE(Calls(), QStringList());
        // With nothing selected, an update selects the first thumbnail and asks for its font.
        Gallery.SetSelectedIndex(1);
        Gallery.clearSelection();
        QCOMPARE(Gallery.SelectedIndex(), -1);
        ResetCalls();
        // Any change that runs an update would do here; the spray is raised by one only to start
        // it.
        P->seSpray->setValue(P->seSpray->value() + 1);
        QCOMPARE(Gallery.SelectedIndex(), 0);
        QVERIFY2(Calls().contains("GetFontName(0)"), qPrintable(Calls().join(' ')));
    }

    void TexturePictureReachesThePreview() {
        const QString File = FFolder.path() + "/stripes.png";
        QImage Stripes(16, 16, QImage::Format_RGB32);
        // Stripes four pixels wide: columns 0 to 3 are yellow, 4 to 7 blue, and so on. Pixel (0,
        // 0) is therefore yellow, which is the colour looked for after loading.
        for (int Y = 0; Y < 16; ++Y)
            for (int X = 0; X < 16; ++X)
                Stripes.setPixel(X, Y, (X / 4) % 2 ? qRgb(0x20, 0x60, 0xE0) : qRgb(0xF0, 0xC0, 0x10));
        QVERIFY(Stripes.save(File));
        QVERIFY(Reveal(P->cbTexture));
        ClickButton(P->cbTexture);
        QVERIFY(P->imTexturePreview->isEnabled() && P->btnOpenPic->isEnabled());
        FNextPicture = File;
        ResetCalls();
        QTest::mouseClick(P->btnOpenPic, Qt::LeftButton);
        QCOMPARE(P->imTexturePreview->FileName(), File);
        QCOMPARE(P->imTexturePreview->Image().pixel(0, 0), qRgb(0xF0, 0xC0, 0x10));
        QCOMPARE(Calls().count("UpdateControl"), 1);
        // Read as a number, the picture property is 1 while a picture is set and 0 after it is
        // cleared.
        QCOMPARE(IntProp("Effect.FontEffect.Texture.Picture"), 1);
        QCOMPARE(IntProp("Effect.FontEffect.Texture.Enabled"), 1);

        // A file that is no picture: the message, and nothing changes.
        const QString Bad = FFolder.path() + "/not-a-picture.png";
        // The name ends in .png but the content is plain text, so the file gets past any check by
        // name and fails only when it is read.
        WriteText(Bad, "plain text");
        FNextPicture = Bad;
        FMessages.clear();
        ResetCalls();
        QTest::mouseClick(P->btnOpenPic, Qt::LeftButton);
        QTRY_COMPARE(FMessages.size(), 1);
        QVERIFY2(FMessages[0].contains("not-a-picture.png"), qPrintable(FMessages[0]));
        // The old picture stays after the failed load, and no script is called, so the preview
        // keeps its texture too.
        QCOMPARE(P->imTexturePreview->FileName(), File);
        QCOMPARE(Calls(), QStringList());
        // Cancelled: nothing.
        FNextPicture.reset();
        QTest::mouseClick(P->btnOpenPic, Qt::LeftButton);
        QCOMPARE(Calls(), QStringList());

        QTest::mouseClick(P->btnClearPic, Qt::LeftButton);
        QVERIFY(P->imTexturePreview->Empty());
        QCOMPARE(IntProp("Effect.FontEffect.Texture.Picture"), 0);
        // Switching the texture off again leaves the later tests with a plain preview and greys
        // the buttons of this page.
        ClickButton(P->cbTexture);
        QVERIFY(!P->btnOpenPic->isEnabled());
        QCOMPARE(IntProp("Effect.FontEffect.Texture.Enabled"), 0);
    }

    void PictureDialogListsTheLoadersFormats() {
        const QStringList Filters = TexturePictureFilters();
        // The first entry is the filter a Qt file dialog starts with, so its place matters; the
        // other formats are only looked for somewhere in the list.
        QCOMPARE(Filters.first(), QString("Windows bitmaps (*.bmp)"));
        const QString All = Filters.join(' ');
        for (const char* Pattern : {"*.png", "*.jpg", "*.jpeg"})
            QVERIFY2(All.contains(Pattern), Pattern);
    }

    void SpinEditsRefuseTypedTextOutsideTheirRange_data() {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Typed");
        QTest::newRow("panel size above 1400") << "seFontSize" << "2000";
        QTest::newRow("panel blur negative") << "seBlur" << "-5";
        QTest::newRow("panel offset beyond 20") << "seOffsetX" << "35";
        QTest::newRow("panel angle beyond 360") << "seAngle" << "400";
        QTest::newRow("toolbar alpha above 100") << "dxbOtherAlpha" << "150";
        QTest::newRow("toolbar size above 1200") << "dxbSize" << "1300";
        QTest::newRow("toolbar letters") << "dxbNoise" << "ab";
    }
    void SpinEditsRefuseTypedTextOutsideTheirRange() {
        QFETCH(QString, Name);
        QFETCH(QString, Typed);
        auto* Edit = FWindow->findChild<QSpinBox*>(Name);
        QVERIFY(Edit);
        // Only a control of the panel may be on a page out of view and has to be brought forward
        // to take the keys; the toolbars are in view anyway.
        if (P->isAncestorOf(Edit)) QVERIFY(Reveal(Edit));
        const int Before = Edit->value();
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, Typed);
        QTest::keyClick(Edit, Qt::Key_Return);
        // How much of the text is refused is left open. Of 2000 with an upper limit of 1400 the
        // edit may keep 200, so the test asks only that the whole text did not get in and that the
        // value is within the range.
        QVERIFY2(Edit->text() != Typed, qPrintable(Edit->text()));
        QVERIFY(Edit->value() >= Edit->minimum() && Edit->value() <= Edit->maximum());
        Edit->setValue(Before);
    }

    // Typed digits apply after a short pause (not "4" on the way to "42"); arrows apply at once.
    void TypedToolbarValueAppliesAfterAShortPause() {
        QSpinBox* Noise = T->dxbNoise;
        Noise->setFocus();
        Noise->selectAll();
        const int Before = IntProp("Effect.FontEffect.Noise");
        ResetCalls();
        QTest::keyClicks(Noise, "42"); // typed, no Enter
        // Read straight after the keys, before the pause has passed: the preview still has the old
        // noise. The wait below lasts up to two seconds, and the single update shows that 4 was
        // not applied on the way.
        QCOMPARE(IntProp("Effect.FontEffect.Noise"), Before);
        QTRY_COMPARE_WITH_TIMEOUT(IntProp("Effect.FontEffect.Noise"), 42, 2000);
        QCOMPARE(P->seNoise->value(), 42);
        QCOMPARE(Calls().count("UpdateControl"), 1); // one apply for the whole number
        QTest::keyClick(Noise, Qt::Key_Up);
        // There is no waiting here: the arrow key has to have its effect by the time the key event
        // returns.
        QCOMPARE(IntProp("Effect.FontEffect.Noise"), 43);
        FWindow->OnToolbarSettingsChanged(Noise); // a copy asked for at any time takes the edit's value
        QCOMPARE(P->seNoise->value(), 43);
    }

    void ScriptErrorsShowTheMessageAndKeepTheControls_data() {
        QTest::addColumn<QString>("Function");
        QTest::addColumn<QString>("Action");
        QTest::newRow("UpdateControl on a panel change") << "UpdateControl" << "panel";
        QTest::newRow("SyncSettingsPanelToToolBar on a panel change") << "SyncSettingsPanelToToolBar" << "panel";
        QTest::newRow("SyncToolBarToSettingsPanel on a toolbar change") << "SyncToolBarToSettingsPanel" << "toolbar";
        QTest::newRow("GetFontName on a combo choice") << "GetFontName" << "combo";
    }
    void ScriptErrorsShowTheMessageAndKeepTheControls() {
        QFETCH(QString, Function);
        QFETCH(QString, Action);
        const std::string Saved = "_saved_" + Function.toStdString();
        // The recording wrapper is kept under another name, such as _saved_UpdateControl, while a
        // version that raises takes its place. Near the end it is assigned back and bound, so the
        // next row starts with working scripts.
        Host().ExecStatements(Saved + " = " + Function.toStdString());
        // arg replaces both places of %1, so the error text names the function and the message can
        // be matched to the row. The *args lets one text serve for functions with and without
        // arguments.
        Redefine(QString("def %1(*args):\n    raise RuntimeError('%1 refused')\n").arg(Function).toUtf8().constData());
        FMessages.clear();
        FWindow->Memo1->clear();
        const int Angle = P->seAngle->value() + 5;
        if (Action == "panel") {
            P->seAngle->setValue(Angle);
            // The control keeps the value the user gave it; a failed script does not turn it back.
            QCOMPARE(P->seAngle->value(), Angle);
        } else if (Action == "toolbar") {
            T->dxbOtherAngle->setValue(Angle);
            QCOMPARE(T->dxbOtherAngle->value(), Angle);
        } else {
            // Moves to whichever of the first two styles is not chosen, because setting the
            // present index again would send no signal and call no script.
            T->dxbStyle->setCurrentIndex(T->dxbStyle->currentIndex() == 0 ? 1 : 0);
        }
        QTRY_VERIFY(!FMessages.isEmpty());
        QVERIFY2(FMessages[0].contains(Function + " refused"), qPrintable(FMessages.join('\n')));
        // The error is reported twice: the message in a box and the whole traceback in the console
        // memo.
        QVERIFY2(FWindow->Memo1->toPlainText().contains("Traceback"), qPrintable(FWindow->Memo1->toPlainText()));
        QVERIFY(!FWindow->Updating());
        Redefine((Function.toStdString() + " = " + Saved + "\n").c_str());
        // The window still answers the next change.
        ResetCalls();
        FMessages.clear();
        P->seAngle->setValue(P->seAngle->value() + 1);
        // One update and no message show that neither the guard nor the failed call has left
        // anything behind that blocks the next change.
        QCOMPARE(Calls().count("UpdateControl"), 1);
        QVERIFY(FMessages.isEmpty());
    }

    // At the window's default width every toolbar shows all its items: none is hidden behind the
    // extension button, every command has an icon.
    void ToolbarsShowEveryItemAtTheDefaultWidth() {
        QCOMPARE(FWindow->width(), 791);
        for (QToolBar* Bar : FWindow->findChildren<QToolBar*>()) {
            // qt_toolbar_ext_button is Qt's own name for the button that opens the items a toolbar
            // has no room for. It may be absent or merely hidden; only a visible one means that
            // items are cut off.
            auto* More = Bar->findChild<QToolButton*>("qt_toolbar_ext_button");
            QVERIFY2(!More || !More->isVisible(), qPrintable(Bar->objectName() + " hides items"));
            for (QAction* Item : Bar->actions()) {
                if (Item->isSeparator()) continue;
                QWidget* Shown = Bar->widgetForAction(Item);
                QVERIFY2(Shown && Shown->isVisible(), qPrintable(Bar->objectName() + ": " + Item->objectName()));
                // The item's right edge in window coordinates has to lie within the window, which
                // also catches a bar that itself runs out past the edge.
                QVERIFY(Shown->mapTo(FWindow.get(), QPoint(Shown->width(), 0)).x() <= FWindow->width());
                // A QWidgetAction holds a control such as a spin box or combo and needs no icon,
                // so only plain commands are checked for one.
                if (!qobject_cast<QWidgetAction*>(Item))
                    QVERIFY2(!Item->icon().isNull(), qPrintable(Item->objectName() + " has no icon"));
            }
        }
        for (QAction* Menu : FWindow->menuBar()->actions())
            for (QAction* Item : Menu->menu()->actions())
                if (!Item->isSeparator())
                    QVERIFY2(!Item->icon().isNull(), qPrintable(Item->text() + " has no icon"));
    }

    // At the panel's docked width every control of every page is whole inside its page.
    void EveryPageFitsThePanelsWidth() {
        // The 208 is the settings panel's designed width, the narrowest case its pages are meant
        // for here. The check fails at once if an earlier test has widened the panel.
        QCOMPARE(FWindow->dpSettings->width(), 208);
        const QString Dir = qEnvironmentVariable("GLYPHORA_TEST_GRAB_DIR");
        for (int I = 0; I < P->count(); ++I) {
            P->setCurrentIndex(I);
            QWidget* Page = P->widget(I);
            QTRY_VERIFY(Page->isVisible());
            QTest::qWait(10);
            for (QWidget* Control : Page->findChildren<QWidget*>()) {
                // Controls not in view are passed over, as their layout need not be up to date,
                // and so are unnamed ones and Qt's inner parts.
                if (!Control->isVisible() || Control->objectName().isEmpty() || Control->objectName().startsWith("qt_"))
                    continue;
                // A control can sit several levels down in groups, so its corner is mapped to the
                // page first. The whole rectangle has to lie inside; one pixel over the edge
                // fails.
                const QRect At(Control->mapTo(Page, QPoint()), Control->size());
                QVERIFY2(Page->rect().contains(At),
                         qPrintable(Control->objectName() + " leaves page " + Page->objectName()));
            }
            if (!Dir.isEmpty()) P->grab().save(Dir + "/settings-" + Page->objectName() + ".png");
        }
        if (!Dir.isEmpty()) {
            P->setCurrentIndex(0);
            FWindow->grab().save(Dir + "/settings-docked.png");
            T->dxbStyle->showPopup();
            // The list of styles opens in a window of its own and needs a moment to be drawn
            // before its picture is taken.
            QTest::qWait(50);
            if (QWidget* Popup = T->dxbStyle->view()->window()) Popup->grab().save(Dir + "/style-combo.png");
            T->dxbStyle->hidePopup();
        }
        P->setCurrentIndex(0);
    }

    void cleanupTestCase() {
        // The window goes before the data module it was built from. P and T are left pointing at
        // destroyed objects, so nothing may use them after this line.
        FWindow.reset();
        FData.reset();
    }
};

// This test has its own main(), so it runs in a process apart from the other window tests; its
// cache folder setting and its interpreter do not touch theirs.
QTEST_MAIN(TestSettingsPanel)
#include "TestSettingsPanel.moc"
