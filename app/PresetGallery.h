// The "Presets" panel: a gallery of ready looks, each shown as a small picture of the preview's own
// text in that look, and the button that keeps the current look as the user's own preset. It only
// shows what it is given; the window decides what a choice means.
#pragma once

#include "render/Presets/Preset.h"

#include <QImage>
#include <QListWidget>
#include <QWidget>
#include <vector>

class QPushButton;
class TAALabel;

class TPresetGallery : public QWidget {
    Q_OBJECT
public:
    explicit TPresetGallery(QWidget* Parent = nullptr);

    // The presets in gallery order; their thumbnails are empty until ShowThumbnails.
    void SetPresets(std::vector<TPreset> Presets);
    const std::vector<TPreset>& Presets() const { return FPresets; }
    int Count() const { return int(FPresets.size()); }
    // The name shown: the Chinese name in a Chinese interface, else the name.
    static QString ShownName(const TPreset& Preset);
    // Draws every thumbnail from Label's text, face and size in each look. Pictures that cannot be
    // made stay blank.
    void ShowThumbnails(const TAALabel& Label);
    QImage Thumbnail(int Index) const;
    // The row of the preset called Name, -1 when there is none.
    int IndexOf(const QString& Name) const;

    QListWidget* List() const { return lvPresets; }
    QPushButton* SaveButton() const { return btnSaveLook; }

    static constexpr QSize ThumbnailSize{104, 64};
    static constexpr int ThumbnailTextHeight = 44;

signals:
    // The user picked a preset (click or Enter); never raised from code.
    void PresetChosen(int Index);
    void SaveLookClicked();

private:
    std::vector<TPreset> FPresets;
    QListWidget* lvPresets;
    QPushButton* btnSaveLook;
};
