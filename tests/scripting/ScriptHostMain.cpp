/*
 * Runs the interpreter tests under Qt without a display, with a global environment that builds the
 * shared host over a fresh scratch folder before the first test and removes both after the last.
 */
#include "tests/scripting/ScriptHostFixture.h"

#include <QApplication>
#include <fstream>
#include <unistd.h>

void TScriptHostEnvironment::SetUp() {
    FFolder = std::filesystem::temp_directory_path() / ("glyphora-scripthost-" + std::to_string(::getpid()));
    std::filesystem::remove_all(FFolder);
    std::filesystem::create_directories(FFolder / "Libs");
    std::ofstream(FFolder / "Libs" / "hostprobe.py") << "VALUE = 'from Libs'\n";
    TScriptHostOptions Options;
    Options.ProgramFolder = FFolder;
    FHost = std::make_unique<TScriptHost>(FEvents, Options);
}

void TScriptHostEnvironment::TearDown() {
    // Goes first, while FEvents and the scratch folder the host was given still exist.
    FHost.reset();
    std::error_code Ignored;
    std::filesystem::remove_all(FFolder, Ignored);
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TScriptHostEnvironment);
    return RUN_ALL_TESTS();
}
