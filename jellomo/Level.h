#pragma once
// A blob level: an ordered chain of level parts below one object. It lays the parts end to end,
// carries the character along them at the gameplay speed and shows the scenery near the runner.
#include "jellomo/Track.h"

#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"

#include <string_view>
#include <vector>

class Level : public engine::Component {
    TWINRUN_COMPONENT("Level")
public:
    static constexpr std::string_view FINISH_LINE_RESOURCE = "FinishLine";

    EnvironmentTheme theme = EnvironmentTheme::PurpleCity;

    void Init();
    // One frame of travel.
    void DoFrame();
    LevelPart* CurrentPart() const;
    float Width() const;
    float TravelDistance() const { return travelDistance; }
    float TravelTime() const;
    float GlobalTravelDistance() const { return totalPartTravelDistance + travelDistance; }
    // The level's length for the progress bar (finish lines are not counted).
    float Length() const { return length_; }
    void SetLength(float length) { length_ = length; }
    int PartIndex() const { return iPath; }
    const std::vector<engine::Ref<LevelPart>>& LevelParts() const { return levelParts; }

    void ThrowBack(float distance);
    // Links the parts in hierarchy order, lays each at the end of the one before, applies the theme.
    void ValidateLevelPart();
    void ManualInit() { ValidateLevelPart(); }
    void RefreshEnvironment();
    void RandomTheme();

    void Reflect(engine::Reflector& r) override;

private:
    void AppendFinishLine();
    void PlaceCharacter();
    void SwitchPart();

    std::vector<engine::Ref<LevelPart>> levelParts;
    int iPath = 0;
    float travelDistance = 6;
    float totalPartTravelDistance = 0;
    float length_ = 0;
    std::vector<engine::Ref<EnvironmentPart>> environmentParts;
};

// The landing stage shown at the end of a run, with its own camera and the multiplier text.
class FinishStage : public engine::Component {
    TWINRUN_COMPONENT("FinishStage")
public:
    engine::Ref<engine::Camera> FinishCamera;
    engine::Ref<engine::TextMesh> XText;

    void Reflect(engine::Reflector& r) override {
        r.Field("FinishCamera", FinishCamera);
        r.Field("XText", XText);
    }
};
