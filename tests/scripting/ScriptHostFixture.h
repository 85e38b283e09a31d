// One interpreter per test process: the environment starts it once with a scratch program folder and
// a recorder of what the scripts ask of the window.
#pragma once

#include "scripting/ScriptHost.h"

#include <QString>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One tree call as the recorder saw it. Strings holds the arguments in call order and stays empty
// for NodeMoveUp, which has none.
struct TRecordedNode {
    std::string Kind; // "AddNode", "AddSubNode", "NodeMoveUp"
    std::vector<QString> Strings;
};

// Stands in for the window: it appends what the host reports to plain vectors, so a test runs a
// script and then compares the vectors. Nothing is shown and nothing waits for a user.
class TRecordingEvents : public TScriptHostEvents {
public:
    void ConsoleLine(const std::string& Line) override { Lines.push_back(Line); }
    void ShowMessage(const QString& Text) override { Messages.push_back(Text); }
    std::optional<QString> InputQuery(const QString& Caption, const QString& Prompt) override {
        Queries.push_back(Caption + "|" + Prompt);
        return Answer;
    }
    void AddNode(const QString& A, const QString& B, const QString& C, const QString& D) override {
        Nodes.push_back({"AddNode", {A, B, C, D}});
    }
    void AddSubNode(const QString& A, const QString& B, const QString& C, const QString& D) override {
        Nodes.push_back({"AddSubNode", {A, B, C, D}});
    }
    void NodeMoveUp() override { Nodes.push_back({"NodeMoveUp", {}}); }
    void ShowProgress(const QString& Text, int Percent) override {
        Progress.push_back(Text + " " + QString::number(Percent));
    }

    // Empties the recordings but leaves Answer as it is, so a test that sets Answer has to reset
    // it itself.
    void Clear() {
        Lines.clear();
        Messages.clear();
        Queries.clear();
        Nodes.clear();
        Progress.clear();
    }

    std::vector<std::string> Lines;
    std::vector<QString> Messages;
    std::vector<QString> Queries;
    std::vector<TRecordedNode> Nodes;
    std::vector<QString> Progress;
    // What InputQuery hands back. Empty stands for a query without an answer, which input() in a
    // script sees as end of file.
    std::optional<QString> Answer;
};

class TScriptHostEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    static TScriptHost& Host() { return *FHost; }
    static TRecordingEvents& Events() { return FEvents; }
    static const std::filesystem::path& Folder() { return FFolder; }

private:
    // Static, so that tests reach the host without holding the environment object. It is filled in
    // SetUp and emptied in TearDown; Host() dereferences it and is valid only between the two.
    static inline std::unique_ptr<TScriptHost> FHost;
    static inline TRecordingEvents FEvents;
    static inline std::filesystem::path FFolder;
};

// Each test starts with empty recordings.
class ScriptHostTest : public ::testing::Test {
protected:
    // The interpreter itself is not reset, so names a script left in __main__ are still there for
    // the next test.
    void SetUp() override { TScriptHostEnvironment::Events().Clear(); }
    TScriptHost& Host() { return TScriptHostEnvironment::Host(); }
    TRecordingEvents& Events() { return TScriptHostEnvironment::Events(); }
    // The console's text as lines, all of it.
    std::string ConsoleText() {
        std::string Text;
        for (const auto& Line : Events().Lines)
            Text += Line + "\n";
        return Text;
    }
};
