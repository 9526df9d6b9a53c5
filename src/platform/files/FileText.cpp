/*
 * Reads files whole, replaces them by renaming a finished temporary file over the target, and
 * encodes code points as UTF-8. Both public writers run one routine, whose durable flag decides
 * whether the data and then the folder are synced. Errors that are thrown carry the path the
 * caller gave, even when a link target or temporary file was involved.
 */
#include "platform/files/FileText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int err) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(err));
}

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT also covers a missing folder in the path, so that too reads as nullopt.
        if (errno == ENOENT) return std::nullopt;
        fail("Cannot open", path, errno);
    }
    std::string content;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept first, because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            fail("Cannot read", path, err);
        }
        content.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return content;
}

namespace {
void writeAtomically(const std::string& path, const std::string& content, bool durable) {
    // A file reached through a link is replaced where it really lies, and the link stays.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    // Refills st for the target, since lstat described the link; the mode is needed again for
    // fchmod.
    const bool existed = ::stat(target.c_str(), &st) == 0;

    // Created with the usual mode for new files (the umask applies); a rewritten file keeps its mode.
    static unsigned counter = 0;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        // Staying in the target's folder keeps the rename within one file system. For a.dat,
        // process 812 first tries a.dat.tmp812-1.
        tmp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        // O_EXCL refuses a name already present, so a leftover file is not overwritten and the
        // next number is tried.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) fail("Cannot write", path, errno);
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fail("Cannot write", path, err);
    };
    // fchmod ignores the umask, which has already trimmed the mode given to open.
    if (existed && ::fchmod(fd, st.st_mode & 07777) != 0) abandon(errno);
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        // A write may take only part of the data; the next one resumes here.
        done += static_cast<size_t>(n);
    }
    // Synced before the rename, so the new name cannot outlive a power loss without its data.
    if (durable && ::fsync(fd) != 0) abandon(errno);
    // Close can report a late write error, so it precedes the rename. Calling abandon here would
    // close fd twice.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail("Cannot write", path, err);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail("Cannot write", path, err);
    }
    if (!durable) return;
    // The rename itself reaches the disk with the folder.
    const std::string folder = std::filesystem::path(target).parent_path().string();
    // A bare file name has an empty parent, meaning the current folder.
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
}  // namespace

void writeFileAtomically(const std::string& path, const std::string& content) { writeAtomically(path, content, true); }

void replaceFileAtomically(const std::string& path, const std::string& content) {
    writeAtomically(path, content, false);
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace morvel
