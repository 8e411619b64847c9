#pragma once

namespace eng {

/// Whether this build may start threads of its own: a browser build without them does that work
/// on the main thread instead.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

}  // namespace eng
