// The settings file's JSON format for QSettings and the checks on what was read.
#include "app/UserSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {
// The file holds one JSON object of key to value; QSettings' keys ("Window/Geometry") are its names.
bool ReadJson(QIODevice& Device, QSettings::SettingsMap& Map) {
    const QByteArray Bytes = Device.readAll();
    // An empty or all-whitespace file counts as a successful read of no keys, so it isn't reported
    // as damaged.
    if (Bytes.trimmed().isEmpty()) return true;
    QJsonParseError Error{};
    const QJsonDocument Document = QJsonDocument::fromJson(Bytes, &Error);
    // Returning false is what makes Store.status() in the constructor differ from NoError. Valid
    // JSON whose top level is an array is refused too, since only an object has keys to map.
    if (Error.error != QJsonParseError::NoError || !Document.isObject()) return false;
    const QJsonObject Object = Document.object();
    for (auto It = Object.begin(); It != Object.end(); ++It)
        Map.insert(It.key(), It.value().toVariant());
    return true;
}

bool WriteJson(QIODevice& Device, const QSettings::SettingsMap& Map) {
    QJsonObject Object;
    for (auto It = Map.begin(); It != Map.end(); ++It)
        Object.insert(It.key(), QJsonValue::fromVariant(It.value()));
    return Device.write(QJsonDocument(Object).toJson()) >= 0;
}

QSettings::Format JsonFormat() {
    // Each registerFormat call would claim another of QSettings' few custom format slots; the
    // static registers once and hands every caller the same value.
    static const QSettings::Format Format = QSettings::registerFormat("json", ReadJson, WriteJson);
    return Format;
}
} // namespace

QString TUserSettings::DefaultFolder() {
    QString Config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path counts as unset: "conf" gives ~/.config/glyphora, "/srv/conf" gives
    // /srv/conf/glyphora.
    if (Config.isEmpty() || !QDir::isAbsolutePath(Config)) Config = QDir::homePath() + "/.config";
    return Config + "/glyphora";
}

TUserSettings::TUserSettings(const QString& Folder) : FFileName(Folder + "/glyphora.json") {
    const QFileInfo File(FFileName);
    if (!File.exists()) return;
    QSettings Store(FFileName, JsonFormat());
    // FWritable stays true on this path, so the next Save() may replace the file.
    if (Store.status() != QSettings::NoError || !File.isReadable()) {
        FNote = QCoreApplication::translate("TUserSettings", "The settings file %1 is damaged; it is ignored and will be replaced.").arg(FFileName);
        return;
    }
    // A file without a Version is taken as current. With FormatVersion 1, a stored 2 is refused,
    // while 1 or text that converts to 0 is read.
    if (Store.value("Version", FormatVersion).toInt() > FormatVersion) {
        FNote = QCoreApplication::translate(
                    "TUserSettings",
                    "The settings file %1 is from a newer version of Glyphora; it is ignored and left as it is.")
                    .arg(FFileName);
        FWritable = false;
        return;
    }
    for (const QString& Key : Store.allKeys())
        FValues.insert(Key, Store.value(Key));
}

TUserSettings::~TUserSettings() = default;

bool TUserSettings::Save() {
    if (!FWritable) return false;
    FValues.insert("Version", FormatVersion);
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    QSettings Store(FFileName, JsonFormat());
    // Drops the keys already on disk, so that the file ends up with exactly what FValues holds.
    Store.clear();
    for (auto It = FValues.cbegin(); It != FValues.cend(); ++It)
        Store.setValue(It.key(), It.value());
    // Forces the write now; left to Store's destructor, it would come after the status had been
    // returned.
    Store.sync();
    return Store.status() == QSettings::NoError;
}
