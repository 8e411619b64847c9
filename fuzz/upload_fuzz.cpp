// Fuzz target: an upload as the board takes it. The shape check on any text; then, with its
// version and assets lines set to this build's (so mutations get past them), what the check
// accepts is replayed as the verifier replays it, and the replay's account must read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>

#include "app/record.hpp"
#include "server/store.hpp"
#include "server/upload_check.hpp"

namespace {
board::BuildInfo build;
std::string file;
constexpr long kMaxReplayFrames = 3000;  // a long replay teaches nothing a short one does not
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    build.version = app::gameVersion();
    build.assets = app::assetsDigest(PAPERDOOR_ASSETS);
    file = "upload-fuzz-" + std::to_string(getpid()) + ".rec";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return -1;
    std::string text(reinterpret_cast<const char*>(data), size);
    board::UploadCheck raw = board::checkUpload(text, build);
    if (!raw.ok && (raw.reason.empty() || raw.message.empty())) std::abort();  // always a reason
    static const std::regex versionLine("(^|\n)version [^\n]*"), assetsLine("(^|\n)assets [^\n]*");
    text = std::regex_replace(text, versionLine, "$1version " + build.version);
    text = std::regex_replace(text, assetsLine, "$1assets " + build.assets);
    board::UploadCheck check = board::checkUpload(text, build);
    if (!check.ok || check.frames > kMaxReplayFrames) return 0;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    app::ReplayAccount account;
    int status = app::replay(file, PAPERDOOR_ASSETS, &account);
    std::remove(file.c_str());
    if (status < 0 || status > 2) std::abort();
    if (!board::Account::parse(account.text())) std::abort();  // the server reads what it wrote
    return 0;
}
