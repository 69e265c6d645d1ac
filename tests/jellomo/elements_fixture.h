#pragma once
// A blob run in play (one long straight part, no finish line) with helpers to build elements next
// to it, hand them hits from body parts, and read what played.
#include "Fixture.h"

#include "engine/audio/Audio.h"
#include "engine/platform/Haptics.h"

#include <string>
#include <string_view>
#include <vector>

namespace jmtest {

// A collider that is not a body part.
class Probe : public Component, public Jellomo::IPlayerCollider {
    TWINRUN_COMPONENT("Test.Probe")
};

struct ElementsFixture : BlobFixture {
    ElementsFixture() {
        NoFinishLine();
        Build(MakeLevelTemplate({{200, 10}}));
        gameplay->Play();
        Frame();
        Audio::ClearPlayedLog();
        Haptics::ResetCounts();
    }

    template <class T>
    T* Make(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject* o = world.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        return o->AddComponent<T>();
    }
    SceneObject* Object(const std::string& name, SceneObject* parent = nullptr, Vec3 localPosition = Vec3(0)) {
        SceneObject* o = world.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        o->GetTransform().SetLocalPosition(localPosition);
        return o;
    }
    Probe* MakeProbe() { return Make<Probe>("Probe"); }

    // A body part put at a world position.
    BlobMuscle* PartAt(BlobType type, Vec3 world) {
        BlobMuscle* part = Part(type);
        part->GetTransform().SetPosition(world);
        return part;
    }

    static int Knocks() { return Haptics::Count(HapticKind::LightImpact); }
    bool Lost() const { return gameplay->StateManager().IsIn(Gameplay::GameState::Lose); }
};

}  // namespace jmtest
