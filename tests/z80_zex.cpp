// z80-zex FILE.com: runs a CP/M Z80 exerciser and prints its output.
//
// Exits 0 when the program ran to its end and its output holds no "ERROR"; prints the
// instructions' T-states and the time taken to standard error.
#include "tests/z80_cpm.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: z80-zex FILE.com\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto machine = std::make_unique<cpm_machine>();
    if (!in || program.empty() || !cpm_load(*machine, program.data(), program.size())) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 2;
    }
    machine->echo = true;
    auto start = std::chrono::steady_clock::now();
    bool ended = cpm_run(*machine, UINT64_MAX);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("\n");
    std::fflush(stdout);
    std::fprintf(stderr, "%llu T-states in %.1f s (%.0f million a second)\n",
                 static_cast<unsigned long long>(machine->cpu.cycles), seconds,
                 machine->cpu.cycles / seconds / 1e6);
    return ended && machine->output.find("ERROR") == std::string::npos ? 0 : 1;
}
