#include "engine/platform/sdl/offline_mix.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace eng {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);  // a sound thread this late is stuck

std::size_t pending(int fd) {
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}
}  // namespace

std::unique_ptr<OfflineMix> OfflineMix::open(std::string& error) {
    std::unique_ptr<OfflineMix> m(new OfflineMix());
    std::string dir = (std::filesystem::temp_directory_path() / "paperdoor-mix-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        error = "cannot make a temporary folder: " + std::string(std::strerror(errno));
        return nullptr;
    }
    m->folder_ = dir;
    m->pipe_ = dir + "/mix.pcm";
    if (mkfifo(m->pipe_.c_str(), 0600) != 0) {
        error = "cannot make a pipe: " + std::string(std::strerror(errno));
        return nullptr;
    }
    // Opened for reading first, without waiting, so the driver's open for writing finds a reader.
    m->fd_ = ::open(m->pipe_.c_str(), O_RDONLY | O_NONBLOCK);
    if (m->fd_ < 0) {
        error = "cannot open the pipe: " + std::string(std::strerror(errno));
        return nullptr;
    }
    m->bufferBytes_ = static_cast<std::size_t>(SdlMixerBackend::kDeviceFrames) * 2 * sizeof(float);
    // The pipe holds one device buffer: the driver writes a buffer only once the last is read.
    if (fcntl(m->fd_, F_SETPIPE_SZ, static_cast<int>(m->bufferBytes_)) !=
        static_cast<int>(m->bufferBytes_)) {
        error = "the pipe will not hold exactly one buffer";
        return nullptr;
    }
    std::signal(SIGPIPE, SIG_IGN);  // the driver writes on as the pipe closes at the end
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", m->pipe_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    // The disk driver warns on every open that it is the disk driver: here that is the point.
    SDL_LogOutputFunction said = nullptr;
    void* saidTo = nullptr;
    SDL_LogGetOutputFunction(&said, &saidTo);
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    m->mixer_ = SdlMixerBackend::open(error);
    SDL_LogSetOutputFunction(said, saidTo);
    if (!m->mixer_) return nullptr;
    if (m->mixer_->format() != AUDIO_F32SYS || m->mixer_->outChannels() != 2) {
        error = "the mixer did not open as 2 channels of floats";
        return nullptr;
    }
    fcntl(m->fd_, F_SETFL, fcntl(m->fd_, F_GETFL) & ~O_NONBLOCK);
    if (!m->settle(error)) return nullptr;
    return m;
}

// Until the device is unpaused the driver writes silence without mixing; how much depends on
// the threads, so it is counted once, when the sound thread has come to rest on a full pipe.
bool OfflineMix::settle(std::string& error) {
    const auto give_up = Clock::now() + kPatience;
    std::uint64_t last = ~0ull;
    auto still_since = Clock::now();
    while (Clock::now() < give_up) {
        const std::uint64_t mixed = mixer_->buffersMixed();
        if (mixed == 0 && pending(fd_) >= bufferBytes_) {
            // Nothing mixed yet and the pipe full: the driver wrote silence before the device
            // was unpaused (a loaded machine runs the sound thread first) and now waits for a
            // reader. That silence is no part of the session: it goes, and the thread goes on.
            std::uint8_t drop[16384];
            std::size_t left = bufferBytes_;
            while (left > 0) {
                const ssize_t n = ::read(fd_, drop, std::min(sizeof drop, left));
                if (n <= 0) break;
                left -= static_cast<std::size_t>(n);
            }
            still_since = Clock::now();
            continue;
        }
        if (mixed != last || pending(fd_) < bufferBytes_) {
            last = mixed;
            still_since = Clock::now();
        } else if (mixed > 0 && Clock::now() - still_since > std::chrono::milliseconds(200)) {
            // Written: the one buffer in the pipe; made: that one and the one waiting to go in.
            const std::uint64_t made = 2;
            silentAhead_ = made > mixed ? made - mixed : 0;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    error = "the sound thread never came to rest";
    return false;
}

void OfflineMix::waitForMixer(std::uint64_t buffers) {
    const auto give_up = Clock::now() + kPatience;
    std::uint64_t seen = mixer_->buffersMixed();
    auto since = Clock::now();
    while (mixer_->buffersMixed() < buffers) {
        const auto now = Clock::now();
        if (now > give_up) {
            ok_ = false;
            return;
        }
        if (mixer_->buffersMixed() != seen) {
            seen = mixer_->buffersMixed();
            since = now;
        } else if (now - since > std::chrono::milliseconds(500) && pending(fd_) > 0) {
            // On a loaded machine the sound thread can stand waiting for room in the pipe
            // before it mixes what this frame waits for: what the pipe holds is taken early,
            // so the thread goes on (the next frame reads that much less).
            std::uint8_t chunk[16384];
            const ssize_t n = ::read(fd_, chunk, std::min(sizeof chunk, pending(fd_)));
            if (n > 0) taken_.insert(taken_.end(), chunk, chunk + n);
            since = now;
        }
        std::this_thread::yield();
    }
}

void OfflineMix::update(float unscaledDt) {
    mixer_->update(unscaledDt);
    if (!ok_) return;
    seconds_ += static_cast<double>(unscaledDt);
    const auto frames = static_cast<std::size_t>(std::llround(seconds_ * rate()));
    const std::size_t want = frames * static_cast<std::size_t>(channels()) * sizeof(float);
    std::uint8_t chunk[16384];
    while (taken_.size() < want) {
        const ssize_t n = ::read(fd_, chunk, std::min(sizeof chunk, want - taken_.size()));
        if (n <= 0) {
            ok_ = false;
            return;
        }
        taken_.insert(taken_.end(), chunk, chunk + n);
    }
    // The driver refills the pipe as it empties and mixes the next buffer before it waits: the
    // next frame's starts and stops must land after that one, every run alike.
    const std::uint64_t written = taken_.size() / bufferBytes_ + 1;
    const std::uint64_t mixed = written + 1;
    waitForMixer(mixed > silentAhead_ ? mixed - silentAhead_ : 0);
}

std::vector<float> OfflineMix::samples() const {
    std::vector<float> out(taken_.size() / sizeof(float));
    std::memcpy(out.data(), taken_.data(), out.size() * sizeof(float));
    return out;
}

OfflineMix::~OfflineMix() {
    // Closed first: the sound thread's next write fails instead of waiting for a reader.
    if (fd_ >= 0) ::close(fd_);
    mixer_.reset();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

}  // namespace eng
