// The "All Fonts" chooser: the installed families that can draw the whole preview text (those made
// for Chinese, Japanese or Korean first), a search field, and beside each name the preview's text in
// the current look drawn by the program's own engine in that face, so the choice shows the picture it
// will give. Families come from the platform's font matching (fontconfig), the list the engine draws
// from.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;
class TAALabel;

class TFontChooser : public QDialog {
    Q_OBJECT
public:
    // Label is read for its text and look (never changed); its face is selected when listed.
    TFontChooser(const TAALabel& Label, QWidget* Parent = nullptr);

    // The family names listed, in order, before the search filter.
    const QStringList& Families() const { return FFamilies; }
    // The families the search leaves visible, in order.
    QStringList ShownFamilies() const;
    // The selected family ("" when none).
    QString ChosenFamily() const;
    // Selects Family when it is shown; false when it is not.
    bool SelectFamily(const QString& Family);
    // Draws the previews still missing now rather than a few at a time (tests, screenshots).
    void DrawAllPreviews();

    QLineEdit* SearchField() const { return edSearch; }
    QListWidget* List() const { return lbFamilies; }

private:
    void ApplyFilter(const QString& Text);
    void DrawSomePreviews();
    void DrawPreview(int Row);

    const TAALabel& FLabel;
    QStringList FFamilies;
    int FNextPreview = 0;
    QLineEdit* edSearch;
    QListWidget* lbFamilies;
    QLabel* laCount;
    QTimer* FPreviewTimer;
};
