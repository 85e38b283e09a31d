// How the interpreter's output becomes lines of the console pane: a line builder for the written text
// and the pane's line cap. Pure logic, no Qt; the host feeds it, the main window shows the lines.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

// Collects written text (UTF-8) into lines. A line feed ends a line and is not shown; characters below
// 32 other than tab are dropped; a line is ended as soon as it holds MaxLineChars characters (code
// points, so a multi-byte character is never split). Text without a final line feed waits.
class TConsoleSink {
public:
    static constexpr std::size_t MaxLineChars = 257;
    using TLineHandler = std::function<void(const std::string& Line)>;

    explicit TConsoleSink(TLineHandler OnLine = {}) : FOnLine(std::move(OnLine)) {}

    void SetLineHandler(TLineHandler OnLine) { FOnLine = std::move(OnLine); }
    void Write(std::string_view Text);
    // The text still waiting for its line feed.
    const std::string& Pending() const { return FLine; }

private:
    void EndLine();

    TLineHandler FOnLine;
    std::string FLine;
    std::size_t FChars = 0;
    std::size_t FPendingBytes = 0; // continuation bytes still due for the last character
};

// The pane's lines: when it already holds MaxLines lines, the first is deleted before a new one is
// appended.
class TConsoleLines {
public:
    static constexpr std::size_t MaxLines = 1000;

    // Returns true when the first line was deleted to make room.
    bool Append(std::string Line);
    void Clear() { FLines.clear(); }
    std::size_t Count() const { return FLines.size(); }
    const std::string& operator[](std::size_t Index) const { return FLines[Index]; }
    const std::deque<std::string>& Lines() const { return FLines; }

private:
    std::deque<std::string> FLines;
};
