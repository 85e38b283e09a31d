// A private scratch folder per test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Makes a uniquely named folder under the system's temporary directory when constructed and
// deletes it with everything in it when destroyed, so a test's files last as long as the object.
struct TScratchDir {
    std::filesystem::path Path;
    TScratchDir() {
        std::string Pattern = (std::filesystem::temp_directory_path() / "glyphora-test-XXXXXX").string();
        Path = ::mkdtemp(Pattern.data());
    }
    ~TScratchDir() {
        // Taking the error code keeps a failed removal from throwing out of the destructor.
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
    std::string File(const std::string& Name) const { return (Path / Name).string(); }
    void Write(const std::string& Name, const std::string& Bytes) const {
        std::ofstream(File(Name), std::ios::binary) << Bytes;
    }
    std::size_t Count() const {
        std::size_t N = 0;
        for ([[maybe_unused]] const auto& E : std::filesystem::directory_iterator(Path))
            ++N;
        return N;
    }
};
