// TDataModule1: what the whole application shares: the single-instance guard, the skin, the keys
// of the script files and the vendor's web-site address.
#pragma once

#include "scripting/ScriptLoader.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QPalette;
class QWidget;

class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* Parent = nullptr);
    ~TDataModule1() override;

    // Claims the per-user instance slot. False when another instance of this user already runs: its
    // command line has then been handed over (the running instance brings its window to the front)
    // and this process should end with exit code 0.
    bool ActivateInstance(const QStringList& Arguments);
    // The socket path of this user's instance slot.
    static QString InstanceSocketPath();

    // The script files' keys.
    const TScriptSettings& ScriptSettings() const { return FScriptSettings; }
    const std::string& ScriptKey() const { return FScriptSettings.ScriptKey; }

    // The vendor's web site: the build's GLYPHORA_WEBSITE, or the environment's GLYPHORA_WEBSITE.
    const QString& WebSiteAddress() const { return FWebSite; }
    // Asks the desktop to open the web site; the outcome is not reported (there may be no browser).
    void OpenWebSite() const;

    // The skin: a light or a dark palette for every window of the program, in the desktop's font.
    // System follows the desktop's colour scheme as it is at the call.
    enum class TTheme { System, Light, Dark };
    void ApplySkin(TTheme Theme = TTheme::System);
    TTheme Theme() const { return FTheme; }
    // The palette in use is the dark one.
    bool DarkSkin() const { return FDark; }
    // The desktop asks for dark colours: its own palette is dark, or GTK_THEME names a dark variant.
    bool SystemPrefersDark() const;
    // A desktop session that sets the interface font runs (GNOME, KDE, a Qt platform theme).
    static bool DesktopNamesFont();
    // Re-applies the skin to one window (after its layout changed).
    void ApplySkinTo(QWidget& Window);
    // The skin's button face: what the frame and its bars are painted with.
    QColor ButtonFace() const { return FDark ? FDarkButtonFace : FButtonFace; }

signals:
    // Another start of the program asked to be shown instead; Arguments are its command line.
    void InstanceActivated(const QStringList& Arguments);

private:
    void AcceptConnection();

    std::unique_ptr<QLocalServer> FServer;
    TScriptSettings FScriptSettings;
    QString FWebSite;
    QColor FButtonFace{0xEF, 0xF1, 0xF4};
    QColor FDarkButtonFace{0x2B, 0x2E, 0x33};
    TTheme FTheme = TTheme::System;
    bool FDark = false;
    bool FFontChosen = false;
    // The desktop's own palette, taken before the skin first replaces it.
    std::unique_ptr<QPalette> FDesktopPalette;
};
