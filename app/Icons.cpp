// The command icons.
#include "app/Icons.h"

#include <QApplication>
#include <QFile>

void InitAppIcons() {
    // Where the desktop names no theme (offscreen, bare X servers) the shipped set is the theme, so
    // every command still has its picture and all of them come from one set.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setThemeName("glyphora");
    QIcon::setFallbackThemeName("glyphora");
    QStringList Paths = QIcon::themeSearchPaths();
    if (!Paths.contains(":/icons")) Paths.prepend(":/icons");
    QIcon::setThemeSearchPaths(Paths);
    if (qApp && QApplication::windowIcon().isNull()) QApplication::setWindowIcon(ApplicationIcon());
}

const char* const DesktopFileName = "org.glyphora.Glyphora";

QIcon ApplicationIcon() {
    QIcon Icon;
    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256})
        Icon.addFile(QString(":/desktop/%1-%2.png").arg(DesktopFileName).arg(Size), QSize(Size, Size));
    return Icon;
}

QIcon AppIcon(const QString& Name) {
    const QString Shipped = ":/icons/glyphora/16x16/" + Name + ".png";
    if (QIcon::hasThemeIcon(Name)) return QIcon::fromTheme(Name);
    if (QFile::exists(Shipped)) {
        QIcon Icon(Shipped);
        const QString Large = ":/icons/glyphora/32x32/" + Name + ".png";
        if (QFile::exists(Large)) Icon.addFile(Large);
        return Icon;
    }
    return QIcon();
}
