// TickHandlerOp: a queued registration change of the tick clock.
#pragma once

#include <utility>

#include "engine/base/Delegate.h"

namespace game {

/// A per-tick handler: gets the tick length in seconds.
using TickHandler = engine::Delegate<void(float)>;
/// A one-shot action.
using TickAction = engine::Delegate<void()>;

/// `add` true registers `handler`, false removes it.
struct TickHandlerOp {
    TickHandlerOp(bool isAdd, TickHandler tickHandler) : add(isAdd), handler(std::move(tickHandler)) {}

    bool add;
    TickHandler handler;
};

}  // namespace game
