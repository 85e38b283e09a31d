// Whole-or-nothing file writes: data goes to a temporary file beside the target, is flushed and then
// renamed over it, so a failure never leaves a half-written file.
//
// The temporary file has no name while it is written where the file system allows (O_TMPFILE), and
// otherwise a short hidden one (".gly-XXXXXX"), so a target name the file system accepts is never
// pushed past its length limit. SIGINT and SIGTERM, when they would end the process, first remove
// every temporary file still named.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Calls Write with the temporary path, then renames it to FileName. Throws EFileError with the
// reason (and removes the temporary file) when any step fails.
void WriteFileAtomically(const std::string& FileName,
                         const std::function<void(const std::string& TempPath)>& Write);
void WriteFileAtomically(const std::string& FileName, std::string_view Bytes);

// Tests: false makes every write take the named fallback, as on a file system without O_TMPFILE.
void SetAnonymousTempFiles(bool Allowed);
