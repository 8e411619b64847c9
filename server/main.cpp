// paperdoor-board: the online leaderboard whose every time is proven by a replay it plays
// itself. See docs/board-api.md and README.md.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/api.hpp"
#include "server/db.hpp"
#include "server/store.hpp"
#include "server/verifier.hpp"

namespace {

const char* kUsage =
    "usage: paperdoor-board [options]\n"
    "  --db URL            SQLite file (a path, or sqlite:PATH), or postgresql://... (default\n"
    "                      board.db)\n"
    "  --listen HOST:PORT  where the API listens (default 127.0.0.1:8080; port 0: any free one,\n"
    "                      printed)\n"
    "  --verifiers N       verifier threads in this process (default 1; 0: API only)\n"
    "  --no-api            verify only (more verifier processes on one PostgreSQL database)\n"
    "  --assets DIR        the game's assets the replays play with\n"
    "  --verify-program P  the replaying program (default paperdoor-verify beside this one)\n"
    "  --scratch DIR       the verifier's scratch folder (default a new temporary one)\n"
    "  --cpu-seconds N     CPU time one replay may take (default 30)\n"
    "  --read-rate N       board reads a second per address (default 200; 0: no limit)\n"
    "  --upload-burst N    uploads one player may make at once (default 20)\n"
    "  --upload-rate N     uploads a second one player may make after that (default 0.5)\n"
    "  --behind-proxy      take the client's address from the proxy's X-Real-IP header\n"
    "  --cors-origin O     a page (https://host[:port], or *) whose scripts may call the API\n"
    "                      from a browser (the game's page); again for more\n"
    "  --help\n";

// Set by the main thread, and read by each worker between jobs.
std::atomic<bool> stopping{false};
// Set only once the API has its port, so it also tells the exit status whether the API came up.
board::Api* running = nullptr;

}  // namespace

int main(int argc, char** argv) {
    std::string db = "board.db", listen = "127.0.0.1:8080", assets, program, scratch;
    int verifiers = 1, cpuSeconds = 30;
    bool api = true;
    board::ApiConfig apiConfig;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop doesn't read the value as an
        // option. A missing value ends the program with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "paperdoor-board: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--db")
            db = value();
        else if (a == "--listen")
            listen = value();
        else if (a == "--verifiers")
            verifiers = std::atoi(value().c_str());
        else if (a == "--no-api")
            api = false;
        else if (a == "--assets")
            assets = value();
        else if (a == "--verify-program")
            program = value();
        else if (a == "--scratch")
            scratch = value();
        else if (a == "--cors-origin")
            apiConfig.corsOrigins.push_back(value());
        else if (a == "--cpu-seconds")
            cpuSeconds = std::atoi(value().c_str());
        else if (a == "--read-rate")
            apiConfig.readRate = std::atof(value().c_str()),
            apiConfig.readBurst = apiConfig.readRate * 2;
        else if (a == "--upload-burst")
            apiConfig.uploadBurst = std::atof(value().c_str());
        else if (a == "--upload-rate")
            apiConfig.uploadRate = std::atof(value().c_str());
        else if (a == "--behind-proxy")
            apiConfig.behindProxy = true;
        else if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "paperdoor-board: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    namespace fs = std::filesystem;
    // /proc/self/exe with links resolved gives the real folder of this binary, whatever the
    // working directory or the name it was started by.
    if (program.empty())
        program = (fs::canonical("/proc/self/exe").parent_path() / "paperdoor-verify").string();
    if (scratch.empty()) {
        // mkdtemp replaces the six X's in place, so it needs a writable string, and t then holds
        // the name of the folder it created.
        std::string t = (fs::temp_directory_path() / "paperdoor-board-XXXXXX").string();
        if (!mkdtemp(t.data())) {
            std::perror("paperdoor-board: scratch folder");
            return 2;
        }
        scratch = t;
    }
    std::error_code ec;
    fs::create_directories(scratch, ec);
    // An empty value stays empty, meaning the option was not given; anything else no longer
    // depends on the working directory.
    if (!assets.empty()) assets = fs::absolute(assets).string();
    program = fs::absolute(program).string();
    board::VerifierConfig vc{program, assets, fs::absolute(scratch).string(), cpuSeconds};
    std::string error;
    // Asked before the store or any thread exists, so a failure can simply return. The same build
    // then goes to every verification and to the API.
    board::BuildInfo build = board::probeBuild(vc, error);
    if (!error.empty()) {
        std::fprintf(stderr, "paperdoor-board: %s\n", error.c_str());
        return 2;
    }
    // The store is given a way to open connections instead of an open one; the lambda carries its
    // own copy of the URL.
    board::Store store([db] { return board::openDb(db); });
    try {
        // Done before the workers and the API start, so neither meets a database without its
        // tables.
        store.createSchema();
        store.requeueInterrupted();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paperdoor-board: %s\n", e.what());
        return 2;
    }
    // SIGTERM and SIGINT wait for the main thread alone (sigwait below): every thread made
    // from here on has them blocked.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // Writing to a connection the other end has closed then returns an error instead of killing
    // the process.
    signal(SIGPIPE, SIG_IGN);

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::thread> workers;
    // The workers use the store, vc, build, mutex and wake by reference, so they must be joined
    // before main returns.
    for (int i = 0; i < verifiers; ++i)
        workers.emplace_back([&] {
            while (!stopping) {
                bool did = false;
                // An exception leaving a thread's function would end the whole process. Caught
                // here, it leaves did false, so the worker pauses before it tries again.
                try {
                    did = store.verifyNext(
                        [&](const board::Job& job) { return board::verify(vc, build, job); },
                        static_cast<long>(std::time(nullptr)));
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "paperdoor-board: verifier: %s\n", e.what());
                }
                // After a job the worker looks for the next one at once; it sleeps only when there
                // was none or the attempt failed.
                if (did) continue;
                std::unique_lock<std::mutex> lock(mutex);
                // The timeout matters: uploads notify without holding the mutex, so a wakeup can
                // be missed, and jobs added by another process send none. Either way the queue is
                // looked at again within about half a second.
                wake.wait_for(lock, std::chrono::milliseconds(500));
            }
        });
    std::printf("paperdoor-board: verifying with version %s, assets %s\n", build.version.c_str(),
                build.assets.c_str());
    if (int landlock = board::landlockVersion())
        std::printf("paperdoor-board: replays write only in %s (Landlock %d)\n", vc.scratch.c_str(),
                    landlock);
    else
        std::printf(
            "paperdoor-board: this kernel has no Landlock: replays cannot write to files but are "
            "not kept from removing them (run it under the systemd unit's ProtectSystem=strict)\n");
    std::fflush(stdout);
    std::unique_ptr<board::Api> server;
    std::thread http;
    if (api) {
        server = std::make_unique<board::Api>(store, build, apiConfig);
        // Must be set before the server's thread starts, as requests may call it from then on. One
        // upload is one job, so one worker is woken.
        server->onUpload = [&] { wake.notify_one(); };
        auto colon = listen.rfind(':');
        std::string host = listen.substr(0, colon);
        int port = colon == std::string::npos ? 8080 : std::atoi(listen.c_str() + colon + 1);
        // Port 0 lets the system choose, and the chosen port replaces it so that the line printed
        // below shows the real one.
        if (port == 0) {
            port = server->bindAny(host);
        } else if (!server->bindTo(host, port)) {
            port = -1;
        }
        if (port < 0) {
            std::fprintf(stderr, "paperdoor-board: cannot listen on %s\n", listen.c_str());
            // No return here: the workers are already running, and destroying a joinable
            // std::thread would terminate the process. Setting the flag skips the wait for a
            // signal and goes through the normal shutdown.
            stopping = 1;
        } else {
            std::printf("paperdoor-board: listening on http://%s:%d/v1/\n", host.c_str(), port);
            std::fflush(stdout);
            running = server.get();
            http = std::thread([&] { server->serveBound(); });
            // A stop asked for before the server runs would be lost.
            while (!server->serving()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (!stopping) {
        int sig = 0;
        // A signal that arrived since the mask was set is still pending, so sigwait returns for it
        // at once.
        sigwait(&stops, &sig);
        stopping = 1;
    }
    // The API stops first and its thread is joined, so no upload can call onUpload during the rest
    // of the shutdown. Idle workers are then woken; a busy one finishes its current job before its
    // join returns.
    if (server) server->stop();
    if (http.joinable()) http.join();
    wake.notify_all();
    for (auto& w : workers) w.join();
    // 2 when the API was wanted but could not listen; 0 after a signal, with or without the API.
    return api && !running ? 2 : 0;
}
