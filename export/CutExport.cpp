// Binds the cutting outlines to the effect label.
#include "export/CutExport.h"

#include "export/CutOutline.h"
#include "platform/AtomicFile.h"
#include "render/AAEngine/AALabelEngine.h"

void SaveCutSvg(TAALabelEngine& Label, const std::string& FileName) {
    // A twentieth of a pixel: far below what a blade or a beam resolves at any print size.
    auto Glyphs = Label.CaptionOutlines(0.05);
    const auto Contours = CutContours(std::move(Glyphs));
    WriteFileAtomically(FileName, CutSvgText(Contours, Label.Width(), Label.Height()));
}
