// The batch module: the render job of every line of a manifest over worker threads, on the label's
// engine alone: it loads no toolkit, no interpreter and no GL. A line with a design document needs
// the scripts: the documents module is loaded then, once, and runs those lines as render commands.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ModuleCheck.h"
#include "cli/ModuleEntry.h"

#include "platform/ProgramFolders.h"
#include "platform/Types.h"

#include <cstdio>
#include <dlfcn.h>
#include <malloc.h>

namespace {

void RunDocumentJob(const TRenderOptions& Job) {
    static TModuleEntry Entry = [] {
        const std::string File = ProgramModuleFolder() + "/glyphora-docs.so";
        // Checked as the launcher checks the module it loads: a damaged file would end the run with
        // SIGBUS inside dlopen, with the pictures drawn so far counted nowhere.
        if (const std::string Damage = ModuleDamage(File); !Damage.empty())
            throw EGlyphora("the documents module " + File + " is damaged (" + Damage + "); reinstall the program");
        // Global, because the interpreter's extension modules expect its symbols there.
        void* Handle = ::dlopen(File.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!Handle) throw EGlyphora(std::string("cannot load the documents module: ") + ::dlerror());
        auto* E = reinterpret_cast<TModuleEntry>(::dlsym(Handle, GLYPHORA_MODULE_ENTRY_NAME));
        if (!E) throw EGlyphora("the documents module has no entry");
        return E;
    }();
    std::vector<std::string> Args = RenderCommandLine(Job);
    Args.insert(Args.begin(), "glyphora");
    std::vector<char*> Argv;
    for (std::string& A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    // The module reports its own failure on stderr in one line.
    if (const int Status = Entry(int(Args.size()), Argv.data()); Status != 0)
        throw EGlyphora("the document job failed (status " + std::to_string(Status) + ")");
}

int RunBatch(const std::vector<std::string>& Args) {
    return RunBatchCommand(Args, RunDocumentJob);
}

} // namespace

GLYPHORA_MODULE_ENTRY(int argc, char** argv) {
    // What a job frees stays in the heap for the next job of the same thread to reuse, so that its
    // pages are not faulted in afresh.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    static const TCommand Commands[] = {{"batch", RunBatch}};
    if (const auto Status = RunCommandLine(argc, argv, Commands)) return *Status;
    std::fprintf(stderr, "glyphora: '%s' is no command of this module\n", argc > 1 ? argv[1] : "");
    return 2;
}
