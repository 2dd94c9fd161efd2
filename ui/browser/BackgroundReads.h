#pragma once

// Reads that may wait on a slow or hung file system, each on a thread of its
// own with a current directory of its own, so that the window's thread never
// waits. The outcome is shown on the window's thread; a later read supersedes
// one still pending, and an outcome that comes after the reads have ended
// (the window closed) is dropped. A thread stuck in the kernel is never
// joined: it holds only what its read needs.

#include "platform/Platform.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qmel {

class BackgroundReads {
public:
    // Hands a step to the window's thread; called from any thread.
    using Post = std::function<void(std::function<void()>)>;
    // Called with the folder being read, and with none once nothing is.
    using OnReading = std::function<void(const std::optional<std::string>& folder)>;

    BackgroundReads(Platform& platform, Post post);
    ~BackgroundReads();
    BackgroundReads(const BackgroundReads&) = delete;
    BackgroundReads& operator=(const BackgroundReads&) = delete;

    void setOnReading(OnReading onReading) { onReading_ = std::move(onReading); }

    // Runs read in directory (the one the process is in as far as the window
    // knows), then show on the window's thread with the directory the read
    // ended in held open (or -1); read returns false when it failed. A start
    // supersedes every earlier one but an initial read, whose outcome is
    // still shown unless a later one has been. show may throw: the failure
    // is the step's own.
    void start(const std::string& folder, const std::string& directory, bool initial, std::function<bool()> read,
               std::function<void(int held)> show);
    bool pending() const { return !inFlight_.empty(); }
    // Waits at most limit for the pending reads, showing each outcome here
    // as it comes; the ones still pending then are shown later as usual.
    void finish(std::chrono::milliseconds limit);

private:
    struct Channel;
    struct Outcome;
    using Outcomes = std::map<std::uint64_t, Outcome>;
    // Shows the earliest outcome that has come and may show yet, if any.
    void showNext();
    static void postShowNext(const std::shared_ptr<Channel>& channel);
    // With the channel's lock held: that outcome, or the outcomes' end.
    Outcomes::iterator nextToShow();
    void tellReading();

    Platform& platform_;
    std::shared_ptr<Channel> channel_;
    OnReading onReading_;
    std::uint64_t latest_ = 0;
    std::uint64_t shown_ = 0;
    struct InFlight {
        std::string folder;
        bool initial = false;
    };
    std::map<std::uint64_t, InFlight> inFlight_;  // the reads whose outcome may still show
    std::optional<std::string> toldReading_;
};

}  // namespace qmel
