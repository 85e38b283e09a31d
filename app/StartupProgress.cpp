// The start-up progress window.
#include "app/StartupProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

// Builds a fixed-size topmost splash window that stays hidden until the first SetProgress call.
// The label and the bar hold the state themselves, so Text and Percent read back what is
// displayed.
TStartupProgress::TStartupProgress() : QWidget(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint) {
    setObjectName("StartupProgress");
    setWindowTitle("Glyphora");
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* Layout = new QVBoxLayout(this);
    auto* Title = new QLabel("Glyphora", this);
    QFont Big = Title->font();
    // A font sized in pixels reports -1 here and keeps its size.
    if (Big.pointSizeF() > 0) Big.setPointSizeF(Big.pointSizeF() * 1.5);
    Big.setBold(true);
    Title->setFont(Big);
    FText = new QLabel(this);
    FText->setObjectName("ProgressText");
    FBar = new QProgressBar(this);
    FBar->setObjectName("ProgressBar");
    FBar->setRange(0, 100);
    Layout->addWidget(Title);
    Layout->addWidget(FText);
    Layout->addWidget(FBar);
    setFixedSize(360, 110);
    if (QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
}

void TStartupProgress::SetProgress(const QString& Text, int Percent) {
    FText->setText(Text);
    // A Percent of 130 shows, and reads back, as 100.
    FBar->setValue(std::clamp(Percent, 0, 100));
    if (!isVisible()) show();
    repaint();
    // Clicks and keys stay queued, but timers and other pending events run inside this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TStartupProgress::Text() const {
    return FText->text();
}

int TStartupProgress::Percent() const {
    return FBar->value();
}
