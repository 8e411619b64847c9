#include "engine/base/store_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/base/file_read.hpp"
#include "engine/base/log.hpp"

namespace eng {

namespace {

std::string osReason(int err) {
    return std::error_code(err, std::generic_category()).message();
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

struct Read {
    enum State { Missing, Good, Damaged, Unreadable, Refused } state = Missing;
    std::string why;  // for every state but Missing and Good
};

std::string tooBig(long long size) {
    return "larger than " + std::to_string(StoreFile::kMaxBytes) + " bytes (" +
           std::to_string(size) + ")";
}

// Reads `path` if it is a regular file of at most kMaxBytes and hands its text to `accept`.
Read readFile(const std::string& path, const StoreFile::Accept& accept) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // ENOTDIR: some parent is a regular file, so there is no file here either. Saving
        // will report that.
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return {Read::Unreadable, osReason(errno)};
    }
    // Checked before opening: opening a FIFO for reading blocks until someone writes to it.
    if (!S_ISREG(st.st_mode)) return {Read::Refused, kindOf(st.st_mode)};
    if (static_cast<unsigned long long>(st.st_size) > StoreFile::kMaxBytes)
        return {Read::Damaged, tooBig(st.st_size)};

    // O_NONBLOCK in case it was swapped for a FIFO since the check; fstat tells.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return {Read::Unreadable, osReason(errno)};
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {Read::Refused, kindOf(st.st_mode)};
    }
    std::string text;
    const int err = readOpenFile(fd, StoreFile::kMaxBytes, text);
    ::close(fd);
    if (err) return {Read::Unreadable, osReason(err)};
    // It grew while we read it.
    if (text.size() > StoreFile::kMaxBytes)
        return {Read::Damaged, tooBig(static_cast<long long>(text.size()))};
    Read r;
    r.state = accept(text, r.why) ? Read::Good : Read::Damaged;
    return r;
}

// Something at `path` that a save must not replace: not a regular file, or one we cannot read.
std::optional<std::string> untouchable(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::nullopt
                                                   : std::optional<std::string>(osReason(errno));
    if (!S_ISREG(st.st_mode)) return std::string(kindOf(st.st_mode));
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::nullopt : std::optional<std::string>(osReason(errno));
    ::close(fd);
    return std::nullopt;
}

// Renames a damaged file to the first free `<path>.damaged[-N]`. Returns the new name, or
// the OS reason in `why`.
std::optional<std::string> moveAside(const std::string& path, std::string& why) {
    for (int n = 0; n < 100000; ++n) {
        std::string target = path;
        target.append(".damaged");
        if (n > 0) target.append("-").append(std::to_string(n));
        struct stat st;
        if (::lstat(target.c_str(), &st) == 0) continue;
        if (errno != ENOENT || std::rename(path.c_str(), target.c_str()) != 0) {
            why = osReason(errno);
            return std::nullopt;
        }
        return target;
    }
    why = "too many damaged copies already";
    return std::nullopt;
}

// The regular file a symbolic link at `path` leads to; `path` itself when it is no link, or one
// that leads to nothing or to something other than a regular file (that is then refused or
// replaced as the store's own policy says).
std::string followLinks(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path at = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        fs::file_status st = fs::symlink_status(at, ec);
        if (ec) return path;
        if (fs::is_regular_file(st)) return at.string();
        if (!fs::is_symlink(st)) return path;
        fs::path to = fs::read_symlink(at, ec);
        if (ec) return path;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return path;
}

// A new temporary file at `tmp`, never through a link planted there: created exclusively and
// without following a link. A stale one (an interrupted save, or a link someone put there) is
// removed first; removing a link never touches what it points to.
int createTemp(const std::string& tmp) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST || attempt > 0) return fd;
        if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return -1;
    }
    return -1;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

StoreFile::StoreFile(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)) {}

bool StoreFile::load(const Accept& accept) {
    if (path_.empty()) return false;
    file_ = followLinks(path_);
    const std::string bak = file_ + ".bak";
    const std::string head = what_ + ": ";
    const std::string offLine = "; nothing is saved to " + path_ + " this run";

    Read main = readFile(file_, accept);
    if (main.state == Read::Good) {
        mainGood_ = true;
        if (auto why = untouchable(bak)) {
            keepBackup_ = true;
            logError(head + "the backup " + bak + " cannot be replaced (" + *why +
                     "); left it untouched, saves go without a backup");
        }
        return true;
    }

    Read backup = readFile(bak, accept);
    std::string fallback;
    switch (backup.state) {
        case Read::Good: fallback = "using the backup " + bak; break;
        case Read::Missing: fallback = "no backup, starting empty"; break;
        default: fallback = "the backup is unusable too, starting empty"; break;
    }

    switch (main.state) {
        case Read::Damaged: {
            std::string why;
            if (auto target = moveAside(file_, why)) {
                logError(head + path_ + " is damaged (" + main.why + "); kept it as " + *target +
                         "; " + fallback);
            } else {
                // Still in place: a save would overwrite it.
                writable_ = false;
                logError(head + path_ + " is damaged (" + main.why +
                         "); could not move it aside (" + why + "); " + fallback + offLine);
            }
            break;
        }
        case Read::Unreadable:
            writable_ = false;
            logError(head + "could not read " + path_ + ": " + main.why + "; left it untouched, " +
                     fallback + offLine);
            break;
        case Read::Refused:
            writable_ = false;
            logError(head + path_ + " is not a regular file (" + main.why +
                     "); left it untouched, " + fallback + offLine);
            break;
        default:
            // An interrupted save leaves only the backup; that is expected, not an error.
            if (backup.state == Read::Good)
                logInfo(head + path_ + " is missing; using the backup " + bak);
            break;
    }

    switch (backup.state) {
        case Read::Good: return true;
        case Read::Damaged: {
            std::string why;
            if (auto target = moveAside(bak, why)) {
                logError(head + "backup " + bak + " is damaged (" + backup.why + "); kept it as " +
                         *target + "; starting empty");
            } else {
                keepBackup_ = true;
                logError(head + "backup " + bak + " is damaged (" + backup.why +
                         "); could not move it aside (" + why + "); starting empty");
            }
            return false;
        }
        case Read::Unreadable:
            keepBackup_ = true;
            logError(head + "could not read backup " + bak + ": " + backup.why +
                     "; left it untouched, starting empty");
            return false;
        case Read::Refused:
            keepBackup_ = true;
            logError(head + "backup " + bak + " is not a regular file (" + backup.why +
                     "); left it untouched, starting empty");
            return false;
        case Read::Missing: return false;
    }
    return false;
}

bool StoreFile::save(std::string_view text) {
    if (path_.empty() || !writable_) return false;
    namespace fs = std::filesystem;
    if (file_.empty()) file_ = followLinks(path_);
    // A store that is a link is saved where the link points, and stays a link.
    const std::string tmp = file_ + ".tmp";
    const std::string bak = file_ + ".bak";
    // Said once: a folder that stays read-only fails every save the same way.
    auto fail = [&](std::string_view step, const std::string& reason) {
        if (!saidSaveFailure_)
            logError(what_ + ": could not save " + path_ + " (" + std::string(step) +
                     "): " + reason +
                     "; the change is kept for this session only (further failed saves "
                     "are not logged until one succeeds)");
        saidSaveFailure_ = true;
        return false;
    };

    fs::path dir = fs::path(file_).parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("creating folder " + dir.string(), ec.message());

    int fd = createTemp(tmp);
    if (fd < 0) return fail("creating " + tmp, osReason(errno));
    // The new file keeps the old one's permissions (a read-only store stays read-only).
    struct stat old;
    if (::stat(file_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail("writing " + tmp, osReason(err));
    }

    // From here on either path_ or bak is a complete good file at every instant. Without a
    // backup to rotate, the rename alone keeps the old file or the new one.
    if (mainGood_ && !keepBackup_) {
        if (std::rename(file_.c_str(), bak.c_str()) != 0 && errno != ENOENT) {
            err = errno;
            ::unlink(tmp.c_str());
            return fail("moving the old file to " + bak, osReason(err));
        }
        mainGood_ = false;
    }
    if (std::rename(tmp.c_str(), file_.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return fail("renaming " + tmp, osReason(err));
    }
    mainGood_ = true;
    saidSaveFailure_ = false;

    // The renames are only durable once the folder itself is synced. Some file systems
    // cannot sync a folder (EINVAL); there is nothing more to do on those.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    err = dfd < 0 ? errno : (::fsync(dfd) != 0 ? errno : 0);
    if (dfd >= 0) ::close(dfd);
    if (err != 0 && err != EINVAL)
        logError(what_ + ": saved " + path_ + " but could not sync folder " + dir.string() + ": " +
                 osReason(err) + "; the change may not survive a power loss");
    return true;
}

}  // namespace eng
