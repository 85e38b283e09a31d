// Whole-or-nothing file writes: data goes to a temporary file beside the target, is flushed and then
// renamed over it, so a failure never leaves a half-written file. The one writer of every file the
// program writes.
//
// A symbolic link is followed (the file it names is replaced, or created when missing; the link
// stays); a replaced file keeps its permission bits and, where allowed, its owner. A FIFO or a
// character device is written through directly, never renamed over, and its write errors are the
// caller's errors. A folder, a socket or a block device is refused with EFileError.
//
// The temporary file has no name while it is written where the file system allows (O_TMPFILE), and
// otherwise a short hidden one (".gly-XXXXXX"), so a target name the file system accepts is never
// pushed past its length limit. SIGINT and SIGTERM, when they would end the process, first remove
// every temporary file still named.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Calls Write with the temporary path (or the open FIFO or device's /proc/self/fd path), then renames
// it to FileName. Throws EFileError with the
// reason (and removes the temporary file) when any step fails.
void WriteFileAtomically(const std::string& FileName,
                         const std::function<void(const std::string& TempPath)>& Write);
void WriteFileAtomically(const std::string& FileName, std::string_view Bytes);

// The folder FileName is in: "." for a bare name, "/" for a file at the root.
std::string FolderOf(const std::string& FileName);

// Tests: false makes every write take the named fallback, as on a file system without O_TMPFILE.
void SetAnonymousTempFiles(bool Allowed);
