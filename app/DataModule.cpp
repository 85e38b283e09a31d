// The single-instance guard (a per-user local socket whose peers are checked), the light skin and the
// script keys.
#include "app/DataModule.h"

#include "app/AppLog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 MaxCommandLineBytes = 64 * 1024;
// The hand-over: 4 bytes of length (big-endian), the command line, then one acknowledgement byte back
// once the running designer has taken it. A stopped designer or a stranger listening on the socket
// never answers; the new start then opens its own window instead of vanishing.
constexpr char Acknowledgement = '\x06';
constexpr int AcknowledgementMs = 2000;

// The uid at the other end of a connected local socket, or -1 when the system cannot tell.
long long PeerUid(qintptr Descriptor) {
    ucred Credentials{};
    socklen_t Length = sizeof Credentials;
    if (getsockopt(static_cast<int>(Descriptor), SOL_SOCKET, SO_PEERCRED, &Credentials, &Length) != 0)
        return -1;
    return static_cast<long long>(Credentials.uid);
}

// A folder only this user can enter: a real directory (not a link), owned by us, mode 0700.
bool IsPrivateFolder(const QByteArray& Path) {
    struct stat Info {};
    return lstat(Path.constData(), &Info) == 0 && S_ISDIR(Info.st_mode) && Info.st_uid == getuid() &&
           (Info.st_mode & 077) == 0;
}
} // namespace

#ifndef GLYPHORA_WEBSITE
#define GLYPHORA_WEBSITE "https://glyphora.example.org/"
#endif

TDataModule1::TDataModule1(QObject* Parent) : QObject(Parent) {
    setObjectName("DataModule1");
    FWebSite = qEnvironmentVariable("GLYPHORA_WEBSITE", QStringLiteral(GLYPHORA_WEBSITE));
}

void TDataModule1::OpenWebSite() const {
    QDesktopServices::openUrl(QUrl::fromUserInput(FWebSite));
}

TDataModule1::~TDataModule1() {
    if (FServer) FServer->close();
}

QString TDataModule1::InstanceSocketPath() {
    const QString Uid = QString::number(getuid());
    QByteArray Folder = qgetenv("XDG_RUNTIME_DIR");
    if (Folder.isEmpty() || !IsPrivateFolder(Folder)) {
        Folder = QFile::encodeName(QDir::tempPath() + "/glyphora-" + Uid);
        mkdir(Folder.constData(), 0700);
        if (!IsPrivateFolder(Folder)) {
            // Someone else holds that name: fall back to a folder in the home directory.
            Folder = QFile::encodeName(QDir::homePath() + "/.glyphora-" + Uid);
            mkdir(Folder.constData(), 0700);
        }
    }
    return QFile::decodeName(Folder) + "/glyphora-" + Uid + ".instance";
}

bool TDataModule1::ActivateInstance(const QStringList& Arguments) {
    const QString Path = InstanceSocketPath();
    // Two starts at the same moment must not both find the slot empty and both claim it.
    QLockFile Claim(Path + ".lock");
    Claim.tryLock(5000);
    {
        QLocalSocket Running;
        Running.connectToServer(Path);
        if (Running.waitForConnected(1000) && PeerUid(Running.socketDescriptor()) == getuid()) {
            const QByteArray Payload = Arguments.join(QChar(0)).toUtf8().left(MaxCommandLineBytes);
            QByteArray Message(4, 0);
            for (int I = 0; I < 4; ++I)
                Message[I] = char((quint32(Payload.size()) >> (24 - 8 * I)) & 0xFF);
            Running.write(Message + Payload);
            Running.flush();
            Running.waitForBytesWritten(1000);
            QElapsedTimer Waited;
            Waited.start();
            bool Acknowledged = false;
            while (!Acknowledged && Waited.elapsed() < AcknowledgementMs &&
                   Running.state() == QLocalSocket::ConnectedState) {
                if (Running.bytesAvailable() > 0 || Running.waitForReadyRead(int(AcknowledgementMs - Waited.elapsed())))
                    Acknowledged = Running.read(1) == QByteArray(1, Acknowledgement);
            }
            Running.abort();
            if (Acknowledged) {
                qCInfo(lcApp) << "another instance runs; command line handed over";
                return false;
            }
            std::fprintf(stderr, "glyphora: the running designer did not answer within %d s; opening a new window\n",
                         AcknowledgementMs / 1000);
            // It still holds the socket (stopped, or someone else's listener): this window runs without
            // the guard rather than take the name from a program that may come back.
            return true;
        }
    }
    // Nobody answers: a socket file left by a crashed instance is stale.
    struct stat Info {};
    if (lstat(QFile::encodeName(Path).constData(), &Info) == 0 && !S_ISSOCK(Info.st_mode)) {
        std::fprintf(stderr, "glyphora: %s is in the way of the single-instance guard (%s); every start will open "
                             "its own window\n",
                     QFile::encodeName(Path).constData(), S_ISDIR(Info.st_mode) ? "a folder" : "not a socket");
        return true;
    }
    QLocalServer::removeServer(Path);
    FServer = std::make_unique<QLocalServer>();
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer.get(), &QLocalServer::newConnection, this, &TDataModule1::AcceptConnection);
    if (!FServer->listen(Path)) qCWarning(lcApp) << "instance guard unavailable:" << FServer->errorString();
    return true;
}

void TDataModule1::AcceptConnection() {
    while (QLocalSocket* Peer = FServer->nextPendingConnection()) {
        connect(Peer, &QLocalSocket::disconnected, Peer, &QObject::deleteLater);
        if (PeerUid(Peer->socketDescriptor()) != getuid()) {
            qCWarning(lcApp) << "refused an instance connection from another user";
            Peer->abort();
            continue;
        }
        // Owned by the peer: freed with it, whichever way the connection ends.
        auto* Received = new QByteArray;
        connect(Peer, &QObject::destroyed, Peer, [Received] { delete Received; });
        connect(Peer, &QLocalSocket::readyRead, this, [this, Peer, Received] {
            Received->append(Peer->readAll());
            if (Received->size() > MaxCommandLineBytes + 4) {
                Peer->abort();
                return;
            }
            if (Received->size() < 4) return;
            quint32 Length = 0;
            for (int I = 0; I < 4; ++I)
                Length = (Length << 8) | quint8((*Received)[I]);
            if (Length > quint32(MaxCommandLineBytes)) {
                Peer->abort();
                return;
            }
            if (quint32(Received->size()) < 4 + Length) return;
            const QStringList Arguments = QString::fromUtf8(Received->mid(4, int(Length))).split(QChar(0));
            Received->clear();
            Peer->write(QByteArray(1, Acknowledgement));
            Peer->flush();
            Peer->disconnectFromServer();
            qCInfo(lcApp) << "activated by another start";
            emit InstanceActivated(Arguments);
        });
    }
}

bool TDataModule1::SystemPrefersDark() const {
    if (qEnvironmentVariable("GTK_THEME").endsWith(":dark", Qt::CaseInsensitive)) return true;
    const QPalette Desktop = FDesktopPalette ? *FDesktopPalette : QApplication::palette();
    return Desktop.color(QPalette::Window).lightness() < Desktop.color(QPalette::WindowText).lightness();
}

void TDataModule1::ApplySkin(TTheme Theme) {
    if (!FDesktopPalette) FDesktopPalette = std::make_unique<QPalette>(QApplication::palette());
    FTheme = Theme;
    FDark = Theme == TTheme::Dark || (Theme == TTheme::System && SystemPrefersDark());
    if (QStyle* Fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(Fusion);
    QPalette Pal;
    if (!FDark) {
        // A calm light look: cool greys for the frame, white fields, one blue for selection and focus.
        const QColor Face = FButtonFace;
        const QColor Ink(0x1F, 0x23, 0x2B), Muted(0xA3, 0xA9, 0xB3), Accent(0x2F, 0x6F, 0xD0);
        Pal.setColor(QPalette::Window, Face);
        Pal.setColor(QPalette::Button, QColor(0xFB, 0xFB, 0xFC));
        Pal.setColor(QPalette::WindowText, Ink);
        Pal.setColor(QPalette::ButtonText, Ink);
        Pal.setColor(QPalette::Text, Ink);
        Pal.setColor(QPalette::BrightText, Qt::white);
        Pal.setColor(QPalette::Base, Qt::white);
        Pal.setColor(QPalette::AlternateBase, QColor(0xF4, 0xF6, 0xF9));
        Pal.setColor(QPalette::Light, Qt::white);
        Pal.setColor(QPalette::Midlight, QColor(0xE6, 0xE9, 0xEE));
        Pal.setColor(QPalette::Mid, QColor(0xC4, 0xC9, 0xD1));
        Pal.setColor(QPalette::Dark, QColor(0x9A, 0xA1, 0xAC));
        Pal.setColor(QPalette::Shadow, QColor(0x6B, 0x72, 0x7D));
        Pal.setColor(QPalette::Highlight, Accent);
        Pal.setColor(QPalette::HighlightedText, Qt::white);
        Pal.setColor(QPalette::Link, Accent);
        Pal.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xFF));
        Pal.setColor(QPalette::ToolTipText, Ink);
        Pal.setColor(QPalette::PlaceholderText, Muted);
        Pal.setColor(QPalette::Disabled, QPalette::WindowText, Muted);
        Pal.setColor(QPalette::Disabled, QPalette::ButtonText, Muted);
        Pal.setColor(QPalette::Disabled, QPalette::Text, Muted);
        Pal.setColor(QPalette::Disabled, QPalette::Base, Face);
    } else {
        // The same greys turned down: dark slate frame, darker fields, light ink, a brighter blue.
        const QColor Face = FDarkButtonFace;
        const QColor Ink(0xE3, 0xE6, 0xEB), Muted(0x7C, 0x83, 0x8D), Accent(0x3D, 0x7F, 0xE0);
        Pal.setColor(QPalette::Window, Face);
        Pal.setColor(QPalette::Button, QColor(0x36, 0x3A, 0x40));
        Pal.setColor(QPalette::WindowText, Ink);
        Pal.setColor(QPalette::ButtonText, Ink);
        Pal.setColor(QPalette::Text, Ink);
        Pal.setColor(QPalette::BrightText, Qt::white);
        Pal.setColor(QPalette::Base, QColor(0x1F, 0x22, 0x26));
        Pal.setColor(QPalette::AlternateBase, QColor(0x26, 0x2A, 0x2F));
        Pal.setColor(QPalette::Light, QColor(0x4A, 0x4F, 0x57));
        Pal.setColor(QPalette::Midlight, QColor(0x3A, 0x3F, 0x46));
        Pal.setColor(QPalette::Mid, QColor(0x50, 0x56, 0x5F));
        Pal.setColor(QPalette::Dark, QColor(0x20, 0x23, 0x28));
        Pal.setColor(QPalette::Shadow, QColor(0x10, 0x12, 0x14));
        Pal.setColor(QPalette::Highlight, Accent);
        Pal.setColor(QPalette::HighlightedText, Qt::white);
        Pal.setColor(QPalette::Link, QColor(0x6A, 0xA5, 0xFF));
        Pal.setColor(QPalette::ToolTipBase, Face);
        Pal.setColor(QPalette::ToolTipText, Ink);
        Pal.setColor(QPalette::PlaceholderText, Muted);
        Pal.setColor(QPalette::Disabled, QPalette::WindowText, Muted);
        Pal.setColor(QPalette::Disabled, QPalette::ButtonText, Muted);
        Pal.setColor(QPalette::Disabled, QPalette::Text, Muted);
        Pal.setColor(QPalette::Disabled, QPalette::Base, Face);
    }
    QApplication::setPalette(Pal);
    // A desktop session's own font and size stay. Without one (a bare X server, the offscreen
    // platform) the toolkit's stand-in is no one's choice: the designed face at the designed size
    // takes its place, in points, so that it follows the screen's resolution.
    if (!FFontChosen && !DesktopNamesFont()) {
        QFont Font("DejaVu Sans");
        Font.setPointSizeF(8.25);
        QApplication::setFont(Font);
    }
    FFontChosen = true;
}

bool TDataModule1::DesktopNamesFont() {
    if (QGuiApplication::platformName() == "offscreen") return false;
    return !qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP") || !qEnvironmentVariableIsEmpty("DESKTOP_SESSION") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME");
}

void TDataModule1::ApplySkinTo(QWidget& Window) {
    Window.setPalette(QApplication::palette());
    Window.update();
}
