// The small window that shows the scripts' progress while their first-run caches build, before the
// main window is visible.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

class TStartupProgress : public QWidget {
    Q_OBJECT
public:
    TStartupProgress();
    // Shows the window on first use and paints the new state at once (the event loop is not running).
    void SetProgress(const QString& Text, int Percent);
    QString Text() const;
    int Percent() const;

private:
    QLabel* FText;
    QProgressBar* FBar;
};
