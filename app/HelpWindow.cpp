// The help window.
#include "app/HelpWindow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// Qt::Window makes this a window of its own even when it has a parent; the parent still deletes
// it.
THelpWindow::THelpWindow(QWidget* Parent) : QWidget(Parent, Qt::Window) {
    setObjectName("frmHelp");
    setWindowTitle(tr("Glyphora Help"));
    resize(840, 660);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    FBrowser = new QTextBrowser(this);
    FBrowser->setObjectName("HelpBrowser");
    // Pages of the manual open here; addresses outside it go to the desktop's browser.
    FBrowser->setOpenLinks(false);
    connect(FBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& Url) {
        if (Url.isLocalFile() || Url.isRelative() || Url.scheme() == "qrc")
            FBrowser->setSource(Url);
        else
            QDesktopServices::openUrl(Url);
    });
    Layout->addWidget(FBrowser);
}

// Can be called again at any time, as each call replaces the page shown. Only a regular file
// counts as the manual, so a folder called index.html leads to the message page and false.
bool THelpWindow::ShowManual(const std::filesystem::path& ProgramFolder) {
    const QString Index = QString::fromStdString((ProgramFolder / "help" / "index.html").string());
    if (!QFileInfo(Index).isFile()) {
        // The path is escaped because it is put into HTML; a folder name with "&" or "<" would
        // otherwise be read as markup.
        FBrowser->setHtml(tr("<h2>The manual is not installed</h2><p>It was looked for in <tt>%1</tt>.</p>")
                              .arg(Index.toHtmlEscaped()));
        return false;
    }
    FBrowser->setSource(QUrl::fromLocalFile(Index));
    return true;
}
