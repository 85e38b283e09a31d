// The styles as pictures: the thumbnail gallery of the settings panel (ievPreviewBox) and the
// owner-drawn style combo of the toolbar (dxbStyle). Both only show what the window fills them with;
// the window decides what a choice means.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QStyledItemDelegate>

// A thumbnail view: one picture and one text under it per thumbnail, and a selected index that is -1
// while nothing is selected. ImageSelect fires only for a selection by mouse or keyboard; selecting
// from code is silent.
class TStyleGallery : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(int ImageCount READ ImageCount)
public:
    explicit TStyleGallery(QWidget* Parent = nullptr);

    void Clear();
    // Appends a thumbnail of the picture file Path. A file that cannot be read gives an empty
    // thumbnail that still takes its place (index i stays style i).
    void AppendFile(const QString& Path);
    void SetImageText(int Index, const QString& Text);
    QString ImageText(int Index) const;
    QImage Picture(int Index) const; // a null image outside the thumbnails
    int ImageCount() const { return count(); }

    int SelectedIndex() const;
    // From code, raising no event; an index outside the thumbnails changes nothing.
    void SetSelectedIndex(int Index);

    static constexpr int ThumbnailSize = 76;

signals:
    void ImageSelect(int Index);

private:
    bool FFromCode = false;
};

// Draws a style entry of the combo: the thumbnail's picture at the item's top-left corner with two
// frames in the brush colour, the description beside it; an item is as high as its picture.
class TStyleComboDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TStyleComboDelegate(const TStyleGallery& Gallery, QObject* Parent);
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

    // dxbStyleDrawItem and dxbStyleMeasureItem: indices outside the thumbnails draw nothing and keep
    // Height as it is.
    void DrawItem(QPainter& Painter, int Index, QRect Rect) const;
    void MeasureItem(int Index, int& Height) const;

private:
    const TStyleGallery& FGallery;
};

// The toolbar's style combo: its items are the thumbnails' texts in thumbnail order.
class TStyleCombo : public QComboBox {
    Q_OBJECT
public:
    TStyleCombo(const TStyleGallery& Gallery, QWidget* Parent = nullptr);
    TStyleComboDelegate* Delegate() const { return FDelegate; }
    void hidePopup() override; // then CloseUp

signals:
    void CloseUp();

private:
    TStyleComboDelegate* FDelegate;
};
