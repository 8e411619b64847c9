// A writer killed at random moments: the store always reads back the last value it was told
// about or the one being written when the kill came, never a damaged or older file.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"

namespace {

#ifdef PAPERDOOR_LONG_TESTS
constexpr int kKills = 1000;
#else
constexpr int kKills = 100;
#endif
constexpr int kPadding = 40;  // other keys, so a save takes a few blocks

// Opens the store and counts "a" up from its stored value, telling the pipe after each save.
[[noreturn]] void writer(const std::string& path, int ack) {
    ::alarm(20);  // never outlive a parent that stopped waiting
    eng::Prefs p(path);
    int start = p.getInt("a");
    if (::write(ack, &start, sizeof start) != sizeof start) ::_exit(1);  // ready
    for (int v = start + 1;; ++v) {
        p.setInt("a", v);
        if (::write(ack, &v, sizeof v) != sizeof v) ::_exit(1);
    }
}

TEST(PrefsKill, AKilledWriterLeavesTheOldOrTheNewValue) {
    std::string dir = (std::filesystem::temp_directory_path() / "prefs-kill-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(dir.data()));
    const std::string path = dir + "/prefs.txt";
    {
        eng::Prefs p(path);
        for (int k = 0; k < kPadding; ++k) p.setInt("pad" + std::to_string(k), k * 1000003);
    }
    std::mt19937 rng(14);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    int last = 0, sawOld = 0, sawNew = 0, sawBackupOnly = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            writer(path, fds[1]);
        }
        ::close(fds[1]);
        int v;
        ASSERT_EQ(::read(fds[0], &v, sizeof v), static_cast<ssize_t>(sizeof v));  // ready
        ASSERT_EQ(v, last);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself at kill " << kill;
        while (::read(fds[0], &v, sizeof v) == sizeof v) last = v;
        ::close(fds[0]);

        eng::Log::instance().clear();
        eng::Prefs after(path);
        int got = after.getInt("a");
        ASSERT_TRUE(got == last || got == last + 1)
            << "kill " << kill << ": read " << got << ", last saved " << last;
        for (const auto& line : eng::Log::instance().lines()) {
            ASSERT_NE(line.level, eng::LogLevel::Error) << "kill " << kill << ": " << line.text;
            sawBackupOnly += line.text.find("using the backup") != std::string::npos;
        }
        for (int k = 0; k < kPadding; ++k)
            ASSERT_EQ(after.getInt("pad" + std::to_string(k)), k * 1000003) << "kill " << kill;
        (got == last ? sawOld : sawNew)++;
        last = got;
    }
    std::printf(
        "%d kills: old value %d times, the one in flight %d times (%d from the backup "
        "alone); %d saves in all\n",
        kKills, sawOld, sawNew, sawBackupOnly, last);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
