// Particles: emission, ageing, drawing as quads.
#include "engine/render/ParticleSystem.h"

#include <array>

#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/object/Reflector.h"
#include "engine/object/Transform.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {

// More particles than this are not emitted (a huge rate cannot exhaust memory).
constexpr size_t kMaxParticles = 10000;

}  // namespace

void ParticleSystem::EmissionModule::Reflect(Reflector<EmissionModule>& v) {
    v.field("enabled", &EmissionModule::enabled).field("rateOverTime", &EmissionModule::rateOverTime);
}

void ParticleSystem::Reflect(Reflector<ParticleSystem>& v) {
    v.field("emission", &ParticleSystem::emission_)
        .field("startLifetime", &ParticleSystem::startLifetime_)
        .field("startSpeed", &ParticleSystem::startSpeed_)
        .field("startSize", &ParticleSystem::startSize_)
        .field("startColor", &ParticleSystem::startColor_)
        .field("sprite", &ParticleSystem::sprite_)
        .field("playOnAwake", &ParticleSystem::playOnAwake_);
}

// Waking starts playback only; the first particles appear when a later `Simulate` has built up
// enough debt.
void ParticleSystem::Awake() {
    if (playOnAwake_) {
        Play();
    }
}

// Live particles and any emission debt are kept, so calling this while already playing changes
// nothing.
void ParticleSystem::Play() {
    playing_ = true;
}

// Dropping the fractional debt makes a later `Play` start counting from zero. Live particles stay
// in the list and keep ageing.
void ParticleSystem::Stop() {
    playing_ = false;
    emitDebt_ = 0.0f;
}

void ParticleSystem::Simulate(float seconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // steps.
    if (!(seconds > 0.0f)) {
        return;
    }
    for (Particle& particle : particles_) {
        particle.age += seconds;
        particle.position = particle.position + particle.velocity * seconds;
    }
    // Expired particles go before emission, which frees their places under the cap. The lifetime
    // is read from the system, so shortening it also ends particles already in flight.
    std::erase_if(particles_, [this](const Particle& particle) { return particle.age >= startLifetime_; });
    if (!playing_ || !emission_.enabled || !(emission_.rateOverTime > 0.0f)) {
        return;
    }
    // The debt carries fractions of a particle between steps: a rate of 10 over 0.25 seconds adds
    // 2.5, so two are emitted and 0.5 waits for the next step.
    emitDebt_ += emission_.rateOverTime * seconds;
    const Vector3 origin = get_transform()->get_position();
    while (emitDebt_ >= 1.0f) {
        emitDebt_ -= 1.0f;
        // At the cap the whole debt is forgotten, so no backlog bursts out once places become
        // free.
        if (particles_.size() >= kMaxParticles) {
            emitDebt_ = 0.0f;
            break;
        }
        const float angle = Random::Range(0.0f, 2.0f * Mathf::PI);
        // New particles start at age 0 on the origin and first move in the next step, even when
        // several come from one long step.
        particles_.push_back(
            Particle{origin, Vector3(Mathf::Cos(angle), Mathf::Sin(angle), 0.0f) * startSpeed_, 0.0f});
    }
}

// Without a material of its own the system borrows the sprite renderer's default.
Ref<Material> ParticleSystem::get_sharedMaterial() const {
    Ref<Material> own = Renderer::get_sharedMaterial();
    return own ? own : SpriteRenderer::GetDefaultMaterial();
}

Bounds ParticleSystem::get_bounds() const {
    if (particles_.empty()) {
        return Renderer::get_bounds();
    }
    Vector3 min = particles_.front().position;
    Vector3 max = min;
    for (const Particle& particle : particles_) {
        const Vector3& p = particle.position;
        min = Vector3(Mathf::Min(min.x, p.x), Mathf::Min(min.y, p.y), Mathf::Min(min.z, p.z));
        max = Vector3(Mathf::Max(max.x, p.x), Mathf::Max(max.y, p.y), Mathf::Max(max.z, p.z));
    }
    // Positions are centres, so the box grows by half a square in x and y; the squares have no
    // depth in z.
    const Vector3 half(startSize_ / 2.0f, startSize_ / 2.0f, 0.0f);
    Bounds bounds;
    bounds.SetMinMax(min - half, max + half);
    return bounds;
}

void ParticleSystem::Render(DrawContext& draw) {
    // The frame number guards the step: a second draw in the same frame shows the same particles
    // without advancing them again.
    if (lastFrame_ != Time::get_frameCount()) {
        lastFrame_ = Time::get_frameCount();
        Simulate(Time::get_deltaTime());
    }
    const Ref<Material> material = get_sharedMaterial();
    if (particles_.empty() || !material) {
        return;
    }
    const Sprite* sprite = sprite_.Get();
    // Without a sprite the quad spans uv 0..1.
    const Vector2 uvMin = sprite != nullptr ? sprite->GetUvMin() : Vector2::zero;
    const Vector2 uvMax = sprite != nullptr ? sprite->GetUvMax() : Vector2::one;
    const float h = startSize_ / 2.0f;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<int32_t> triangles;
    for (const Particle& particle : particles_) {
        const int32_t base = static_cast<int32_t>(vertices.size());
        const Vector3& p = particle.position;
        vertices.insert(vertices.end(), {Vector3(p.x - h, p.y - h, p.z), Vector3(p.x + h, p.y - h, p.z),
                                         Vector3(p.x - h, p.y + h, p.z), Vector3(p.x + h, p.y + h, p.z)});
        uv.insert(uv.end(), {Vector2(uvMin.x, uvMin.y), Vector2(uvMax.x, uvMin.y), Vector2(uvMin.x, uvMax.y),
                             Vector2(uvMax.x, uvMax.y)});
        // Indices are offset by the vertices already stored: the second particle has base 4 and
        // adds 4, 6, 5 and 6, 7, 5.
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
    }
    PropertySheet values;
    // With no sprite the sheet stays empty, so the texture lookup falls through to the block and
    // the material.
    if (sprite != nullptr) {
        values.SetTexture(Material::kMainTex, sprite->get_texture());
    }
    MeshData data;
    data.vertices = vertices;
    data.uv = uv;
    data.triangles = triangles;
    data.tint = startColor_;
    // Particles live in world space.
    draw.DrawMesh(data, Matrix4x4::identity, *material,
                  HasPropertyBlock() ? &get_propertyBlock().get_values() : nullptr, &values);
}

}  // namespace engine
