// The animation sound events: random clips, one-shots and the footstep's surface test.
#include "game/characters/SurfaceSoundEvents.h"

#include "engine/base/Exception.h"
#include "engine/math/Vector2.h"
#include "engine/object/LayerMask.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics2D.h"
#include "game/core/FixedMath.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/objects/SoundPlayer.h"

namespace game {

// Plays the sounds that a character's animations ask for by method name. Most events go through
// one shared path that plays a random clip and then a middleware one-shot, each half skipped when
// it has nothing set. Footsteps instead probe the ground below the object and pass the surface
// found to their event as a parameter. The names registered here are what data and animation
// events can refer to, so renaming one breaks those references.
void SurfaceSoundEvents::Reflect(engine::Reflector<SurfaceSoundEvents>& v) {
    v.field("ClipsG", &SurfaceSoundEvents::ClipsG)
        .field("HitClips", &SurfaceSoundEvents::HitClips)
        .field("ClipsB", &SurfaceSoundEvents::ClipsB)
        .field("ClipsC", &SurfaceSoundEvents::ClipsC)
        .field("ClipsD", &SurfaceSoundEvents::ClipsD)
        .field("ClipsE", &SurfaceSoundEvents::ClipsE)
        .field("ClipsJ", &SurfaceSoundEvents::ClipsJ)
        .field("ClipsH", &SurfaceSoundEvents::ClipsH)
        .field("ClipsI", &SurfaceSoundEvents::ClipsI)
        .field("ClipsA", &SurfaceSoundEvents::ClipsA)
        .field("FootstepPath", &SurfaceSoundEvents::FootstepPath)
        .field("PathH", &SurfaceSoundEvents::PathH)
        .field("PathI", &SurfaceSoundEvents::PathI)
        .field("PathG", &SurfaceSoundEvents::PathG)
        .field("PathF", &SurfaceSoundEvents::PathF)
        .field("PathB", &SurfaceSoundEvents::PathB)
        .field("PathC", &SurfaceSoundEvents::PathC)
        .field("PathD", &SurfaceSoundEvents::PathD)
        .field("PathE", &SurfaceSoundEvents::PathE)
        .field("PathK", &SurfaceSoundEvents::PathK)
        .field("PathJ", &SurfaceSoundEvents::PathJ)
        .field("PathA", &SurfaceSoundEvents::PathA)
        .method("PlayFootstep", &SurfaceSoundEvents::PlayFootstep)
        .method("PlayEventA", &SurfaceSoundEvents::PlayEventA)
        .method("PlayEventB", &SurfaceSoundEvents::PlayEventB)
        .method("PlayEventC", &SurfaceSoundEvents::PlayEventC)
        .method("PlayEventD", &SurfaceSoundEvents::PlayEventD)
        .method("PlayEventE", &SurfaceSoundEvents::PlayEventE)
        .method("PlayEventF", &SurfaceSoundEvents::PlayEventF)
        .method("PlayEventG", &SurfaceSoundEvents::PlayEventG)
        .method("PlayHitClip", &SurfaceSoundEvents::PlayHitClip)
        .method("PlayEventH", &SurfaceSoundEvents::PlayEventH)
        .method("PlayEventI", &SurfaceSoundEvents::PlayEventI)
        .method("PlayEventJ", &SurfaceSoundEvents::PlayEventJ)
        .method("PlayEventK", &SurfaceSoundEvents::PlayEventK);
}

void SurfaceSoundEvents::Awake() {
    // One slot is enough, since FindSurface only asks whether the hit count is above zero and
    // never reads the hit itself.
    SurfaceHits.assign(1, engine::RaycastHit2D());
}

void SurfaceSoundEvents::PlayFootstep() {
    const int32_t surface = FindSurface();
    // The shift by one keeps 1 for no known surface. Over stone, the second layer in the table,
    // FindSurface returns 2 and the event gets 3.
    FmodSoundPlayer::PlayOneShotAt(FootstepPath, get_transform()->get_position(), kSurfaceParameter,
                                   static_cast<float>(surface + 1));
}

void SurfaceSoundEvents::PlayEventG() {
    // Either the clip or the path sounds here, unlike in PlayBoth. The list decides, so a filled
    // list hides the path.
    if (!ClipsG.empty()) {
        PlayRandomClip(ClipsG);
    } else {
        PlayPath(PathG);
    }
}

int32_t SurfaceSoundEvents::FindSurface() {
    const engine::Vector3 p = get_transform()->get_position();
    // The order of the table settles overlaps: where grass and stone both lie under the character,
    // grass is returned and stone is never tested. With the object at height 2, the line runs from
    // 3 down to 1.5.
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t layer = engine::LayerMask::NameToLayer(kSurfaceLayers[i]);
        // A layer the project lacks has no bit to test.
        if (layer >= 0 && engine::Physics2D::LinecastNonAlloc({p.x, p.y + 1.0f}, {p.x, p.y - 0.5f},
                                                              SurfaceHits, 1 << layer) > 0) {
            return i + 1;
        }
    }
    return 0;
}

void SurfaceSoundEvents::PlayRandomClip(const std::vector<engine::Ref<engine::AudioClip>>& clips) {
    // Leaving before the draw means an empty list does not advance the shared random sequence.
    // Clip lists must therefore be the same on all lockstep peers.
    if (clips.empty()) {
        return;
    }
    // The size is passed as the upper bound, which relies on RandomInt excluding it: three clips
    // must give index 0, 1 or 2. The draw comes before the sound player is touched, so it does not
    // depend on audio state.
    const engine::Ref<engine::AudioClip> clip =
        clips[static_cast<size_t>(FixedMath::RandomInt(0, static_cast<int32_t>(clips.size())))];
    engine::CheckNotNull(SoundPlayer::Instance, "SoundPlayer.Instance");
    SoundPlayer::Instance->PlayClip(clip, {}, 0.0f);
}

void SurfaceSoundEvents::PlayPath(const std::string& path) {
    if (!path.empty()) {
        FmodSoundPlayer::PlayOneShotAt(path, get_transform()->get_position());
    }
}

void SurfaceSoundEvents::PlayBoth(const std::vector<engine::Ref<engine::AudioClip>>& clips,
                                  const std::string& path) {
    // The two halves are independent: an empty list still lets the path play, and an empty path
    // does not hold back the clip.
    PlayRandomClip(clips);
    PlayPath(path);
}

}  // namespace game
