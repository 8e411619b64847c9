#pragma once
#include <cstddef>
#include <string>

namespace eng {

/// The one way the game reads a whole file it did not write itself (scenes, templates,
/// pictures, sounds, scripts, recordings): `path` after following symbolic links must be a
/// regular file of at most `maxBytes`, and it is opened without blocking, so a folder, a FIFO,
/// a device or an endless file (`/dev/zero`) is refused before anything is read. On failure
/// `why` says why in a few words ("a folder, not a file", "larger than 64 MB (… bytes)", the
/// system's reason); `fileError` puts it as `PATH: why`.
bool readWholeFile(const std::string& path, std::size_t maxBytes, std::string& text,
                   std::string& why);

/// Reads an open file into `text` until its end or one byte past `maxBytes` (so a file that
/// grew while it was read shows as too large); 0, or the system's error number.
int readOpenFile(int fd, std::size_t maxBytes, std::string& text);

/// `PATH: why`, the form every file error takes.
inline std::string fileError(const std::string& path, const std::string& why) {
    return path + ": " + why;
}

/// "16 MB" for whole megabytes, else "N bytes".
std::string sizeText(std::size_t bytes);

/// The caps the game reads with; each far above what any of its own files needs.
inline constexpr std::size_t kMaxSceneBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxPictureBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxSoundBytes = std::size_t{64} << 20;

}  // namespace eng
