// The designer program: single instance, data module, main window, hidden windows, message loop.
#pragma once

#include <functional>

// Runs the designer until its main window closes; returns the process exit code (0 after a normal
// close or when another instance was activated instead, 1 when start-up failed).
//
// Environment:
//   GLYPHORA_PROGRAM_FOLDER   take the scripts and Libs/ from this folder instead of the program's
//   GLYPHORA_NO_DIALOGS=1     report errors on stderr instead of message boxes (also on the
//                             offscreen platform)
//   GLYPHORA_SCREENSHOT=FILE  after the first painted preview save the window as FILE (PNG) and the
//                             geometry of its parts as FILE.json, then close
//   GLYPHORA_EXIT_AFTER_FIRST_PAINT=1   close once the preview has been painted
//                             (with either of the two above, the line "first-paint SECONDS" on stdout
//                             tells when that was, counted from program entry)
//   GLYPHORA_EXIT_DELAY_MS=N  wait N ms before that close (lets an outside tool capture the screen)
int RunDesigner(int argc, char** argv);

class TfrmGlyphora;
// An end-to-end driver for RunDesigner: called once, inside the message loop, after the first painted
// preview; it drives the window as a user would and closes it when done. Test programs only.
void SetDesignerDriver(std::function<void(TfrmGlyphora&)> Driver);
