/*
 * Exercises an integer key/value store against real files in temporary folders, and then against a
 * map that plays the part of browser storage. A typical test puts chosen bytes on disk, clears the
 * shared log, opens a store, and compares its values, its error lines and the files left behind.
 * The log has to be cleared just before the open, because opening is what reports damage. Expected
 * files are sealed with a checksum computed here, independently of the store. Paths that could
 * block, or that need an ordinary user, are opened in a forked child that reports back through a
 * pipe.
 */
#include "engine/base/prefs.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.hpp"

namespace fs = std::filesystem;
using eng::Log;
using eng::LogLevel;
using eng::Prefs;

namespace {

// A fresh folder per test, removed afterwards (permissions restored first so a read-only
// test cannot leave it behind).
struct TempFolder {
    std::string dir;
    // mkdtemp fills in the six X's in place, so it needs a writable string, and dir can be taken
    // from it only afterwards. Failure is recorded with ADD_FAILURE because the fatal ASSERT
    // macros contain a return that a constructor does not accept.
    TempFolder() {
        std::string tmpl = (fs::path(testing::TempDir()) / "prefs-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed";
        dir = tmpl;
    }
    // The overloads taking an error_code report failure through it instead of throwing, since an
    // exception leaving a destructor would end the whole test program.
    ~TempFolder() {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }
};

// A file that is missing or cannot be opened reads as an empty string, just like an empty file, so
// absence has to be checked with exists().
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Truncates in place, so an existing file keeps its mode. The stream closes on return, which puts
// the bytes in the file before a test opens a store on it.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// lstat looks at the name itself, so a link counts as present even when its target is gone.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Plain bitwise CRC-32, used to hand-seal files the way a developer editing one would.
std::uint32_t crc32(const std::string& s) {
    std::uint32_t c = 0xFFFFFFFFu;
    // Plain char may be signed, and a byte from 0x80 up would then spread ones into the upper 24
    // bits of c.
    for (unsigned char b : s) {
        c ^= b;
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in for a 1 bit alone, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Adds the closing line. The checksum covers the whole body, header and last newline included, but
// not the closing line itself. The body must end in a newline, or "end" would run into its last
// record. The buffer holds eight zero-padded lowercase hex digits and the terminator.
std::string seal(const std::string& body) {
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08x", static_cast<unsigned>(crc32(body)));
    return body + "end " + sum + "\n";
}

// Returns copies in the order logged, so callers can rely on errs[0] being the earliest and may
// clear the log afterwards. Other levels are left out: an empty result does not mean that the log
// is empty.
std::vector<std::string> errorLines() {
    std::vector<std::string> out;
    for (auto& l : Log::instance().lines())
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

bool mentions(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

// Leaves `path` holding {a:2} and `path.bak` holding {a:1}.
void writeTwoGenerations(const std::string& path) {
    // Both saves are needed. The first finds no older file to keep, so the backup appears with the
    // second.
    Prefs p(path);
    p.setInt("a", 1);
    p.setInt("a", 2);
}

}  // namespace

TEST(Prefs, ValuesSurviveReopen) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    {
        Prefs p(path);
        p.setInt("music", 80);
        p.setInt("sfx", 30);
        p.setInt("sfx", 55);
        // INT_MIN has no positive counterpart in an int, so a reader that parsed the digits first
        // and negated them later would overflow on it.
        p.setInt("best", INT_MIN);
        p.setInt("coins", INT_MAX);
        p.setInt("gone", 7);
        p.deleteKey("gone");
        // Deleting a key that was never set must do no harm and leave no trace in the file.
        p.deleteKey("never-there");
    }
    Log::instance().clear();
    Prefs p(path);
    EXPECT_TRUE(errorLines().empty());
    EXPECT_EQ(p.path(), path);
    EXPECT_EQ(p.getInt("music"), 80);
    EXPECT_EQ(p.getInt("sfx"), 55);
    EXPECT_EQ(p.getInt("best"), INT_MIN);
    EXPECT_EQ(p.getInt("coins"), INT_MAX);
    EXPECT_FALSE(p.hasKey("gone"));
    EXPECT_EQ(p.getInt("gone"), 0);
    EXPECT_EQ(p.getInt("missing"), 0);
    EXPECT_EQ(p.getInt("missing", -4), -4);
    // music, sfx, best and coins. Setting sfx twice makes one entry, and the lookups of absent
    // keys above must not have added any.
    EXPECT_EQ(p.values().size(), 4u);
    EXPECT_FALSE(exists(path + ".tmp"));
}

TEST(Prefs, AnyKeyBytesRoundTripAndKeysAreCaseSensitive) {
    // The keys aim at places where the text format could be misread: a space parts key from value,
    // a newline ends a record, % starts an escape, and "end" or the header text could pass for a
    // line of the format itself. The key with a NUL inside needs its explicit length, since
    // construction from a bare literal would stop at the NUL.
    const std::vector<std::string> keys = {
        "with space",
        "line\nbreak",
        "crlf\r\n",
        "100%",
        "%41",  // looks like an escape, must stay literal
        "tab\there",
        "",
        std::string("nul\0byte", 8),
        "\x7f\x01\x1f",
        "end",
        "end 00000000",
        "paperdoor-prefs 1",
        "cl\xc3\xa9",
        "Key",
        "key",
        "KEY",
    };
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    {
        Prefs p(path);
        for (std::size_t i = 0; i < keys.size(); ++i) p.setInt(keys[i], static_cast<int>(i) - 3);
    }
    Log::instance().clear();
    Prefs p(path);
    EXPECT_TRUE(errorLines().empty());
    // Fatal if a key was lost or two were merged, for instance by folding "Key", "key" and "KEY"
    // together.
    ASSERT_EQ(p.values().size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(keys[i]));
        // The stored numbers run from -3 to 12, so the default 999 cannot be mistaken for one. The
        // usual default of 0 would hide the loss of "100%", whose value is 3 - 3 = 0.
        EXPECT_EQ(p.getInt(keys[i], 999), static_cast<int>(i) - 3);
    }
    // Every record stays on one line of printable text.
    std::string text = readFile(path);
    // 16 keys give 18 newlines: one per record, one for the header and one for the closing line. A
    // newline written raw from a key would raise the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              static_cast<std::ptrdiff_t>(keys.size() + 2));
    // The unsigned type matters: the bytes of "é" lie above 0x7f and would be negative as signed
    // char, failing the comparison although they are allowed here.
    for (unsigned char c : text) EXPECT_TRUE(c == '\n' || c >= 0x20) << int(c);
}

TEST(Prefs, FileIsPlainTextSealedWithCrc32) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    Prefs p(path);
    p.setInt("music volume", 80);
    p.setInt("a", -3);
    // Records are in key order, not in the order they were set, so "a" comes first although it was
    // added last. The space inside the key becomes %20, which leaves the one before the value as
    // the only separator.
    EXPECT_EQ(readFile(path), seal("paperdoor-prefs 1\na -3\nmusic%20volume 80\n"));
}

TEST(Prefs, HandEditedFileWithFreshChecksumLoads) {
    // Fatal, because with a wrong helper the seals made in these tests would prove nothing.
    ASSERT_EQ(crc32("123456789"), 0xCBF43926u);  // the standard CRC-32 check value
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    // %0A, %25 and %20 decode to a newline, a percent sign and a space, which gives the key looked
    // up below.
    writeFile(path, seal("paperdoor-prefs 1\nlevel 4\nname%0Awith%25odd%20bytes -12\n"));
    Log::instance().clear();
    Prefs p(path);
    EXPECT_TRUE(errorLines().empty());
    EXPECT_EQ(p.getInt("level"), 4);
    EXPECT_EQ(p.getInt("name\nwith%odd bytes"), -12);
    EXPECT_EQ(p.values().size(), 2u);
}

TEST(Prefs, DamagedMainFallsBackToBackupAndIsKeptAside) {
    // damage receives the text of the good file, which holds {a:2}, and returns what to put in its
    // place. Cases with an unnamed parameter ignore the good text and build their own.
    struct Case {
        const char* name;
        std::function<std::string(const std::string& good)> damage;
    };
    const std::string hdr = "paperdoor-prefs 1\n";
    const std::vector<Case> cases = {
        {"garbage", [](auto&) { return std::string("\x89PNG\r\n\x1a\n\0\0garbage", 16); }},
        {"empty", [](auto&) { return std::string(); }},
        {"cut mid-line", [](auto& g) { return g.substr(0, g.size() / 2); }},
        {"end line lost", [](auto& g) { return g.substr(0, g.rfind("end ")); }},
        {"end line cut", [](auto& g) { return g.substr(0, g.size() - 3) + "\n"; }},
        {"value edited without resealing",
         [](auto& g) {
             std::string s = g;
             s[s.find("a 2")] = 'x';  // "x 2": well-formed, but the checksum no longer fits
             return s;
         }},
        {"checksum digit flipped",
         [](auto& g) {
             std::string s = g;
             // The last character is the newline, so size() - 2 is the final checksum digit.
             // Swapping to '1' from '0' and to '0' from anything else changes it whatever the
             // digit was.
             char& c = s[s.size() - 2];
             c = c == '0' ? '1' : '0';
             return s;
         }},
        {"appended line after end", [](auto& g) { return g + "c 1\n"; }},
        // Well sealed, but not something this store could have written.
        {"wrong header", [](auto&) { return seal("paperdoor-prefs 2\na 2\n"); }},
        {"no header", [](auto&) { return seal("a 2\n"); }},
        {"key without value", [&](auto&) { return seal(hdr + "a\n"); }},
        {"two spaces", [&](auto&) { return seal(hdr + "a  2\n"); }},
        {"not a number", [&](auto&) { return seal(hdr + "a two\n"); }},
        {"trailing junk", [&](auto&) { return seal(hdr + "a 2x\n"); }},
        {"plus sign", [&](auto&) { return seal(hdr + "a +2\n"); }},
        {"above int32", [&](auto&) { return seal(hdr + "a 2147483648\n"); }},
        {"below int32", [&](auto&) { return seal(hdr + "a -2147483649\n"); }},
        {"duplicate key", [&](auto&) { return seal(hdr + "a 2\na 3\n"); }},
        {"bad escape", [&](auto&) { return seal(hdr + "a%zz 2\n"); }},
        {"cut escape", [&](auto&) { return seal(hdr + "a%4 2\n"); }},
        {"raw tab in key", [&](auto&) { return seal(hdr + "a\tb 2\n"); }},
        {"blank line", [&](auto&) { return seal(hdr + "\na 2\n"); }},
        {"CRLF line", [&](auto&) { return seal(hdr + "a 2\r\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder t;
        const std::string path = t.file("prefs.txt");
        writeTwoGenerations(path);
        const std::string bad = c.damage(readFile(path));
        // Only the main file is replaced. The backup beside it still holds {a:1}, so a value of 1
        // after opening can have come from nowhere else.
        writeFile(path, bad);

        Log::instance().clear();
        Prefs p(path);
        EXPECT_EQ(p.values(), (std::map<std::string, int, std::less<>>{{"a", 1}}));
        auto errs = errorLines();
        // Fatal because errs[0] is read next. Damage, the name of the kept copy and the fallback
        // are all told in this single line.
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_TRUE(mentions(errs[0], path + " is damaged")) << errs[0];
        EXPECT_TRUE(mentions(errs[0], "kept it as " + path + ".damaged")) << errs[0];
        EXPECT_TRUE(mentions(errs[0], "using the backup " + path + ".bak")) << errs[0];
        EXPECT_EQ(readFile(path + ".damaged"), bad);
        // The damaged file was moved, not copied: until the next save there is no main file at
        // all.
        EXPECT_FALSE(exists(path));

        // The store carries on normally from the backup's values.
        p.setInt("c", 3);
        Log::instance().clear();
        Prefs again(path);
        EXPECT_TRUE(errorLines().empty());
        // The key taken from the backup was written out again together with the new one, so the
        // reopened store needs no fallback and logs no error.
        EXPECT_EQ(again.values(), (std::map<std::string, int, std::less<>>{{"a", 1}, {"c", 3}}));
    }
}

// The length of the name forces the failure. Under the usual 255-byte limit, 250 + 4 = 254 fits
// for ".bak" while 250 + 8 = 258 for ".damaged" does not, so the move fails even for root.
TEST(Prefs, DamagedMainThatCannotBeMovedAsideNeverReplacesTheBackup) {
    TempFolder t;
    // 250 bytes: the name itself and ".bak"/".tmp" fit in a folder entry, ".damaged" does not.
    const std::string path = t.file(std::string(250, 'p'));
    writeTwoGenerations(path);
    writeFile(path, "junk");
    Log::instance().clear();
    Prefs p(path);
    EXPECT_EQ(p.getInt("a"), 1);
    auto errs = errorLines();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_TRUE(mentions(errs[0], "could not move it aside")) << errs[0];

    p.setInt("c", 3);
    // With the main file gone, the backup is what gets read. It must still be {a:1}: had the save
    // turned the junk into the new backup, nothing would be left to load.
    fs::remove(path);
    EXPECT_EQ(Prefs(path).values(), (std::map<std::string, int, std::less<>>{{"a", 1}}));
}

TEST(Prefs, DamagedMainWithoutBackupStartsEmptyAndSaysSo) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    writeFile(path, "paperdoor-prefs 1\nlevel 9\n");  // never sealed
    Log::instance().clear();
    Prefs p(path);
    EXPECT_TRUE(p.values().empty());
    auto errs = errorLines();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_TRUE(mentions(errs[0], path + " is damaged")) << errs[0];
    EXPECT_TRUE(mentions(errs[0], "starting empty")) << errs[0];
    // Starting empty does not throw the old bytes away; they stay readable under the new name.
    EXPECT_EQ(readFile(path + ".damaged"), "paperdoor-prefs 1\nlevel 9\n");
}

TEST(Prefs, OlderDamagedCopiesAreNeverOverwritten) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    writeFile(path + ".damaged", "first");
    writeFile(path + ".damaged-1", "second");
    // Opening is enough to move a damaged file, so each round frees the main name for the next.
    // The first two names are taken, so "third" goes to -2, and "fourth" then finds that one taken
    // too and goes to -3.
    for (const char* bad : {"third", "fourth"}) {
        writeFile(path, bad);
        Prefs p(path);
    }
    EXPECT_EQ(readFile(path + ".damaged"), "first");
    EXPECT_EQ(readFile(path + ".damaged-1"), "second");
    EXPECT_EQ(readFile(path + ".damaged-2"), "third");
    EXPECT_EQ(readFile(path + ".damaged-3"), "fourth");
}

TEST(Prefs, DamagedOrMissingMainWithDamagedBackupStartsEmptyWithErrors) {
    for (bool mainPresent : {true, false}) {
        SCOPED_TRACE(mainPresent ? "main damaged" : "main missing");
        TempFolder t;
        const std::string path = t.file("prefs.txt");
        if (mainPresent) writeFile(path, "junk");
        // The header with its newline takes 18 bytes, so 20 bytes leave "a " after it: a record
        // without a value and no closing line.
        writeFile(path + ".bak", seal("paperdoor-prefs 1\na 1\n").substr(0, 20));
        Log::instance().clear();
        Prefs p(path);
        EXPECT_TRUE(p.values().empty());
        auto errs = errorLines();
        // A missing main file is no error by itself, so only the backup is reported then. With
        // both damaged the main file comes first, which is why back() is the backup's line in
        // either round.
        ASSERT_EQ(errs.size(), mainPresent ? 2u : 1u);
        EXPECT_TRUE(mentions(errs.back(), "backup " + path + ".bak is damaged")) << errs.back();
        EXPECT_TRUE(mentions(errs.back(), "starting empty")) << errs.back();
        EXPECT_TRUE(exists(path + ".bak.damaged"));
        if (mainPresent) {
            EXPECT_TRUE(mentions(errs[0], path + " is damaged")) << errs[0];
            EXPECT_TRUE(exists(path + ".damaged"));
        }
    }
}

namespace {

// What a file looked like, to tell whether the store left it alone.
struct Snapshot {
    bool present = false;
    // Holds the file type bits as well as the permissions, so replacing a FIFO or folder with a
    // regular file shows up as a difference.
    mode_t mode = 0;
    std::string bytes;   // regular files
    std::string target;  // symlinks
    bool operator==(const Snapshot&) const = default;
};

// An absent path gives the default value, so two looks at a missing file compare equal. Links are
// described as links and not followed.
Snapshot snapshot(const std::string& path) {
    Snapshot s;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return s;
    s.present = true;
    s.mode = st.st_mode;
    if (S_ISLNK(st.st_mode)) s.target = fs::read_symlink(path).string();
    // Nothing but a regular file is read: opening a FIFO with no writer would block the test, and
    // an endless device would never finish.
    if (S_ISREG(st.st_mode)) s.bytes = readFile(path);
    return s;
}

// What a run of the game saw: the values it started with and its error lines.
struct Seen {
    // Taken straight after opening, before the launch makes its own changes.
    std::map<std::string, int, std::less<>> values;
    std::vector<std::string> errors;
    // Empty when the child ran to its end. Check it first, because the other two fields mean
    // little otherwise.
    std::string failure;  // the child could not run the case
};

constexpr uid_t kPlayerId = 65534;  // "nobody": any user without root's powers

// Opens the store at `path` the way a launch does and writes to it twice (a five-frame launch
// stores the level), in a child process: as an ordinary user when `asPlayer` and we are root,
// because root reads files whatever their permissions. A child that hangs (a blocking read)
// is killed after a few seconds.
Seen launchOn(const std::string& path, bool asPlayer) {
    int fds[2];
    if (::pipe(fds) != 0) return {{}, {}, "pipe failed"};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(5);
        // Groups have to be dropped before the user id, since a process that has given up root may
        // no longer change them. Exit code 3 tells the parent that this step failed, not the
        // store.
        if (asPlayer && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kPlayerId) != 0 || ::setuid(kPlayerId) != 0))
            ::_exit(3);
        // The child inherits a copy of the parent's log, and old lines in it would be counted as
        // the launch's own.
        Log::instance().clear();
        // Memory is not shared after fork, so the findings travel as text: a "key value" line per
        // entry, then "--", then the error lines.
        std::string report;
        {
            Prefs p(path);
            for (auto& [k, v] : p.values()) report += k + " " + std::to_string(v) + "\n";
            p.setInt("levels", 1);
            p.setInt("ismute", 1);
        }
        report += "--\n";
        // Collected after the writes and after the store is destroyed, so errors from saving are
        // counted along with those from opening.
        for (auto& e : errorLines()) report += e + "\n";
        // A short write becomes exit code 4. Leaving through _exit skips the exit handlers and
        // buffered output copied from the parent, which would otherwise run or print twice.
        ssize_t n = ::write(fds[1], report.data(), report.size());
        ::_exit(n == static_cast<ssize_t>(report.size()) ? 0 : 4);
    }
    ::close(fds[1]);
    std::string report;
    char buf[4096];
    ssize_t n;
    // Ends when the last write end closes, by exit or by kill, which is why the parent closed its
    // own copy first. Reading before waitpid also keeps a report larger than the pipe's buffer
    // from blocking the child for good.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        report.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Seen seen;
    // A hang arrives here too, as the alarm's signal ends the child. The exit status has a meaning
    // only when no signal did.
    if (WIFSIGNALED(status))
        seen.failure =
            "the launch hung or crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    else if (WEXITSTATUS(status) == 3)
        seen.failure = "could not drop root privileges";
    else if (WEXITSTATUS(status) != 0)
        seen.failure = "the launch failed";
    std::istringstream in(report);
    std::string line;
    bool values = true;
    while (std::getline(in, line)) {
        // Splits at the first space, so keys sent this way must contain neither spaces nor
        // newlines.
        std::size_t sp = line.find(' ');
        if (line == "--")
            values = false;
        else if (values)
            seen.values[line.substr(0, sp)] = std::stoi(line.substr(sp + 1));
        else
            seen.errors.push_back(line);
    }
    return seen;
}

}  // namespace

// One policy for every file the store may meet where it keeps its data. A file it cannot read
// is never replaced (a launch used to overwrite an unreadable level 27 with level 1); a path
// that is not a regular file is never opened for a blocking read, renamed or written; an
// oversize or damaged file is kept aside and the backup used.
TEST(Prefs, EveryKindOfBadFileFollowsOnePolicy) {
    // Untouched means that the run saves nothing and the path and its backup stay as they were.
    // KeptAside means that the file moves to ".damaged" and saves go to a new one. Saved is the
    // ordinary case of a good file.
    enum class After { Untouched, KeptAside, Saved };
    struct Row {
        const char* name;
        bool backup;    // a good backup holding level 26 lies beside it
        bool asPlayer;  // needs permissions that root would ignore
        // Creates the file under test at path; good is a sealed text holding level 27 that it may
        // use, alter or ignore.
        std::function<void(const std::string& path, const std::string& good)> make;
        After after;
    };
    using Values = std::map<std::string, int, std::less<>>;
    const std::string good = seal("paperdoor-prefs 1\nlevels 27\n");
    std::string big = "paperdoor-prefs 1\n";
    // Stops with the first line that passes the limit. Keys are distinct, lines well formed and
    // the seal correct, so size is the one thing left to reject the file for.
    for (int i = 0; big.size() <= eng::StoreFile::kMaxBytes; ++i)
        big += "k" + std::to_string(i) + " 1\n";
    big = seal(big);
    // The text has to go in first: once the permissions are gone, an ordinary user could not open
    // the file to write it.
    auto unreadable = [](const std::string& path, const std::string& text) {
        writeFile(path, text);
        fs::permissions(path, fs::perms::none);
    };
    auto folder = [](const std::string& path, const std::string&) { fs::create_directory(path); };
    // Opening a FIFO for reading waits until a writer comes, so a store that tried it would hang
    // until the child's alarm.
    auto fifo = [](const std::string& path, const std::string&) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    };
    // Returns a maker for the given device. A link to the device is used because creating a device
    // node needs root, while linking to an existing one does not.
    auto device = [](const char* dev) {
        return
            [dev](const std::string& path, const std::string&) { fs::create_symlink(dev, path); };
    };
    // Wraps a text function as a maker. f is captured by value because the returned lambda
    // outlives this call.
    auto bytes = [](std::function<std::string(const std::string& good)> f) {
        return [f](const std::string& path, const std::string& good) { writeFile(path, f(good)); };
    };
    const std::vector<Row> rows = {
        {"unreadable, no backup", false, true, unreadable, After::Untouched},
        {"unreadable, good backup", true, true, unreadable, After::Untouched},
        {"folder", false, false, folder, After::Untouched},
        {"folder, good backup", true, false, folder, After::Untouched},
        {"FIFO", false, false, fifo, After::Untouched},
        {"endless device", false, false, device("/dev/zero"), After::Untouched},
        {"device that is always full", true, false, device("/dev/full"), After::Untouched},
        {"oversize, well sealed", true, false, bytes([&](auto&) { return big; }), After::KeptAside},
        {"truncated", false, false, bytes([](auto& g) { return g.substr(0, g.size() / 2); }),
         After::KeptAside},
        {"garbage", true, false, bytes([](auto&) {
             return std::string(
                 "\x7f"
                 "ELF\0\1\2",
                 7);
         }),
         After::KeptAside},
        {"checksum-valid", true, false, bytes([](auto& g) { return g; }), After::Saved},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder t;
        const std::string path = t.file("prefs.txt"), bak = path + ".bak";
        if (row.backup) writeFile(bak, seal("paperdoor-prefs 1\nlevels 26\n"));
        row.make(path, good);
        // The folder is the player's own, so a careless store could replace anything in it.
        if (row.asPlayer && ::geteuid() == 0) {
            // Without this the unprivileged child could not write to the folder, and the file
            // would stay unchanged for the wrong reason.
            ASSERT_EQ(::chown(t.dir.c_str(), kPlayerId, kPlayerId), 0);
        }
        // Taken after make and before the launch, so the bad file itself is the reference.
        const Snapshot before = snapshot(path), bakBefore = snapshot(bak);

        Seen seen = launchOn(path, row.asPlayer);
        ASSERT_EQ(seen.failure, "");
        // Three numbers tell the sources apart: 27 is the main file, 26 the backup and 1 what the
        // launch itself stores.
        const Values fromBackup{{"levels", 26}};
        switch (row.after) {
            case After::Untouched:
                EXPECT_EQ(seen.values, row.backup ? fromBackup : Values{});
                EXPECT_TRUE(snapshot(path) == before) << "the file was changed";
                EXPECT_TRUE(snapshot(bak) == bakBefore) << "the backup was changed";
                EXPECT_FALSE(exists(path + ".tmp"));
                EXPECT_FALSE(exists(path + ".damaged"));
                ASSERT_EQ(seen.errors.size(), 1u);  // said once, not at every write
                EXPECT_TRUE(mentions(seen.errors[0], path + " this run")) << seen.errors[0];
                break;
            case After::KeptAside:
                EXPECT_EQ(seen.values, row.backup ? fromBackup : Values{});
                // Equal mode and bytes under the new name show that the file was moved whole, not
                // rewritten.
                EXPECT_TRUE(snapshot(path + ".damaged") == before) << "not kept aside whole";
                // Holds with or without a backup: the launch sets both keys, so its level 1
                // replaces any 26 it started from.
                EXPECT_EQ(Prefs(path).values(), (Values{{"ismute", 1}, {"levels", 1}}));
                ASSERT_EQ(seen.errors.size(), 1u);
                EXPECT_TRUE(mentions(seen.errors[0], path + " is damaged")) << seen.errors[0];
                break;
            case After::Saved:
                EXPECT_EQ(seen.values, (Values{{"levels", 27}}));
                // The message after << is evaluated only when the check fails, so errors[0] is not
                // touched while the list is empty.
                EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
                EXPECT_EQ(Prefs(path).values(), (Values{{"ismute", 1}, {"levels", 1}}));
                break;
        }
    }
}

TEST(Prefs, ABackupThatCannotBeReplacedIsLeftAloneAndSavesGoOn) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    writeFile(path, seal("paperdoor-prefs 1\nlevels 3\n"));
    // A regular file cannot be renamed over a folder, so the backup can never be refreshed here,
    // whoever runs the test.
    fs::create_directory(path + ".bak");
    Log::instance().clear();
    Prefs p(path);
    // The obstacle is reported on opening, before any save. The same count after two saves shows
    // that it is not repeated.
    ASSERT_EQ(errorLines().size(), 1u);
    EXPECT_TRUE(mentions(errorLines()[0], "left it untouched")) << errorLines()[0];
    p.setInt("levels", 4);
    p.setInt("levels", 5);
    EXPECT_EQ(errorLines().size(), 1u);
    EXPECT_EQ(Prefs(path).getInt("levels"), 5);
    EXPECT_TRUE(fs::is_directory(path + ".bak"));
}

TEST(Prefs, SaveInterruptedBeforeFinalRenameLoadsThePreviousValues) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    writeTwoGenerations(path);
    // A crash between moving the old file to .bak and renaming .tmp into place.
    fs::remove(path);
    // The unfinished file holds 3 and has no closing line. Loading 1 shows that the value came
    // from the backup and that the leftover was not taken up.
    writeFile(path + ".tmp", "paperdoor-prefs 1\na 3\n");
    Log::instance().clear();
    Prefs p(path);
    EXPECT_TRUE(errorLines().empty());
    EXPECT_EQ(p.values(), (std::map<std::string, int, std::less<>>{{"a", 1}}));
    // The next save must not replace the good backup with nothing.
    p.setInt("z", 1);
    // There was no main file to turn into a backup, so the save must leave the old one in place.
    // Removing the main file again exposes it: {a:1}, without z.
    fs::remove(path);
    EXPECT_EQ(Prefs(path).values(), (std::map<std::string, int, std::less<>>{{"a", 1}}));
}

TEST(Prefs, BackupHoldsThePreviousGeneration) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    Prefs p(path);
    for (int v = 1; v <= 4; ++v) {
        p.setInt("v", v);
        // The first save has no previous generation, so there is no backup to compare yet. From
        // then on it trails by one: after v = 3 it holds 2.
        if (v == 1) continue;
        EXPECT_EQ(readFile(path + ".bak"),
                  seal("paperdoor-prefs 1\nv " + std::to_string(v - 1) + "\n"));
    }
}

TEST(Prefs, NothingOnDiskStartsEmptyQuietlyAndFolderIsMadeOnFirstWrite) {
    TempFolder t;
    const std::string path = t.file("deep/er/prefs.txt");
    Log::instance().clear();
    Prefs p(path);
    EXPECT_TRUE(p.values().empty());
    // Looks at the whole log and not just at errors: a first launch should say nothing at any
    // level.
    EXPECT_TRUE(Log::instance().lines().empty());
    EXPECT_FALSE(exists(t.file("deep")));  // opening alone writes nothing
    p.setInt("a", 1);
    EXPECT_TRUE(errorLines().empty());
    EXPECT_EQ(Prefs(path).getInt("a"), 1);
}

TEST(Prefs, WriteFailureIsLoggedAndValueKeptInMemory) {
    TempFolder t;
    writeFile(t.file("blocker"), "a regular file");
    // A folder below a regular file cannot be created, even by root.
    const std::string path = t.file("blocker/sub/prefs.txt");
    Log::instance().clear();
    Prefs p(path);
    EXPECT_TRUE(errorLines().empty());  // nothing there yet is not an error
    p.setInt("a", 5);
    auto errs = errorLines();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_TRUE(mentions(errs[0], path)) << errs[0];
    EXPECT_TRUE(mentions(errs[0], "Not a directory")) << errs[0];
    EXPECT_EQ(p.getInt("a"), 5);
    // A delete changes memory and tries to save as well, so this is a second failing save for the
    // count below.
    p.deleteKey("a");
    EXPECT_FALSE(p.hasKey("a"));
    // Every save fails the same way: said once, not once a save.
    EXPECT_EQ(errorLines().size(), 1u);
}

TEST(Prefs, WriteFailureInReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write to read-only folders";
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    Prefs p(path);
    p.setInt("a", 1);
    // Taking write permission from the folder stops new files and renames in it, though the store
    // file itself would still be writable.
    fs::permissions(t.dir, fs::perms::owner_read | fs::perms::owner_exec);
    Log::instance().clear();
    p.setInt("a", 2);
    auto errs = errorLines();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_TRUE(mentions(errs[0], path)) << errs[0];
    EXPECT_TRUE(mentions(errs[0], "Permission denied")) << errs[0];
    EXPECT_EQ(p.getInt("a"), 2);
    // A second store reads the disk, where 1 is still intact, while the first one goes on with 2
    // in memory.
    EXPECT_EQ(Prefs(path).getInt("a"), 1);
}

TEST(Prefs, InMemoryStoreNeverTouchesDisk) {
    TempFolder t;
    const fs::path before = fs::current_path();
    // Moves into the empty folder, so that a store writing to some relative name would leave a
    // file there to be found.
    fs::current_path(t.dir);
    {
        Prefs p;
        p.setInt("a", 1);
        p.setInt("b", 2);
        p.deleteKey("b");
        EXPECT_EQ(p.getInt("a"), 1);
        EXPECT_FALSE(p.hasKey("b"));
        EXPECT_TRUE(p.path().empty());
    }
    // The process-wide working directory must be put back before the folder is deleted, or later
    // tests would start in one that no longer exists.
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(t.dir));
}

TEST(Prefs, DefaultPathPrefersXdgThenHome) {
    struct Case {
        const char* xdg;   // nullptr = unset
        const char* home;  // nullptr = unset
        const char* want;
    };
    // An empty or relative XDG_DATA_HOME counts as unset. An empty HOME does too, which leaves a
    // file in the current folder.
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data/paperdoor/prefs.txt"},
        {"", "/home/u", "/home/u/.local/share/paperdoor/prefs.txt"},
        {nullptr, "/home/u", "/home/u/.local/share/paperdoor/prefs.txt"},
        {"relative/data", "/home/u", "/home/u/.local/share/paperdoor/prefs.txt"},
        {nullptr, nullptr, "./paperdoor-prefs.txt"},
        {nullptr, "", "./paperdoor-prefs.txt"},
    };
    // Copies the value, since the pointer from getenv may not survive a later setenv. nullopt
    // keeps "unset" apart from "set but empty", so that both can be restored exactly.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* name, const char* v) {
        if (v)
            ::setenv(name, v, 1);
        else
            ::unsetenv(name);
    };
    const auto oldXdg = saved("XDG_DATA_HOME"), oldHome = saved("HOME");
    for (const auto& c : cases) {
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        // Not a fatal check, so a failing row cannot skip the restoring of the environment that
        // later tests share.
        EXPECT_EQ(Prefs::defaultPath(), c.want) << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)")
                                                << " HOME=" << (c.home ? c.home : "(unset)");
    }
    put("XDG_DATA_HOME", oldXdg ? oldXdg->c_str() : nullptr);
    put("HOME", oldHome ? oldHome->c_str() : nullptr);
}

namespace {

// Texts by key, as the browser's local storage keeps them; `usable` false is a private window
// or a full quota.
struct FakeStorage {
    std::map<std::string, std::string> texts;
    bool usable = true;
    // Counts attempts, refused ones included.
    int writes = 0;
    // Gives the key name, a reader and a writer. Both functions hold a pointer to this object, so
    // it must outlive each store built from them. The reader returns false for unusable storage
    // alone; a key that is absent succeeds with empty text.
    Prefs::Storage storage() {
        return {"paperdoor.prefs",
                [this](const std::string& key, std::string& text) {
                    if (!usable) return false;
                    auto it = texts.find(key);
                    text = it == texts.end() ? std::string() : it->second;
                    return true;
                },
                [this](const std::string& key, const std::string& text) {
                    ++writes;
                    if (!usable) return false;
                    texts[key] = text;
                    return true;
                }};
    }
};

}  // namespace

TEST(PrefsStorage, EveryChangeIsKeptAtOnceInTheSameSealedText) {
    FakeStorage s;
    {
        Prefs p(s.storage());
        p.setInt("levels", 7);
        EXPECT_EQ(s.writes, 1);
        p.setInt("ismute", 1);
        p.deleteKey("ismute");
        // Three changes, three writes: nothing is gathered up for later, and opening the store
        // wrote nothing.
        EXPECT_EQ(s.writes, 3);
    }
    EXPECT_EQ(s.texts["paperdoor.prefs"], seal("paperdoor-prefs 1\nlevels 7\n"));
    Prefs again(s.storage());
    EXPECT_EQ(again.getInt("levels"), 7);
    EXPECT_FALSE(again.hasKey("ismute"));
}

TEST(PrefsStorage, DamagedTextIsKeptAsideAndTheStoreStartsEmpty) {
    FakeStorage s;
    s.texts["paperdoor.prefs"] = "paperdoor-prefs 1\nlevels 9\n";  // never sealed
    Log::instance().clear();
    Prefs p(s.storage());
    EXPECT_TRUE(p.values().empty());
    auto errs = errorLines();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_TRUE(mentions(errs[0], "paperdoor.prefs is damaged")) << errs[0];
    // The damaged text moves to a neighbouring key, as a file would to a neighbouring name, but
    // here no backup is consulted.
    EXPECT_EQ(s.texts["paperdoor.prefs.damaged"], "paperdoor-prefs 1\nlevels 9\n");
    p.setInt("levels", 2);
    EXPECT_EQ(Prefs(s.storage()).getInt("levels"), 2);
}

TEST(PrefsStorage, UnusableStoragePlaysOnInMemoryAndSaysSoOnce) {
    // Covers both moments of failure. With false the read on opening fails; with true the store
    // opens normally and the first write fails. Either way the two writes must not add a second
    // message.
    for (bool readable : {false, true}) {
        FakeStorage s;
        s.usable = readable;
        Log::instance().clear();
        Prefs p(s.storage());
        s.usable = false;  // readable at start, then the quota runs out
        p.setInt("levels", 4);
        p.setInt("levels", 5);
        EXPECT_EQ(p.getInt("levels"), 5);
        auto errs = errorLines();
        ASSERT_EQ(errs.size(), 1u) << "readable " << readable;
        EXPECT_TRUE(mentions(errs[0], "progress will not be kept")) << errs[0];
    }
}

// A link planted at the temporary file's name (another user can put one where --prefs points
// into a shared folder) must not make a save overwrite what it points to.
TEST(Prefs, ALinkAtTheTemporaryNameIsNeverWrittenThrough) {
    TempFolder t;
    const std::string path = t.file("prefs.txt"), victim = t.file("victim.txt");
    writeFile(victim, "someone else's file\n");
    fs::create_symlink(victim, path + ".tmp");
    {
        Prefs p(path);
        p.setInt("levels", 4);
    }
    EXPECT_EQ(readFile(victim), "someone else's file\n");
    EXPECT_EQ(Prefs(path).getInt("levels"), 4);
    // exists() does not follow links, so this shows that the planted link itself is gone.
    EXPECT_FALSE(exists(path + ".tmp"));
}

// A store that is a link is saved where it points (backup beside the target), and stays a link.
TEST(Prefs, AStoreThatIsALinkIsSavedThroughIt) {
    TempFolder t;
    fs::create_directory(t.file("real"));
    const std::string target = t.file("real/prefs.txt"), link = t.file("prefs.txt");
    writeFile(target, seal("paperdoor-prefs 1\nlevels 3\n"));
    // The relative target is resolved from the link's own folder, not from the working directory.
    fs::create_symlink("real/prefs.txt", link);
    {
        Prefs p(link);
        EXPECT_EQ(p.getInt("levels"), 3);
        p.setInt("levels", 5);
        // The second save moves 5 into the backup; after one save it would still be the original
        // 3.
        p.setInt("levels", 6);
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Prefs(target).getInt("levels"), 6);
    EXPECT_EQ(Prefs(target + ".bak").getInt("levels"), 5);
    EXPECT_EQ(Prefs(link).getInt("levels"), 6);
    EXPECT_FALSE(exists(link + ".bak"));
}

// A save keeps the store's permissions: a read-only or private store stays so.
TEST(Prefs, ASaveKeepsTheFilesMode) {
    // 0444 can be saved at all because a save puts a new file in place of the old one, which needs
    // write permission on the folder and not on the file.
    for (fs::perms mode : {fs::perms(0444), fs::perms(0600), fs::perms(0640)}) {
        TempFolder t;
        const std::string path = t.file("prefs.txt");
        writeFile(path, seal("paperdoor-prefs 1\nlevels 3\n"));
        fs::permissions(path, mode);
        {
            Prefs p(path);
            p.setInt("levels", 4);
        }
        EXPECT_EQ(fs::status(path).permissions(), mode) << static_cast<int>(mode);
        EXPECT_EQ(Prefs(path).getInt("levels"), 4);
    }
}

// A store whose line ends became CRLF ones (copied through a tool that does that) reads as it was.
TEST(Prefs, CrlfLineEndsReadAsWritten) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    std::string text = seal("paperdoor-prefs 1\nlevels 7\nsound 1\n"), crlf;
    // The seal was computed over plain newlines, so the converted bytes match it only once their
    // line ends are read as "\n". This differs from the "CRLF line" damage case, where a lone "\r"
    // was sealed into one record and must be refused.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    writeFile(path, crlf);
    Log::instance().clear();
    Prefs p(path);
    EXPECT_EQ(p.getInt("levels"), 7);
    EXPECT_EQ(p.getInt("sound"), 1);
    EXPECT_TRUE(errorLines().empty()) << errorLines()[0];
}
