// The animation phase of the frame loop: the live animators, kept in scene order.
#include "engine/animation/AnimationPhase.h"

#include <algorithm>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/ObjectTable.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {

struct PhaseList {
    // Live animators in no order (each knows its index), and a version that changes with them.
    std::vector<Ref<Animator>> live;
    uint64_t version = 1;
    // The live animators in scene order, for the membership and scene order they were sorted for.
    std::vector<Ref<Animator>> ordered;
    uint64_t orderedVersion = 0;
    uint64_t orderedScenes = 0;
    uint64_t objectResets = 0;
};

PhaseList& TheList() {
    static PhaseList list;
    // Objects dropped by a reset of the object world never said goodbye.
    if (list.objectResets != ObjectTable::get_resetCount()) {
        list = PhaseList();
        list.objectResets = ObjectTable::get_resetCount();
    }
    return list;
}

/// Where `animator` stands in scene order: the scene's rank, the root's index, each child index down to
/// its object, then -1 (an object's components come before its children) and its component index.
std::vector<int32_t> PlaceOf(const Animator& animator, const std::vector<Scene>& scenes) {
    std::vector<int32_t> place;
    const GameObject& object = *animator.get_gameObject();
    for (int32_t i = 0; i < object.get_componentCount(); ++i) {
        if (object.GetComponentAtIndex(i).Get() == &animator) {
            place.push_back(i);
            break;
        }
    }
    place.push_back(-1);
    Ref<Transform> transform = object.get_transform();
    while (true) {
        place.push_back(transform->GetSiblingIndex());
        const Ref<Transform> parent = transform->get_parent();
        if (!parent) {
            break;
        }
        transform = parent;
    }
    const Scene scene = transform->get_gameObject()->get_scene();
    place.push_back(static_cast<int32_t>(std::find(scenes.begin(), scenes.end(), scene) - scenes.begin()));
    std::reverse(place.begin(), place.end());
    return place;
}

void Order(PhaseList& list) {
    std::vector<Scene> scenes = SceneList::get_loadedScenes();
    scenes.push_back(SceneList::get_dontDestroyOnLoadScene());
    std::vector<std::pair<std::vector<int32_t>, Ref<Animator>>> placed;
    placed.reserve(list.live.size());
    for (const Ref<Animator>& animator : list.live) {
        placed.emplace_back(PlaceOf(*animator, scenes), animator);
    }
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.ordered.clear();
    for (auto& [place, animator] : placed) {
        list.ordered.push_back(animator);
    }
    list.orderedVersion = list.version;
    list.orderedScenes = SceneList::get_orderVersion();
}

}  // namespace

Player::HookId AnimationPhase::Install(Player& player) {
    return player.AddPhaseHook(FramePhase::Animation, "AnimationPhase",
                               [] { UpdateAnimators(Time::get_deltaTime()); });
}

void AnimationPhase::Enlist(Animator& animator) {
    PhaseList& list = TheList();
    animator.phaseSlot_ = static_cast<int32_t>(list.live.size());
    list.live.emplace_back(&animator);
    ++list.version;
}

void AnimationPhase::Withdraw(Animator& animator) noexcept {
    PhaseList& list = TheList();
    const auto slot = static_cast<size_t>(animator.phaseSlot_);
    if (animator.phaseSlot_ < 0 || slot >= list.live.size() || list.live[slot].Get() != &animator) {
        return;
    }
    list.live[slot] = list.live.back();
    if (Animator* moved = list.live[slot].Get()) {
        moved->phaseSlot_ = animator.phaseSlot_;
    }
    list.live.pop_back();
    animator.phaseSlot_ = -1;
    ++list.version;
}

void AnimationPhase::UpdateAnimators(float deltaTime) {
    PhaseList& list = TheList();
    if (list.live.empty()) {
        return;
    }
    if (list.orderedVersion != list.version || list.orderedScenes != SceneList::get_orderVersion()) {
        Order(list);
    }
    // The order is only rebuilt here, so the walk reads it in place while callbacks change the lists.
    for (size_t i = 0; i < list.ordered.size(); ++i) {
        Animator* animator = list.ordered[i].Get();
        if (animator == nullptr || !animator->get_isActiveAndEnabled()) {
            continue;
        }
        CallGuarded(*animator, "Update", [&] { animator->Update(deltaTime); });
    }
}

}  // namespace engine
