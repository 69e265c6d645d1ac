/*
 * Makes a demo scene work: at start it readies the road pieces found under the roots of the loaded
 * scenes, a button click plays a sound and shows a toast, and a spinner turns its object each
 * frame.
 */
#include "tools/Demo.h"

#include "framework/Utils.h"
#include "track/RoadPiece.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Clip.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

#include <vector>

namespace tools {

void DemoScene::Reflect(engine::Reflector& r) {
    r.Field("sound", sound);
    r.Field("toast", toast);
    r.Handler("OnPlayClicked", [this] { OnPlayClicked(); });
}

void DemoScene::OnStart() {
    for (engine::Scene* scene : Owner().GetWorld().LoadedScenes())
        for (engine::SceneObject* root : scene->Roots()) {
            std::vector<RoadCreator::GroupPath*> roads;
            root->GetComponentsInChildren(roads);
            for (auto* road : roads) road->InitEditor();
        }
}

void DemoScene::OnPlayClicked() {
    ++clicks;
    engine::Audio::Play(engine::audio::Clips::Load(sound), 1);
    framework::Utils<framework::BlobGame>::Toast(toast);
    engine::log::Info("Demo button clicked {} times", clicks);
}

// Scaling by frame time keeps the speed independent of frame rate: 45 degrees per second over 1/60
// s is 0.75 degrees.
void Spinner::OnFrame() { GetTransform().Rotate(degreesPerSecond * engine::Time::Delta(), engine::Space::Self); }

}  // namespace tools
