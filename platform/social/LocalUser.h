// LocalUser: the player signed in to the social service on this device.
#pragma once

#include <string>

#include "platform/social/SocialPlatform.h"

namespace social {

/// Reached through `Social::get_localUser()`. Its state changes only when an authentication answer is
/// delivered, just before that answer's callback runs. Main thread only.
class LocalUser {
public:
    /// One authentication attempt with the installed platform; `callback` (may be empty) gets whether it
    /// succeeded in the coroutine phase of a later frame, never inside this call. Nothing retries.
    void Authenticate(BoolCallback callback);

    bool get_authenticated() const noexcept { return state_.authenticated; }
    /// The user's display name ("" until authenticated).
    const std::string& get_userName() const noexcept { return state_.userName; }
    /// The platform's user identifier ("" until authenticated).
    const std::string& get_id() const noexcept { return state_.id; }
    bool get_underage() const noexcept { return state_.underage; }

    /// Forgets the user (a new platform is installed, or statics are reset).
    void Reset() { state_ = LocalUserState{}; }

private:
    LocalUserState state_;
};

}  // namespace social
