/*
 * Judges one uploaded recording by playing it in a confined child process and turning the way that
 * child ended into a verdict. verify() checks the text's shape first, writes it to the scratch
 * folder, runs the program on it through runConfined(), and then reads the signal, the exit status
 * and the output. probeBuild() uses the same confined run to learn the version and asset digest
 * that the shape check needs, so it comes before the first verify().
 */
#include "server/verifier.hpp"

#include <fcntl.h>
#include <linux/landlock.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace board {

namespace {

// No write access anywhere but `scratch` (Landlock, where the kernel has it; the file-size
// limit of zero stops writes to files in any case).
void confineWrites(const std::string& scratch) {
#ifdef LANDLOCK_ACCESS_FS_MAKE_SYM
    __u64 writes = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                   LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                   LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                   LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                   LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
    // Newer kernels also tell renames across folders (2) and truncation by path (3) apart.
    const long abi =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    // A kernel rejects a ruleset naming rights it does not know, so these bits go in only when the
    // reported version has them. Without Landlock the call gives -1 and both are skipped.
    if (abi >= 2) writes |= 1ULL << 13;  // LANDLOCK_ACCESS_FS_REFER
    if (abi >= 3) writes |= 1ULL << 14;  // LANDLOCK_ACCESS_FS_TRUNCATE
    landlock_ruleset_attr attr{};
    attr.handled_access_fs = writes;
    int rules = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (rules < 0) return;
    landlock_path_beneath_attr beneath{};
    beneath.allowed_access = writes;
    beneath.parent_fd = open(scratch.c_str(), O_PATH | O_CLOEXEC);
    // If scratch cannot be opened no rule is added, yet the restriction below still applies and
    // leaves no place to write.
    if (beneath.parent_fd >= 0) {
        syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0);
        close(beneath.parent_fd);
    }
    syscall(SYS_landlock_restrict_self, rules, 0);
    close(rules);
#else
    (void)scratch;
#endif
}

// The defaults describe a run that did not happen: when a pipe or the fork fails, status stays -1
// with no signal, and callers treat that as a failure.
struct Run {
    int status = -1;  // exit status, or -1 when killed
    int signal = 0;
    bool timedOut = false;
    std::string out, err;
};

// Runs `args` confined, its standard output and error kept (up to 1 MB each).
Run runConfined(const VerifierConfig& c, const std::vector<std::string>& args) {
    Run r;
    int out[2], err[2];
    // Close-on-exec keeps these ends out of the replay. The copies dup2 makes in the child lack
    // the flag, so they survive execv as descriptors 1 and 2.
    if (pipe2(out, O_CLOEXEC) != 0) return r;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]), close(out[1]);
        return r;
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, 0);
        // Relative paths now resolve in scratch, which is why verify() can pass a bare file name.
        // A relative program or assets path would be looked up there too.
        if (chdir(c.scratch.c_str()) != 0) _exit(125);
        // A process group of its own lets the timeout below reach the replay and its children with
        // one kill(-pid).
        setpgid(0, 0);
        // Landlock refuses an unprivileged process without this flag, so it is set before
        // confineWrites().
        prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The soft limit sends SIGXCPU and the hard one, a second later, SIGKILL: 30 and 31
        // seconds by default. verify() reads both as the CPU limit.
        rlimit cpu{static_cast<rlim_t>(c.cpuSeconds), static_cast<rlim_t>(c.cpuSeconds + 1)};
        setrlimit(RLIMIT_CPU, &cpu);
        rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        setrlimit(RLIMIT_CORE, &none);
#if !defined(__SANITIZE_ADDRESS__)
        rlimit mem{static_cast<rlim_t>(c.memoryBytes), static_cast<rlim_t>(c.memoryBytes)};
        setrlimit(RLIMIT_AS, &mem);
#endif
        confineWrites(c.scratch);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent has to drop its write ends, or read() would not see end of file and the loop
    // would last until the deadline.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]), close(err[0]);
        return r;
    }
    // A replay that sleeps instead of spending CPU is stopped by the clock.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(c.cpuSeconds * 2 + 5);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    int open = 2;
    char buf[65536];
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            kill(-pid, SIGKILL);
            r.timedOut = true;
            break;
        }
        if (poll(fds, 2, static_cast<int>(std::min<long long>(left, 1000))) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // Output past the cap is still read, then dropped, because a full pipe would stall the
            // replay.
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else if (into[i]->size() < (1u << 20)) {
                into[i]->append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

// Drops trailing newlines first, so "a\nb\n\n" gives "b"; text without a newline comes back whole,
// and empty text stays empty.
std::string lastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    auto at = t.rfind('\n');
    return at == std::string::npos ? t : t.substr(at + 1);
}

}  // namespace

int landlockVersion() {
#ifdef LANDLOCK_CREATE_RULESET_VERSION
    long v = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return v > 0 ? static_cast<int>(v) : 0;
#else
    return 0;
#endif
}

BuildInfo probeBuild(const VerifierConfig& c, std::string& error) {
    BuildInfo b;
    Run r = runConfined(c, {c.program, "--build", c.assets});
    std::istringstream in(r.out);
    std::string word;
    while (in >> word) {
        if (word == "version") in >> b.version;
        if (word == "assets") in >> b.assets;
    }
    if (r.status != 0 || b.version.empty() || b.assets.empty())
        error =
            "the verifier program " + c.program + " could not tell its build: " + lastLine(r.err);
    return b;
}

Verdict verify(const VerifierConfig& c, const BuildInfo& build, const Job& job) {
    Verdict v;
    auto refused = [&](const char* reason, std::string message) {
        v.verified = false;
        v.reason = reason;
        v.message = std::move(message);
        return v;
    };
    UploadCheck check = checkUpload(job.recording, build);
    if (!check.ok) return refused(check.reason.c_str(), check.message);
    namespace fs = std::filesystem;
    const std::string name = "session-" + std::to_string(job.id) + ".rec";
    const fs::path file = fs::path(c.scratch) / name;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << job.recording;
        if (!out.flush()) return refused("server", "the verifier could not keep the recording");
    }
    Run r = runConfined(c, {c.program, name, c.assets});
    std::error_code ec;
    fs::remove(file, ec);
    // Tested before the signal, because the clock's own SIGKILL would otherwise be reported as the
    // CPU limit.
    if (r.timedOut) return refused("time-limit", "the replay ran out of time");
    if (r.signal == SIGXCPU || r.signal == SIGKILL)
        return refused("cpu-limit", "the replay used more than " + std::to_string(c.cpuSeconds) +
                                        " seconds of CPU");
    if (r.signal != 0)
        return refused("crashed", "the replay stopped on signal " + std::to_string(r.signal));
    std::string why = lastLine(r.err);
    if (auto p = why.find(name + ": "); p != std::string::npos)
        why = why.substr(p + name.size() + 2);
    if (r.status == 1) return refused("diverged", why);
    if (r.status != 0) return refused("unplayable", why.empty() ? "the replay failed" : why);
    // Parsing serves only as a check here; the verdict keeps the program's text as printed.
    auto account = Account::parse(r.out);
    if (!account) return refused("server", "the replay's account could not be read");
    v.verified = true;
    v.account = r.out;
    return v;
}

}  // namespace board
