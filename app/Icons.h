// Command icons: the desktop's icon theme by freedesktop name, else the small set shipped with the
// program (app/icons, from the Adwaita theme, licence beside it).
#pragma once

#include <QIcon>
#include <QString>

QIcon AppIcon(const QString& Name);
// Makes the shipped set the theme's fallback; run once after the application object exists.
void InitAppIcons();
