#include "stiltano/tools/GenerateLevels.h"

#include "stiltano/Items.h"
#include "stiltano/Register.h"

#include "track/Road.h"

#include "engine/app/Games.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/TextMesh.h"
#include "engine/storage/Json.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

namespace Stiltano {
namespace {

constexpr std::string_view ROAD_PART = "Authoring/Stilt/RoadPart";
constexpr std::string_view FINISH_PART = "Authoring/Stilt/FinishPart";
constexpr std::string_view RUNNER = "StiltElements/Runner";
constexpr float SCENERY_LENGTH = 55;  // the road part template's scenery covers this much road
constexpr float ROAD_START = -10;
constexpr float FINISH_PART_LENGTH = 105;
constexpr float LANE = 2.5f;
constexpr float HALF_WIDTH = 5;
// The last stretch before the finish line holds nothing that takes away, only the final gate
// pair: a runner a hazard kills has done dying (0.45 s, 5.4 units at jump speed) before it meets
// those gates, let alone the finish.
constexpr float FINISH_CLEAR = 14;
constexpr float LAST_GATES = 8;  // the final gate pair, before the finish line
constexpr int OPENING_ROW = -1;

std::string LevelResource(int level) { return "StiltLevels/Level" + std::to_string(level); }

// One piece of road: where it starts along the level, how long it is, and its hill (0 for flat).
struct Piece {
    float z, length, hill;
};

// The road's height at z along the level, from the pieces' centre lines.
struct Profile {
    std::vector<std::pair<float, float>> points;  // (z, y), increasing z
    // Interpolates in a straight line between the two points around z: with (10, 0) and (20, 2), z
    // = 15 gives 1. Before the first point or past the last it holds that end's height, and with
    // no points it gives 0. The binary search needs the points sorted by z.
    float HeightAt(float z) const {
        if (points.empty()) return 0;
        auto it = std::lower_bound(points.begin(), points.end(), z, [](const auto& p, float v) { return p.first < v; });
        if (it == points.begin()) return it->second;
        if (it == points.end()) return points.back().second;
        const auto& [z1, y1] = *it;
        const auto& [z0, y0] = *(it - 1);
        // Here z0 < z <= z1, so the gap is above zero but can be tiny where two pieces meet; below
        // 1e-5 the later point's height is taken instead of dividing by it.
        return z1 - z0 < 1e-5f ? y1 : y0 + (y1 - y0) * (z - z0) / (z1 - z0);
    }
};

// What the builder takes from a template it places: a component on its root or below it.
struct TemplateNeed {
    std::string_view path;
    std::string_view component;
    bool (*has)(engine::SceneObject& instance);
};

template <class T>
bool OnRoot(engine::SceneObject& o) {
    return o.GetComponent<T>() != nullptr;
}
template <class T>
bool Below(engine::SceneObject& o) {
    return o.GetComponentInChildren<T>(true) != nullptr;
}
bool Readable(engine::SceneObject&) { return true; }

template <class T>
constexpr TemplateNeed Own(std::string_view path) {
    return {path, T::kTypeName, OnRoot<T>};
}
template <class T>
constexpr TemplateNeed Inside(std::string_view path) {
    return {path, T::kTypeName, Below<T>};
}

const TemplateNeed kTemplateNeeds[] = {
    Own<RoadCreatorST::SolidRoad>(ROAD_PART),   Own<RoadCreatorST::SolidRoad>(FINISH_PART),
    {"StiltElements/FinishLine", {}, Readable}, {RUNNER, {}, Readable},
    Own<TallGate>("StiltElements/TallGate"),    Own<WeightGate>("StiltElements/WeightGate"),
    Own<Scaler>("StiltElements/Scaler"),        Inside<Bomb>("StiltElements/Bomb"),
    Inside<Cutter>("StiltElements/Cutter"),     Inside<Barrier>("StiltElements/Barrier"),
    Inside<Cutter>("StiltElements/Spinner"),    Own<Spin>("StiltElements/Spinner"),
    Inside<Bomb>("StiltElements/PatrolBomb"),   Own<Patrol>("StiltElements/PatrolBomb"),
    {"StiltElements/Gem", {}, Readable},        {"StiltElements/Kicker", {}, Readable},
};

// Every template the builder places can be read and holds what the builder sets on it; else
// *error names the first file that doesn't.
bool CheckTemplates(std::string* error) {
    engine::World& world = engine::World::Current();
    engine::SceneObject* holder = world.CreateObject("TemplateCheck");
    holder->SetActive(false);
    std::string fault;
    for (const TemplateNeed& need : kTemplateNeeds) {
        const engine::assets::Prefab* prefab = engine::assets::Resources::LoadPrefab(need.path);
        engine::SceneObject* instance =
            prefab ? engine::assets::Instantiate(*prefab, &holder->GetTransform()) : nullptr;
        if (!instance) fault = fmt::format("the template '{}' is missing or unreadable", need.path);
        else if (!need.has(*instance))
            fault = fmt::format("{}.json: the template holds no {}", need.path, need.component);
        if (!fault.empty()) break;
    }
    world.Destroy(holder);
    if (!fault.empty() && error) *error = fault;
    return fault.empty();
}

class LevelBuilder {
public:
    LevelBuilder(int number, std::uint32_t seed) : number_(number), difficulty_(StiltLevelDifficulty(number)) {
        // This seeds the engine's shared source, not one of the builder's own, so anything else
        // that draws between here and the end of Build would change the level.
        engine::Random::Seed(StiltLevelSeed(seed, number));
    }

    // The level is built below an inactive holder, so that nothing in it starts: what it holds is
    // what the templates and this builder give it, whatever the player's saved skin.
    engine::SceneObject* Build(std::string* error) {
        engine::SceneObject* holder = world().CreateObject("Builder");
        holder->SetActive(false);
        root_ = world().CreateObject("Level" + std::to_string(number_), &holder->GetTransform());
        finishZ_ = 96 + 6.f * static_cast<float>(number_);
        if (!BuildRoad(error)) return nullptr;
        items_ = world().CreateObject("Items", &root_->GetTransform());
        LayOutRows();
        if (!Place("StiltElements/FinishLine", "FinishLine", {0, HeightAt(finishZ_), finishZ_}, root_, error))
            return nullptr;
        if (!Place(RUNNER, "Runner", {0, 0, 2}, root_, error)) return nullptr;
        return root_;
    }

private:
    static engine::World& world() { return engine::World::Current(); }
    float Draw(float low, float high) { return engine::Random::Range(low, high); }
    // Callers index arrays with the result, so they rely on it staying within 0 to count - 1.
    int Pick(int count) { return engine::Random::Range(0, count); }
    bool Chance(float p) { return engine::Random::Value() < p; }
    float HeightAt(float z) const { return profile_.HeightAt(z); }

    // ---- road ----

    bool BuildRoad(std::string* error) {
        engine::SceneObject* road = world().CreateObject("Road", &root_->GetTransform());
        auto* component = road->AddComponent<RoadCreatorST::Road>();
        // Five themes take turns by level number: level 4 gets theme 4, level 5 theme 0.
        component->theme = static_cast<RoadCreatorST::EnvironmentTheme>(number_ % 5);
        // Flat start, then pieces of 30 to 45; from level 3 on every other piece is a hill.
        std::vector<Piece> pieces;
        float z = ROAD_START;
        int index = 0;
        // The last piece is cut to end at finishZ_; the margin of 1 keeps rounding in the sum of
        // lengths from adding a sliver of road.
        while (z < finishZ_ - 1) {
            const float left = finishZ_ - z;
            // The first piece runs from -10 to 16, so the runner at 2 and the opening gems at 8 to
            // 13 are on flat road, and the first row at 18 comes just after it.
            float length = index == 0 ? 26 : std::min(left, Draw(30, 45));
            // A remainder under 12 joins this piece instead of becoming a stub: with 40 left and
            // 32 drawn, the 8 over make it 40 long. A piece can therefore reach almost 57.
            if (left - length < 12) length = left;
            // Odd indexes only, so the first piece is flat and no two hills touch. A short last
            // piece stays flat too, which keeps the climb, a quarter of the length, at 6 or more.
            const bool hill = number_ >= 3 && index % 2 == 1 && length >= 24;
            // Hills are 1.5 to 2.5 high at the lowest difficulty and 1.5 to 4 at the highest. Flat
            // pieces make no draw for height.
            pieces.push_back({z, length, hill ? Draw(1.5f, 2.5f + 1.5f * difficulty_) : 0});
            z += length;
            ++index;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (!BuildPiece(*road, "Part" + std::to_string(i), pieces[i], ROAD_PART, error)) return false;
        // The finish part starts where the last piece ends and adds flat points to the profile, so
        // heights are known at the finish line and beyond it.
        return BuildPiece(*road, "FinishPart", {finishZ_, FINISH_PART_LENGTH, 0}, FINISH_PART, error);
    }

    bool BuildPiece(engine::SceneObject& road, const std::string& name, const Piece& piece, std::string_view path,
                    std::string* error) {
        engine::SceneObject* part = Place(path, name, {0, 0, piece.z}, &road, error);
        if (!part) return false;
        auto* solid = part->GetComponent<RoadCreatorST::SolidRoad>();
        const float l = piece.length;
        if (piece.hill > 0) {
            solid->points = {{0, 0, 0},        {0, 0, l * 0.2f}, {0, piece.hill, l * 0.45f}, {0, piece.hill, l * 0.55f},
                             {0, 0, l * 0.8f}, {0, 0, l}};
            solid->turnCurvePercent = 0.45f;
        } else {
            solid->points = {{0, 0, 0}, {0, 0, l}};
        }
        track::CentreLine line;
        line.Build(solid->points, solid->turnCurvePercent);
        for (engine::Vec3 p : line.evenlySpacedPoints) profile_.points.emplace_back(piece.z + p.z, p.y);
        std::sort(profile_.points.begin(), profile_.points.end());

        engine::Transform& t = part->GetTransform();
        if (engine::Transform* ground = t.Find("Ground")) Ground(ground->Owner(), line, l, piece.hill > 0);
        for (const char* rail : {"RailLeft", "RailRight"})
            if (engine::Transform* r = t.Find(rail)) {
                engine::Vec3 s = r->LocalScale();
                r->SetLocalScale({s.x, s.y, l});
                const engine::Vec3 p = r->LocalPosition();
                r->SetLocalPosition({p.x, p.y, l / 2});
                r->Owner().SetActive(piece.hill == 0);
            }
        if (engine::Transform* scenery = t.Find("Scenery")) scenery->SetLocalScale({1, 1, l / SCENERY_LENGTH});
        return true;
    }

    // The ground the runner walks on: a box on flat road, the road's top surface on a hill.
    static void Ground(engine::SceneObject& ground, const track::CentreLine& line, float length, bool hill) {
        if (!hill) {
            auto* box = ground.AddComponent<engine::BoxCollider>();
            // The box is 2 thick with its centre at -1, which puts its top exactly at the road's
            // height of 0.
            box->SetCenter({0, -1, length / 2});
            box->SetSize({2 * HALF_WIDTH, 2, length});
            return;
        }
        std::vector<engine::Vec3> vertices;
        std::vector<int> indices;
        // Every centre line point adds a left and a right vertex, and from the second point on two
        // triangles join the new pair to the one before.
        for (std::size_t i = 0; i < line.evenlySpacedPoints.size(); ++i) {
            const engine::Vec3 p = line.evenlySpacedPoints[i];
            vertices.push_back({-HALF_WIDTH, p.y, p.z});
            vertices.push_back({HALF_WIDTH, p.y, p.z});
            if (i == 0) continue;
            // Index of this point's left vertex. For i = 1 it is 2, giving the triangles 0, 2, 1
            // and 1, 2, 3; both are wound alike, with the cross product of their edges pointing
            // up.
            const int b = static_cast<int>(2 * i);
            indices.insert(indices.end(), {b - 2, b, b - 1, b - 1, b, b + 1});
        }
        ground.AddComponent<engine::MeshCollider>()->SetMesh(std::move(vertices), std::move(indices));
    }

    // ---- items ----

    // A copy of the template at path, named and placed below parent.
    engine::SceneObject* Place(std::string_view path, const std::string& name, engine::Vec3 at,
                               engine::SceneObject* parent, std::string* error) {
        const engine::assets::Prefab* prefab = engine::assets::Resources::LoadPrefab(path);
        engine::SceneObject* object = prefab ? engine::assets::Instantiate(*prefab, &parent->GetTransform()) : nullptr;
        if (!object) {
            if (error) *error = fmt::format("the template '{}' is missing or unreadable", path);
            return nullptr;
        }
        object->SetName(name);
        object->GetTransform().SetLocalPosition(at);
        return object;
    }

    // The running number keeps names distinct and in the order of placing, even for equal
    // formulas: the level's first item is "00 Gem +0 8". The height comes from the profile, so the
    // road must be built before any item.
    engine::SceneObject* Item(std::string_view kind, const std::string& label, float x, float z) {
        // "/" separates the steps of object paths: names show it as ":", as the gates' labels do.
        std::string name = fmt::format("{:02d} {} {}", count_++, kind, label);
        std::replace(name.begin(), name.end(), '/', ':');
        return Place(fmt::format("StiltElements/{}", kind), name, {x, HeightAt(z), z}, items_, nullptr);
    }

    // An item with no text mesh below it is left as it is.
    static void Label(engine::SceneObject& item, const std::string& text) {
        if (auto* label = item.GetComponentInChildren<engine::TextMesh>(true)) label->SetText(text);
    }

    void Gate(bool tall, const std::string& formula, float x, float z) {
        engine::SceneObject* o = Item(tall ? "TallGate" : "WeightGate", formula, x, z);
        if (!o) return;
        FormulaGate* gate =
            tall ? static_cast<FormulaGate*>(o->GetComponent<TallGate>()) : o->GetComponent<WeightGate>();
        gate->calculation = formula;
        gate->ShowFormula();
    }
    void Scaler(const std::string& tall, const std::string& weight, float x, float z) {
        engine::SceneObject* o = Item("Scaler", tall + " " + weight, x, z);
        if (!o) return;
        auto* s = o->GetComponent<Stiltano::Scaler>();
        s->calculationTall = tall;
        s->calculationWeight = weight;
        Label(*o, tall);
    }
    template <class T>
    void Hazard(std::string_view kind, const std::string& formula, float x, float z) {
        engine::SceneObject* o = Item(kind, formula, x, z);
        if (!o) return;
        o->GetComponentInChildren<T>(true)->calculation = formula;
        Label(*o, formula);
    }
    void Spinner(const std::string& formula, float z, float time) {
        engine::SceneObject* o = Item("Spinner", formula, 0, z);
        if (!o) return;
        o->GetComponentInChildren<Cutter>(true)->calculation = formula;
        o->GetComponent<Spin>()->time = time;
        Label(*o, formula);
    }
    void PatrolBomb(const std::string& formula, float z, float time, float delay) {
        engine::SceneObject* o = Item("PatrolBomb", formula, 0, z);
        if (!o) return;
        o->GetComponentInChildren<Bomb>(true)->calculation = formula;
        auto* patrol = o->GetComponent<Patrol>();
        patrol->time = time;
        patrol->delay = delay;
        Label(*o, formula);
    }
    void Gems(float x, float z, int count) {
        for (int i = 0; i < count; ++i)
            Item("Gem", fmt::format("{:+.0f} {:.0f}", x, z + 2.5f * i), x, z + 2.5f * static_cast<float>(i));
    }
    void Kicker(float x, float z) { Item("Kicker", "", x, z); }

    // ---- rows ----

    std::string Good(bool strong) {
        static const char* mild[] = {"+10", "+15", "+20"};
        static const char* big[] = {"+25", "+30", "*2"};
        return strong ? big[Pick(3)] : mild[Pick(3)];
    }
    std::string Bad() {
        static const char* harm[] = {"-5", "-10", "-15", "/2", "-20", "/3"};
        // Difficulty opens the list from the left: at 0 only "-5" and "-10" can be drawn, at 0.5
        // the first four, at 1 all six. The min below keeps the index inside the array.
        const int reach = 2 + static_cast<int>(difficulty_ * 4);
        return harm[Pick(std::min(reach, 6))];
    }
    float Side() { return Chance(0.5f) ? -LANE : LANE; }

    void LayOutRows() {
        Gems(0, 8, 3);
        float z = 18;
        int row = 0;
        const float spacing = 12 - 3.5f * difficulty_;
        while (z < finishZ_ - FINISH_CLEAR) {
            const int kind = RowKind(row);
            if (z + HazardReach(kind) > finishZ_ - FINISH_CLEAR) break;
            RowAt(kind, z);
            z += spacing + Draw(-1, 1.5f);
            ++row;
        }
        // The last row before the finish: a strong gate beside a fair one, worth going for.
        const float side = Side();
        Gate(Chance(0.5f), "*2", side, finishZ_ - LAST_GATES);
        Gate(Chance(0.5f), "+10", -side, finishZ_ - LAST_GATES);
    }

    int RowKind(int row) {
        if (row == 0) return OPENING_ROW;
        std::vector<int> kinds = {0, 0, 1, 2};
        if (row >= 2) kinds.push_back(3);
        if (difficulty_ >= 0.1f) kinds.push_back(4);
        if (difficulty_ >= 0.25f) kinds.push_back(5);
        if (difficulty_ >= 0.35f) kinds.push_back(6);
        if (row >= 3) kinds.push_back(7);
        return kinds[static_cast<std::size_t>(Pick(static_cast<int>(kinds.size())))];
    }

    // How far past its z a row of this kind reaches with what takes away: the hazard's place in
    // the row plus its trigger's half depth along the road; a spinning bar sweeps its half length.
    static float HazardReach(int kind) {
        switch (kind) {
            case 1:
            case 5: return 0.8f;       // a bomb
            case 4: return 2 + 4.25f;  // the bar's far corner, 8.4 by 0.5, turning about z + 2
            case 6: return 6 + 0.8f;   // the bombs beside the jump's landing
            default: return 0.3f;      // gates, blades and walls
        }
    }

    void RowAt(int kind, float z) {
        // The first row can kill a runner at its starting size: a gate that halves it.
        if (kind == OPENING_ROW) {
            const float side = Side();
            const bool tall = Chance(0.5f);
            Gate(tall, "+20", side, z);
            Gate(tall, tall ? "/2" : "-20", -side, z);
            Gems(side, z + 3, 2);
            return;
        }
        const float side = Side();
        switch (kind) {
            case 0: {  // two gates: one grows, one shrinks
                Gate(Chance(0.5f), Good(Chance(0.3f)), side, z);
                Gate(Chance(0.5f), Bad(), -side, z);
                Gems(side, z + 3, 2);
                break;
            }
            case 1: {  // a potion beside a bomb
                Scaler(Good(false), Good(false), side, z);
                Hazard<Bomb>("Bomb", Chance(0.5f) ? "-20" : "-15", -side, z);
                break;
            }
            case 2: {  // a blade across one side, gems on the other
                Hazard<Cutter>("Cutter", Chance(0.5f) ? "-10" : "-15", side, z);
                Gems(-side, z - 2, 3);
                break;
            }
            case 3: {  // a wall across one side, a gate on the other
                Hazard<Barrier>("Barrier", Chance(0.5f) ? "-10" : "-5", side, z);
                Gate(Chance(0.5f), Good(false), -side, z);
                break;
            }
            case 4: {  // a spinning bar
                Spinner(difficulty_ > 0.6f ? "-15" : "-10", z + 2, 3.6f - 0.8f * difficulty_);
                break;
            }
            case 5: {  // a bomb sliding across the road
                PatrolBomb("-20", z, 1.4f - 0.5f * difficulty_, Draw(0, 0.8f));
                break;
            }
            case 6: {  // a jump pad in the middle, bombs either side of its landing
                Kicker(0, z);
                Hazard<Bomb>("Bomb", "-20", -LANE - 1, z + 6);
                Hazard<Bomb>("Bomb", "-20", LANE + 1, z + 6);
                Gems(0, z + 5, 2);
                break;
            }
            case 7: {  // two gates that both take away: the lesser harm, or between them
                Gate(true, "-5", side, z);
                Gate(false, Bad(), -side, z);
                Gems(0, z + 2, 2);
                break;
            }
        }
    }

    int number_;
    float difficulty_;
    float finishZ_ = 0;
    int count_ = 0;
    // Filled piece by piece while the road is built, and read by everything placed afterwards.
    Profile profile_;
    engine::SceneObject* root_ = nullptr;
    engine::SceneObject* items_ = nullptr;
};

}  // namespace

float StiltLevelDifficulty(int level) {
    // Converted before dividing, as whole numbers would give 0 for all but the last level; level 8
    // gives 7 / 14 = 0.5.
    return static_cast<float>(level - FIRST_STILT_LEVEL) / static_cast<float>(LAST_STILT_LEVEL - FIRST_STILT_LEVEL);
}

// Unsigned, so a large seed wraps round harmlessly. Seed 1 and level 3 give 7922; neighbouring
// seeds lie 7919 apart, so their 15 levels don't share values.
std::uint32_t StiltLevelSeed(std::uint32_t seed, int level) { return seed * 7919u + static_cast<std::uint32_t>(level); }

engine::SceneObject* BuildStiltLevel(int level, std::uint32_t seed, std::string* error) {
    RegisterContentComponents();
    if (!CheckTemplates(error)) return nullptr;
    LevelBuilder builder(level, seed);
    return builder.Build(error);
}

namespace {

// Builds level n and keeps its template tree: nothing, with *error set, when it can't be built.
std::optional<engine::JsonNode> StiltLevelTree(int n, std::uint32_t seed, std::string* summary, std::string* error) {
    engine::World world;
    engine::SceneObject* level = BuildStiltLevel(n, seed, error);
    if (!level) return std::nullopt;
    *summary = fmt::format("difficulty {:.3f}, {} items", StiltLevelDifficulty(n),
                           level->GetTransform().Find("Items")->ChildCount());
    return engine::assets::PrefabTree(*level, LevelResource(n));
}

}  // namespace

int GenerateStiltLevels(int first, int last, std::uint32_t seed, std::ostream& out, std::ostream& err,
                        const engine::app::LevelTrial& trial) {
    if (first < FIRST_STILT_LEVEL || last > LAST_STILT_LEVEL || first > last) {
        err << "twinrun: stilt levels are numbered " << FIRST_STILT_LEVEL << " to " << LAST_STILT_LEVEL << '\n';
        return 2;
    }
    for (int n = first; n <= last; ++n) {
        std::string summary, error;
        std::optional<engine::JsonNode> tree = StiltLevelTree(n, seed, &summary, &error);
        if (!tree) {
            err << "twinrun: stilt level " << n << ": " << error << '\n';
            return 1;
        }
        const std::string resource = LevelResource(n);
        if (trial) {
            engine::assets::Resources::Replace(resource, *tree);
            if (const std::string lost = trial(kGameName, n); !lost.empty()) {
                // The stored level comes back for whatever loads it next.
                engine::assets::Resources::Clear();
                err << "twinrun: stilt level " << n << ": " << lost << "; nothing was saved\n";
                return 1;
            }
        }
        if (!engine::assets::SavePrefabTree(std::move(*tree), resource)) {
            err << "twinrun: " << resource << " could not be saved\n";
            return 1;
        }
        out << resource << ": " << summary << '\n';
    }
    return 0;
}

void RegisterLevelGenerator(engine::app::LevelTrial trial) {
    engine::app::SetLevelGenerator("stilt", [trial = std::move(trial)](int first, int last, std::uint32_t seed,
                                                                       std::ostream& out, std::ostream& err) {
        return GenerateStiltLevels(first, last, seed, out, err, trial);
    });
}

}  // namespace Stiltano
