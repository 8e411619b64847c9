/*
 * Reads a whole regular file into a string under a size cap, or explains in a few words why not.
 * readWholeFile opens first and then asks the open descriptor for its type and size, so the checks
 * and the reading concern the same file. The cap is tested twice: against the reported size before
 * reading, and against the bytes read, as a file may grow meanwhile.
 */
#include "engine/base/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace eng {

namespace {

std::string osReason(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::string notAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISFIFO(mode)) return "a FIFO, not a file";
    if (S_ISCHR(mode)) return "a character device, not a file";
    if (S_ISBLK(mode)) return "a block device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

}  // namespace

std::string sizeText(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

// Appends to `text`, whose existing length counts towards the cap. A text of exactly `maxBytes`
// causes one more read, which tells a file that ends there from a longer one; the result can
// exceed the cap by up to one buffer.
int readOpenFile(int fd, std::size_t maxBytes, std::string& text) {
    char buf[65536];
    while (text.size() <= maxBytes) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the call before any data came, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return 0;
}

bool readWholeFile(const std::string& path, std::size_t maxBytes, std::string& text,
                   std::string& why) {
    text.clear();
    auto tooLarge = [&](unsigned long long size, bool atLeast) {
        why = "larger than " + sizeText(maxBytes) + " (" + (atLeast ? "at least " : "") +
              std::to_string(size) + " bytes)";
        return false;
    };
    // Non-blocking: opening a FIFO for reading would wait for a writer. The type is checked on
    // what was opened, so nothing can be swapped in between.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = osReason(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why = osReason(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = notAFile(st.st_mode);
        ::close(fd);
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return tooLarge(static_cast<unsigned long long>(st.st_size), false);
    }
    text.reserve(static_cast<std::size_t>(st.st_size));
    // The error number comes back as a value because close may overwrite errno.
    const int err = readOpenFile(fd, maxBytes, text);
    ::close(fd);
    if (err) {
        why = osReason(err);
        text.clear();
        return false;
    }
    if (text.size() > maxBytes) {
        // Reading stopped soon after the cap, so this size is a lower bound.
        std::size_t had = text.size();
        text.clear();
        text.shrink_to_fit();
        return tooLarge(had, true);
    }
    return true;
}

}  // namespace eng
