// The animation phase of the frame loop.
#include "engine/animation/AnimationPhase.h"

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/runtime/Time.h"

namespace engine {

Player::HookId AnimationPhase::Install(Player& player) {
    return player.AddPhaseHook(FramePhase::Animation, "AnimationPhase",
                               [] { UpdateAnimators(Time::get_deltaTime()); });
}

void AnimationPhase::UpdateAnimators(float deltaTime) {
    std::vector<Scene> scenes = SceneList::get_loadedScenes();
    scenes.push_back(SceneList::get_dontDestroyOnLoadScene());
    std::vector<Ref<Animator>> animators;
    for (const Scene& scene : scenes) {
        for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
            for (Ref<Animator>& animator : root->GetComponentsInChildren<Animator>(false)) {
                animators.push_back(std::move(animator));
            }
        }
    }
    for (const Ref<Animator>& handle : animators) {
        Animator* animator = handle.Get();
        if (animator == nullptr || !animator->get_isActiveAndEnabled()) {
            continue;
        }
        CallGuarded(*animator, "Update", [&] { animator->Update(deltaTime); });
    }
}

}  // namespace engine
