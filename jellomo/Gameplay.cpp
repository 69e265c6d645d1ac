/*
 * Runs one blob game from setup to win or loss. Entering the Init state builds the level and
 * places the runner; Play starts the run, and the play state then drives DoFrame and the steering
 * each frame. A WinTrigger calls Land, whose tween carries the runner to the finish stage and ends
 * in Win, while a burst body ends in Lose. Finished marks the landing within the Play state, so
 * the state alone doesn't tell whether the runner is still on the track.
 */
#include "jellomo/Gameplay.h"

#include "engine/platform/Haptics.h"
#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/Level.h"
#include "jellomo/elements/BonusCoinElement.h"
#include "jellomo/elements/ElementActions.h"
#include "jellomo/elements/GateElement.h"

#include "framework/Amounts.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"

#include <fmt/format.h>

namespace Jellomo {
namespace {

// Given in the character's own space: 10 below it and 35 ahead.
constexpr engine::Vec3 kFinishStageOffset{0, -10, 35};
constexpr float kHeadReturnTime = 0.5f;
constexpr float kKeyFadeTime = 0.3f;
constexpr float kKeyPopTime = 0.5f;
constexpr float kKeyPopDelay = 0.3f;
constexpr float kKeyHideDelay = 3.5f;
constexpr float kWinFogTime = 6;

// The tween reaches the group through a Ref, because the group may be destroyed before a delayed
// fade has ended.
void FadeGroup(engine::ui::CanvasGroup& group, float to, float duration, float delay) {
    engine::Ref<engine::ui::CanvasGroup> ref(&group);
    engine::tween::To([ref] { return ref ? ref->Alpha() : 0.f; },
                      [ref](float a) {
                          if (ref) ref->SetAlpha(a);
                      },
                      to, duration)
        .SetDelay(delay)
        .SetTarget(&group.Owner());
}

}  // namespace

// Each step starts from the current fog, not from the value at the start, so it closes the share v
// of the remaining gap. A gap of 100 becomes 90 at v = 0.1 and 72 at v = 0.2; at v = 1 the target
// is met exactly.
void MoveFogTowards(float start, float end, float duration, const engine::Object* owner) {
    engine::tween::Value(0, 1, duration, [start, end](float v) {
        auto& fog = engine::RenderSettings::Current();
        fog.fogStartDistance = engine::math::LerpUnclamped(fog.fogStartDistance, start, v);
        fog.fogEndDistance = engine::math::LerpUnclamped(fog.fogEndDistance, end, v);
    }).SetTarget(owner);
}

float Gameplay::RoadWidth() const {
    const ::Level* l = level.Get();
    const LevelPart* part = l ? l->CurrentPart() : nullptr;
    return part ? part->Width : 3.f;
}

void Gameplay::Reflect(engine::Reflector& r) {
    r.Field("character", character);
    r.Field("level", level);
    r.Field("cameraController", cameraController);
    r.Field("finishStage", finishStage);
    r.Field("progressArrow", progressArrow);
    r.Field("levelProgressText", levelProgressText);
    r.Field("keyGroup", keyGroup);
    r.Handler("Play", [this] { Play(); });
}

// The instance and the states must be in place before the change to Init, since entering it leads
// to Gameplay::Init, where the blob asks for Gameplay::Instance().
void Gameplay::OnCreate() {
    instance_ = this;
    stateManager.Configure(&Owner());
    stateManager.AddState(GameState::Init, std::make_unique<InitState>());
    stateManager.AddState(GameState::Play, std::make_unique<PlayState>());
    stateManager.AddState(GameState::Win, std::make_unique<WinState>());
    stateManager.AddState(GameState::Lose, std::make_unique<LoseState>());
    stateManager.Configure(this);
    ChangeState(GameState::Init);
}

void Gameplay::OnFrame() { stateManager.UpdateExecute(); }

void Gameplay::OnDestroy() {
    // Another Gameplay may have registered itself by now; its entry must stay.
    if (instance_.Get() == this) instance_.Reset();
}

void Gameplay::Init() {
    auto& fog = engine::RenderSettings::Current();
    fog.fogStartDistance = GameConstanst::FogStartDistanceFar;
    fog.fogEndDistance = GameConstanst::FogEndDistanceFar;

    Finished = false;
    if (auto* sounds = SoundManager::Instance()) sounds->Preload();
    GameConst::Data();  // read before the first contact needs it
    if (auto* camera = cameraController.Get()) camera->ChaseEnable = true;
    if (!character) {
        Owner().GetWorld().Fail("Gameplay: no character is set; the run can't start");
        return;
    }
    // The level comes before the character, whose Init reads the road width from the current part
    // and shares the bubble material with the pickups and gates.
    if (!BuildLevel()) return;
    level->Init();
    character->Init();
    elements::ReserveEffectParking(level->Owner());
    LevelPart* part = level->CurrentPart();
    if (!part) {
        Owner().GetWorld().Fail("Gameplay: the level has no level part; the run can't start");
        return;
    }
    // Turns the start distance into a fraction of the part: a distance of 6 on a part 60 long
    // would be 0.1. The camera is snapped only after this move, so it starts behind the runner's
    // real position.
    character->MoveTo(part->GetPointAtTime(GameConstanst::StartPosition / part->Length()));
    if (auto* camera = cameraController.Get()) camera->ChaseImmediate(character->FlowCamera());
    speed_ = part->Speed();
    // XCount is static and outlives a run, so it has to be reset here.
    BonusCoinElement::XCount = 1;
    EarnedGem = 0;
    if (auto* text = levelProgressText.Get())
        if (const Profile* profile = Profile::Instance()) text->SetText(std::to_string(profile->Level()));
    SetProgressBarActive(false);
    if (auto* stage = finishStage.Get()) {
        stage->Owner().SetActive(false);
        engine::Transform& t = stage->GetTransform();
        t.ReserveChildren(t.ChildCount() + 1);  // the runner lands on it
    }
    SceneMasterJM::Instance()->OpenScene(SceneID::HomeJM);
}

// A level set in the scene serves as the template and is copied; otherwise the profile's level is
// loaded, with level 1 as the fallback. On success level refers to the new object below this one,
// no longer to the template. Each failure is reported to the world and returns false.
bool Gameplay::BuildLevel() {
    engine::SceneObject* built = nullptr;
    if (::Level* templateLevel = level.Get()) {
        engine::Transform& t = templateLevel->GetTransform();
        built = engine::assets::Copy(templateLevel->Owner(), t.Position(), t.Rotation(), &GetTransform());
    } else {
        AssetManager* assets = AssetManager::Instance();
        const Profile* profile = Profile::Instance();
        const int number = AssetManager::LevelNumber(profile ? profile->Level() : 1);
        const engine::assets::Prefab* prefab = assets ? assets->GetLevel() : nullptr;
        if (!prefab && assets) {
            engine::log::Error("Level {} has no template (Levels/Level{}); playing level 1 instead", number, number);
            prefab = assets->GetLevel(1);
        }
        if (prefab) built = engine::assets::Instantiate(*prefab, &GetTransform());
    }
    if (!built) {
        Owner().GetWorld().Fail("Gameplay: no level could be built; the run can't start");
        level.Reset();
        return false;
    }
    built->SetActive(true);
    level = built->GetComponent<::Level>();
    if (!level) {
        Owner().GetWorld().Fail(fmt::format(
            "Gameplay: the level template '{}' has no Level component; the run can't start", built->Name()));
        return false;
    }
    return true;
}

void Gameplay::Play() {
    // A run whose setup failed has no level or no character, and so can't be started.
    if (!stateManager.IsIn(GameState::Init) || !level || !character) return;
    SceneMasterJM::Instance()->CloseScene(SceneID::HomeJM);
    character->Play();
    SetProgressBarActive(true);
    ChangeState(GameState::Play);
}

void Gameplay::DoFrame() {
    ::Level* l = level.Get();
    Jellomo::Character* c = character.Get();
    if (!l || !c) return;
    // Once the landing has begun, the tween from Land moves the runner and the level must not move
    // it too. The camera chases last, so it sees this frame's position.
    if (!Finished) l->DoFrame();
    c->DoFrame();
    if (auto* camera = cameraController.Get()) camera->Chase(c->FlowCamera());
    UpdateProgressBar();
}

void Gameplay::UpdateProgressBar() {
    engine::ui::RectTransform* arrow = progressArrow.Get();
    const ::Level* l = level.Get();
    // A length of zero would divide by zero below. A quarter of the track travelled puts the arrow
    // at a quarter of PROGRESS_BAR_LENGTH.
    if (!arrow || !l || l->Length() <= 0) return;
    const float x = engine::math::Lerp(0, PROGRESS_BAR_LENGTH, l->GlobalTravelDistance() / l->Length());
    arrow->SetAnchoredPosition({x, arrow->GetTransform().LocalPosition().y});
}

void Gameplay::SetProgressBarActive(bool active) {
    engine::ui::RectTransform* arrow = progressArrow.Get();
    if (!arrow) return;
    // The arrow's parent is switched, so the whole bar goes with it.
    if (engine::Transform* bar = arrow->GetTransform().Parent()) bar->Owner().SetActive(active);
}

void Gameplay::Land() {
    if (Finished || !IsPlaying()) return;
    // Set first: it stops the level, the steering and the body's contacts, and turns away a second
    // call.
    Finished = true;
    Jellomo::Character* c = character.Get();
    ::FinishStage* stage = finishStage.Get();
    ::Level* l = level.Get();
    if (!c || !stage || !l || !l->CurrentPart()) {
        engine::log::Error("Gameplay: the landing needs the character, the finish stage and the level");
        return;
    }
    if (auto* text = stage->XText.Get()) text->SetText(fmt::format("X{}", BonusCoinElement::XCount));

    engine::Transform& stageTransform = stage->GetTransform();
    stageTransform.SetPosition(c->GetTransform().TransformPoint(kFinishStageOffset));
    stageTransform.SetRotation(engine::math::LookRotation(l->CurrentPart()->OutDirection(), engine::math::kUp));
    stage->Owner().SetActive(true);

    // The head can be tweened to the centre because the play state no longer steers it.
    if (engine::Transform* head = c->Head()) {
        engine::tween::MoveLocalY(*head, 0, kHeadReturnTime);
        engine::tween::MoveLocalX(*head, 0, kHeadReturnTime);
        engine::tween::RotateLocal(*head, {0, 0, 0}, kHeadReturnTime);
    }

    const float distance = engine::math::Distance(c->GetTransform().Position(), stageTransform.Position());
    // Keeps the running speed through the fall: with an unscaled character the distance is about
    // 36.4, so a speed of 10 takes about 3.6 s. A later change of speed_ doesn't alter this
    // landing.
    const float duration = distance / speed_;
    // As a child of the stage, the runner lands on its origin by moving to local zero.
    c->GetTransform().SetParent(&stageTransform, true);
    engine::Ref<Gameplay> self(this);
    engine::tween::MoveLocal(c->GetTransform(), {0, 0, 0}, duration)
        .SetEase(engine::tween::Ease::Linear)
        .OnComplete([self] {
            if (self) self->OnLandingArrived();
        });
    engine::tween::DelayedCall(duration * 0.5f,
                               [self] {
                                   Gameplay* g = self.Get();
                                   // The run may have been lost, or this object destroyed, in the
                                   // first half of the landing; the finish camera then stays off.
                                   if (!g || g->stateManager.IsIn(GameState::Lose)) return;
                                   if (auto* camera = g->cameraController.Get()) {
                                       camera->ChaseEnable = false;
                                       camera->Owner().SetActive(false);
                                   }
                                   if (auto* stage = g->finishStage.Get())
                                       if (auto* finishCamera = stage->FinishCamera.Get()) {
                                           finishCamera->SetEnabled(true);
                                           finishCamera->Owner().SetActive(true);
                                       }
                               })
        .SetRealTime()
        .SetTarget(&Owner());
}

void Gameplay::OnLandingArrived() {
    if (!IsPlaying()) return;
    if (Jellomo::Character* c = character.Get())
        if (Jellomo::Blob* blob = c->Blob()) {
            // Regrowing the parts sets a movement trigger through UpdateAnimation, so "win" has to
            // come after it.
            blob->HumanMode();
            if (auto* animator = blob->Animator()) animator->SetTrigger("win");
        }
    Win();
}

// A run ends once: a win or a loss after the end would open the result screen again.
void Gameplay::Win() {
    if (!IsPlaying()) return;
    SetProgressBarActive(false);
    const Jellomo::Character* c = character.Get();
    const float size = c && c->Blob() ? c->Blob()->Size() : 1.f;
    // A size of 1.2 earns 24 times COIN_MUL_VALUE. The bonus is added before the state changes,
    // because entering Win opens the result scene.
    EarnedGem = framework::AddAmounts(
        EarnedGem, engine::math::RoundToInt(size * 20 * static_cast<float>(GameConstanst::COIN_MUL_VALUE)),
        "the win bonus");
    ChangeState(GameState::Win);
}

void Gameplay::Lose() {
    if (!IsPlaying()) return;
    if (auto* c = character.Get()) c->Lose();
    ChangeState(GameState::Lose);
}

// Sets the speed at once, then returns to that of the part the runner is on when the time is up,
// which may not be the one it started on.
engine::Routine Gameplay::IEChangeSpeed(float target, float duration) {
    speed_ = target;
    co_await engine::WaitSeconds(duration);
    if (::Level* l = level.Get())
        if (LevelPart* part = l->CurrentPart()) speed_ = part->Speed();
}

void Gameplay::SpeedUp() {
    const LevelPart* part = level ? level->CurrentPart() : nullptr;
    if (!part) return;
    // The target is taken from the part's own speed, not from speed_, so repeated boosts don't
    // multiply.
    StartRoutine(IEChangeSpeed(part->Speed() * SPEED_UP_FACTOR, SPEED_UP_TIME));
    SoundManager::Instance()->PlaySFX("DM-CGS-15", 1);
}

void Gameplay::SpeedDown() {
    const LevelPart* part = level ? level->CurrentPart() : nullptr;
    if (!part) return;
    const float target = part->Speed() * SPEED_DOWN_FACTOR;
    // A runner already this slow is left alone, so a repeated slowdown doesn't extend the first.
    if (speed_ <= target) return;
    // Reached when the speed rose again during a slowdown; the old routine would otherwise end the
    // new one early.
    if (speedDownRoutine) StopRoutine(speedDownRoutine);
    speedDownRoutine = StartRoutine(IEChangeSpeed(target, SPEED_DOWN_TIME));
}

void Gameplay::ShowKeyAmount() {
    engine::ui::CanvasGroup* group = keyGroup.Get();
    if (!group) return;
    group->SetAlpha(0);
    FadeGroup(*group, 1, kKeyFadeTime, 0);
    const Profile* profile = Profile::Instance();
    const int keys = profile ? profile->KeyAmount() : 0;
    engine::Transform& slots = group->GetTransform();
    // Child 0 of the group is skipped. With 2 keys, slots 1 and 2 show their first child, later
    // slots hide theirs, and slot 2, the newest key, pops up from zero scale. With no keys nothing
    // pops.
    for (int i = 1; i <= KEY_SLOTS && i < slots.ChildCount(); ++i) {
        engine::Transform* slot = slots.GetChild(i);
        if (slot->ChildCount() > 0) slot->GetChild(0)->Owner().SetActive(keys >= i);
        if (i != keys) continue;
        slot->SetLocalScale({0, 0, 0});
        engine::tween::Scale(*slot, 1.f, kKeyPopTime).SetDelay(kKeyPopDelay).SetEase(engine::tween::Ease::OutBack);
    }
    FadeGroup(*group, 0, kKeyFadeTime, kKeyHideDelay);
}

// The elements are found because BuildLevel puts the level below this object.
void Gameplay::SetBubbleElementMaterial(const std::shared_ptr<engine::Material>& material) {
    std::vector<BlobElement*> pickups;
    Owner().GetComponentsInChildren(pickups);
    for (BlobElement* pickup : pickups) pickup->SetMaterial(material);
    std::vector<GateElement*> gates;
    Owner().GetComponentsInChildren(gates, true);
    for (GateElement* gate : gates) gate->SetMaterial(material);
}

void LoseState::Enter(framework::StateOwner data) {
    GameStateBaseJM::Enter(data);
    SceneMasterJM::Instance()->OpenScene(SceneID::ResultJM);
    SoundManager::Instance()->PlaySFX("DM-CGS-44", 1);
    engine::Haptics::Failure();
}

void WinState::Enter(framework::StateOwner data) {
    GameStateBaseJM::Enter(data);
    engine::Haptics::Success();
    // The level goes up before the result scene opens, so from then on the profile already names
    // the next one.
    if (Profile* profile = Profile::Instance()) profile->SetLevel(profile->Level() + 1);
    MoveFogTowards(GameConstanst::FogStartDistanceFar, GameConstanst::FogEndDistanceFar, kWinFogTime, game);
    SceneMasterJM::Instance()->OpenScene(SceneID::ResultJM);
}

}  // namespace Jellomo

void InitState::Enter(framework::StateOwner data) {
    GameStateBaseJM::Enter(data);
    if (game) game->Init();
}

// Steering works before the start too, so a drag begun on the start screen carries on into the
// run.
void InitState::Execute() {
    if (game && game->Character()) game->Character()->DoSwpie();
}

void PlayState::Execute() {
    if (!game) return;
    game->DoFrame();
    // Finished is read after DoFrame and ends the steering, leaving the head to the tweens that
    // Land starts.
    if (!game->Finished && game->Character()) game->Character()->DoSwpie();
}
