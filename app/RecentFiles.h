// File > Open Recent: the last documents opened or saved, newest first, at most MaxFiles. Files that
// have gone are taken off the list when the menu opens (or when one is chosen), with a note.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QMenu;

class TRecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxFiles = 10;

    // Fills Menu (its own items only) whenever it is about to show.
    explicit TRecentFiles(QMenu& Menu, QObject* Parent = nullptr);

    const QStringList& Files() const { return FFiles; }
    // Absolute paths, newest first; duplicates and entries past MaxFiles are dropped.
    void SetFiles(const QStringList& Files);
    // Path goes to the top (or moves there).
    void Add(const QString& Path);
    // Takes the files that no longer exist off the list; returns them.
    QStringList Prune();
    // Rebuilds the menu's items from the list as it is.
    void Rebuild();

    // A file was chosen that exists (the opening is the caller's).
    std::function<void(const QString& Path)> OnOpen;
    // Files were taken off the list because they have gone.
    std::function<void(const QStringList& Gone)> OnPruned;

signals:
    void Changed();

private:
    void Choose(const QString& Path);
    QMenu& FMenu;
    QStringList FFiles;
};
