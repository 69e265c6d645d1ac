#pragma once
// A level generator built in code: its templates below an inactive holder (straight road
// pieces, groups of marker elements at chosen distances, material walls, pickups), and helpers
// to read back what a generated piece holds in layout order.
#include "jellomo/Blob.h"
#include "jellomo/Level.h"
#include "jellomo/Register.h"
#include "jellomo/elements/Boosters.h"
#include "jellomo/elements/Obstacles.h"
#include "jellomo/tools/ElementAnalysis.h"

#include "framework/Register.h"
#include "track/Register.h"

#include "engine/app/RegisterAll.h"
#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace gentest {

using namespace engine;
using Jellomo::BlobElement;
using Jellomo::Element;
using Jellomo::ElementAnalysis;
using Jellomo::GroupElement;
using Jellomo::Kicker;
using Jellomo::MaterialObstacle;

// An element with no behaviour, to give patterns their lengths.
class Marker : public Element {
    TWINRUN_COMPONENT("Test.GeneratorMarker", Element)
public:
    void Init() override {}
    void OnHit(Jellomo::IPlayerCollider&) override {}
};

inline void RegisterTypes() {
    RegisterAllComponents();
    framework::RegisterComponents();
    track::RegisterTrackComponents();
    Jellomo::RegisterComponents();
    ComponentRegistry::Instance().Add<Marker>();
}

struct GeneratorFixture : ::testing::Test {
    GeneratorFixture() {
        RegisterTypes();
        assets::Resources::Clear();
        Random::Seed(7);
        templates = world.CreateObject("Templates");
        templates->SetActive(false);
        tool = world.CreateObject("Generator")->AddComponent<ElementAnalysis>();
        tool->levelTemplate = world.CreateObject("Level", &templates->GetTransform())->AddComponent<Level>();
        tool->groupPaths = {Road(200)};
        tool->megaKicker = world.CreateObject("MegaKicker", &templates->GetTransform())->AddComponent<Kicker>();
    }
    ~GeneratorFixture() override { assets::Resources::Clear(); }

    SceneObject* Object(const std::string& name, SceneObject* parent) {
        return world.CreateObject(name, &(parent ? parent : templates)->GetTransform());
    }
    // A straight piece whose centre line is `length` long (points 0.5 apart, counted, not gapped).
    RoadCreator::GroupPath* Road(float length, SceneObject* parent = nullptr) {
        auto* road = Object("Road", parent)->AddComponent<RoadCreator::GroupPath>();
        road->points = {Vec3(0), Vec3(0, 0, length - 0.5f)};
        return road;
    }
    // A group of markers at these distances.
    GroupElement* Group(const std::string& name, std::initializer_list<float> members, SceneObject* parent = nullptr) {
        SceneObject* root = Object(name, parent);
        auto* group = root->AddComponent<GroupElement>();
        int i = 0;
        for (float at : members) Object("Member" + std::to_string(i++), root)->AddComponent<Marker>()->SetPosition(at);
        return group;
    }
    Marker* Single(const std::string& name, SceneObject* parent = nullptr) {
        return Object(name, parent)->AddComponent<Marker>();
    }
    MaterialObstacle* Wall(SceneObject& group, std::vector<int> values, float at = 0) {
        auto* wall = Object("Wall", &group)->AddComponent<MaterialObstacle>();
        wall->values = std::move(values);
        wall->SetPosition(at);
        return wall;
    }
    void Pickups(SceneObject& group, int count) {
        for (int i = 0; i < count; ++i)
            Object("Pickup" + std::to_string(i), &group)->AddComponent<BlobElement>()->SetPosition(3.f * i);
    }
    // The same pattern in the three lists the fill draws from.
    void FillWith(GroupElement* pattern) {
        tool->blockPatterns = {pattern};
        tool->obstaclePatterns = {pattern};
        tool->singlePatterns = {pattern};
    }

    // The generated level's road piece.
    static RoadCreator::GroupPath* Piece(Level& level) {
        return level.Owner().GetComponentInChildren<RoadCreator::GroupPath>();
    }
    // Elements standing directly below the piece, in sibling order (the closing jump pad last).
    static std::vector<Element*> LaidOut(RoadCreator::GroupPath& piece) {
        std::vector<Element*> out;
        for (Transform* child : piece.GetTransform().Children())
            if (auto* e = child->Owner().GetComponent<Element>()) out.push_back(e);
        return out;
    }
    static std::vector<std::string> Names(const std::vector<Element*>& elements) {
        std::vector<std::string> out;
        for (const Element* e : elements) out.push_back(e->Owner().Name());
        return out;
    }

    World world;
    SceneObject* templates = nullptr;
    ElementAnalysis* tool = nullptr;
};

}  // namespace gentest
