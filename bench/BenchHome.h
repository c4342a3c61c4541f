// A scratch ZENDLE_HOME for one benchmark run, so that settings never touch the user's; removed
// with its contents when the object goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class BenchHome {
public:
    BenchHome() : path_((std::filesystem::temp_directory_path() / "zendle-bench-XXXXXX").string()) {
        ok_ = mkdtemp(path_.data()) != nullptr;
        if (ok_) setenv("ZENDLE_HOME", path_.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ec;
        if (ok_) std::filesystem::remove_all(path_, ec);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    // False when the folder could not be made (ZENDLE_HOME is then left as it was).
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};
