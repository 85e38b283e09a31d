// Loading the catalogues: glyphora_<lang>.qm from the program's resources, qtbase_<lang>.qm from
// Qt's translations folder.
#include "app/Translations.h"

#include "app/AppLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString InstallTranslations(QCoreApplication& App, const QLocale& Locale) {
    auto Own = new QTranslator(&App);
    if (!Own->load(Locale, "glyphora", "_", ":/i18n")) {
        delete Own;
        return {};
    }
    QCoreApplication::installTranslator(Own);
    // The standard dialogs' buttons and the file dialog speak the same language. A system without
    // Qt's catalogues keeps them in English.
    auto Qt = new QTranslator(&App);
    if (Qt->load(Locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(Qt);
    else {
        qCInfo(lcApp) << "Qt's own catalogue for" << Locale.name() << "is not installed";
        delete Qt;
    }
    return Own->language().isEmpty() ? Locale.name() : Own->language();
}
