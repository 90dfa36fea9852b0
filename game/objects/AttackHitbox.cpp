// The friendly rule of attacks.
#include "game/objects/AttackHitbox.h"

#include "engine/base/Exception.h"
#include "game/characters/Character.h"
#include "game/core/GameRoot.h"
#include "game/core/SharedNames.h"

namespace game {

// Judges from tags, and for equal tags also from the owning characters, whether a hit between two
// objects is to be ignored. Different tags are friendly only as a player and ally pair, in either
// order.
bool AttackHitbox::IsFriendly(const engine::Ref<engine::GameObject>& a,
                              const engine::Ref<engine::GameObject>& b) {
    engine::CheckNotNull(a, "a");
    engine::CheckNotNull(b, "b");
    const std::string& tagA = a->get_tag();
    const std::string& tagB = b->get_tag();
    if (tagA == tagB) {
        // Two objects without a Character above them compare equal as null, so they count as
        // friendly too.
        if (a->GetComponentInParent<Character>() == b->GetComponentInParent<Character>()) {
            return true;
        }
        engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
        if (!GameRoot::Instance->modeFlagB || tagA != SharedNames::kPlayerTag) {
            return true;
        }
    }
    if (tagA == SharedNames::kPlayerTag && tagB == SharedNames::kAllyTag) {
        return true;
    }
    if (tagA == SharedNames::kAllyTag) {
        return tagB == SharedNames::kPlayerTag;
    }
    return false;
}

}  // namespace game
