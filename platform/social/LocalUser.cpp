// The local user: authentication through the installed platform, its answer applied when delivered.
#include "platform/social/LocalUser.h"

#include <utility>

#include "platform/social/Social.h"
#include "platform/social/SocialDispatch.h"

namespace social {

void LocalUser::Authenticate(BoolCallback callback) {
    Social::get_active().Authenticate(SocialDispatch::Defer<const LocalUserState&>(
        [this, callback = std::move(callback)](const LocalUserState& answer) {
            state_ = answer;
            if (callback) {
                callback(answer.authenticated);
            }
        }));
}

}  // namespace social
