// A picture holder: at most one decoded raster graphic, a change notice and an empty test.
#pragma once

#include "platform/Bitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class TGraphicKind { gkBitmap, gkPng, gkJpeg, gkIcon };

// An immutable decoded graphic; pictures that copy one another share it.
struct TGraphic {
    TImage32 Image;
    TGraphicKind Kind = TGraphicKind::gkBitmap;
    bool HasAlpha = false;
    // The encoded file the graphic was decoded from, kept so that a document can carry the picture
    // itself (empty when the graphic was made in code or its file passed SourceKeepLimit).
    std::vector<std::uint8_t> SourceData;
    std::string SourceName; // the file's name without its folder
    int Width() const { return Image.Width(); }
    int Height() const { return Image.Height(); }
    bool Empty() const { return Image.Empty(); }
};

class TPicture {
public:
    std::function<void(TPicture* Sender)> OnChange;

    std::shared_ptr<const TGraphic> Graphic() const { return FGraphic; }
    bool Empty() const { return !FGraphic || FGraphic->Empty(); }

    // Decodes PNG, BMP, JPEG or ICO (by content, not extension). Throws EFileError naming the file when
    // it is missing, unreadable, not an image or shorter than its header promises, EResourceLimit when
    // its pixels would pass the limits or Budget bytes (default: the job limit); the holder is then
    // unchanged. Both are decided from the header, before the pixels are allocated.
    void LoadFromFile(const std::string& FileName);
    void LoadFromFile(const std::string& FileName, std::uint64_t Budget);
    // The same decoders over the bytes of a picture file held in memory (a picture a document
    // carries); Name stands for the file in messages and is kept as the source's name.
    void LoadFromData(std::vector<std::uint8_t> Data, const std::string& Name, std::uint64_t Budget);
    // Encoded files up to this size are kept beside the decoded graphic.
    static constexpr std::uint64_t SourceKeepLimit = std::uint64_t(16) << 20; // what a document may carry
    // Bytes the decoded graphic holds (0 when empty).
    std::uint64_t Bytes() const;
    void SetGraphic(std::shared_ptr<const TGraphic> Graphic); // notifies
    void Assign(const TPicture& Source);                      // shares the graphic, notifies
    void Clear();                                             // notifies

private:
    void LoadData(std::vector<std::uint8_t> Data, const std::string& FileName, const std::string& Name,
                  std::uint64_t Budget);
    void Changed();
    std::shared_ptr<const TGraphic> FGraphic;
};
