// The program's files relative to the running program: build folder or installed (FHS) tree.
#include "platform/ProgramFolders.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {
bool IsFolder(const std::string& Path) {
    struct stat Info {};
    return ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// "/opt/x/bin" + "../share/glyphora" without the "..": the folder shows up in messages and in the
// interpreter's module path, where a plain path reads better.
std::string Sibling(const std::string& ExeFolder, const std::string& Below) {
    const auto Slash = ExeFolder.find_last_of('/');
    const std::string Parent = Slash == std::string::npos ? std::string("..")
                               : Slash == 0               ? std::string()
                                                          : ExeFolder.substr(0, Slash);
    return Parent + "/" + Below;
}
} // namespace

std::string ProgramFileFolder() {
    char Path[4096];
    const ssize_t N = ::readlink("/proc/self/exe", Path, sizeof Path - 1);
    if (N <= 0) return ".";
    const std::string Exe(Path, std::size_t(N));
    const auto Slash = Exe.find_last_of('/');
    if (Slash == std::string::npos) return ".";
    return Slash == 0 ? std::string("/") : Exe.substr(0, Slash);
}

std::string DataFolderBeside(const std::string& ExeFolder) {
    if (IsFolder(ExeFolder + "/Libs")) return ExeFolder;
    const std::string Installed = Sibling(ExeFolder, "share/glyphora");
    return IsFolder(Installed) ? Installed : ExeFolder;
}

std::string ModuleFolderBeside(const std::string& ExeFolder) {
    if (IsFolder(ExeFolder + "/modules")) return ExeFolder + "/modules";
    const std::string Installed = Sibling(ExeFolder, "lib/glyphora/modules");
    return IsFolder(Installed) ? Installed : ExeFolder + "/modules";
}

std::string ProgramDataFolder() {
    return DataFolderBeside(ProgramFileFolder());
}

std::string ProgramModuleFolder() {
    return ModuleFolderBeside(ProgramFileFolder());
}
