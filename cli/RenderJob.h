// One render job, as the render command and each line of a batch give it: the options, their checks,
// and the job itself (the label made with the start-up look, the options and --set writes applied
// through the property table, one render, the output written atomically in the format its name asks).
#pragma once

#include "export/PngExport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TAALabelEngine;

struct TSetting {
    std::string Path, Value;
};

struct TRenderOptions {
    std::string Text;
    std::string Output;
    std::string Document; // --doc: a saved design instead of TEXT
    std::optional<std::string> FontName;
    std::optional<int> Size;
    std::optional<std::string> Color;
    std::optional<std::string> Background;
    std::optional<std::string> Preset; // --preset: a named look, before every other setting
    std::vector<TSetting> Settings;
    TPngCompression Compression = TPngCompression::pcFast;
    std::optional<std::uint64_t> MemoryLimit;
    bool Alpha = false; // --alpha: a PNG with real transparency
    bool Cut = false;   // --cut: the cutting outlines as an SVG
    // The print size: --scale, or --dpi with the picture's physical width or height (without one,
    // a design pixel is a screen pixel of 1/96 inch).
    std::optional<double> Scale, Dpi, WidthMm, HeightMm;
};

// The label a document job needs (one the scripts can hold), made by the module that has them.
using TLabelMaker = std::unique_ptr<TAALabelEngine> (*)();
using TDocumentLoader = void (*)(TAALabelEngine& Label, const std::string& Path);
// Writes Label's design as a ".sym" document (render TEXT ... -o FILE.sym).
using TDocumentSaver = void (*)(TAALabelEngine& Label, const std::string& Path);
// Writes Label's cutting outlines as an SVG (render TEXT --cut -o FILE.svg); the render module
// goes without it, so that a picture job never loads the tessellator.
using TCutWriter = void (*)(TAALabelEngine& Label, const std::string& Path);

// What a module adds to the picture jobs; a job that needs a missing part fails with a clear line.
struct TRenderHooks {
    TDocumentLoader LoadDocument = nullptr;
    TDocumentSaver SaveDocument = nullptr;
    TCutWriter WriteCut = nullptr;
    TLabelMaker MakeDocumentLabel = nullptr;
    // Where a warning goes (a batch prefixes the line number); stderr when empty.
    std::function<void(const std::string&)> Warn;
};

// The checks that need all options at once (TEXT or --doc, the output's format, --alpha with a PNG
// ...). Throws EUsage.
void CheckRenderOptions(const TRenderOptions& O, bool HaveText);
// True when the job reads or writes a design document (the scripts' part).
bool IsDocumentJob(const TRenderOptions& O);
// Runs the job; the memory limit is the caller's to set (ImageLimits). Throws EUsage for a bad
// property path or value, anything else for a failure. The output is whole or absent.
void RunRenderJob(const TRenderOptions& O, const TRenderHooks& Hooks);
