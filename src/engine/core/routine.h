#pragma once
// Timed routines as C++20 coroutines. A component starts one with start_routine(my_routine());
// the part up to the first wait runs at once; the World resumes it on the main thread when its wait
// is over. The coroutine frame is owned by the component and destroyed with it, so a routine never
// resumes on a component that is gone.
//
//   Routine ItemManager::notEnoughCoins() {
//       warning->set_shown(true);
//       co_await wait_seconds(2.0f);   // game time: frozen while the time scale is 0
//       warning->set_shown(false);
//   }
#include <coroutine>
#include <exception>
#include <utility>

namespace rm {

class World;

class Routine {
public:
    struct promise_type {
        World* world = nullptr;
        double wake_at_s = 0;          // game time at which a seconds wait is over
        unsigned long long wake_frame = 0;  // frame number from which a frame wait is over
        bool waits_frame = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// co_await wait_seconds(s): resume once s seconds of game time have passed (at least one frame).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline WaitSeconds wait_seconds(float s) { return {s}; }

// co_await next_frame(): resume at the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline NextFrame next_frame() { return {}; }

}  // namespace rm
