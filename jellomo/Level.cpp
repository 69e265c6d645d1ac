/*
 * Moves the character along a chain of level parts by distance travelled. Init builds the chain
 * and must run before the first frame, since DoFrame does nothing without a current part. Each
 * DoFrame adds speed times frame time to travelDistance, then either places the character on the
 * current part or steps to the next one. iPath selects the part, and travelDistance is measured
 * from that part's start.
 */
#include "jellomo/Level.h"

#include "jellomo/Character.h"
#include "jellomo/Gameplay.h"
#include "jellomo/LevelParts.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Clock.h"

namespace {
constexpr float kNearFogTime = 4;
}

void Level::Reflect(engine::Reflector& r) { r.Field("theme", theme); }

void Level::Init() {
    totalPartTravelDistance = 0;
    length_ = 0;
    // The finish line has to exist before the parts are collected, and as the last sibling, so
    // that it ends the chain.
    AppendFinishLine();
    ValidateLevelPart();
    for (const auto& ref : levelParts) {
        LevelPart* part = ref.Get();
        if (!part) continue;
        part->Init();
        if (part->TypeName() != Jellomo::FinishLine::kTypeName) length_ += part->Length();
    }
    iPath = 0;
    // Starts with scenery on for the first two parts only; SwitchPart then moves this window
    // along.
    for (std::size_t i = 0; i < levelParts.size(); ++i)
        if (LevelPart* part = levelParts[i].Get()) part->SetActiveEnvironment(i < 2);
}

void Level::AppendFinishLine() {
    const engine::assets::Prefab* prefab = engine::assets::Resources::LoadPrefab(FINISH_LINE_RESOURCE);
    if (!prefab) return;
    if (engine::SceneObject* finish = engine::assets::Instantiate(*prefab, &GetTransform()))
        finish->GetTransform().SetAsLastSibling();
}

void Level::ValidateLevelPart() {
    std::vector<LevelPart*> found;
    Owner().GetComponentsInChildren(found);
    levelParts.assign(found.begin(), found.end());
    track::ChainParts(found);
    RefreshEnvironment();
}

void Level::RefreshEnvironment() {
    std::vector<EnvironmentPart*> found;
    Owner().GetComponentsInChildren(found, true);
    environmentParts.assign(found.begin(), found.end());
    for (EnvironmentPart* part : found) part->ActiveTheme(theme);
}

// Changes only the field; the scenery takes the new theme at the next RefreshEnvironment, which
// ValidateLevelPart also calls.
void Level::RandomTheme() { theme = track::RandomTheme(); }

LevelPart* Level::CurrentPart() const {
    // An empty list must leave here, because the clamp needs last to be at least 0. The clamp also
    // keeps a part available once iPath has stepped past the end.
    if (levelParts.empty()) return nullptr;
    const int last = static_cast<int>(levelParts.size()) - 1;
    return levelParts[static_cast<std::size_t>(std::clamp(iPath, 0, last))].Get();
}

float Level::Width() const {
    const LevelPart* part = CurrentPart();
    return part ? part->Width : 3.f;
}

float Level::TravelTime() const {
    const LevelPart* part = CurrentPart();
    return part ? travelDistance / part->Length() : 0.f;
}

void Level::DoFrame() {
    Jellomo::Gameplay* game = Jellomo::Gameplay::Instance();
    LevelPart* part = CurrentPart();
    if (!game || !part) return;
    travelDistance += engine::Time::SmoothDelta() * game->Speed();
    // Overshoot is dropped: on a part of length 10, going from 9.9 to 10.2 switches parts, and the
    // next one starts at 0, not 0.2.
    if (travelDistance <= part->Length()) PlaceCharacter();
    else SwitchPart();
}

void Level::PlaceCharacter() {
    const Jellomo::Gameplay* game = Jellomo::Gameplay::Instance();
    Jellomo::Character* character = game ? game->Character() : nullptr;
    LevelPart* part = CurrentPart();
    if (!character || !part) return;
    const float t = travelDistance / part->Length();
    character->GetTransform().SetRotation(part->GetDirectionAtTime(t));
    character->GetTransform().SetPosition(part->GetPointAtTime(t));
}

void Level::SwitchPart() {
    Jellomo::Gameplay* game = Jellomo::Gameplay::Instance();
    LevelPart* old = CurrentPart();
    // Adds the full length rather than the distance covered, so the global distance leaves out the
    // dropped overshoot.
    totalPartTravelDistance += old->Length();
    travelDistance = 0;
    old->Exit();
    ++iPath;
    LevelPart* current = CurrentPart();
    current->Enter();
    current->SetActiveEnvironment(true);
    if (LevelPart* next = current->Next.Get()) next->SetActiveEnvironment(true);
    if (LevelPart* back = current->Backward.Get()) back->SetActiveEnvironment(false);
    game->SetSpeed(current->Speed());
    const int count = static_cast<int>(levelParts.size());
    if (iPath >= count) {
        game->Win();
        return;
    }
    // With 5 parts this holds at index 3, the last but one, so the fog change starts once, before
    // the final part.
    if (iPath == count - 2)
        Jellomo::MoveFogTowards(Jellomo::GameConstanst::FogStartDistanceNear,
                                Jellomo::GameConstanst::FogEndDistanceNear, kNearFogTime, this);
}

void Level::ThrowBack(float distance) {
    travelDistance -= distance;
    PlaceCharacter();
}
