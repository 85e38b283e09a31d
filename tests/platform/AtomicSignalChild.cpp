// Helper process for the signal tests: starts an atomic write of argv[1], writes half of it, says
// "ready" on stdout and waits for the signal that ends it. argv[2] "named" forces the named fallback.
#include "platform/AtomicFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (argc > 2 && std::strcmp(argv[2], "named") == 0) SetAnonymousTempFiles(false);
    WriteFileAtomically(argv[1], [](const std::string& Temp) {
        std::ofstream(Temp, std::ios::binary) << "half a picture";
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    return 0;
}
