#pragma once
// A file system of its own, small enough to fill in a moment (tmpfs; mounting needs root).
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestDb.h"

namespace morvel::test {

struct SmallDisk {
    std::string dir = makeTestDir("smalldisk");
    bool mounted = false;
    explicit SmallDisk(const char* size) {
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    /// Fills the file system to its last byte.
    void fill() const {
        {
            std::ofstream f(dir + "/filler", std::ios::binary);
            const std::string block(1 << 16, 'x');
            while (f.write(block.data(), block.size())) f.flush();
        }
        std::ofstream last(dir + "/filler-tail", std::ios::binary);
        while (last.put('x')) last.flush();
    }
    /// Gives the room back.
    void free() const {
        std::error_code ec;
        std::filesystem::remove(dir + "/filler", ec);
        std::filesystem::remove(dir + "/filler-tail", ec);
    }
};

}  // namespace morvel::test
