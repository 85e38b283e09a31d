// Binds the toolkit-free PNG writer to the effect label.
#include "export/RasterExport.h"

#include "export/PngExport.h"
#include "platform/ImageLimits.h"
#include "render/AAEngine/AALabelEngine.h"

#include <algorithm>
#include <cstdint>

void SaveAsBmp(const TAALabelEngine& Label, const std::string& FileName) {
    const TBitmap24& B = Label.GetBitmap();
    if (B.Empty())
        throw EFileError("Cannot write \"" + FileName + "\": the picture is empty (" + std::to_string(B.Width()) +
                         " x " + std::to_string(B.Height()) + " pixels)");
    Label.SaveToFile(FileName);
}

void SaveAsPng(TAALabelEngine& Label, const std::string& FileName, TPngCompression Compression,
               std::uint32_t PixelsPerMetre) {
    // A transparent label keeps no rendered size; without this its picture could be cut.
    Label.AdjustSize();
    // The PNG writer's picture, filtered rows and compressed data come on top of the label's own job.
    const int W = Label.Width(), H = Label.Height();
    Label.CheckMemory(PngWriterBytes(W, H), "The PNG");
    SaveAsPng(
        Label.Width(), Label.Height(), [&](TCanvas& Canvas) { Label.PaintTo(Canvas); }, FileName, Compression,
        PixelsPerMetre);
}

void SaveAsAlphaPng(TAALabelEngine& Label, const std::string& FileName, TPngCompression Compression,
                    std::uint32_t PixelsPerMetre) {
    Label.AdjustSize();
    // The drawing over black and over white, then the writer's rows and compressed data (the two
    // drawings are freed once the rows are taken).
    const int W = Label.Width(), H = Label.Height();
    Label.CheckMemory(ImageBytes(W, H, 3) + PngWriterBytes(W, H), "The PNG");
    SaveAsAlphaPng(
        W, H, [&](TCanvas& Canvas) { Label.PaintTo(Canvas); }, FileName, Compression, PixelsPerMetre);
}
