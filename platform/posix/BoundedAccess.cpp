#include "platform/posix/BoundedAccess.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace qmel {

namespace {

struct Check {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> result;
};

using Key = std::pair<std::string, int>;

// The checks whose call has not come back, by path and mode: a hung path
// holds one thread, not one per question. Never destroyed, as a thread
// still waiting at exit may come back after the statics are gone.
std::mutex pendingMutex;
std::map<Key, std::shared_ptr<Check>>& pending()
{
    static auto* checks = new std::map<Key, std::shared_ptr<Check>>;
    return *checks;
}

// Detached: a thread stuck in the kernel can be neither joined nor stopped;
// it holds only its path and the shared answer.
void startCheck(const std::shared_ptr<Check>& check, const Key& key)
{
    std::thread([check, key] {
        const bool allowed = access(key.first.c_str(), key.second) == 0;
        {
            const std::lock_guard lock(pendingMutex);
            pending().erase(key);
        }
        const std::lock_guard lock(check->mutex);
        check->result = allowed;
        check->answered.notify_all();
    }).detach();
}

}  // namespace

std::optional<bool> accessWithin(const std::string& path, int mode, std::chrono::milliseconds limit)
{
    const Key key(path, mode);
    auto check = std::make_shared<Check>();
    {
        const std::lock_guard lock(pendingMutex);
        if (pending().contains(key))
            return std::nullopt;
        pending()[key] = check;
    }
    try {
        startCheck(check, key);
    } catch (const std::system_error&) {
        // No thread to spare: the path counts as not answering.
        const std::lock_guard lock(pendingMutex);
        pending().erase(key);
        return std::nullopt;
    }
    std::unique_lock lock(check->mutex);
    check->answered.wait_for(lock, limit, [&] { return check->result.has_value(); });
    return check->result;
}

}  // namespace qmel
