// TPostScriptScenePrintOutput: a feedback capture as an Encapsulated PostScript document, primitives
// painted farthest first, smooth polygons through a recursive Gouraud triangle procedure.
#pragma once

#include "scene3d/GLScenePrinter.h"

#include <string>
#include <vector>

struct TPsViewport {
    float X = 0, Y = 0, Width = 0, Height = 0;
};

class TPostScriptScenePrintOutput : public TCustomScenePrintOutput {
public:
    // Reads the viewport and the point size from the current GL context, then writes.
    void EmitCapture(TGLFeedBackBuffer& Buffer) override;
    // The same with the GL state given.
    void EmitCapture(TGLFeedBackBuffer& Buffer, const TPsViewport& Viewport, float PointSize);
    // The lines, each followed by CR LF; replaces FileName whole or not at all.
    void SaveDocument(const std::string& FileName) const;
    std::string Document() const;

    const std::vector<std::string>& Lines() const { return FLines; }

private:
    void AddPrologue(const TPsViewport& Viewport);
    void AddPoint(const TFeedbackVertex& V);
    void AddSegment(const TFeedbackVertex& V1, const TFeedbackVertex& V2);
    void AddPolygon(const TFeedbackVertex* V, int N);

    std::vector<std::string> FLines;
    float FPointSize = 1;
};
