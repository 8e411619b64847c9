#include "engine/platform/prefs.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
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

#include "engine/platform/log.hpp"

namespace fs = std::filesystem;
using eng::Log;
using eng::LogLevel;
using eng::Prefs;

namespace {

// A fresh folder per test, removed afterwards (permissions restored first so a read-only
// test cannot leave it behind).
struct TempFolder {
    std::string dir;
    TempFolder() {
        std::string tmpl = (fs::path(testing::TempDir()) / "prefs-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed";
        dir = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Plain bitwise CRC-32, used to hand-seal files the way a developer editing one would.
std::uint32_t crc32(const std::string& s) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

std::string seal(const std::string& body) {
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08x", static_cast<unsigned>(crc32(body)));
    return body + "end " + sum + "\n";
}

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
        p.setInt("best", INT_MIN);
        p.setInt("coins", INT_MAX);
        p.setInt("gone", 7);
        p.deleteKey("gone");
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
    EXPECT_EQ(p.values().size(), 4u);
    EXPECT_FALSE(exists(path + ".tmp"));
}

TEST(Prefs, AnyKeyBytesRoundTripAndKeysAreCaseSensitive) {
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
    ASSERT_EQ(p.values().size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(keys[i]));
        EXPECT_EQ(p.getInt(keys[i], 999), static_cast<int>(i) - 3);
    }
    // Every record stays on one line of printable text.
    std::string text = readFile(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              static_cast<std::ptrdiff_t>(keys.size() + 2));
    for (unsigned char c : text) EXPECT_TRUE(c == '\n' || c >= 0x20) << int(c);
}

TEST(Prefs, FileIsPlainTextSealedWithCrc32) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    Prefs p(path);
    p.setInt("music volume", 80);
    p.setInt("a", -3);
    EXPECT_EQ(readFile(path), seal("paperdoor-prefs 1\na -3\nmusic%20volume 80\n"));
}

TEST(Prefs, HandEditedFileWithFreshChecksumLoads) {
    ASSERT_EQ(crc32("123456789"), 0xCBF43926u);  // the standard CRC-32 check value
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    writeFile(path, seal("paperdoor-prefs 1\nlevel 4\nname%0Awith%25odd%20bytes -12\n"));
    Log::instance().clear();
    Prefs p(path);
    EXPECT_TRUE(errorLines().empty());
    EXPECT_EQ(p.getInt("level"), 4);
    EXPECT_EQ(p.getInt("name\nwith%odd bytes"), -12);
    EXPECT_EQ(p.values().size(), 2u);
}

TEST(Prefs, DamagedMainFallsBackToBackupAndIsKeptAside) {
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
        writeFile(path, bad);

        Log::instance().clear();
        Prefs p(path);
        EXPECT_EQ(p.values(), (std::map<std::string, int, std::less<>>{{"a", 1}}));
        auto errs = errorLines();
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_TRUE(mentions(errs[0], path + " is damaged")) << errs[0];
        EXPECT_TRUE(mentions(errs[0], "kept it as " + path + ".damaged")) << errs[0];
        EXPECT_TRUE(mentions(errs[0], "using the backup " + path + ".bak")) << errs[0];
        EXPECT_EQ(readFile(path + ".damaged"), bad);
        EXPECT_FALSE(exists(path));

        // The store carries on normally from the backup's values.
        p.setInt("c", 3);
        Log::instance().clear();
        Prefs again(path);
        EXPECT_TRUE(errorLines().empty());
        EXPECT_EQ(again.values(), (std::map<std::string, int, std::less<>>{{"a", 1}, {"c", 3}}));
    }
}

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
    EXPECT_EQ(readFile(path + ".damaged"), "paperdoor-prefs 1\nlevel 9\n");
}

TEST(Prefs, OlderDamagedCopiesAreNeverOverwritten) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    writeFile(path + ".damaged", "first");
    writeFile(path + ".damaged-1", "second");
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
        writeFile(path + ".bak", seal("paperdoor-prefs 1\na 1\n").substr(0, 20));
        Log::instance().clear();
        Prefs p(path);
        EXPECT_TRUE(p.values().empty());
        auto errs = errorLines();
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

TEST(Prefs, UnreadableMainFallsBackToBackup) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    writeTwoGenerations(path);
    fs::remove(path);
    fs::create_directory(path);  // reading it fails with an OS error rather than bad content
    Log::instance().clear();
    Prefs p(path);
    EXPECT_EQ(p.getInt("a"), 1);
    auto errs = errorLines();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_TRUE(mentions(errs[0], "could not read " + path)) << errs[0];
    EXPECT_TRUE(mentions(errs[0], "using the backup")) << errs[0];
}

TEST(Prefs, SaveInterruptedBeforeFinalRenameLoadsThePreviousValues) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    writeTwoGenerations(path);
    // A crash between moving the old file to .bak and renaming .tmp into place.
    fs::remove(path);
    writeFile(path + ".tmp", "paperdoor-prefs 1\na 3\n");
    Log::instance().clear();
    Prefs p(path);
    EXPECT_TRUE(errorLines().empty());
    EXPECT_EQ(p.values(), (std::map<std::string, int, std::less<>>{{"a", 1}}));
    // The next save must not replace the good backup with nothing.
    p.setInt("z", 1);
    fs::remove(path);
    EXPECT_EQ(Prefs(path).values(), (std::map<std::string, int, std::less<>>{{"a", 1}}));
}

TEST(Prefs, BackupHoldsThePreviousGeneration) {
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    Prefs p(path);
    for (int v = 1; v <= 4; ++v) {
        p.setInt("v", v);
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
    p.deleteKey("a");
    EXPECT_FALSE(p.hasKey("a"));
    EXPECT_EQ(errorLines().size(), 2u);
}

TEST(Prefs, WriteFailureInReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write to read-only folders";
    TempFolder t;
    const std::string path = t.file("prefs.txt");
    Prefs p(path);
    p.setInt("a", 1);
    fs::permissions(t.dir, fs::perms::owner_read | fs::perms::owner_exec);
    Log::instance().clear();
    p.setInt("a", 2);
    auto errs = errorLines();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_TRUE(mentions(errs[0], path)) << errs[0];
    EXPECT_TRUE(mentions(errs[0], "Permission denied")) << errs[0];
    EXPECT_EQ(p.getInt("a"), 2);
    EXPECT_EQ(Prefs(path).getInt("a"), 1);
}

TEST(Prefs, InMemoryStoreNeverTouchesDisk) {
    TempFolder t;
    const fs::path before = fs::current_path();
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
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(t.dir));
}

TEST(Prefs, DefaultPathPrefersXdgThenHome) {
    struct Case {
        const char* xdg;   // nullptr = unset
        const char* home;  // nullptr = unset
        const char* want;
    };
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data/paperdoor/prefs.txt"},
        {"", "/home/u", "/home/u/.local/share/paperdoor/prefs.txt"},
        {nullptr, "/home/u", "/home/u/.local/share/paperdoor/prefs.txt"},
        {"relative/data", "/home/u", "/home/u/.local/share/paperdoor/prefs.txt"},
        {nullptr, nullptr, "./paperdoor-prefs.txt"},
        {nullptr, "", "./paperdoor-prefs.txt"},
    };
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
    int writes = 0;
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
    EXPECT_EQ(s.texts["paperdoor.prefs.damaged"], "paperdoor-prefs 1\nlevels 9\n");
    p.setInt("levels", 2);
    EXPECT_EQ(Prefs(s.storage()).getInt("levels"), 2);
}

TEST(PrefsStorage, UnusableStoragePlaysOnInMemoryAndSaysSoOnce) {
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
