#pragma once
// Bursts of particles: Play() throws burstCount particles out of the object's position in
// random directions; each flies with gravity for its lifetime, fading out, and is drawn as a
// camera-facing square of its colour. Particles live in world space and in a pool sized once.
//
//   fx->SetStartColor(skinColor);
//   fx->Play();
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/ActiveList.h"

#include <cstdint>
#include <random>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

enum class ParticleShape { Sphere, Hemisphere, Cone };

inline std::span<const std::string_view> EnumNames(ParticleShape) {
    static constexpr std::string_view kNames[] = {"Sphere", "Hemisphere", "Cone"};
    return kNames;
}

struct Particle {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    Color color{1, 1, 1, 1};  // the colour now (fades with age)
    Color startColor{1, 1, 1, 1};
    float size = 0;
    float startSize = 0;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem final : public Component {
    TWINRUN_COMPONENT("ParticleSystem")
public:
    // Limits of what content may ask for: particles in a burst or a pool, the shortest loop, and
    // the bursts one step emits however far behind the loop is.
    static constexpr int MAX_PARTICLES = 4096;
    static constexpr float MIN_DURATION = 0.01f;
    static constexpr int MAX_BURSTS_PER_STEP = 8;

    void Reflect(Reflector& r) override;
    void OnLoaded() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnStart() override;
    void OnFrame() override;

    // Emits one burst (on top of particles still flying); a full pool recycles the oldest.
    void Play();
    // Stops emitting; flying particles live out their lifetime.
    void Stop();
    // Removes every particle at once.
    void Clear();
    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return !particles_.empty(); }
    // Advances the particles by dt seconds (the frame does this with the game's frame time).
    void Simulate(float dt);

    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    std::span<const Particle> Particles() const { return particles_; }

    Color StartColor() const { return startColor_; }
    void SetStartColor(Color c) { startColor_ = c; }
    int BurstCount() const { return burstCount_; }
    void SetBurstCount(int count);
    float StartLifetime() const { return startLifetime_; }
    void SetStartLifetime(float seconds) { startLifetime_ = seconds; }
    float StartSpeed() const { return startSpeed_; }
    void SetStartSpeed(float speed) { startSpeed_ = speed; }
    float StartSize() const { return startSize_; }
    void SetStartSize(float size) { startSize_ = size; }
    // Multiplies the world's gravity (9.81 m/s^2 down).
    float GravityModifier() const { return gravityModifier_; }
    void SetGravityModifier(float k) { gravityModifier_ = k; }
    ParticleShape Shape() const { return shape_; }
    void SetShape(ParticleShape shape) { shape_ = shape; }
    // Repeats the burst every duration seconds while playing.
    bool Looping() const { return looping_; }
    void SetLooping(bool looping) { looping_ = looping; }

private:
    void Reserve();
    void Emit(int count);
    Vec3 RandomDirection();
    float RandomRange(float lo, float hi);

    int burstCount_ = 20;
    float startLifetime_ = 1;
    float lifetimeVariation_ = 0.3f;  // share of the lifetime drawn at random
    float startSpeed_ = 5;
    float speedVariation_ = 0.3f;
    float startSize_ = 0.2f;
    float sizeVariation_ = 0.3f;
    Color startColor_{1, 1, 1, 1};
    float gravityModifier_ = 1;
    ParticleShape shape_ = ParticleShape::Sphere;
    float coneAngle_ = 25;  // degrees around the forward axis
    bool fadeOut_ = true;
    bool shrink_ = true;
    bool playOnStart_ = false;
    bool looping_ = false;
    float duration_ = 1;
    int maxParticles_ = 0;  // pool size; 0: twice the burst count

    std::vector<Particle> particles_;
    std::size_t poolSize_ = 0;
    bool playing_ = false;
    float loopTimer_ = 0;
    std::minstd_rand random_;
    ListSlot drawSlot_;  // in the world's list of particle systems

    friend ListSlot& ListSlotOf(ParticleSystem& p) { return p.drawSlot_; }
};

}  // namespace engine
