// ParticleSystem: a minimal emitter of sprite particles (presentation only: engine time, engine random).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

class Sprite;

/// While playing and emitting, `rateOverTime` particles a second leave the object's position in random
/// directions of the xy plane at `startSpeed` units a second and live `startLifetime` seconds; each is a
/// `startSize` square of the sprite (white without one) tinted `startColor`. The system advances once per
/// frame, when drawn. `Stop` ends emission; live particles run out.
class ParticleSystem final : public Renderer {
    ENGINE_TYPE(ParticleSystem, Renderer, "Engine.ParticleSystem")

public:
    /// The emission switch.
    struct EmissionModule {
        bool enabled = true;
        /// Particles per second.
        float rateOverTime = 10.0f;

        static void Reflect(Reflector<EmissionModule>& v);
    };

    ParticleSystem() = default;

    EmissionModule& get_emission() noexcept { return emission_; }
    float get_startLifetime() const noexcept { return startLifetime_; }
    void set_startLifetime(float value) noexcept { startLifetime_ = value; }
    float get_startSpeed() const noexcept { return startSpeed_; }
    void set_startSpeed(float value) noexcept { startSpeed_ = value; }
    float get_startSize() const noexcept { return startSize_; }
    void set_startSize(float value) noexcept { startSize_ = value; }
    const Color& get_startColor() const noexcept { return startColor_; }
    void set_startColor(const Color& value) noexcept { startColor_ = value; }
    Ref<Sprite> get_sprite() const noexcept { return sprite_; }
    void set_sprite(Ref<Sprite> value) noexcept { sprite_ = value; }

    void Play();
    void Stop();
    bool get_isPlaying() const noexcept { return playing_; }
    /// Live particles.
    int32_t get_particleCount() const noexcept { return static_cast<int32_t>(particles_.size()); }
    /// Advances by `seconds`: ages and moves particles, emits new ones.
    void Simulate(float seconds);

    Ref<Material> get_sharedMaterial() const override;
    Bounds get_bounds() const override;
    void Render(DrawContext& draw) override;

protected:
    void Awake() override;

private:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0.0f;
    };

    static void Reflect(Reflector<ParticleSystem>& v);

    EmissionModule emission_;
    float startLifetime_ = 5.0f;
    float startSpeed_ = 5.0f;
    float startSize_ = 1.0f;
    Color startColor_ = Color::white;
    Ref<Sprite> sprite_;
    bool playOnAwake_ = true;
    bool playing_ = false;
    float emitDebt_ = 0.0f;
    int32_t lastFrame_ = -1;
    std::vector<Particle> particles_;
};

}  // namespace engine
