/*
 * Simulates bursts of particles on the CPU in a pool of limited size. Activation seeds the random
 * stream, sizes the pool and enters the system in its world's render list; deactivation undoes the
 * listing and drops the particles. Play emits a burst at once, and the frame callback then runs
 * Simulate, which ages, moves and removes particles before it emits the bursts a loop has due.
 * Emit calls Reserve first, so the pool follows the current burst and pool settings.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Clock.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kGravity = 9.81f;

// Particle draws have their own stream so bursts never shift the game's random draws.
std::uint32_t NextSeed() {
    static std::uint32_t seed = 0x9e3779b9u;
    seed = seed * 1664525u + 1013904223u;
    // The returned seed is odd and so never 0; the stored state keeps its own low bit.
    return seed | 1u;
}
}  // namespace

namespace {
bool UsableCount(int n) { return n >= 0 && n <= ParticleSystem::MAX_PARTICLES; }
// No loop at all, or at most one burst a hundredth of a second.
bool UsableDuration(float seconds) {
    // Zero passes because Simulate loops only for a duration above 0.
    return seconds == 0 || (seconds >= ParticleSystem::MIN_DURATION && seconds <= 1e6f);
}
}  // namespace

void ParticleSystem::Reflect(Reflector& r) {
    r.Field("burstCount", burstCount_, UsableCount, "must be 0 to 4096 particles");
    r.Field("startLifetime", startLifetime_, Within(0.f, 1000.f), "must be 0 to 1000 seconds");
    r.Field("lifetimeVariation", lifetimeVariation_, Within(0.f, 1.f), "must be a fraction from 0 to 1");
    r.Field("startSpeed", startSpeed_, Within(-1000.f, 1000.f), "must be -1000 to 1000 units a second");
    r.Field("speedVariation", speedVariation_, Within(0.f, 1.f), "must be a fraction from 0 to 1");
    r.Field("startSize", startSize_);
    r.Field("sizeVariation", sizeVariation_);
    r.Field("startColor", startColor_);
    r.Field("gravityModifier", gravityModifier_);
    r.Field("shape", shape_);
    r.Field("coneAngle", coneAngle_);
    r.Field("fadeOut", fadeOut_);
    r.Field("shrink", shrink_);
    r.Field("playOnStart", playOnStart_);
    r.Field("looping", looping_);
    r.Field("duration", duration_, UsableDuration, "must be 0 (no loop) or 0.01 to 1000000 seconds");
    r.Field("maxParticles", maxParticles_, UsableCount, "must be 0 (twice the burst) to 4096 particles");
}

// The pool is sized before play, also for systems that start hidden.
void ParticleSystem::OnLoaded() { Reserve(); }

void ParticleSystem::OnActivate() {
    // A fresh seed for each activation keeps systems with equal settings from throwing identical
    // bursts.
    random_.seed(NextSeed());
    Reserve();
    RenderWorld::Of(Owner().GetWorld()).Add(*this);
}

void ParticleSystem::OnDeactivate() {
    RenderWorld::Of(Owner().GetWorld()).Remove(*this);
    Clear();
    // Without this, a loop would carry on emitting once the system is active again.
    playing_ = false;
}

void ParticleSystem::OnStart() {
    if (playOnStart_) Play();
}

void ParticleSystem::OnFrame() { Simulate(Time::Delta()); }

void ParticleSystem::SetBurstCount(int count) {
    burstCount_ = std::clamp(count, 0, MAX_PARTICLES);
    Reserve();
}

void ParticleSystem::Reserve() {
    // With no explicit size, a burst of 20 gives a pool of 40, and a burst of 0 still gives 1, so
    // a full pool has a particle to replace.
    poolSize_ = static_cast<std::size_t>(maxParticles_ > 0 ? maxParticles_ : std::max(burstCount_ * 2, 1));
    // Shrinking cuts from the end of the list, whatever the age of the particles there.
    if (particles_.size() > poolSize_) particles_.resize(poolSize_);
    particles_.reserve(poolSize_);
}

void ParticleSystem::Play() {
    playing_ = true;
    // The next looped burst comes a full duration after this one.
    loopTimer_ = 0;
    Emit(burstCount_);
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

float ParticleSystem::RandomRange(float lo, float hi) {
    return lo + (hi - lo) * std::uniform_real_distribution<float>(0.f, 1.f)(random_);
}

Vec3 ParticleSystem::RandomDirection() {
    // A uniform direction on the sphere, folded or narrowed per shape, in the object's frame.
    const float z = RandomRange(-1, 1);
    const float phi = RandomRange(0, 2 * math::kPi);
    // The max keeps rounding from handing sqrt a negative number.
    const float r = std::sqrt(std::max(0.f, 1 - z * z));
    Vec3 d{r * std::cos(phi), r * std::sin(phi), z};
    switch (shape_) {
        case ParticleShape::Sphere: break;
        case ParticleShape::Hemisphere: d = {d.x, std::abs(d.z), d.y}; break;  // around +y
        case ParticleShape::Cone: {
            const float cosMax = std::cos(coneAngle_ * math::kDeg2Rad);
            // Drawing the cosine, not the angle, avoids crowding at the axis. At 25 degrees cz
            // runs from about 0.906 to 1.
            const float cz = RandomRange(cosMax, 1);
            const float cr = std::sqrt(std::max(0.f, 1 - cz * cz));
            d = {cr * std::cos(phi), cr * std::sin(phi), cz};  // around +z
            break;
        }
    }
    return GetTransform().TransformDirection(d);
}

void ParticleSystem::Emit(int count) {
    Reserve();
    const Vec3 origin = GetTransform().Position();
    count = std::min(count, static_cast<int>(poolSize_));  // more would replace their own burst
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.position = origin;
        // Variation only slows particles down: speed 5 with variation 0.3 gives 3.5 to 5.
        p.velocity = RandomDirection() * startSpeed_ * RandomRange(1 - speedVariation_, 1);
        p.startColor = p.color = startColor_;
        p.startSize = p.size = startSize_ * RandomRange(1 - sizeVariation_, 1);
        // The floor of a millisecond keeps age / lifetime defined when the lifetime is set to 0.
        p.lifetime = std::max(startLifetime_ * RandomRange(1 - lifetimeVariation_, 1), 1e-3f);
        // Age counts as a share of lifetime when the pool is full: 0.8 s out of 1 s gives way
        // before 1 s out of 4 s.
        if (particles_.size() < poolSize_) {
            particles_.push_back(p);
        } else {
            // The oldest particle makes room.
            auto oldest = std::max_element(
                particles_.begin(), particles_.end(),
                [](const Particle& a, const Particle& b) { return a.age / a.lifetime < b.age / b.lifetime; });
            *oldest = p;
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    const Vec3 gravity{0, -kGravity * gravityModifier_, 0};
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is advanced in
            // this step too. The list order is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        const float life = 1 - p.age / p.lifetime;
        p.color = p.startColor;
        if (fadeOut_) p.color.a = p.startColor.a * life;
        // Shrinking stops at half size: with half its life left, a particle is at 0.75 of its
        // start size.
        p.size = shrink_ ? p.startSize * (0.5f + 0.5f * life) : p.startSize;
        ++i;
    }
    if (playing_ && looping_ && duration_ > 0) {
        loopTimer_ += dt;
        // Bursts beyond a pool's worth in one step would only replace each other.
        for (int bursts = 0; loopTimer_ >= duration_ && bursts < MAX_BURSTS_PER_STEP; ++bursts) {
            // Subtracting keeps the remainder, so the rhythm holds: a duration of 0.5 and a step
            // of 1.2 give two bursts and leave 0.2.
            loopTimer_ -= duration_;
            Emit(burstCount_);
        }
        // Drops the bursts over the cap but keeps the phase: 10.5 with duration 1 is 2.5 after
        // eight bursts, then 0.5.
        if (loopTimer_ >= duration_) loopTimer_ = std::fmod(loopTimer_, duration_);
    }
    // A single burst counts as playing until its last particle is gone.
    if (playing_ && !looping_ && particles_.empty()) playing_ = false;
}

}  // namespace engine
