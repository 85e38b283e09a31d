// The help window: the HTML manual shipped in the program folder (help/index.html), shown inside the
// program with its pictures and links between its pages.
#pragma once

#include <QWidget>
#include <filesystem>

class QTextBrowser;

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* Parent = nullptr);

    // Shows ProgramFolder/help/index.html; without it, a page that says where the manual was looked
    // for. Returns whether the manual was found.
    bool ShowManual(const std::filesystem::path& ProgramFolder);

    QTextBrowser* Browser() const { return FBrowser; }

private:
    QTextBrowser* FBrowser = nullptr;
};
