// SurfaceSoundEvents: the sounds of a character's animations: random clips from lists, middleware events
// at the character, and footsteps that tell the event which surface is underfoot.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/physics/RaycastHit2D.h"

namespace game {

/// Clips are drawn with the seeded simulation generator (every draw advances the shared sequence), so
/// peers of a lockstep match draw alike whatever their audio back end. A path counts as set when it is
/// not empty. Main thread only.
class SurfaceSoundEvents : public engine::MonoBehaviour {
    ENGINE_TYPE(SurfaceSoundEvents, engine::MonoBehaviour, "Characters.SurfaceSoundEvents")

public:
    /// The footstep's surface layers, tested in this order; the parameter gets 2, 3, 4 (none: 1).
    static constexpr const char* kSurfaceLayers[3] = {"SurfaceGrass", "SurfaceStone", "SurfaceWood"};
    static constexpr const char* kSurfaceParameter = "Surface";

    std::vector<engine::Ref<engine::AudioClip>> ClipsG;
    std::vector<engine::Ref<engine::AudioClip>> HitClips;
    std::vector<engine::Ref<engine::AudioClip>> ClipsB;
    std::vector<engine::Ref<engine::AudioClip>> ClipsC;
    std::vector<engine::Ref<engine::AudioClip>> ClipsD;
    std::vector<engine::Ref<engine::AudioClip>> ClipsE;
    std::vector<engine::Ref<engine::AudioClip>> ClipsJ;
    std::vector<engine::Ref<engine::AudioClip>> ClipsH;
    std::vector<engine::Ref<engine::AudioClip>> ClipsI;
    std::vector<engine::Ref<engine::AudioClip>> ClipsA;
    std::vector<engine::RaycastHit2D> SurfaceHits;
    std::string FootstepPath;
    std::string PathH;
    std::string PathI;
    std::string PathG;
    std::string PathF;
    std::string PathB;
    std::string PathC;
    std::string PathD;
    std::string PathE;
    std::string PathK;
    std::string PathJ;
    std::string PathA;

    static void Reflect(engine::Reflector<SurfaceSoundEvents>& v);

    void Awake() override;

    /// The footstep event at this object with the surface under it (a line from 1 above to 0.5 below).
    void PlayFootstep();
    // A random clip of the list, then the path's one-shot.
    void PlayEventA() { PlayBoth(ClipsA, PathA); }
    void PlayEventB() { PlayBoth(ClipsB, PathB); }
    void PlayEventC() { PlayBoth(ClipsC, PathC); }
    void PlayEventD() { PlayBoth(ClipsD, PathD); }
    void PlayEventE() { PlayBoth(ClipsE, PathE); }
    void PlayEventF() { PlayPath(PathF); }
    /// A random clip; the path only when the list is empty.
    void PlayEventG();
    void PlayHitClip() { PlayRandomClip(HitClips); }
    void PlayEventH() { PlayBoth(ClipsH, PathH); }
    void PlayEventI() { PlayBoth(ClipsI, PathI); }
    void PlayEventJ() { PlayBoth(ClipsJ, PathJ); }
    void PlayEventK() { PlayPath(PathK); }

    /// 1, 2 or 3 for the first surface layer the footstep line meets, else 0.
    int32_t FindSurface();

private:
    void PlayRandomClip(const std::vector<engine::Ref<engine::AudioClip>>& clips);
    void PlayPath(const std::string& path);
    void PlayBoth(const std::vector<engine::Ref<engine::AudioClip>>& clips, const std::string& path);
};

}  // namespace game
