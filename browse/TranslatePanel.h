// The "Translation" panel: an English word in edWord, "GO", the result count in laDictResult and the
// symbols in lbWordInfos. All dictionary knowledge is the scripts'; the panel arranges their answers.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

// The script calls the panel makes. GetWords gives nullopt when the scripts answer with something
// that is not a sequence (None, a single value). Suggest (optional) gives the near spellings that do
// have answers, for a word that found nothing. Any may throw (a script error).
struct TTranslateScripts {
    std::function<QString(const QString& Word)> AdvanceTranslate;
    std::function<std::optional<QStringList>(const QString& Word)> GetWords;
    std::function<QStringList(const QString& Word)> Suggest;
};

class TTranslatePanel : public QWidget {
    Q_OBJECT
public:
    explicit TTranslatePanel(QWidget* Parent = nullptr);

    void SetScripts(TTranslateScripts Scripts) { FScripts = std::move(Scripts); }

    // Empties the list and fills it for the word in edWord: the best translation first, then the
    // listed symbols (duplicates kept), and "found N". A word that found nothing offers its near
    // spellings in laSuggest ("Did you mean ..."; a click translates that one). An empty word calls
    // no script. A script error propagates; the list keeps what was added before it.
    void DoTranslate();

    QLabel* labDictionary = nullptr;
    QLineEdit* edWord = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* laDictResult = nullptr;
    QLabel* laSuggest = nullptr;
    QListWidget* lbWordInfos = nullptr;

    // A translation started from the panel's own controls failed.
    std::function<void(const QString&)> OnError;

signals:
    // The user clicked a symbol in the list (never emitted without a selected item).
    void SymbolChosen(const QString& Symbol);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void RunFromControl();
    void ShowSuggestions(const QString& Word);
    void lbWordInfosClick();

    TTranslateScripts FScripts;
};
