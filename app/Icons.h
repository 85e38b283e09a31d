// Command icons: the desktop's icon theme by freedesktop name, else the small set shipped with the
// program (app/icons, from the Adwaita theme, licence beside it).
#pragma once

#include <QIcon>
#include <QString>

QIcon AppIcon(const QString& Name);
// Makes the shipped set the theme's fallback and gives every window the program's own icon; run once
// after the application object exists.
void InitAppIcons();
// The program's icon (the same picture as the installed desktop icon), in every size it ships in.
QIcon ApplicationIcon();
// The name of the installed desktop entry (org.glyphora.Glyphora.desktop without ".desktop").
extern const char* const DesktopFileName;
