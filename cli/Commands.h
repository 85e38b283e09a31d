// The headless commands, one file each. Each takes the arguments after its name and returns the
// exit status (0 success); it throws EUsage for arguments it cannot run and any other exception for
// a failure, which the dispatcher reports as one line.
#pragma once

#include <string>
#include <vector>

int RunRenderCommand(const std::vector<std::string>& Args);
void PrintRenderProperties();
// The help lines of the render command that come from its property table.
void PrintRenderHelp();
// The text as projected 3D glyphs in an EPS file (loads EGL/OpenGL when run).
int RunEps3dCommand(const std::vector<std::string>& Args);
// The text's glyph outlines as line segments in an EPS file (no toolkit).
int RunEpsOutlineCommand(const std::vector<std::string>& Args);
