#pragma once

// access(2) that waits at most a limit: on a mount whose server has gone (a
// hung network share, a FUSE daemon that stopped answering) the call can
// wait for ever, and the drive box is built on the window's thread.

#include <chrono>
#include <optional>
#include <string>

namespace qmel {

// Whether access(path, mode) succeeds, or none when it has not answered
// within limit. The call goes on in a thread of its own; while it still
// waits, a later question about the same path and mode answers none at
// once, so a path that hangs costs one limit until it answers again.
std::optional<bool> accessWithin(const std::string& path, int mode, std::chrono::milliseconds limit);

}  // namespace qmel
