#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

/// The one policy for every file the game keeps on disk (the preferences, the local
/// leaderboard, the player's settings): how it is read once at start-up and durably replaced
/// on every change. The format inside is the caller's; this class only moves bytes.
///
/// Reading (`load`), for the file and then its backup `<path>.bak`:
/// - missing: nothing to read (quietly, unless only the backup is there);
/// - not a regular file (a folder, a FIFO, a device): refused without a blocking open, and
///   never renamed or written;
/// - exists but cannot be opened or read (permission denied, an I/O error): left untouched;
/// - a regular file over `kMaxBytes`, or one the caller's check rejects: damaged, renamed to
///   `<path>.damaged` (or `.damaged-N`) so nothing is lost, and the backup is tried.
/// When the file itself was refused or unreadable, nothing at all is written to `<path>` for
/// the rest of the run (changes live in memory only), and one error line names the file.
///
/// A store that is a symbolic link is the file it points to: that is read, replaced and backed
/// up (beside it), and the link stays.
///
/// Writing (`save`): `<path>.tmp` is created anew (never through a link planted at that name),
/// with the old file's permissions, written and synced, the current good file becomes
/// `<path>.bak`, the new one is renamed into place and the folder synced, so a crash at any
/// moment leaves either the file or its backup complete. Failures are logged (once until a save
/// succeeds again), never thrown.
class StoreFile {
public:
    /// Far above any real store; a bigger file is treated as damaged.
    static constexpr std::size_t kMaxBytes = 1u << 20;

    /// Checks a file's whole text and takes its values; false (reason in `why`) = damaged.
    using Accept = std::function<bool(std::string_view text, std::string& why)>;

    /// `path` empty = in memory only (never read or written). `what` starts every log line
    /// ("prefs", "leaderboard").
    StoreFile(std::string path, std::string what);

    /// Reads the file, else its backup, as described above. True when `accept` took a text;
    /// false means start from defaults. Call it once, before the first `save`.
    bool load(const Accept& accept);
    /// Durably replaces the file with `text`. False when it is not on disk: writing is off
    /// for this run (said once by `load`), the store is in memory only, or a step failed
    /// (an error line says which).
    bool save(std::string_view text);

    /// False when `load` found a file it must not touch at `path`: nothing is written.
    bool writable() const { return writable_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    // What is read and replaced: path_, or where it points when it is a symbolic link (its
    // backup and temporary file stand beside that).
    std::string file_;
    std::string what_;
    bool saidSaveFailure_ = false;
    bool writable_ = true;
    // The file at path_ is one we read or wrote and know to be good, so it may become the
    // backup. A damaged file we failed to move aside must never replace a good backup.
    bool mainGood_ = false;
    // The backup is something we must not replace (a folder, a file we could not read).
    bool keepBackup_ = false;
};

}  // namespace eng
