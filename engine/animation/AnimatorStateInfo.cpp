// Name and tag tests of a state snapshot.
#include "engine/animation/AnimatorStateInfo.h"

#include "engine/animation/Animator.h"

namespace engine {

bool AnimatorStateInfo::IsName(std::string_view name) const noexcept {
    const int32_t hash = Animator::StringToHash(name);
    return hash == fullPathHash || hash == shortNameHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const noexcept {
    return Animator::StringToHash(tag) == tagHash;
}

}  // namespace engine
