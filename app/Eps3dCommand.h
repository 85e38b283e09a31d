// The main window's "Save &As EPS": the preview's symbol as projected 3D glyphs in an EPS file.
#pragma once

#include <QString>
#include <functional>

class TfrmGlyphora;

// Asks for the file (default extension "eps", filter "EPS (*.eps)"), copies the preview's font (with
// the Chinese character set) and caption into the export window's text and writes the file. A
// failure is shown with its message. Cancelling writes nothing.
void dxbrlrgbtnExportEPSClick(TfrmGlyphora& Form);
