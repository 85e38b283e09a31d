// A picture holder: at most one decoded raster graphic, a change notice and an empty test.
#pragma once

#include "platform/Bitmap.h"

#include <functional>
#include <memory>
#include <string>

enum class TGraphicKind { gkBitmap, gkPng, gkJpeg, gkIcon };

// An immutable decoded graphic; pictures that copy one another share it.
struct TGraphic {
    TImage32 Image;
    TGraphicKind Kind = TGraphicKind::gkBitmap;
    bool HasAlpha = false;
    int Width() const { return Image.Width(); }
    int Height() const { return Image.Height(); }
    bool Empty() const { return Image.Empty(); }
};

class TPicture {
public:
    std::function<void(TPicture* Sender)> OnChange;

    std::shared_ptr<const TGraphic> Graphic() const { return FGraphic; }
    bool Empty() const { return !FGraphic || FGraphic->Empty(); }

    // Decodes PNG, BMP or JPEG (by content, not extension). Throws EFileError naming the file when it is
    // missing, unreadable or not an image, EResourceLimit when it is too large; the holder is then unchanged.
    void LoadFromFile(const std::string& FileName);
    void SetGraphic(std::shared_ptr<const TGraphic> Graphic); // notifies
    void Assign(const TPicture& Source);                      // shares the graphic, notifies
    void Clear();                                             // notifies

private:
    void Changed();
    std::shared_ptr<const TGraphic> FGraphic;
};
