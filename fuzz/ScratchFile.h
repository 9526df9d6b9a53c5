#pragma once
// The readers take a path: each input is written to a scratch file of this process (in memory when
// /dev/shm is there); the files and their folder are removed at exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace morvel::fuzz {

class ScratchFile {
public:
    explicit ScratchFile(const char* name) {
        const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        dir_ = std::string(dir) + "/morvel-fuzz-XXXXXX";
        if (!::mkdtemp(dir_.data())) std::abort();
        path_ = dir_ + "/" + name;
        names_.push_back(path_);
    }
    ~ScratchFile() {
        for (const auto& n : names_) ::unlink(n.c_str());
        ::rmdir(dir_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    /// Another file in the same folder, removed at exit too.
    std::string sibling(const char* name) {
        names_.push_back(dir_ + "/" + name);
        return names_.back();
    }
    void write(const uint8_t* data, size_t size) const {
        FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) std::abort();
        if (size && std::fwrite(data, 1, size, f) != size) std::abort();
        if (std::fclose(f) != 0) std::abort();
    }

private:
    std::string dir_, path_;
    std::vector<std::string> names_;
};

}  // namespace morvel::fuzz
