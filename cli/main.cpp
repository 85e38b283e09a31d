// Program entry: a launcher that links no toolkit. It names the module that carries the command on
// the command line, loads it from the program folder and runs it, so that a render job never loads
// the interpreter, the GL libraries or the designer's widgets and network module. The designer's
// module carries every command and stands in for a module that this build lacks.
//
// A module is checked before it is loaded: the loader maps the file, so a truncated one ends the
// process with SIGBUS in the middle of dlopen. The build writes "SIZE CRC" beside each module
// (glyphora-NAME.so.check, see cli/ModuleCheck.h); a module that differs from it is damaged, and the
// launcher says so in one line instead of loading it.
#include "cli/DocumentArgument.h"
#include "cli/ModuleEntry.h"
#include "cli/ModuleCheck.h"
#include "platform/ProgramFolders.h"

#include <cstdio>
#include <cstring>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#ifndef GLYPHORA_VERSION
#define GLYPHORA_VERSION "0.0.0"
#endif

namespace {

// The module of a command line; "designer" also for no command at all.
std::string_view ModuleFor(int argc, char** argv) {
    if (argc < 2) return "designer";
    const std::string_view Command = argv[1];
    struct TRoute {
        std::string_view Command, Module;
    };
    static constexpr TRoute Routes[] = {
        {"render", "render"}, {"--help", "render"},       {"-h", "render"},      {"help", "render"},
        {"eps-3d", "gl3d"},   {"eps-outline", "outline"}, {"translate", "docs"}, {"pinyin", "docs"},
        {"extrude", "solid"}, {"batch", "batch"},
    };
    if (Command == "render")
        for (int I = 2; I < argc; ++I) {
            const std::string_view A = argv[I];
            if (A == "--") break;
            // A saved design is read, and a design document written, by the scripts: those jobs
            // need the interpreter.
            if (A == "--doc" || A.substr(0, 6) == "--doc=") return "docs";
            // The cutting outlines need the glyph tessellator, which the picture jobs go without.
            if (A == "--cut") return "cut";
            const std::string_view Prev = I > 2 ? std::string_view(argv[I - 1]) : std::string_view();
            std::string_view Out;
            if (Prev == "-o" || Prev == "--output")
                Out = A;
            else if (A.substr(0, 9) == "--output=")
                Out = A.substr(9);
            if (Out.size() >= 4 && Out[Out.size() - 4] == '.' && (Out[Out.size() - 3] | 0x20) == 's' &&
                (Out[Out.size() - 2] | 0x20) == 'y' && (Out[Out.size() - 1] | 0x20) == 'm')
                return "docs";
        }
    for (const TRoute& R : Routes)
        if (Command == R.Command) return R.Module;
    // "glyphora design.sym": the designer opens it (or hands it to the one that runs).
    if (IsDocumentArgument(Command)) return "designer";
    // Toolkit options (-platform ...) start the designer; anything else is a usage error, which
    // the render module reports by the common rules.
    if (Command.size() > 1 && Command[0] == '-' && Command[1] != '-') return "designer";
    return "render";
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("glyphora %s\n", GLYPHORA_VERSION);
        return 0;
    }
    const std::string_view Module = ModuleFor(argc, argv);
    // modules/ beside the program in the build folder, lib/glyphora/modules in an installed tree.
    const std::string Folder = ProgramModuleFolder() + "/";
    std::string File = Folder + "glyphora-" + std::string(Module) + ".so";
    if (::access(File.c_str(), R_OK) != 0) File = Folder + "glyphora-designer.so";
    if (const std::string Damage = ModuleDamage(File); !Damage.empty()) {
        std::fprintf(stderr, "glyphora: the program file %s is damaged (%s); reinstall the program\n",
                     File.c_str(), Damage.c_str());
        return 1;
    }
    // Global, because the interpreter's extension modules expect its symbols there.
    void* Handle = ::dlopen(File.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (!Handle) {
        std::fprintf(stderr, "glyphora: cannot load %s: %s\n", File.c_str(), ::dlerror());
        return 1;
    }
    auto Entry = reinterpret_cast<TModuleEntry>(::dlsym(Handle, GLYPHORA_MODULE_ENTRY_NAME));
    if (!Entry) {
        std::fprintf(stderr, "glyphora: %s has no entry\n", File.c_str());
        return 1;
    }
    const int Status = Entry(argc, argv);
    if (Module == "designer" && (argc < 2 || argv[1][0] == '-' || IsDocumentArgument(argv[1]))) return Status;
    // A command has written its output (whole, flushed and renamed) or failed with its message:
    // what is left is freeing memory and unloading libraries, which the system does at exit anyway.
    std::fflush(nullptr);
    ::_exit(Status);
}
