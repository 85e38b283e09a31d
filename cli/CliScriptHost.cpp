// The headless commands' interpreter.
#include "cli/CliScriptHost.h"

#include "platform/UserMessage.h"

#include <QtGlobal>
#include <cstdio>

void TCliScriptEvents::ConsoleLine(const std::string& Line) {
    Lines.push_back(Line);
    // Every line is kept in Lines, but only those with this 10-character prefix reach stderr. The
    // prefix is cut before OneLine and printed again by the format.
    if (Line.rfind("glyphora: ", 0) == 0) std::fprintf(stderr, "glyphora: %s\n", OneLine(Line.substr(10)).c_str());
}

void TCliScriptEvents::ShowProgress(const QString& Text, int Percent) {
    // Only the first call prints, so the percentage shown is the one progress started with.
    if (FAnnounced) return;
    FAnnounced = true;
    std::fprintf(stderr, "glyphora: preparing the character data (first run only): %s %d%%\n",
                 Text.toLocal8Bit().constData(), Percent);
}

std::unique_ptr<TScriptHost> StartCliScriptHost(TCliScriptEvents& Events) {
    TScriptHostOptions Options;
    Options.ProgramFolder = qEnvironmentVariable("GLYPHORA_PROGRAM_FOLDER").toStdString();
    auto Host = std::make_unique<TScriptHost>(Events, std::move(Options));
    // Routes the module's progress to spam.ShowProgress, with int() dropping any fraction. If this
    // throws, Host is destroyed on the way out.
    Host->ExecStatements("import spam, unihan_data\n"
                         "unihan_data.set_progress(lambda text, percent: spam.ShowProgress(text, int(percent)))\n",
                         "<glyphora>");
    return Host;
}
