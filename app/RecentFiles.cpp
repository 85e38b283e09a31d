// The recent documents list and its menu.
#include "app/RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

// Menu is kept by reference and must outlive this object's use of it. On showing, Prune rebuilds
// only when a file has gone, so the Rebuild after it covers the unchanged list.
TRecentFiles::TRecentFiles(QMenu& Menu, QObject* Parent) : QObject(Parent), FMenu(Menu) {
    setObjectName("RecentFiles");
    connect(&FMenu, &QMenu::aboutToShow, this, [this] {
        Prune();
        Rebuild();
    });
    Rebuild();
}

void TRecentFiles::SetFiles(const QStringList& Files) {
    QStringList Kept;
    for (const QString& File : Files) {
        if (File.isEmpty()) continue;
        // Cleaned absolute paths make different spellings of one file equal: "/a/../b.sym" and
        // "/b.sym" count once.
        const QString Path = QDir::cleanPath(QFileInfo(File).absoluteFilePath());
        // The first occurrence wins, which is how Add moves a known file to the top: its older
        // entry further down is dropped.
        if (!Kept.contains(Path)) Kept << Path;
        if (Kept.size() == MaxFiles) break;
    }
    // Adding the file that is already on top ends here, without a Changed signal.
    if (Kept == FFiles) return;
    FFiles = Kept;
    Rebuild();
    emit Changed();
}

void TRecentFiles::Add(const QString& Path) {
    QStringList Files = FFiles;
    Files.prepend(Path);
    SetFiles(Files);
}

QStringList TRecentFiles::Prune() {
    QStringList Kept, Gone;
    for (const QString& File : FFiles)
        (QFileInfo(File).isFile() ? Kept : Gone) << File;
    if (Gone.isEmpty()) return {};
    FFiles = Kept;
    Rebuild();
    // List and menu are already up to date here, so receivers of Changed and OnPruned see the
    // shortened list.
    emit Changed();
    if (OnPruned) OnPruned(Gone);
    return Gone;
}

void TRecentFiles::Choose(const QString& Path) {
    // The file can vanish between the menu's opening and the click; Prune then removes it and
    // reports it through OnPruned instead of opening it.
    if (!QFileInfo(Path).isFile()) {
        Prune();
        return;
    }
    if (OnOpen) OnOpen(Path);
}

void TRecentFiles::Rebuild() {
    FMenu.clear();
    for (int I = 0; I < FFiles.size(); ++I) {
        // A copy, because the queued call may run after FFiles has changed.
        const QString Path = FFiles[I];
        // "&1 name.sym" … "1&0 name.sym": the first nine and the tenth have a key of their own.
        const QString Number = I < 9 ? QString("&%1").arg(I + 1) : QString("1&0");
        QString Name = QFileInfo(Path).fileName();
        // Doubled ampersands show as one and make no accelerator: "R&D.sym" becomes "&1 R&&D.sym".
        QAction* Item = FMenu.addAction(Number + ' ' + Name.replace('&', "&&"));
        Item->setObjectName(QString("dxBarRecent%1").arg(I + 1));
        Item->setData(Path);
        Item->setToolTip(Path);
        Item->setStatusTip(Path);
        // Queued: choosing rebuilds the menu, which deletes the item still delivering its signal.
        connect(Item, &QAction::triggered, this, [this, Path] { Choose(Path); }, Qt::QueuedConnection);
    }
    if (FFiles.isEmpty()) {
        QAction* None = FMenu.addAction(tr("No Recent Files"));
        None->setObjectName("dxBarRecentNone");
        None->setEnabled(false);
        return;
    }
    FMenu.addSeparator();
    QAction* Clear = FMenu.addAction(tr("&Clear List"));
    Clear->setObjectName("dxBarRecentClear");
    connect(Clear, &QAction::triggered, this, [this] {
        // The files still exist, so Changed is raised but OnPruned is not called.
        FFiles.clear();
        Rebuild();
        emit Changed();
    }, Qt::QueuedConnection);
}
