// Dispatch of the headless commands, the help text and the one-line error contract: exit status 2
// for arguments that cannot be run, 1 for any other failure, each with one line on stderr. The
// commands come as a table, so that a module of the program names only the commands it carries.
#include "cli/CommandLine.h"

#include "cli/CliSupport.h"
#include "cli/DocumentArgument.h"
#include "platform/ImageLimits.h"
#include "platform/UserMessage.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#ifndef GLYPHORA_VERSION
// Settles what the process does with its arguments: run a headless command, print the help or the
// version, report an error, or return nullopt so that the caller starts the designer.
// RunCommandLine tries the built-in words first, then the command table, and last the words that
// name no command. Standard exceptions thrown by a command end here and become the exit status, so
// a command can simply throw.
#define GLYPHORA_VERSION "0.0.0"
#endif

namespace {

constexpr const char* UsageLine =
    "usage: glyphora [FILE.sym ... | render TEXT -o FILE [options] | render --doc FILE.sym -o FILE | translate WORD |"
    " pinyin TEXT [--numbers] | batch JOBS.jsonl | --help |"
    " --version]";

void PrintHelp(std::span<const TCommand> Commands) {
    std::printf("glyphora %s - symbol art designer\n\n", GLYPHORA_VERSION);
    // This text is itself the format string and has no arguments, so a percent sign added to it
    // must be doubled. It is the same for every table; only the MoreHelp lines below depend on
    // Commands.
    std::printf(
        "usage:\n"
        "  glyphora [FILE.sym ...]                  start the designer (with those documents)\n"
        "  glyphora render TEXT -o FILE [options]   render TEXT with its effects into FILE\n"
        "                                           FILE.bmp: the label's picture as a 24-bit BMP; .png:\n"
        "                                           white transparent; .svg|.pdf: curves, live effects;\n"
        "                                           .sym: the design as saved\n"
        "  glyphora render --list-properties | --list-presets   the PATHs of --set | the presets' names\n"
        "  glyphora render --doc FILE.sym -o FILE   a design saved by the designer, as its window shows it\n"
        "  glyphora translate WORD                  the symbols for an English word (loves, dogs too), one\n"
        "                                           a line: Chinese, pinyin, meaning; none: status 1\n"
        "  glyphora pinyin TEXT [--numbers]         TEXT's reading by words on one line (tone marks)\n"
        "  glyphora eps-outline TEXT -o FILE [--font NAME] [--precision N] [--cut]\n"
        "                                           glyph outlines as EPS segments (font \"\u5b8b\u4f53\", precision\n"
        "                                           10 of 1-100); --cut: their union as closed paths\n"
        "  glyphora eps-3d TEXT -o FILE [--font NAME] [--extrusion X]   3D glyphs as EPS (0-100 em)\n"
        "  glyphora extrude TEXT -o FILE.stl|.obj [--font NAME] [--depth MM] [--height MM]\n"
        "                                           a closed solid for 3D printing (em 20 mm, 4 mm deep)\n"
        "  glyphora batch JOBS.jsonl [--jobs N] [--shard K/N] [--skip-existing] [--memory-limit SIZE]\n"
        "                                           one render job a JSON line: text|doc, output, options\n"
        "  glyphora --help | --version\n\n"
        "render options:\n"
        "  -o, --output FILE    the file to write (.bmp .png .svg .pdf .sym); written whole or not at all\n"
        "  --doc FILE.sym       take text, font and effects from a saved design (options below still apply)\n"
        "  --font NAME          font face, e.g. \"AR PL UKai CN\" or SimHei\n"
        "  --size PX            character height in pixels\n"
        "  --color C            text colour\n"
        "  --background C       background colour;  --preset NAME  a ready look, applied before --set\n"
        "  --png-compression fast|best   fast (default) or the smallest file (slower, same pixels)\n"
        "  --alpha | --cut      FILE.png with real transparency | FILE.svg: the glyphs' union, for cutting\n"
        "  --scale N | --dpi D [--width-mm MM|--height-mm MM]  print size (--dpi alone: 1 px = 1/96 in)\n"
        "  --set PATH=VALUE     a property of the label, as scripts write it on AALabel1; repeatable,\n"
        "                       applied in order after the options above, e.g.\n"
        "                       --set Effect.FontEffect.Shadow.Enabled=0 --set Effect.Quality=aqNormal\n"
        "  --memory-limit SIZE  memory one job may take, e.g. 512M or 2G (default 1G; eps-outline,\n"
        "                       eps-3d, extrude take it too; GLYPHORA_MEMORY_LIMIT: the designer too)\n"
        "  --                   ends the options (for a TEXT that begins with '-')\n\n"
        "colours: CSS/SVG names (red), #RGB (#f00), #RRGGBB, clRed, clWindowText or a TColor number (255: red).\n\n");
    // MoreHelp is optional and may be null. Its lines land between the colours and the exit
    // statuses.
    for (const TCommand& C : Commands)
        if (C.MoreHelp) C.MoreHelp();
    std::printf("exit status: 0 success, 2 bad arguments, 1 any other failure.\n");
}

// Returns the status instead of exiting, so that a caller can report and leave in one return
// statement. Reason may quote the user's words, so it goes through OneLine before the usage line
// follows.
int UsageError(const std::string& Reason) {
    std::fprintf(stderr, "glyphora: %s\n%s\n", OneLine(Reason).c_str(), UsageLine);
    return 2;
}

// For a failure found without an exception. The usage line is left out, because the arguments
// themselves were well formed.
int Failure(const std::string& Reason) {
    std::fprintf(stderr, "glyphora: %s\n", PlainMessage(Reason).c_str());
    return 1;
}

// An exact match anywhere after the command's name counts, whatever stands before it: "render A
// --help" asks for help just as "render --help" does.
bool AsksForHelp(const std::vector<std::string>& Args) {
    return std::find(Args.begin(), Args.end(), "--help") != Args.end();
}

} // namespace

std::optional<int> RunCommandLine(int argc, char** argv, std::span<const TCommand> Commands) {
    // The memory limit of a picture job, for the designer and the commands alike.
    if (const std::string Warning = ApplyMemoryLimitFromEnvironment(); !Warning.empty())
        std::fprintf(stderr, "glyphora: warning: %s\n", Warning.c_str());
    // Must come before argv[1] and the range from argv + 2 are used. With argc 2 that range is
    // empty and the command gets no arguments.
    if (argc < 2) return std::nullopt;
    const std::string Command = argv[1];
    std::vector<std::string> Args(argv + 2, argv + argc);
    try {
        if (Command == "--help" || Command == "-h" || Command == "help") {
            PrintHelp(Commands);
            return 0;
        }
        if (Command == "--version") {
            std::printf("glyphora %s\n", GLYPHORA_VERSION);
            return 0;
        }
        for (const TCommand& C : Commands)
            if (Command == C.Name) {
                // Asked before Run, so that "render --help" prints the help instead of being
                // refused for its missing TEXT or output.
                if (AsksForHelp(Args)) {
                    PrintHelp(Commands);
                    return 0;
                }
                return C.Run(Args);
            }
        // Reached only when the table has no eps-outline entry. The command is known but absent,
        // hence status 1 rather than the status 2 of a mistyped name.
        if (Command == "eps-outline") return Failure(Command + " is not available yet in this build");
        // Single-dash arguments belong to the toolkit (-platform, -style ...) and go to the designer.
        if (Command.rfind("--", 0) == 0) return UsageError("unknown option '" + Command + "'");
        // A document (glyphora design.sym) is the designer's to open.
        if (IsDocumentArgument(Command)) return std::nullopt;
        // What is left is neither a table command nor a document: "rendr" ends here with status 2,
        // while "-platform" falls through to the designer. An empty argument reads as '\0' here
        // and is reported as an unknown command too.
        if (Command[0] != '-') return UsageError("unknown command '" + Command + "'");
        return std::nullopt;
    } catch (const EUsage& E) {
        // EUsage derives from std::runtime_error, so this handler must stand before the general
        // one; otherwise bad arguments would end with status 1 and no usage line.
        return UsageError(E.what());
    } catch (const std::exception& E) {
        std::fprintf(stderr, "glyphora: %s\n", PlainMessage(E).c_str());
        return 1;
    }
}
