#pragma once
// The events an ad raises (loaded, failed to load, opening, ...) and what they carry. Handlers are
// attached and detached on the main thread and run there: the client brings every event over from
// its network thread before it raises it (see AdClient::deliver_events).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rm::platform::ads {

struct AdFailedToLoadArgs {
    std::string message;  // the network's reason, for the log
};

// What a fully watched rewarded video grants: AMOUNT of TYPE, as the ad unit is set up.
struct Reward {
    std::string type;
    double amount = 0;
};

// One event of one ad with its handlers. A handler may detach itself or others, or destroy the ad,
// while the event is being raised: a handler detached during a raise is not called afterwards.
template <class... A>
class AdEvent {
public:
    using Handler = std::function<void(A...)>;
    using HandlerId = std::uint64_t;  // 0 is never a handler

    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    HandlerId attach(Handler handler) {
        auto e = std::make_shared<Entry>();
        e->id = ++last_id_;
        e->call = std::move(handler);
        entries_.push_back(std::move(e));
        return last_id_;
    }
    void detach(HandlerId id) {
        for (auto& e : entries_)
            if (e->id == id) e->attached = false;
        std::erase_if(entries_, [](const auto& e) { return !e->attached; });
    }
    std::size_t handler_count() const { return entries_.size(); }

    void raise(A... args) const {
        // Over a copy: handlers may attach or detach while it runs.
        const auto snapshot = entries_;
        for (const auto& e : snapshot)
            if (e->attached) e->call(args...);
    }

private:
    struct Entry {
        HandlerId id = 0;
        Handler call;
        bool attached = true;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    HandlerId last_id_ = 0;
};

}  // namespace rm::platform::ads
