/*
 * Builds a level by copying scene templates and lining the copies up along one road piece.
 * GenerateLevel copies the level and the road, then AddMaterialPasses and Fill share two values:
 * order, the patterns from first to last, and total, the road length they use including gaps.
 * Layout turns the finished order into positions. A broken rule is logged and remembered, but the
 * level is still finished and returned.
 */
#include "jellomo/tools/ElementAnalysis.h"

#include "jellomo/Blob.h"
#include "jellomo/Level.h"
#include "jellomo/elements/Obstacles.h"

#include "framework/RandomPercent.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

#include <fmt/format.h>

namespace Jellomo {
namespace {

// Weights of the fill's draw over the five template lists: no pickups and no walls.
constexpr int kFillWeights[] = {0, 0, 30, 30, 40};

// The component of copy that stands where original stands on its object.
engine::Component* Counterpart(const engine::Component& original, const engine::SceneObject& copy) {
    // Pairs components by their index, which relies on the copy holding the same components in the
    // same order; if it has fewer, the result may be null.
    const auto& from = original.Owner().Components();
    const auto& to = copy.Components();
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
        if (from[i].get() == &original) return to[i].get();
    return nullptr;
}

template <class T>
std::vector<T*> Below(Element& e) {
    std::vector<T*> found;
    e.Owner().GetComponentsInChildren(found);
    return found;
}

// Takes e off the level at once; the object itself goes at the end of the frame.
void Remove(Element& e) {
    // Destruction waits for the end of the frame, but GenerateLevel goes on working with the piece
    // before that, so the element is detached first.
    e.GetTransform().SetParent(nullptr, false);
    e.Owner().GetWorld().Destroy(&e.Owner());
}

}  // namespace

void ElementAnalysis::Reflect(engine::Reflector& r) {
    r.Field("levelTemplate", levelTemplate);
    r.Field("groupPaths", groupPaths);
    r.Field("babyPatterns", babyPatterns);
    r.Field("colorPatterns", colorPatterns);
    r.Field("blockPatterns", blockPatterns);
    r.Field("obstaclePatterns", obstaclePatterns);
    r.Field("singlePatterns", singlePatterns);
    r.Field("megaKicker", megaKicker);
    r.Field("ELEMENT_DISTANCE", ELEMENT_DISTANCE);
}

namespace {
template <class T>
std::string FirstEmpty(std::string_view name, const std::vector<engine::Ref<T>>& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i]) return fmt::format("{}[{}]", name, i);
    return {};
}
}  // namespace

// Looks for empty entries, not empty lists: a list without templates passes here and comes to
// light when GenerateLevel draws from it.
std::string ElementAnalysis::UnusableTemplate() const {
    if (!levelTemplate) return "levelTemplate";
    if (!megaKicker) return "megaKicker";
    for (std::string field :
         {FirstEmpty("groupPaths", groupPaths), FirstEmpty("babyPatterns", babyPatterns),
          FirstEmpty("colorPatterns", colorPatterns), FirstEmpty("blockPatterns", blockPatterns),
          FirstEmpty("obstaclePatterns", obstaclePatterns), FirstEmpty("singlePatterns", singlePatterns)})
        if (!field.empty()) return field;
    return {};
}

template <class T>
T* ElementAnalysis::Draw(const std::vector<engine::Ref<T>>& list) {
    if (list.empty()) return nullptr;
    return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))].Get();
}

// With 5 templates and difficulty 0.5 the limit is index 2. With 4 it is 1.5, rounded to 2, and
// with 6 it is 2.5, also rounded to 2.
int ElementAnalysis::PickLimit(int count, float difficulty) {
    return engine::math::RoundToInt(engine::math::Lerp(0.f, static_cast<float>(count - 1), difficulty));
}

Element* ElementAnalysis::GetElement(int id, float difficulty) const {
    auto pick = [difficulty](const auto& list) -> Element* {
        if (list.empty()) return nullptr;
        const int m = PickLimit(static_cast<int>(list.size()), difficulty);
        // The + 1 makes index m itself reachable. Difficulty 0 allows just the first template, so
        // the lists have to run from easy to hard.
        return list[static_cast<std::size_t>(engine::Random::Range(0, m + 1))].Get();
    };
    switch (id) {
        case BABY: return pick(babyPatterns);
        case COLOR: return pick(colorPatterns);
        case BLOCK: return pick(blockPatterns);
        case OBSTACLE: return pick(obstaclePatterns);
        case SINGLE: return pick(singlePatterns);
        default: return nullptr;
    }
}

float ElementAnalysis::GetElementLength(Element& e) {
    if (!dynamic_cast<GroupElement*>(&e)) return SINGLE_LENGTH;
    bool any = false;
    float longest = 0;
    for (Element* member : Below<Element>(e)) {
        // The search can return the group itself, whose place on the road says nothing about its
        // length. Members at 3, 12 and 7 give 12; a group without members gives 0.
        if (member == &e) continue;
        if (!any || member->LocalPosition() > longest) longest = member->LocalPosition();
        any = true;
    }
    return longest;
}

float ElementAnalysis::GetTotalMinColor(Element& e) {
    if (!dynamic_cast<GroupElement*>(&e)) return 0;
    float need = 0;
    // Two walls whose smallest tiers are 1 and 2 demand 3 pickups.
    for (MaterialObstacle* wall : Below<MaterialObstacle>(e)) need += static_cast<float>(wall->MinValue());
    return need;
}

int ElementAnalysis::GetRescueCount(Element& e) {
    if (!dynamic_cast<GroupElement*>(&e)) return 0;
    return static_cast<int>(Below<BlobElement>(e).size());
}

Element* ElementAnalysis::CopyUnder(Element* templateElement, RoadCreator::GroupPath& piece) {
    if (!templateElement) return nullptr;
    engine::SceneObject* copy = engine::assets::Copy(templateElement->Owner(), &piece.GetTransform());
    return copy ? dynamic_cast<Element*>(Counterpart(*templateElement, *copy)) : nullptr;
}

void ElementAnalysis::Break(std::string rule) {
    engine::log::Error("ElementAnalysis: {}", rule);
    if (brokenRule_.empty()) brokenRule_ = std::move(rule);
}

::Level* ElementAnalysis::GenerateLevel(float difficulty) {
    // Cleared first, so BrokenRule() speaks of this run alone.
    brokenRule_.clear();
    ::Level* source = levelTemplate.Get();
    RoadCreator::GroupPath* road = Draw(groupPaths);
    if (!source || !road) {
        engine::log::Error("ElementAnalysis: a level template and a road template are needed to generate a level");
        return nullptr;
    }
    engine::SceneObject* levelObject = engine::assets::Copy(source->Owner());
    ::Level* level = levelObject ? dynamic_cast<::Level*>(Counterpart(*source, *levelObject)) : nullptr;
    engine::SceneObject* pieceObject =
        level ? engine::assets::Copy(road->Owner(), &levelObject->GetTransform()) : nullptr;
    auto* piece = pieceObject ? dynamic_cast<RoadCreator::GroupPath*>(Counterpart(*road, *pieceObject)) : nullptr;
    // Each copy above is made only if the one before succeeded, so this check covers them all. The
    // piece is a child of the level object, so destroying that object removes both.
    if (!piece) {
        engine::log::Error("ElementAnalysis: the level or road template could not be copied");
        if (levelObject) levelObject->GetWorld().Destroy(levelObject);
        return nullptr;
    }
    pieceObject->GetTransform().SetAsFirstSibling();
    piece->CreateRoad();

    std::vector<Element*> order;
    float total = 0;
    AddMaterialPasses(*piece, order, total);
    Fill(*piece, difficulty, order, total);
    Layout(order);
    // Placed after Layout and kept out of order, so it stays at the end: at 199.9 on a piece 200
    // long.
    if (Element* kicker = CopyUnder(megaKicker.Get(), *piece)) kicker->SetPosition(piece->Length() - KICKER_OFFSET);

    level->RandomTheme();
    piece->InitEditor();
    level->ValidateLevelPart();
    return level;
}

void ElementAnalysis::AddMaterialPasses(RoadCreator::GroupPath& piece, std::vector<Element*>& order, float& total) {
    // Gives 2 to 5 passes, as the upper bound is left out.
    const int passes = engine::Random::Range(2, 6);
    for (int pass = 0; pass < passes; ++pass) {
        Element* wall = CopyUnder(Draw(colorPatterns), piece);
        if (!wall) {
            Break("no material wall pattern to draw (colorPatterns is empty)");
            return;
        }
        // Everything goes in at the front, the wall before its pickups, so the runner meets the
        // pickups first and then the wall that needs them.
        order.insert(order.begin(), wall);
        total += GetElementLength(*wall) + ELEMENT_DISTANCE;

        const float need = GetTotalMinColor(*wall);
        if (need <= 0) continue;
        int rescue = 0;
        // A demand of 3 with patterns of 2 pickups takes two draws. An empty list or reaching
        // MAX_RESCUE_DRAWS yields no pattern, which ends this wall's loop but not the remaining
        // passes.
        for (int draws = 0; rescue < need; ++draws) {
            Element* pickups = draws < MAX_RESCUE_DRAWS ? CopyUnder(Draw(babyPatterns), piece) : nullptr;
            if (!pickups) {
                Break(fmt::format("no pickup pattern covers a wall's demand of {}", need));
                break;
            }
            order.insert(order.begin(), pickups);
            rescue += GetRescueCount(*pickups);
            total += GetElementLength(*pickups) + ELEMENT_DISTANCE;
        }
    }
}

void ElementAnalysis::Fill(RoadCreator::GroupPath& piece, float difficulty, std::vector<Element*>& order,
                           float& total) {
    // The weights' indexes are the ListId numbers GetElement takes.
    const framework::RandomPercent picker(kFillWeights);
    while (total < piece.Length() - FILL_MARGIN) {
        Element* e = CopyUnder(GetElement(picker.RandomValue(), difficulty), piece);
        if (!e) {
            Break("a template list to fill the piece from is empty");
            return;
        }
        total += GetElementLength(*e) + ELEMENT_DISTANCE;
        // On a piece of 200 with total at 155, a pattern of length 45 plus the gap of 5 makes 205,
        // so it is taken off again and the fill ends.
        if (total > piece.Length()) {
            Remove(*e);
            return;
        }
        // The + 1 allows the slot after the last pattern. Inserting can separate pickups from
        // their wall but never puts them behind it.
        order.insert(order.begin() + engine::Random::Range(0, static_cast<int>(order.size()) + 1), e);
    }
}

// Starts each pattern one gap after the end of the last: lengths 8 and 12 with a gap of 5 put
// three patterns at 20, 33 and 50. Sibling indexes follow the same order.
void ElementAnalysis::Layout(const std::vector<Element*>& order) {
    float p = LAYOUT_START;
    for (std::size_t i = 0; i < order.size(); ++i) {
        Element& e = *order[i];
        e.GetTransform().SetSiblingIndex(static_cast<int>(i));
        e.SetPosition(p);
        p += GetElementLength(e) + ELEMENT_DISTANCE;
    }
}

}  // namespace Jellomo
