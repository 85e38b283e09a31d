// The interface's language: the program's own catalogue (built into the program) and Qt's own
// catalogues for the standard dialogs, chosen from the user's locale.
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// Installs the catalogues for Locale's languages on App; an English locale (or one without a
// catalogue) keeps the source texts. Returns the name of the language taken ("zh_CN"), or "" when
// none was. The translators live as long as App.
QString InstallTranslations(QCoreApplication& App, const QLocale& Locale = QLocale());
