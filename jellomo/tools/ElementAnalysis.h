#pragma once
// Authoring tool of the blob game: assembles a new level, one road piece long, from template
// objects: material-wall patterns with blob pickups in front of them, then random patterns and
// single elements up to the end of the piece, closed by a jump pad. The game itself never calls it.
#include "jellomo/Track.h"
#include "jellomo/elements/Boosters.h"

#include "engine/core/Reflect.h"

#include <string>
#include <vector>

class Level;

namespace Jellomo {

class ElementAnalysis : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.ElementAnalysis")
public:
    // The template lists GetElement numbers.
    enum ListId { BABY = 0, COLOR = 1, BLOCK = 2, OBSTACLE = 3, SINGLE = 4 };
    // Distance left before the end of the piece below which the fill goes on.
    static constexpr float FILL_MARGIN = 40;
    // Distance along the piece of the first laid-out pattern.
    static constexpr float LAYOUT_START = 20;
    // How far before the end of the piece the closing jump pad stands.
    static constexpr float KICKER_OFFSET = 0.1f;
    // Length GetElementLength gives an element that is not a group.
    static constexpr float SINGLE_LENGTH = 8;
    // Pickup patterns drawn for one wall at most, in case none of them offers a pickup.
    static constexpr int MAX_RESCUE_DRAWS = 16;

    // Settings: templates, each an object of the scene (usually kept below an inactive holder).
    engine::Ref<::Level> levelTemplate;
    std::vector<engine::Ref<RoadCreator::GroupPath>> groupPaths;
    std::vector<engine::Ref<GroupElement>> babyPatterns;
    std::vector<engine::Ref<GroupElement>> colorPatterns;
    std::vector<engine::Ref<GroupElement>> blockPatterns;
    std::vector<engine::Ref<GroupElement>> obstaclePatterns;
    std::vector<engine::Ref<Element>> singlePatterns;
    engine::Ref<Kicker> megaKicker;
    float ELEMENT_DISTANCE = 5;

    // The first template setting that names no template with the component it needs
    // ("babyPatterns[2]"); empty when every one does.
    std::string UnusableTemplate() const;
    // A new level in the open scene; nothing, with an error, when the level or road templates are missing.
    ::Level* GenerateLevel(float difficulty);
    // Why the last generated level breaks the generator's rules (a wall pass without a wall, a
    // wall whose demand no pickups cover, a piece left unfilled); empty when it keeps them.
    const std::string& BrokenRule() const { return brokenRule_; }

    // A template of list id, drawn no further into the list than the difficulty allows; nothing
    // for an id outside the lists or an empty list.
    Element* GetElement(int id, float difficulty) const;
    // How far into a list of count templates a pick may reach at this difficulty: the integer
    // nearest to lerp(0, count - 1, difficulty), halves to even.
    static int PickLimit(int count, float difficulty);

    // Road length an element takes: the largest own distance among a group's members, 8 for a single element.
    static float GetElementLength(Element& e);
    // Material demand of a group: the summed smallest tier of its walls; 0 for a single element.
    static float GetTotalMinColor(Element& e);
    // Blob pickups a group offers; 0 for a single element.
    static int GetRescueCount(Element& e);

    void Reflect(engine::Reflector& r) override;

private:
    // A copy of template under piece; nothing when template is missing.
    static Element* CopyUnder(Element* templateElement, RoadCreator::GroupPath& piece);
    template <class T>
    static T* Draw(const std::vector<engine::Ref<T>>& list);

    void AddMaterialPasses(RoadCreator::GroupPath& piece, std::vector<Element*>& order, float& total);
    void Fill(RoadCreator::GroupPath& piece, float difficulty, std::vector<Element*>& order, float& total);
    void Layout(const std::vector<Element*>& order);
    // Logs the broken rule and keeps the first one.
    void Break(std::string rule);

    std::string brokenRule_;
};

// Data attached to element templates; nothing reads it.
class ElementInfo : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.ElementInfo")
public:
    std::string id;
    float difficulty = 0;
    float rate = 0;

    void Reflect(engine::Reflector& r) override {
        r.Field("id", id);
        r.Field("difficulty", difficulty);
        r.Field("rate", rate);
    }
};

// Marks the object that carries the level generator.
class LevelGenerate : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.LevelGenerate")
};

}  // namespace Jellomo
