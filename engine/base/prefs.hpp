#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/store_file.hpp"

namespace eng {

/// Persistent 32-bit integers by key. Every change is durable at once.
///
/// On disk it is a text file:
///
///     paperdoor-prefs 1
///     best_time_w1 -1
///     music%20volume 80
///     end b4861b87
///
/// Keys are percent-encoded (space, '%', control bytes) so any byte string survives; the last
/// line holds the CRC-32 (lowercase hex) of every byte before it. Reading and saving follow the
/// store file policy (store_file.hpp): a damaged file is kept aside and the backup used, a file
/// that cannot be read is left untouched and never written, every save is durable at once.
class Prefs {
public:
    /// Somewhere other than a file that keeps texts by name and keeps each write at once: the
    /// browser's local storage. The store is the same text, under `name`.
    struct Storage {
        std::string name;
        /// The text kept under `key` into `text` (empty when there is none); false when the
        /// storage cannot be used at all.
        std::function<bool(const std::string& key, std::string& text)> read;
        /// Keeps `text` under `key`; false when it was not kept (no storage, quota full).
        std::function<bool(const std::string& key, const std::string& text)> write;
    };
    /// The store kept in `storage`. A damaged text is kept aside under `<name>.damaged` and the
    /// store starts empty; when the storage cannot be used the game plays on with the values in
    /// memory and the log says so once.
    explicit Prefs(Storage storage);

    /// Opens (or creates on first write) the store at `path`. An empty path = in-memory only
    /// (never written).
    explicit Prefs(std::string path = {});

    /// $XDG_DATA_HOME/paperdoor/prefs.txt, else $HOME/.local/share/paperdoor/prefs.txt, else
    /// "./paperdoor-prefs.txt".
    static std::string defaultPath();

    /// Missing keys read as `def`.
    int getInt(std::string_view key, int def = 0) const;
    void setInt(std::string_view key, int value);
    void deleteKey(std::string_view key);
    bool hasKey(std::string_view key) const;

    const std::string& path() const { return file_.path(); }
    /// False when the file could not be read and is left alone: changes stay in memory.
    bool writable() const { return file_.writable(); }
    const std::map<std::string, int, std::less<>>& values() const { return values_; }

private:
    void load();
    void save();

    void loadFromStorage();
    void saveToStorage();
    void warnNotKept(std::string_view why);

    StoreFile file_;
    std::optional<Storage> storage_;
    bool storageWarned_ = false;
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace eng
