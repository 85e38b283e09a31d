// The lines of a batch manifest: one JSON object a line whose keys are the render options. A key is
// one row of the table in BatchManifest.cpp.
#pragma once

#include "cli/RenderJob.h"

#include <string>
#include <string_view>

// The job of one line. Paths (output, doc, picture properties of set) are taken from Folder, the
// manifest's folder, unless absolute. Throws EUsage with the reason (no line number) for a line that
// is not a JSON object, an unknown key, a value of the wrong kind or range, or an output whose folder
// is missing or not writable.
TRenderOptions ParseManifestLine(std::string_view Line, const std::string& Folder);

// "--shard K/N": 1 <= K <= N. Throws EUsage otherwise.
struct TShard {
    int Index = 1, Count = 1;
    // Lines are numbered from 1; shard K takes the lines whose number is K - 1 modulo N.
    bool Takes(std::size_t LineNumber) const { return int((LineNumber - 1) % std::size_t(Count)) == Index - 1; }
};
TShard ParseShard(const std::string& Text);
