// paperdoor-verify: the game's own headless replay, for the board's verifier. It writes nothing;
// what the replay produced goes to standard output.
//   paperdoor-verify --build [ASSETS]   prints `version V` and `assets DIGEST`
//   paperdoor-verify REC [ASSETS]       replays REC; prints its account (docs/scripting.md,
//                                       `--account`); exit status as `paperdoor --replay`
#include <cstdio>
#include <string>

#include "app/paths.hpp"
#include "app/record.hpp"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: paperdoor-verify --build [ASSETS] | REC [ASSETS]\n", stderr);
        return 2;
    }
    std::string assets = argc == 3 ? argv[2] : "";
    if (assets.empty()) {
        std::string tried;
        assets = app::findAssets(tried);
        if (assets.empty()) {
            std::fprintf(stderr, "paperdoor-verify: no game data found (looked in %s)\n",
                         tried.c_str());
            return 2;
        }
    }
    if (std::string(argv[1]) == "--build") {
        std::string digest = app::assetsDigest(assets);
        if (digest.empty()) {
            std::fprintf(stderr, "paperdoor-verify: cannot read the assets in %s\n",
                         assets.c_str());
            return 2;
        }
        std::printf("version %s\nassets %s\n", app::gameVersion(), digest.c_str());
        return 0;
    }
    app::ReplayAccount account;
    int status = app::replay(argv[1], assets, &account);
    std::fflush(stdout);
    std::fputs(account.text().c_str(), stdout);
    return status;
}
