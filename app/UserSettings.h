// The user's settings file: $XDG_CONFIG_HOME/glyphora/glyphora.json (~/.config when unset), read and
// written whole through QSettings in a strict JSON format. A file that does not parse, or that a newer
// version of the program wrote, is ignored with one line of explanation; a newer one is also left
// untouched.
#pragma once

#include <QString>
#include <QVariantMap>

class TUserSettings {
public:
    // The version this program writes; a file with a larger one is a newer program's.
    static constexpr int FormatVersion = 1;

    // Opens (does not create) Folder/glyphora.json.
    explicit TUserSettings(const QString& Folder = DefaultFolder());
    ~TUserSettings();

    static QString DefaultFolder();
    QString FileName() const { return FFileName; }

    QVariant Value(const QString& Key, const QVariant& Default = {}) const { return FValues.value(Key, Default); }
    void SetValue(const QString& Key, const QVariant& Value) { FValues.insert(Key, Value); }
    // The one line that said why the file on disk was ignored ("" when it was read).
    const QString& Note() const { return FNote; }
    // False for a newer program's file: nothing is written over it.
    bool Writable() const { return FWritable; }
    // Writes the values (whole: a new file renamed over the old one). False when it could not be.
    bool Save();

private:
    QString FFileName;
    QVariantMap FValues; // what the file held, and what the program has set since
    QString FNote;
    bool FWritable = true;
};
