// The 3D EPS export: a scene of one TGLSpaceText seen by a perspective camera on a 600 x 385
// viewport, captured and written as PostScript. TEpsPrintScene is the window-free part of the export
// window; ExportEps3d is the one entry the command line and the main window call.
#pragma once

#include "platform/Font.h"
#include "scene3d/GLSceneBuffer.h"
#include "scene3d/GLSpaceText.h"

#include <string>

class TEpsPrintScene {
public:
    TEpsPrintScene(); // builds no GL: the context is made by the first PrintEps
    TGLSceneBuffer Viewer;
    TGLSpaceText Text;
    std::string FOutputFileName = "test.eps";

    // Captures the scene and, when FOutputFileName is not empty, saves the document under it.
    // Throws EGLUnavailable without GL and EFileError when the file cannot be written.
    void PrintEps();
    // Sets the font (character set forced to 134, the Chinese set) and the text, as the main
    // window's command does before PrintEps.
    void SetSymbol(const TFont& Font, const std::u16string& Caption);
};

struct TEps3dOptions {
    std::u16string Text;
    std::string FileName;
    std::string FontName = "宋体";
    float Extrusion = 0;
};

// Writes Options.Text as a 3D EPS file (the process's own export scene, made on first use).
void ExportEps3d(const TEps3dOptions& Options);
