// Whole-or-nothing file writes: data goes to a temporary file beside the target, is flushed and then
// renamed over it, so a failure never leaves a half-written file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Calls Write with the temporary path, then renames it to FileName. Throws EFileError with the
// reason (and removes the temporary file) when any step fails.
void WriteFileAtomically(const std::string& FileName,
                         const std::function<void(const std::string& TempPath)>& Write);
void WriteFileAtomically(const std::string& FileName, std::string_view Bytes);
