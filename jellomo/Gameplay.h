/*
 * Holds what a run's objects share, namely speed, gems and the landing flag, and reaches them
 * through the static Instance(). The state classes carry little logic of their own: they call back
 * into Gameplay or open the result scene. A normal run goes from Init to Play and then to Win or
 * Lose. The landing is no state of its own but a phase of Play marked by Finished, so code that
 * must stop at touchdown has to test both.
 */
#pragma once
// The blob game's per-level controller: builds the run, ticks its state machine once a frame,
// runs the landing on the finish stage, applies booster speed changes and shows the key display.
#include "jellomo/Character.h"
#include "jellomo/Level.h"

#include "framework/Jellomo.h"

#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>

namespace Jellomo {

class Gameplay : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.Gameplay")
public:
    // The values index kGameStateNames, so a new or moved entry needs the same change there.
    // OnCreate adds state objects for Init, Play, Win and Lose.
    enum class GameState { Init = 0, Play = 1, Lose = 2, Win = 3, Pause = 4, Resume = 5, Revive = 6 };
    friend std::span<const std::string_view> EnumNames(GameState) { return kGameStateNames; }

    // The arrow's anchored x at the end of the level; it starts from 0.
    static constexpr float PROGRESS_BAR_LENGTH = 610;
    // Factors apply to the current part's own speed, not to the momentary one, so repeated boosts
    // do not multiply: a part speed of 10 gives 17 each time.
    static constexpr float SPEED_UP_FACTOR = 1.7f;
    static constexpr float SPEED_UP_TIME = 5;
    static constexpr float SPEED_DOWN_FACTOR = 0.8f;
    static constexpr float SPEED_DOWN_TIME = 1;
    // ShowKeyAmount expects the slots as children 1 to 3 of keyGroup.
    static constexpr int KEY_SLOTS = 3;

    // The live controller, or nothing.
    static Gameplay* Instance() { return instance_.Get(); }

    // Scene settings.
    engine::Ref<Jellomo::Character> character;
    engine::Ref<::Level> level;  // a template for tests; after Init the run's level
    engine::Ref<Jellomo::CameraControllerJM> cameraController;
    engine::Ref<::FinishStage> finishStage;
    engine::Ref<engine::ui::RectTransform> progressArrow;
    engine::Ref<engine::ui::Text> levelProgressText;
    engine::Ref<engine::ui::CanvasGroup> keyGroup;

    bool Finished = false;  // the landing has begun
    int EarnedGem = 0;      // gems earned in this run

    // Stays true during the landing flight, until Win or Lose changes the state.
    bool IsPlaying() const { return stateManager.IsIn(GameState::Play); }
    // Width of the current part, or 3 while there is no level or part.
    float RoadWidth() const;
    float Speed() const { return speed_; }
    // Level::SwitchPart calls this with the new part's speed, which replaces any boost or slowdown
    // in effect.
    void SetSpeed(float speed) { speed_ = speed; }
    Jellomo::Character* Character() const { return character.Get(); }
    ::Level* Level() const { return level.Get(); }
    ::FinishStage* FinishStage() const { return finishStage.Get(); }
    const StateManagerJM& StateManager() const { return stateManager; }

    // Makes no checks itself; Play, Win and Lose test the current state before they use it.
    void ChangeState(GameState state) { stateManager.ChangeState(state); }
    void Init();
    void Play();
    void Lose();
    void Win();
    void DoFrame();
    void Land();
    void SpeedUp();
    void SpeedDown();
    void ShowKeyAmount();
    void SetBubbleElementMaterial(const std::shared_ptr<engine::Material>& material);

    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    static constexpr std::array<std::string_view, 7> kGameStateNames{"Init",  "Play",   "Lose",  "Win",
                                                                     "Pause", "Resume", "Revive"};
    // A Ref, so it can be tested for a live object, and inline, so it needs no definition in a
    // source file.
    static inline engine::Ref<Gameplay> instance_;

    bool BuildLevel();
    engine::Routine IEChangeSpeed(float target, float duration);
    void UpdateProgressBar();
    void SetProgressBarActive(bool active);
    void OnLandingArrived();

    StateManagerJM stateManager;
    // Distance per second, as Level multiplies it by the frame time. Init replaces the 10 with the
    // first part's speed, and Land divides by it.
    float speed_ = 10;
    // The latest slowdown, kept so that a new one can stop its pending restore.
    engine::RoutineHandle speedDownRoutine;
};

// Fog distances drift to the targets over duration (each step moves them by the tween's value).
void MoveFogTowards(float start, float end, float duration, const engine::Object* owner);

class LoseState : public GameStateBaseJM {
public:
    void Enter(framework::StateOwner data) override;
    void Execute() override {}
    void Exit() override {}
};

// Entering it advances the profile by one level, so it must be entered once per run; Gameplay::Win
// ensures that by requiring the play state.
class WinState : public GameStateBaseJM {
public:
    void Enter(framework::StateOwner data) override;
    void Execute() override {}
    void Exit() override {}
};

class PauseState : public GameStateBaseJM {
public:
    void Execute() override {}
    void Exit() override {}
};

}  // namespace Jellomo

class InitState : public GameStateBaseJM {
public:
    void Enter(framework::StateOwner data) override;
    void Execute() override;
    void Exit() override {}
};

// Ticks the run through Gameplay::DoFrame. It needs no Enter of its own because Gameplay::Play has
// already prepared the character and the progress bar.
class PlayState : public GameStateBaseJM {
public:
    void Execute() override;
    void Exit() override {}
};

class IntroState : public GameStateBaseJM {
public:
    void Execute() override {}
    void Exit() override {}
};

class ResumeState : public GameStateBaseJM {
public:
    void Execute() override {}
    void Exit() override {}
};

class RetryState : public GameStateBaseJM {
public:
    void Execute() override {}
    void Exit() override {}
};
