// Binds the cutting outlines to the effect label.
#include "export/CutExport.h"

#include "export/CutOutline.h"
#include "platform/AtomicFile.h"
#include "render/AACtrls/AALabel.h"

void SaveCutSvg(TAALabel& Label, const std::string& FileName) {
    // A twentieth of a pixel: far below what a blade or a beam resolves at any print size.
    auto Glyphs = Label.CaptionOutlines(0.05);
    const auto Contours = CutContours(std::move(Glyphs));
    WriteFileAtomically(FileName, CutSvgText(Contours, Label.width(), Label.height()));
}
