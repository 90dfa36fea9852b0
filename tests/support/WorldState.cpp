// The world's state text: transforms and animator states in scene order, then the game's contributions.
#include "tests/support/WorldState.h"

#include "engine/animation/Animator.h"
#include "engine/base/NumberText.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"

namespace testkit {
namespace {

// Writes the scenes out as one text and reduces a text to a number, so two runs can be compared.
// BuildText hands each root object to DescribeObject, which appends to one shared string and calls
// itself for the children. Nine significant digits are enough to tell any two different finite
// floats apart. Walk order is part of the result: reordering siblings changes the text even when
// no value differs.
std::string Exact(float value) {
    return engine::NumberText::FormatGeneral(value, 9);
}

void DescribeObject(const engine::Ref<engine::GameObject>& object, const std::string& parent,
                    std::string& text) {
    const std::string path = parent.empty() ? object->get_name() : parent + "/" + object->get_name();
    const engine::Ref<engine::Transform> transform = object->get_transform();
    const engine::Vector3 p = transform->get_localPosition();
    const engine::Quaternion r = transform->get_localRotation();
    const engine::Vector3 s = transform->get_localScale();
    // The flag is the object's own, so a child under an inactive parent can still read "active".
    text += path + (object->get_activeSelf() ? " active" : " inactive") + " p " + Exact(p.x) + " " +
            Exact(p.y) + " " + Exact(p.z) + " r " + Exact(r.x) + " " + Exact(r.y) + " " + Exact(r.z) + " " +
            Exact(r.w) + " s " + Exact(s.x) + " " + Exact(s.y) + " " + Exact(s.z) + "\n";
    // Only the hash of the next state is written, so a change in its normalized time alone does
    // not show in the text.
    for (const engine::Ref<engine::Animator>& animator : object->GetComponents<engine::Animator>()) {
        for (int32_t layer = 0; layer < animator->get_layerCount(); ++layer) {
            const engine::AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(layer);
            const engine::AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(layer);
            text += "  animator " + engine::NumberText::Format(layer) + " " +
                    engine::NumberText::Format(current.fullPathHash) + " " + Exact(current.normalizedTime) +
                    " " + engine::NumberText::Format(next.fullPathHash) + "\n";
        }
    }
    for (int32_t i = 0; i < transform->get_childCount(); ++i) {
        DescribeObject(transform->GetChild(i)->get_gameObject(), path, text);
    }
}

}  // namespace

std::string WorldState::BuildText(const std::vector<Contributor>& contributors) {
    std::vector<engine::Scene> scenes = engine::SceneList::get_loadedScenes();
    scenes.push_back(engine::SceneList::get_dontDestroyOnLoadScene());
    std::string text;
    for (const engine::Scene& scene : scenes) {
        text += "scene " + scene.get_name() + "\n";
        for (const engine::Ref<engine::GameObject>& root : scene.GetRootGameObjects()) {
            DescribeObject(root, "", text);
        }
    }
    // Contributors run now, in the order given. Their text is added as it is, so it must end with
    // a newline for the next "[name]" to start its own line.
    for (const auto& [name, lines] : contributors) {
        text += "[" + name + "]\n" + lines();
    }
    return text;
}

uint64_t WorldState::Hash(std::string_view text) noexcept {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // The cast keeps bytes from 0x80 up in the range 128 to 255; a signed char would
        // sign-extend and flip the upper 56 bits too.
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace testkit
