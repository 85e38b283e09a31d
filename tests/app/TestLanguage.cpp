// The interface in the user's language: an English locale keeps the source texts; a Simplified
// Chinese one gives every menu, panel and message of the window in Chinese, and Qt's own dialogs too.
#include "app/DataModule.h"
#include "app/DockPanels.h"
#include "app/Glyphora.h"
#include "app/Translations.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Every item of Menu and its submenus.
void Collect(QMenu* Menu, QList<QAction*>& Items) {
    emit Menu->aboutToShow(); // menus that fill themselves when they open
    for (QAction* Item : Menu->actions()) {
        if (Item->isSeparator()) continue;
        Items << Item;
        if (Item->menu()) Collect(Item->menu(), Items);
    }
}
} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void EnglishLocaleKeepsTheSourceTexts() {
        QCOMPARE(InstallTranslations(*qApp, QLocale(QLocale::English, QLocale::UnitedStates)), QString());
        QCOMPARE(QCoreApplication::translate("TfrmGlyphora", "&File"), QString("&File"));
    }

    void ChineseLocaleTranslatesTheWindowAndQtsDialogs() {
        QCOMPARE(InstallTranslations(*qApp, QLocale(QLocale::Chinese, QLocale::China)), QString("zh_CN"));
        QTemporaryDir Folder;
        TDataModule1 Data;
        Data.ApplySkin(TDataModule1::TTheme::Light);
        TfrmGlyphora Window(Data, TDesignerOptions{Folder.path().toStdString(), false});

        QStringList Menus;
        for (QAction* Menu : Window.menuBar()->actions())
            Menus << Menu->text();
        QCOMPARE(Menus, QStringList({"文件(&F)", "视图(&V)", "编辑(&E)", "效果(&E)", "帮助(&H)"}));
        // Every item of every menu speaks Chinese (names of formats and keys aside).
        static const QRegularExpression Han("\\p{Han}");
        QList<QAction*> Items;
        for (QAction* Menu : Window.menuBar()->actions())
            Collect(Menu->menu(), Items);
        QVERIFY(Items.size() > 30);
        for (QAction* Item : Items)
            QVERIFY2(Item->text().contains(Han), qPrintable(Item->objectName() + ": " + Item->text()));
        QCOMPARE(Window.findChild<QAction*>("dxBarUndo")->text(), QString("撤销(&U)"));
        QCOMPARE(Window.dpSymbolLibrary->windowTitle(), QString("符号库"));
        QCOMPARE(Window.dxDockPanel4->windowTitle(), QString("脚本控制台"));
        QVERIFY(Window.findChild<QLabel*>("StatusBar1Panel0")->text().startsWith("提示"));

        // Qt's own catalogue: the standard buttons of every dialog.
        QDialogButtonBox Buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(Buttons.button(QDialogButtonBox::Cancel)->text(), QString("取消"));

        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        if (const QString Dir = qEnvironmentVariable("GLYPHORA_TEST_GRAB_DIR"); !Dir.isEmpty())
            Window.grab().save(Dir + "/zh_CN.png");
    }
};

QTEST_MAIN(TestLanguage)
#include "TestLanguage.moc"
