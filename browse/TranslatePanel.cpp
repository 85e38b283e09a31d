// The translation panel's controls and DoTranslate.
#include "browse/TranslatePanel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Builds the panel and runs a translation when the button is clicked, Enter is pressed in the
// edit, or a suggested spelling is clicked. These three routes meet in RunFromControl, which wraps
// DoTranslate and hands its errors to OnError. DoTranslate asks the script functions for answers,
// fills the list and the count, and falls back to suggestions when nothing was found. A click on a
// listed word leaves the panel as SymbolChosen.
TTranslatePanel::TTranslatePanel(QWidget* Parent) : QWidget(Parent) {
    setObjectName("dpDictionaryClient");
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    labDictionary = new QLabel(tr("Input english here to translate:"), this);
    labDictionary->setObjectName("labDictionary");
    labDictionary->setWordWrap(true);
    auto* Row = new QHBoxLayout;
    edWord = new QLineEdit(this);
    edWord->setObjectName("edWord");
    // Without this the panel's eventFilter would not see the edit's key presses.
    edWord->installEventFilter(this);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText(tr("GO"));
    Row->addWidget(edWord, 1);
    Row->addWidget(SpeedButton1);
    laDictResult = new QLabel(this);
    laDictResult->setObjectName("laDictResult");
    laSuggest = new QLabel(this);
    laSuggest->setObjectName("laSuggest");
    laSuggest->setWordWrap(true);
    laSuggest->setTextFormat(Qt::RichText);
    laSuggest->hide();
    lbWordInfos = new QListWidget(this);
    lbWordInfos->setObjectName("lbWordInfos");
    // The words come large, three times the desktop's font, with room for the tallest glyph.
    QFont Big = lbWordInfos->font();
    Big.setFamily("Tahoma");
    // A font set in pixels reports -1 points and keeps its size.
    if (Big.pointSizeF() > 0) Big.setPointSizeF(Big.pointSizeF() * 3);
    lbWordInfos->setFont(Big);
    lbWordInfos->setUniformItemSizes(true);
    // The height is measured from the enlarged font, so this has to follow the scaling above.
    lbWordInfos->setStyleSheet(
        QString("QListWidget::item { height: %1px; }").arg(QFontMetrics(Big).height() + 4));
    Layout->addWidget(labDictionary);
    Layout->addLayout(Row);
    Layout->addWidget(laDictResult);
    Layout->addWidget(laSuggest);
    Layout->addWidget(lbWordInfos, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TTranslatePanel::RunFromControl);
    connect(lbWordInfos, &QListWidget::itemClicked, this, &TTranslatePanel::lbWordInfosClick);
    connect(laSuggest, &QLabel::linkActivated, this, [this](const QString& Word) {
        // Undoes the percent encoding that ShowSuggestions put into the link. The word goes into
        // the edit first because DoTranslate reads it from there.
        edWord->setText(QUrl::fromPercentEncoding(Word.toUtf8()));
        RunFromControl();
    });
}

void TTranslatePanel::DoTranslate() {
    lbWordInfos->clear();
    laSuggest->clear();
    laSuggest->hide();
    const QString Word = edWord->text();
    if (Word.isEmpty()) {
        laDictResult->setText(tr("found %1").arg(0));
        return;
    }
    // A script function that is not set counts as one without an answer.
    const QString Best = FScripts.AdvanceTranslate ? FScripts.AdvanceTranslate(Word) : QString();
    if (!Best.isEmpty()) lbWordInfos->addItem(Best);
    const std::optional<QStringList> List = FScripts.GetWords ? FScripts.GetWords(Word) : std::nullopt;
    // Only the lack of both answers ends here. A best translation without a list goes on and gives
    // "found 1".
    if (Best.isEmpty() && !List) {
        laDictResult->setText(tr("found %1").arg(0));
        ShowSuggestions(Word);
        return;
    }
    if (List) lbWordInfos->addItems(*List);
    // Counts the best translation too: one best and three listed words give "found 4".
    laDictResult->setText(tr("found %1").arg(lbWordInfos->count()));
    // Reached with zero when there was no best translation and the list was empty rather than
    // absent.
    if (lbWordInfos->count() == 0) ShowSuggestions(Word);
}

void TTranslatePanel::ShowSuggestions(const QString& Word) {
    if (!FScripts.Suggest) return;
    const QStringList Near = FScripts.Suggest(Word);
    if (Near.isEmpty()) return;
    QStringList Links;
    // The target and the visible text need different escaping: "a&b" becomes a%26b in the link and
    // a&amp;b on screen. Both values go into a single arg call, because with chained calls an
    // encoded comma, %2C, would be taken for the marker %2.
    for (const QString& W : Near)
        Links << QString("<a href=\"%1\">%2</a>")
                     .arg(QString::fromUtf8(QUrl::toPercentEncoding(W)), W.toHtmlEscaped());
    laSuggest->setText(tr("Did you mean %1?").arg(Links.join(tr(", "))));
    laSuggest->show();
}

// Without an OnError handler the error is dropped silently.
void TTranslatePanel::RunFromControl() {
    // A control's event is the boundary a failing script call must not cross.
    try {
        DoTranslate();
    } catch (const std::exception& E) {
        if (OnError) OnError(QString::fromUtf8(E.what()));
    }
}

void TTranslatePanel::lbWordInfosClick() {
    QListWidgetItem* Item = lbWordInfos->currentItem();
    // The current item can stay current after it has been deselected, so the selection is checked
    // as well.
    if (!Item || !Item->isSelected()) return;
    emit SymbolChosen(Item->text());
}

bool TTranslatePanel::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == edWord && Event->type() == QEvent::KeyPress) {
        // Runs before the edit handles the key, since a filter sees the event first.
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        // Enter translates whatever the shift state, and the edit still sees the key.
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) RunFromControl();
    }
    return QWidget::eventFilter(Watched, Event);
}
