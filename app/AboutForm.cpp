// The About window.
#include "app/AboutForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Builds a fixed-size dialog stacked as picture, small-print notice and links page, and fades it
// in and out through one opacity animation. Showing the dialog starts the fade-in; OK or Escape
// starts a fade-out, and the dialog is accepted only when that animation finishes. A closing flag
// tells the two directions apart, so it has to be set before a fade starts.
const char* const Notice = QT_TRANSLATE_NOOP(
    "TfrmSplash",
    "Warning: this computer program is protected by copyright law and international treaties.\n"
    "Unauthorised reproduction or distribution of this program, or of any part of it,\n"
    "may result in severe civil and criminal penalties, and will be prosecuted\n"
    "to the maximum extent possible under the law.\n"
    "Pictures made with the program belong to their makers; the fonts keep their own licences.\n"
    "See the manual (Help) for the licences of the data and fonts the program uses.");
}

TfrmSplash::TfrmSplash(const QPixmap& Picture, const QString& WebSite, QWidget* Parent)
    : QDialog(Parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("frmSplash");
    setWindowTitle(tr("About Glyphora"));
    setFixedSize(499, 460);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 2);
    Layout->setSpacing(2);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(499, 285);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet("background: white;");
    // The aspect ratio is kept, so a 570 x 570 picture becomes 285 x 285 with white at both sides.
    // A null picture leaves the strip plain white.
    if (!Picture.isNull())
        Image1->setPixmap(Picture.scaled(499, 285, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Layout->addWidget(Image1);

    auto* NoticeLabel = new QLabel(tr(Notice), this);
    NoticeLabel->setObjectName("laNotice");
    // The small print: four fifths of the desktop's font, so it scales with it.
    QFont Small = NoticeLabel->font();
    // A font sized in pixels reports a point size of -1 and is left as it is; a 10 pt font becomes
    // 8 pt.
    if (Small.pointSizeF() > 0) Small.setPointSizeF(Small.pointSizeF() * 0.8);
    NoticeLabel->setFont(Small);
    NoticeLabel->setContentsMargins(8, 0, 8, 0);
    // The application's style sheet may set its own font size; the label's own rule wins over it.
    if (Small.pointSizeF() > 0)
        NoticeLabel->setStyleSheet(QString("font-size: %1pt;").arg(Small.pointSizeF(), 0, 'f', 1));
    // The style sheet's font must be in force before the height is measured, or the notice could
    // be cut off.
    NoticeLabel->ensurePolished();
    NoticeLabel->setFixedHeight(NoticeLabel->sizeHint().height() + 2);
    Layout->addWidget(NoticeLabel);

    auto* Pages = new QTabWidget(this);
    Pages->setObjectName("pcLinks");
    // Created without a parent; addTab hands it to the tab widget, which then owns it.
    auto* Links = new QWidget;
    auto* LinksLayout = new QVBoxLayout(Links);
    LinksLayout->setContentsMargins(8, 0, 8, 0);
    LinksLayout->setSpacing(0);
    auto* Text = new QLabel(tr("Read latest news, info, tutorials \non programs:"), Links);
    Text->setObjectName("laLinks");
    Label6 = new QLabel(tr("Click here to visit Website: %1").arg(WebSite), Links);
    Label6->setObjectName("Label6");
    Label6->setStyleSheet("color: blue; text-decoration: underline;");
    Label6->setCursor(Qt::PointingHandCursor);
    Label6->setToolTip(WebSite);
    Label6->installEventFilter(this);
    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName("Button1");
    Button1->setCursor(Qt::PointingHandCursor);
    Button1->setDefault(true);
    LinksLayout->addWidget(Text);
    auto* Row = new QHBoxLayout;
    Row->addWidget(Label6, 1);
    Row->addWidget(Button1);
    LinksLayout->addLayout(Row);
    Pages->addTab(Links, tr("Links / Acknowledgements"));
    Pages->setDocumentMode(true); // no frame around the page: the window has no height to spare
    // The 8 covers two layout gaps of 2, the bottom margin of 2 and 2 to spare. It relies on the
    // notice's height having been fixed above.
    Pages->setFixedHeight(460 - 285 - NoticeLabel->height() - 8);
    Layout->addWidget(Pages, 1);
    connect(Button1, &QPushButton::clicked, this, &TfrmSplash::Button1Click);

    FFade = new QPropertyAnimation(this, "windowOpacity", this);
    FFade->setDuration(FadeMs);
    // Runs after either fade; stopping the animation midway does not emit finished.
    connect(FFade, &QPropertyAnimation::finished, this, [this] {
        if (FClosing) accept();
    });
}

void TfrmSplash::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    FClosing = false;
    // Set before the animation's first step so that the window does not flash up opaque.
    setWindowOpacity(0.0);
    FFade->stop();
    FFade->setStartValue(0.0);
    FFade->setEndValue(1.0);
    FFade->start();
}

void TfrmSplash::Button1Click() {
    // A second click during the fade-out closes the window at once.
    if (FClosing) {
        FinishTransition();
        return;
    }
    FClosing = true;
    FFade->stop();
    // Starts from the present opacity, so OK pressed at 0.4 during the fade-in fades on from 0.4
    // without a jump.
    FFade->setStartValue(windowOpacity());
    FFade->setEndValue(0.0);
    FFade->start();
}

void TfrmSplash::Label6Click() {
    if (OnOpenWebSite) OnOpenWebSite();
}

void TfrmSplash::FinishTransition() {
    if (FFade->state() != QAbstractAnimation::Running) return;
    // Jumping to the end runs the finished handler, which closes a window that was fading out.
    FFade->setCurrentTime(FFade->duration());
}

void TfrmSplash::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape) {
        // Escape during the fade-in only completes it, and the window stays open.
        if (FFade->state() == QAbstractAnimation::Running) {
            FinishTransition();
            return;
        }
        // With no fade running, the fade-out is started and ended in one go, so Escape closes
        // through accept() rather than QDialog's usual reject().
        Button1Click();
        FinishTransition();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmSplash::mousePressEvent(QMouseEvent* Event) {
    FinishTransition();
    QDialog::mousePressEvent(Event);
}

bool TfrmSplash::eventFilter(QObject* Watched, QEvent* Event) {
    // QLabel has no clicked signal, so the release is caught here; the event still goes on to the
    // base class.
    if (Watched == Label6 && Event->type() == QEvent::MouseButtonRelease) Label6Click();
    return QDialog::eventFilter(Watched, Event);
}
