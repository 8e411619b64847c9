#pragma once
#include <exception>
#include <type_traits>
#include <utility>

#include "engine/object/ref.hpp"
#include "engine/time/coro.hpp"

namespace eng {

class Behaviour;
Ref objectOf(const Behaviour& b);

/// A timed sequence: a coroutine that `co_await`s waits in game time. Create it by calling a
/// coroutine function, then hand it to Behaviour::startSequence, which runs it at once up to its
/// first wait. It ends with the object that started it, and with the object whose member it is.
class Sequence {
public:
    struct promise_type {
        float waitSeconds = 0;
        std::exception_ptr error;
        Ref self;  // object of the behaviour whose member coroutine this is, if any

        promise_type() = default;
        template <class Self, class... Args>
        explicit promise_type(Self& self, Args&&...) {
            if constexpr (std::is_base_of_v<Behaviour, std::remove_cvref_t<Self>>)
                this->self = objectOf(self);
        }
        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

/// `co_await Wait{seconds}`: resume once that much game time has passed (0: the next frame).
struct Wait {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept { h.promise().waitSeconds = seconds; }
    void await_resume() const noexcept {}
};

}  // namespace eng
