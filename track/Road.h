#pragma once
// The stilt game's road: scenery built from road parts when it starts.
#include "track/Chain.h"
#include "track/RoadPiece.h"

namespace RoadCreatorST {

using EnvironmentTheme = track::EnvironmentTheme;
using EnvironmentPart = track::EnvironmentPart<track::StiltTrack>;
using Element = track::Element<track::StiltTrack>;
using GroupElement = track::GroupElement<track::StiltTrack>;

class Road : public engine::Component {
    TWINRUN_COMPONENT("RoadCreatorST.Road")
public:
    EnvironmentTheme theme = EnvironmentTheme::PurpleCity;
    float Length = 0;

    void OnStart() override { Init(); }

    // Builds every active part in order and shows the scenery of the first two.
    void Init() {
        Length = 0;
        roadParts.clear();
        Owner().GetComponentsInChildren(roadParts);
        for (auto* part : roadParts) {
            part->Init();
            Length += part->Length();
        }
        RefreshEnvironment();
        for (std::size_t i = 0; i < roadParts.size(); ++i) roadParts[i]->SetActiveEnvironment(i < 2);
    }
    void RefreshEnvironment() { track::ApplyTheme<track::StiltTrack>(Owner(), theme); }
    // Editing tool: chains and places the parts.
    void ValidateLevelPart() {
        roadParts.clear();
        Owner().GetComponentsInChildren(roadParts, true);
        track::ChainParts(roadParts);
        RefreshEnvironment();
    }
    void RandomTheme() { theme = track::RandomTheme(); }
    const std::vector<RoadPart*>& RoadParts() const { return roadParts; }

    void Reflect(engine::Reflector& r) override { r.Field("theme", theme); }

private:
    std::vector<RoadPart*> roadParts;
};

}  // namespace RoadCreatorST
