// The main() of every fuzz target.
//
// Plain build (g++, CI): every file named on the command line, and every regular file inside a
// folder named there, is read whole and passed once to LLVMFuzzerTestOneInput, so each target
// always compiles and its corpus can be replayed.
//
// scripts/fuzz.sh defines ZENDLE_FUZZ_WITH_LIBFUZZER and links libFuzzer's runtime without its
// main; main() then hands the command line to libFuzzer's own driver.
#ifdef ZENDLE_FUZZ_WITH_LIBFUZZER

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*callback)(const uint8_t* data, size_t size));

int main(int argc, char** argv) {
    return LLVMFuzzerRunDriver(&argc, &argv, LLVMFuzzerTestOneInput);
}

#else

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool readWhole(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// One input: read it and run it; false when it cannot be read.
bool runFile(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (!readWhole(path, bytes)) {
        std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
        return false;
    }
    // An empty input still gets a valid pointer, as under libFuzzer.
    static const uint8_t none = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    std::size_t ran = 0;
    bool failed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!arg.empty() && arg[0] == '-') {
            continue;  // libFuzzer-style flags mean nothing here
        }
        std::error_code ec;
        const std::filesystem::path path(arg);
        if (std::filesystem::is_directory(path, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
                if (entry.is_regular_file(ec)) {
                    files.push_back(entry.path());
                }
            }
            if (ec) {
                std::fprintf(stderr, "cannot list %s: %s\n", arg.c_str(), ec.message().c_str());
                failed = true;
            }
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                if (runFile(file)) {
                    ++ran;
                } else {
                    failed = true;
                }
            }
        } else if (runFile(path)) {
            ++ran;
        } else {
            failed = true;
        }
    }
    std::printf("ran %zu input%s\n", ran, ran == 1 ? "" : "s");
    return failed ? 1 : 0;
}

#endif
