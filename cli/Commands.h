// The headless commands, one file each. Each takes the arguments after its name and returns the
// exit status (0 success); it throws EUsage for arguments it cannot run and any other exception for
// a failure, which the dispatcher reports as one line.
#pragma once

#include "cli/RenderJob.h"

#include <functional>
#include <string>
#include <vector>

class TAALabel;
struct TPreset;

int RunRenderCommand(const std::vector<std::string>& Args);
// The same with --doc FILE.sym: the saved design is read by the application scripts (the interpreter
// is loaded for it). RunRenderCommand refuses --doc, so that the render module stays without one.
int RunRenderDocCommand(const std::vector<std::string>& Args);
// The same with what a module adds: documents (the scripts), cutting outlines (the tessellator).
int RunRenderCommandWith(const std::vector<std::string>& Args, const TRenderHooks& Hooks);
// render with --cut: the render command with the cutting outlines' writer.
int RunRenderCutCommand(const std::vector<std::string>& Args);
// glyphora render --list-properties: every --set path with its type, the values, the start-up look.
void PrintRenderProperties();
// The help lines of the render command: its defaults, the start-up look.
void PrintRenderHelp();
// The text as projected 3D glyphs in an EPS file (loads EGL/OpenGL when run).
int RunEps3dCommand(const std::vector<std::string>& Args);
// The text's glyph outlines as line segments in an EPS file (no toolkit).
int RunEpsOutlineCommand(const std::vector<std::string>& Args);
// The text as a closed solid in a binary STL or OBJ file (no toolkit, no GL context).
int RunExtrudeCommand(const std::vector<std::string>& Args);

// translate WORD: one result a line (Chinese, pinyin, meaning); exit 1 when nothing is found.
int RunTranslateCommand(const std::vector<std::string>& Args);
// pinyin TEXT [--numbers]: the reading of TEXT by words on one line (text without Chinese unchanged).
int RunPinyinCommand(const std::vector<std::string>& Args);

// Puts the design saved in the ".sym" file Path onto Label as the designer would show it. Throws
// with the scripts' reason when the file is not a document they can read.
void LoadSymDocument(TAALabel& Label, const std::string& Path);
// Writes Label's design (text, font, effect, pictures) to Path as the designer's Save does.
void SaveSymDocument(TAALabel& Label, const std::string& Path);
// The render hooks of the document jobs: a label the scripts can hold (the toolkit started without a
// display), and the two above on it.
TRenderHooks DocumentRenderHooks();
// Runs one job that reads or writes a design document; throws on failure.
using TDocumentJobRunner = std::function<void(const TRenderOptions& Job)>;
// batch JOBS.jsonl [--jobs N] [--shard K/N] [--skip-existing] [--memory-limit SIZE]: one render job
// per line over several threads; RunDocumentJob (empty: such lines fail) runs the document jobs, on
// the calling thread.
int RunBatchCommand(const std::vector<std::string>& Args, const TDocumentJobRunner& RunDocumentJob);
// The preset called Name among those the program offers (read and checked once a process); EUsage
// naming the way to list them when there is none.
const TPreset& OfferedPreset(const std::string& Name);
// The command line of the render command that runs Job (for a module that carries it).
std::vector<std::string> RenderCommandLine(const TRenderOptions& Job);
// The start-up look (the render defaults) on one line, for the help text.
std::string StartupLookSummary();
