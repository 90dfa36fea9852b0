// The social answers' queue and its hook in the frame loop's coroutine phase.
#include "platform/social/SocialDispatch.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/CallbackGuard.h"
#include "engine/runtime/Player.h"
#include "engine/runtime/Time.h"

namespace social {
namespace {

// Post stamps a callback with the current frame number and queues it; RunDue, called from a
// coroutine-phase hook on the player, takes out the entries of earlier frames and calls them in
// order. The first Post for a player installs that hook. When the hook is destroyed or statics are
// reset, waiting callbacks are dropped without being called.
struct Pending {
    int32_t frame = 0;  // the frame in which it was posted
    std::function<void()> callback;
};

// Lives in the player's hook: when the player goes, so do the answers meant for its frames.
struct Attachment {
    ~Attachment();
};

struct State {
    std::vector<Pending> pending;
    engine::Player* player = nullptr;
    engine::Player::HookId hook = 0;
};

void Reset();

State& TheState() {
    static State state;
    static const bool registered = [] {
        engine::StaticsRegistry::Register("platform.social.dispatch", [] { Reset(); });
        return true;
    }();
    (void)registered;
    return state;
}

Attachment::~Attachment() {
    State& state = TheState();
    state.player = nullptr;
    state.pending.clear();
}

void Reset() {
    State& state = TheState();
    // The stored pointer is dereferenced only if it is still the current player; otherwise there
    // is no hook to remove through it.
    if (state.player != nullptr && engine::Player::get_current() == state.player) {
        state.player->RemovePhaseHook(state.hook);
    }
    state.player = nullptr;
    state.pending.clear();
}

void Attach() {
    engine::Player* player = engine::Player::get_current();
    if (player == nullptr) {
        throw engine::InvalidOperationError(
            "SocialDispatch::Post: social answers arrive on a running player's frames; none is running");
    }
    State& state = TheState();
    // One hook per player: a second would only find the queue already drained.
    if (state.player == player) {
        return;
    }
    // Held by shared pointer because the hook function may be copied; the cleanup then runs once,
    // when the last copy goes.
    auto attachment = std::make_shared<Attachment>();
    state.hook = player->AddPhaseHook(engine::FramePhase::Coroutines, "SocialDispatch::RunDue",
                                      [attachment] { SocialDispatch::RunDue(); });
    state.player = player;
}

void ReportFailure(const std::exception& error) {
    engine::EngineLog(
        engine::EngineLogKind::Exception,
        std::string("SocialDispatch::RunDue: ") + engine::ExceptionTypeName(error) + ": " + error.what());
}

}  // namespace

void SocialDispatch::Post(std::function<void()> callback) {
    if (!callback) {
        return;
    }
    // Comes before the push, so a throw for a missing player leaves the queue unchanged.
    Attach();
    TheState().pending.push_back(Pending{engine::Time::get_frameCount(), std::move(callback)});
}

size_t SocialDispatch::get_pendingCount() {
    return TheState().pending.size();
}

void SocialDispatch::RunDue() {
    State& state = TheState();
    const int32_t frame = engine::Time::get_frameCount();
    std::vector<Pending> due;
    std::vector<Pending> later;
    // An entry posted in frame 10 stays queued if this runs in frame 10 and is due in frame 11.
    // Both lists keep the posting order.
    for (Pending& entry : state.pending) {
        (entry.frame < frame ? due : later).push_back(std::move(entry));
    }
    // Stored before any callback runs, so a callback that posts again appends to the live queue,
    // not to the list being walked, and its entry waits for a later frame.
    state.pending = std::move(later);
    for (Pending& entry : due) {
        // Caught per entry, so one throwing callback does not keep the rest from running.
        try {
            entry.callback();
        } catch (const std::exception& error) {
            ReportFailure(error);
        } catch (...) {
            ReportFailure(std::runtime_error("unknown exception"));
        }
    }
}

}  // namespace social
