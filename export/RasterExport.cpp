// Binds the toolkit-free PNG writer to the effect label.
#include "export/RasterExport.h"

#include "export/PngExport.h"
#include "render/AACtrls/AALabel.h"

void SaveAsBmp(const TAALabel& Label, const std::string& FileName) {
    Label.SaveToFile(FileName);
}

void SaveAsPng(TAALabel& Label, const std::string& FileName, TPngCompression Compression) {
    // A transparent label keeps no rendered size; without this its picture could be cut.
    Label.AdjustSize();
    SaveAsPng(
        Label.width(), Label.height(), [&](TCanvas& Canvas) { Label.PaintTo(Canvas); }, FileName, Compression);
}
