// "glyphora FILE.sym": a first argument that names a document starts the designer with it, while a
// mistyped command ("glyphora rendr") stays a usage error. Shared by the launcher, which picks the
// module, and the command dispatch, which leaves such a command line to the designer.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

// True when Argument is meant as a file: it ends in ".sym" (any case), holds a '/', or names a file
// that exists. Options never are.
inline bool IsDocumentArgument(std::string_view Argument) {
    if (Argument.empty() || Argument[0] == '-') return false;
    if (Argument.find('/') != std::string_view::npos) return true;
    const std::size_t N = Argument.size();
    if (N > 4 && Argument[N - 4] == '.' && (Argument[N - 3] | 0x20) == 's' && (Argument[N - 2] | 0x20) == 'y' &&
        (Argument[N - 1] | 0x20) == 'm')
        return true;
    struct stat Info {};
    return ::stat(std::string(Argument).c_str(), &Info) == 0;
}
