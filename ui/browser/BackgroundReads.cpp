#include "ui/browser/BackgroundReads.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qmel {

struct BackgroundReads::Outcome {
    bool initial = false;
    bool failed = false;
    int held = -1;
    std::function<void(int)> show;
};

struct BackgroundReads::Channel {
    std::mutex mutex;
    std::condition_variable arrived;
    BackgroundReads* owner = nullptr;  // none once the reads have ended
    Post post;
    Outcomes outcomes;
};

BackgroundReads::BackgroundReads(Platform& platform, Post post)
    : platform_(platform), channel_(std::make_shared<Channel>())
{
    channel_->owner = this;
    channel_->post = std::move(post);
}

BackgroundReads::~BackgroundReads()
{
    const std::lock_guard lock(channel_->mutex);
    channel_->owner = nullptr;
    for (auto& [generation, outcome] : channel_->outcomes)
        platform_.releaseHeldDirectory(outcome.held);
    channel_->outcomes.clear();
}

void BackgroundReads::start(const std::string& folder, const std::string& directory, bool initial,
                            std::function<bool()> read, std::function<void(int held)> show)
{
    const std::uint64_t generation = ++latest_;
    // Only an initial read outlives a later start.
    std::erase_if(inFlight_, [](const auto& entry) { return !entry.second.initial; });
    inFlight_[generation] = {folder, initial};
    std::thread([channel = channel_, &platform = platform_, generation, initial, directory, read = std::move(read),
                 show = std::move(show)]() mutable {
        if (!platform.takeOwnCurrentDirectory())
            return;  // never here: the browser asked before it started reading
        // The window's thread may have moved on since this thread was made.
        if (platform.currentDirectory() != directory)
            platform.changeDirectory(directory);
        const bool failed = !read();
        const int held = platform.holdCurrentDirectory();
        const std::lock_guard lock(channel->mutex);
        if (!channel->owner) {
            platform.releaseHeldDirectory(held);
            return;
        }
        channel->outcomes[generation] = {initial, failed, held, std::move(show)};
        channel->arrived.notify_all();
        postShowNext(channel);
    }).detach();
    tellReading();
}

void BackgroundReads::finish(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pending()) {
        {
            std::unique_lock lock(channel_->mutex);
            if (!channel_->arrived.wait_until(lock, deadline,
                                              [this] { return nextToShow() != channel_->outcomes.end(); }))
                return;
        }
        showNext();
    }
}

void BackgroundReads::showNext()
{
    Outcome outcome;
    std::uint64_t generation = 0;
    bool more = false;
    {
        const std::lock_guard lock(channel_->mutex);
        const auto next = nextToShow();
        if (next == channel_->outcomes.end())
            return;
        generation = next->first;
        outcome = std::move(next->second);
        channel_->outcomes.erase(next);
        more = !channel_->outcomes.empty();
    }
    // An outcome held back behind the one shown here comes next, even when
    // this one's show fails.
    if (more)
        postShowNext(channel_);
    const bool shows = generation > shown_ && (generation == latest_ || outcome.initial);
    inFlight_.erase(generation);
    if (!shows) {
        platform_.releaseHeldDirectory(outcome.held);
        tellReading();
        return;
    }
    shown_ = generation;
    // Nothing earlier can show any more.
    std::erase_if(inFlight_, [this](const auto& entry) { return entry.first < shown_; });
    tellReading();
    outcome.show(outcome.held);
}

void BackgroundReads::postShowNext(const std::shared_ptr<Channel>& channel)
{
    channel->post([channel] {
        std::unique_lock ownerLock(channel->mutex);
        BackgroundReads* owner = channel->owner;
        ownerLock.unlock();
        // The window's thread alone ends the reads, so the owner stays.
        if (owner)
            owner->showNext();
    });
}

BackgroundReads::Outcomes::iterator BackgroundReads::nextToShow()
{
    // A read that failed started from lists that an initial read still under
    // way had not filled yet: its failure waits for that read to show, as it
    // would have come after it. One that succeeded filled the lists itself.
    const auto initialBefore = [this](std::uint64_t generation) {
        return std::any_of(inFlight_.begin(), inFlight_.lower_bound(generation),
                           [](const auto& entry) { return entry.second.initial; });
    };
    for (auto outcome = channel_->outcomes.begin(); outcome != channel_->outcomes.end(); ++outcome) {
        if (!outcome->second.failed || !initialBefore(outcome->first))
            return outcome;
    }
    return channel_->outcomes.end();
}

void BackgroundReads::tellReading()
{
    std::optional<std::string> reading;
    if (!inFlight_.empty())
        reading = inFlight_.rbegin()->second.folder;
    if (reading == toldReading_)
        return;
    toldReading_ = reading;
    if (onReading_)
        onReading_(reading);
}

}  // namespace qmel
