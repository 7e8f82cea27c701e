#pragma once

#include <optional>
#include <string>

#include "platform/locked.hpp"

namespace corvane {

// The channel is decided once at start-up and never changes, so it is read without a lock.
struct UpdateChannelState {
    std::string channel;
};

// Each outcome record has its own lock; writers set PendingUpdate first, then LastCheckError.
// The version found by the last recorded check.
using PendingUpdate = Locked<std::optional<std::string>, struct PendingUpdateTag>;
// The error text of the last recorded check.
using LastCheckError = Locked<std::optional<std::string>, struct LastCheckErrorTag>;

}  // namespace corvane
