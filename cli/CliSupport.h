// What every headless command shares: the usage error (exit status 2), the option reader that takes
// "--name value", "--name=value" and "--" the same way for each command, and small text helpers.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A command line that cannot be run as given (exit status 2).
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool EndsWithNoCase(std::string_view S, std::string_view Suffix);
// True when S is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view S);

// Walks a command's arguments: positional words and options in any order. For each option the
// command asks Take() for its value, which may follow as the next word or after '='.
class TArgReader {
public:
    TArgReader(const std::vector<std::string>& Args, std::string Command)
        : FArgs(Args), FCommand(std::move(Command)) {}
    // The next argument: true while there is one. Positional() tells whether it is a word.
    bool Next();
    bool Positional() const { return FPositional; }
    // The positional word, or the option's name (without "=value").
    const std::string& Name() const { return FName; }
    const std::string& Arg() const { return FArgs[FIndex]; }
    std::string Take();
    [[noreturn]] void Unknown() const;

private:
    const std::vector<std::string>& FArgs;
    std::string FCommand;
    std::size_t FIndex = 0;
    bool FStarted = false, FOptionsEnded = false, FPositional = false, FHasValue = false;
    std::string FName, FValue;
};

// A whole number in [Low, High] for the option Name, else EUsage naming the option and the range.
int ParseIntOption(const std::string& Text, const std::string& Name, long Low, long High);
// --memory-limit SIZE ("512M", "2G"); EUsage on anything else.
std::uint64_t ParseMemoryLimit(const std::string& Text);
