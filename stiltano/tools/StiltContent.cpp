/*
 * Writes the stilt game's authored content from code: the element templates, the runner, its skins
 * and a preview picture for each skin. WriteContent is the entry; it calls one function per
 * template, and each of those puts together a JSON tree from small helpers that all end in Build.
 * Components refer to other objects by path from the template's root, so a node's name and the
 * strings that mention it must change together. Several sizes here are also relied on by the level
 * generator, which places copies of these templates and overwrites their formulas and timings.
 */
#include "stiltano/tools/StiltContent.h"

#include "framework/Constants.h"

#include "engine/assets/Image.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Content.h"
#include "engine/storage/Json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Stiltano {
namespace {

using engine::JsonNode;

constexpr int kPlayerLayer = framework::GameConstanst::Player;
// Given to the parts that carry solid colliders and rigid bodies of their own: the cut-off piece
// and the runner's head.
constexpr int kRagdollLayer = 13;
// Matches the half width the level generator gives the ground (5), so the runner's limits and the
// road it walks on agree. Change both together.
constexpr int kRoadHalfWidth = 5;

// Colours are red, green, blue, alpha from 0 to 1.
const JsonNode kWhite = JsonNode::array({1, 1, 1, 1});
const JsonNode kRed = JsonNode::array({1, 0.22, 0.25, 1});
const JsonNode kBlue = JsonNode::array({0.2, 0.55, 1, 1});
const JsonNode kGold = JsonNode::array({1, 0.8, 0.15, 1});

// Makes an array whatever the items are. A plain brace list won't do everywhere, since a list made
// up of pairs that each start with a string becomes an object, which is what Build's first line
// relies on.
JsonNode A(std::initializer_list<JsonNode> items) {
    JsonNode out = JsonNode::array();
    for (const JsonNode& item : items) out.push_back(item);
    return out;
}

// --- building blocks ---

struct Obj {
    // A null node, an empty string or list, and a layer of -1 all mean "not given". Callers fill
    // this with designated initialisers, which must follow the order of declaration, so moving a
    // field here breaks calls that name it.
    std::string name = {};
    JsonNode position = nullptr, rotation = nullptr, scale = nullptr;
    JsonNode components = JsonNode::array();
    JsonNode children = JsonNode::array();
    bool active = true;
    int layer = -1;
    std::string tag = {};
};

// Its fields in file order, leaving out what is as an object's default.
JsonNode Build(Obj o) {
    JsonNode node = {{"name", o.name}};
    if (!o.tag.empty()) node["tag"] = o.tag;
    // Layer 0 is written like any other; only a negative one is left out.
    if (o.layer >= 0) node["layer"] = o.layer;
    if (!o.active) node["active"] = false;
    // Only null drops the field: a position of zeros, such as Origin() gives, is still written.
    if (!o.position.is_null()) node["position"] = std::move(o.position);
    if (!o.rotation.is_null()) node["rotation"] = std::move(o.rotation);
    if (!o.scale.is_null()) node["scale"] = std::move(o.scale);
    if (!o.components.empty()) node["components"] = std::move(o.components);
    if (!o.children.empty()) node["children"] = std::move(o.children);
    return node;
}

// Without a mode or unlit the material holds its colour alone, leaving the rest to the engine's
// defaults.
JsonNode Mat(const JsonNode& color, const char* mode = nullptr, bool unlit = false) {
    JsonNode m = {{"color", color}};
    if (mode) m["mode"] = mode;
    if (unlit) m["unlit"] = true;
    return m;
}

// The rarely used settings of Shape, kept in a struct so that a call can name just the one it
// needs.
struct ShapeOptions {
    JsonNode rotation = nullptr;
    const char* mode = nullptr;
    bool unlit = false;
};

// A shape is only drawn: it has no collider. What an element hits is set by the collider its
// template adds separately, so resizing a shape leaves the hit area as it was, and the two have to
// be adjusted together.
JsonNode Shape(std::string name, const char* mesh, const JsonNode& color, JsonNode position, JsonNode scale,
               ShapeOptions options = {}) {
    return Build({.name = std::move(name),
                  .position = std::move(position),
                  .rotation = std::move(options.rotation),
                  .scale = std::move(scale),
                  .components = A({JsonNode{{"type", "MeshFilter"}, {"mesh", mesh}},
                                   JsonNode{{"type", "MeshRenderer"},
                                            {"materials", A({Mat(color, options.mode, options.unlit)})}}})});
}

// The level generator sets an item's text on the first TextMesh it finds below the root. Potions,
// bombs, cutters, barriers, spinners and patrol bombs therefore hold a single label; a second one
// could receive the formula instead. Gates have two, and name theirs by path.
JsonNode Label(std::string name, const std::string& text, JsonNode position, double size,
               const JsonNode& color = kWhite) {
    return Build({.name = std::move(name),
                  .position = std::move(position),
                  .components = A({JsonNode{{"type", "TextMesh"},
                                            {"text", text},
                                            {"characterSize", size},
                                            {"anchor", "MiddleCenter"},
                                            {"color", color},
                                            {"bold", true}}})});
}

// speed is a node rather than a double, so a whole number stays whole in the file.
struct BurstOptions {
    int count = 30;
    JsonNode speed = 6;
    double size = 0.25, lifetime = 0.8, gravity = 0.8;
};

// The burst sits 1 above its parent's origin, about the middle of the items that use it.
JsonNode Burst(std::string name, const JsonNode& color, BurstOptions o = {}) {
    return Build({.name = std::move(name),
                  .position = A({0, 1, 0}),
                  .components = A({JsonNode{{"type", "ParticleSystem"},
                                            {"burstCount", o.count},
                                            {"startSpeed", o.speed},
                                            {"startSize", o.size},
                                            {"startLifetime", o.lifetime},
                                            {"startColor", color},
                                            {"gravityModifier", o.gravity},
                                            {"playOnStart", true}}})});
}

// center is in the object's own space and size holds full lengths, not halves: a height of 8
// centred at 4 covers 0 to 8.
JsonNode TriggerBox(JsonNode center, JsonNode size) {
    return {{"type", "BoxCollider"}, {"isTrigger", true}, {"center", std::move(center)}, {"size", std::move(size)}};
}

// Where each element stands in its template: the road's centre, at its start.
JsonNode Origin() { return A({0.0, 0, 0.0}); }

// --- elements ---

bool Shrinking(const std::string& formula) { return formula.find_first_of("/-") != std::string::npos; }

// For display only: "*2" reads "x2" and "/2" reads ":2", while the component keeps the original
// operators to calculate with. The argument is a copy, so the caller's formula is untouched.
std::string GateLabel(std::string formula) {
    std::replace(formula.begin(), formula.end(), '*', 'x');
    std::replace(formula.begin(), formula.end(), '/', ':');
    return formula;
}

// A gate across one lane: TallGate (cyan posts, "HEIGHT") or WeightGate (orange posts, "WEIGHT").
JsonNode FormulaGateTemplate(const std::string& kind, const std::string& formula) {
    // kind is both the choice of look and the end of the component's type name, so it must be
    // exactly "TallGate" or "WeightGate"; any other text would get the orange look and an unknown
    // type.
    const bool tall = kind == "TallGate";
    const JsonNode post = tall ? A({0.3, 0.95, 1, 1}) : A({1, 0.6, 0.15, 1});
    // A '-' or '/' anywhere makes the gate start red: "-5" and "/2" are red, "+10" and "*2" blue.
    // This settles only the template's own state, as the generator gives each copy its formula and
    // calls ShowFormula.
    const bool red = Shrinking(formula);
    // The generator puts a pair at x = -2.5 and 2.5. With a half width of 1.9 their inner edges
    // lie at -0.6 and 0.6, a gap of 1.2 for a runner whose controller is 1 across. Above 4.0 the
    // gap would be narrower than the runner.
    const double width = 3.8;  // a runner in the middle of the road passes between two gates
    // Both panels are built and exactly one starts active, so the gate can change colour by
    // switching objects. Their names are the ones the component's "red" and "blue" fields hold.
    auto panel = [&](const char* name, bool active, JsonNode color) {
        return Build({.name = name,
                      .children = A({Shape("Panel", "Cube", color, A({0, 1.9, 0}), A({width - 0.1, 3.6, 0.06}),
                                           {.mode = "Transparent"})}),
                      .active = active});
    };
    // The trigger is 8 high although the beam is at 3.8, so a runner passing over the beam still
    // meets it. Its depth of 0.6 gives the 0.3 that the generator counts as a gate's reach along
    // the road.
    return Build({.name = kind + " " + formula,
                  .position = Origin(),
                  .components = A({JsonNode{{"type", "Stiltano." + kind},
                                            {"calculation", formula},
                                            {"calculationTextMesh", "Label"},
                                            {"red", "Red"},
                                            {"blue", "Blue"}},
                                   TriggerBox(A({0, 4, 0}), A({width, 8, 0.6}))}),
                  .children = A({Shape("PostLeft", "Cube", post, A({-width / 2, 1.9, 0}), A({0.25, 3.8, 0.25})),
                                 Shape("PostRight", "Cube", post, A({width / 2, 1.9, 0}), A({0.25, 3.8, 0.25})),
                                 Shape("Beam", "Cube", post, A({0, 3.8, 0}), A({width + 0.25, 0.25, 0.25})),
                                 panel("Red", red, A({1, 0.2, 0.25, 0.5})), panel("Blue", !red, A({0.15, 0.5, 1, 0.5})),
                                 Label("Label", GateLabel(formula), A({0, 2.3, -0.12}), 1.6),
                                 Label("Kind", tall ? "HEIGHT" : "WEIGHT", A({0, 1.0, -0.12}), 0.55, post)})});
}

// A potion: both height and weight.
JsonNode ScalerTemplate() {
    // Placeholder amounts: the generator replaces both formulas on each copy. The label shows the
    // height formula, which is also the one the generator writes there.
    const std::string tall = "+10", weight = "+10";
    const JsonNode green = A({0.3, 1, 0.45, 1});
    // Spin sits on the root but moves only "Model", so the flask and its label turn while the
    // trigger sphere and the burst stay where they are.
    return Build(
        {.name = "Scaler " + tall + " " + weight,
         .position = Origin(),
         .components =
             A({JsonNode{{"type", "Stiltano.Scaler"},
                         {"calculationTall", tall},
                         {"calculationWeight", weight},
                         {"model", "Model"},
                         {"fx", "Fx"}},
                JsonNode{{"type", "SphereCollider"}, {"isTrigger", true}, {"center", {0, 1.2, 0}}, {"radius", 0.9}},
                JsonNode{{"type", "Stiltano.Spin"}, {"end", {0, 360, 0}}, {"time", 2}, {"move", "Model"}}}),
         .children = A({Build({.name = "Model",
                               .position = A({0, 1.2, 0}),
                               .children = A({Shape("Flask", "Sphere", green, A({0, -0.1, 0}), A({0.8, 0.8, 0.8})),
                                              Shape("Neck", "Cylinder", green, A({0, 0.45, 0}), A({0.3, 0.25, 0.3})),
                                              Shape("Cork", "Cylinder", A({0.6, 0.35, 0.15, 1}), A({0, 0.75, 0}),
                                                    A({0.34, 0.08, 0.34})),
                                              Label("Label", tall, A({0, 1.3, -0.1}), 0.7, green)})}),
                        Burst("Fx", A({0.4, 1, 0.5, 1}))})});
}

// base is the path from the template's root to the object that gets these components. It is empty
// for a plain bomb; for a patrolling one "Mover/" makes the model path "Mover/Model", because
// paths start at the root even when the component is further down. The trigger radius of 0.8 is
// also the reach the level generator allows for a bomb, so a larger one needs a change there.
JsonNode BombComponents(const std::string& formula, const std::string& base = "") {
    return A(
        {JsonNode{{"type", "Stiltano.Bomb"}, {"calculation", formula}, {"model", base + "Model"}, {"fx", base + "Fx"}},
         JsonNode{{"type", "SphereCollider"}, {"isTrigger", true}, {"center", {0, 0.8, 0}}, {"radius", 0.8}}});
}

// Shared by the plain and the patrolling bomb. The names "Model" and "Fx" are the ones
// BombComponents refers to.
JsonNode BombChildren(const std::string& formula) {
    return A(
        {Build({.name = "Model",
                .position = A({0, 0.8, 0}),
                .children = A(
                    {Shape("Shell", "Sphere", A({0.12, 0.12, 0.16, 1}), A({0, 0, 0}), A({1.3, 1.3, 1.3})),
                     Shape("Cap", "Cylinder", A({0.5, 0.5, 0.55, 1}), A({0, 0.7, 0}), A({0.35, 0.1, 0.35})),
                     Shape("Fuse", "Cylinder", A({0.9, 0.75, 0.4, 1}), A({0, 0.9, 0}), A({0.08, 0.15, 0.08})),
                     Shape("Spark", "Sphere", A({1, 0.5, 0.1, 1}), A({0, 1.1, 0}), A({0.2, 0.2, 0.2}), {.unlit = true}),
                     Label("Label", formula, A({0, 1.8, -0.1}), 0.8, kRed)})}),
         Burst("Fx", A({1, 0.55, 0.1, 1}), {.count = 50, .speed = 9, .size = 0.35})});
}

// The formula appears in the name, the component and the label; one variable keeps the three
// alike.
JsonNode BombTemplate() {
    const std::string formula = "-20";
    return Build({.name = "Bomb " + formula,
                  .position = Origin(),
                  .components = BombComponents(formula),
                  .children = BombChildren(formula)});
}

// The cut-off piece: a body-shaped lump that falls once shown.
JsonNode CutPiece() {
    // Cutter and Spinner refer to this object as their "fx", by the paths "Piece" and "Arm/Piece",
    // so a new name has to be carried to both. Its collider is solid, unlike the blades' trigger,
    // which lets the piece come to rest on the ground.
    return Build({.name = "Piece",
                  .position = A({0, 1.2, 0}),
                  .scale = A({0.35, 0.25, 0.35}),
                  .components = A({JsonNode{{"type", "SkinnedMeshRenderer"},
                                            {"mesh", "Capsule"},
                                            {"inflate", 0.5},
                                            {"materials", A({Mat(kBlue)})}},
                                   JsonNode{{"type", "CapsuleCollider"}, {"radius", 0.5}, {"height", 2}},
                                   JsonNode{{"type", "Rigidbody"}, {"mass", 0.3}}}),
                  .layer = kRagdollLayer});
}

// A row of spinning saw blades low across a lane.
JsonNode CutterTemplate() {
    const std::string formula = "-10";
    // Covers one side of the road: placed at x = 2.5 it spans 0.2 to 4.8, leaving the other side
    // free to pass.
    const double width = 4.6;
    constexpr int n = 3;
    JsonNode saws = JsonNode::array();
    for (int i = 0; i < n; ++i) {
        // Spreads the saws evenly about the centre. With three saws and a step of 4.6 / 3 they
        // stand at about -1.53, 0 and 1.53.
        const double bx = (i - (n - 1) / 2.0) * (width / n);
        const std::string name = "Saw" + std::to_string(i);
        // The 90 degree tilt turns the upright cylinders to face along the road. It is set on the
        // blade and hub, not on the disc above them, so that the disc's own rotation is free for
        // Spin to drive about z.
        const JsonNode disc =
            A({Shape("Blade", "Cylinder", A({0.75, 0.78, 0.85, 1}), A({0, 0, 0}), A({1.3, 0.04, 1.3}),
                     {.rotation = A({90, 0, 0})}),
               Shape("Hub", "Cylinder", kRed, A({0, 0, 0}), A({0.3, 0.08, 0.3}), {.rotation = A({90, 0, 0})})});
        // Each saw turns its own disc, named by the full path from the template's root, such as
        // "Saws/Saw0/Disc", though the Spin is on the saw itself. Renaming "Saws" or "Disc" means
        // changing this path as well.
        saws.push_back(Build(
            {.name = name,
             .position = A({bx, 0.7, 0}),
             .components = A({JsonNode{
                 {"type", "Stiltano.Spin"}, {"end", {0, 0, 360}}, {"time", 0.5}, {"move", "Saws/" + name + "/Disc"}}}),
             .children = A({Build({.name = "Disc", .children = disc})})}));
    }
    // The trigger is half a unit deep, so it reaches 0.25 past its centre, within the 0.3 the
    // generator allows for blades.
    return Build({.name = "Cutter " + formula,
                  .position = Origin(),
                  .components = A({JsonNode{{"type", "Stiltano.Cutter"}, {"calculation", formula}, {"fx", "Piece"}},
                                   TriggerBox(A({0, 0.7, 0}), A({width, 1.4, 0.5}))}),
                  .children = A({Shape("Rail", "Cube", A({0.3, 0.3, 0.35, 1}), A({0, 0.05, 0}), A({width, 0.1, 0.3})),
                                 Build({.name = "Saws", .children = saws}),
                                 Label("Label", formula, A({0, 2.2, -0.1}), 0.9, kRed), CutPiece()})});
}

// A breakable wall across a lane.
JsonNode BarrierTemplate() {
    const std::string formula = "-10";
    // As wide as the cutter, so it too blocks one side and leaves the other open.
    const double width = 4.6;
    JsonNode children = JsonNode::array();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            // Odd rows shift by half a brick, as in real brickwork. Columns are 1.15 apart: even
            // rows have bricks at -1.725, -0.575, 0.575 and 1.725, the odd row at -1.15, 0, 1.15
            // and 2.3.
            const double off = row % 2 ? 0.5 : 0;
            const double bx = (col + off - 1.5) * (width / 4);
            // Drops the brick that the shift pushes over the edge: 2.3 is past the limit of 2.1.
            // The wall ends up with 4, 3 and 4 bricks.
            if (std::abs(bx) > width / 2 - 0.2) continue;
            const JsonNode tint = (row + col) % 2 ? A({0.85, 0.3, 0.25, 1}) : A({0.95, 0.45, 0.3, 1});
            children.push_back(Shape("Brick" + std::to_string(row) + std::to_string(col), "Cube", tint,
                                     A({bx, 0.35 + row * 0.65, 0}), A({width / 4 - 0.06, 0.6, 0.5})));
        }
    children.push_back(Label("Label", formula, A({0, 2.6, -0.1}), 0.9, kRed));
    // This object and the next draw nothing. They hold a rotation each, mirrored to the two sides,
    // for the component's leftDirection and rightDirection.
    children.push_back(Build({.name = "Left", .rotation = A({-25, -70, 0})}));
    children.push_back(Build({.name = "Right", .rotation = A({-25, 70, 0})}));
    // Gravity is off because the root's only collider is a trigger, which rests on nothing: with
    // gravity on, the wall would sink through the road.
    return Build({.name = "Barrier " + formula,
                  .position = Origin(),
                  .components = A({JsonNode{{"type", "Stiltano.Barrier"},
                                            {"calculation", formula},
                                            {"leftDirection", "Left"},
                                            {"rightDirection", "Right"},
                                            {"force", 900}},
                                   TriggerBox(A({0, 1, 0}), A({width, 2, 0.6})),
                                   JsonNode{{"type", "Rigidbody"}, {"mass", 1}, {"useGravity", false}}}),
                  .children = std::move(children)});
}

// No formula here, so the generator only names and places gems. It sets them 2.5 apart in a line;
// with a trigger radius of 0.7 that leaves 1.1 between neighbours, so each is met separately.
JsonNode GemTemplate() {
    // The cube's tilt is on "Diamond" and the turning on "Model" above it, so the gem keeps
    // standing on a corner while it spins.
    return Build(
        {.name = "Gem",
         .position = Origin(),
         .components =
             A({JsonNode{{"type", "Stiltano.Gem"}, {"model", "Model"}, {"fx", "Fx"}},
                JsonNode{{"type", "SphereCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"radius", 0.7}},
                JsonNode{{"type", "Stiltano.Spin"}, {"end", {0, 360, 0}}, {"time", 1.5}, {"move", "Model"}}}),
         .children = A({Build({.name = "Model",
                               .position = A({0, 1, 0}),
                               .children = A({Shape("Diamond", "Cube", A({0.2, 0.95, 1, 1}), A({0, 0, 0}),
                                                    A({0.5, 0.5, 0.5}), {.rotation = A({45, 0, 45})})})}),
                        Burst("Fx", A({0.4, 0.95, 1, 1}), {.count = 16, .speed = 4, .size = 0.18, .lifetime = 0.5})})});
}

JsonNode KickerTemplate() {
    // Placed in the middle of the road the pad covers x from -2.3 to 2.3, so a runner near either
    // edge can pass it by.
    const double width = 4.6;
    JsonNode children = A({Shape("Pad", "Cube", kGold, A({0, 0.15, 0}), A({width, 0.3, 2}))});
    // The stripes lie at z = -0.6, 0 and 0.6. At height 0.32 and 0.04 thick, their undersides sit
    // exactly on the pad's top at 0.3.
    for (int i = 0; i < 3; ++i)
        children.push_back(Shape("Chevron" + std::to_string(i), "Cube", A({1, 0.4, 0.1, 1}),
                                 A({0, 0.32, -0.6 + i * 0.6}), A({width * 0.6, 0.04, 0.18})));
    children.push_back(Label("Label", "JUMP", A({0, 1.2, -0.1}), 0.7, kGold));
    return Build(
        {.name = "Kicker",
         .position = Origin(),
         .components = A({JsonNode{{"type", "Stiltano.Kicker"}}, TriggerBox(A({0, 0.5, 0}), A({width, 1, 2}))}),
         .children = std::move(children)});
}

// A bar turning about the road's centre, cutting whatever it sweeps.
JsonNode SpinnerTemplate() {
    // The Spin is on the root and the Cutter on the arm, and the generator looks for them in just
    // those places. As the trigger belongs to the arm it sweeps round with the bar, while the
    // pivot and the label stay still.
    const std::string formula = "-10";
    // The bar's length is tied to the generator's reach for this row. Half of 8.4 by 0.5 puts the
    // far corner at the root of 4.2² + 0.25², about 4.21, and the generator allows 4.25; a longer
    // bar could sweep into the clear stretch before the finish.
    return Build(
        {.name = "Spinner " + formula,
         .position = A({0, 0, 0.0}),
         .components = A({JsonNode{{"type", "Stiltano.Spin"}, {"end", {0, 360, 0}}, {"time", 3.0}, {"move", "Arm"}}}),
         .children =
             A({Shape("Pivot", "Cylinder", A({0.3, 0.3, 0.35, 1}), A({0, 0.5, 0}), A({0.6, 0.5, 0.6})),
                Build({.name = "Arm",
                       .components =
                           A({JsonNode{{"type", "Stiltano.Cutter"}, {"calculation", formula}, {"fx", "Arm/Piece"}},
                              TriggerBox(A({0, 0.8, 0}), A({8.4, 1.2, 0.5}))}),
                       .children = A({Shape("Bar", "Cube", A({1, 0.25, 0.5, 1}), A({0, 0.8, 0}), A({8.4, 0.35, 0.35})),
                                      Shape("TipLeft", "Sphere", kRed, A({-4.2, 0.8, 0}), A({0.55, 0.55, 0.55})),
                                      Shape("TipRight", "Sphere", kRed, A({4.2, 0.8, 0}), A({0.55, 0.55, 0.55})),
                                      CutPiece()})}),
                Label("Label", formula, A({0, 2.4, -0.1}), 0.9, kRed)})});
}

// A bomb sliding from one edge of the road to the other.
JsonNode PatrolBombTemplate() {
    const std::string formula = "-20";
    // Patrol stays on the root and slides "Mover", which carries the trigger, the model and the
    // burst together. The ends at 3.6 plus the bomb's radius of 0.8 give 4.4, inside the road's
    // edge at 5. time and delay are starting values that the generator replaces.
    return Build({.name = "Patrol " + formula,
                  .position = A({0, 0, 0.0}),
                  .components = A({JsonNode{{"type", "Stiltano.Patrol"},
                                            {"start", {-3.6, 0, 0}},
                                            {"end", {3.6, 0, 0}},
                                            {"time", 1.2},
                                            {"sleep", 0.25},
                                            {"delay", 0.0},
                                            {"ease", "InOutSine"},
                                            {"move", "Mover"}}}),
                  .children = A({Shape("Track", "Cube", A({0.3, 0.3, 0.35, 1}), A({0, 0.03, 0}), A({8, 0.06, 0.3})),
                                 Build({.name = "Mover",
                                        .components = BombComponents(formula, "Mover/"),
                                        .children = BombChildren(formula)})})});
}

// The node is the joint and the mesh hangs below it, so turning the node swings the limb from its
// top end. A capsule 2 high scaled by 0.4 is 0.8 long and runs from the joint down to -0.8, which
// puts the feet of legs set at 0.8 on the ground.
JsonNode BossLimb(const char* name, JsonNode position, JsonNode color) {
    return Build({.name = name,
                  .position = std::move(position),
                  .children = A({Shape("Mesh", "Capsule", color, A({0, -0.4, 0}), A({0.35, 0.4, 0.35}))})});
}

// The finish: an arch, the rush to the jump point, the kick point, the boss and its landing range.
JsonNode FinishLineTemplate() {
    JsonNode children = JsonNode::array();
    // A chequered strip of 10 by 2 unit tiles, centred on the line: x from -5 to 5, the full road,
    // and z from -1 to 1. Each tile lies from 0 to 0.02 so that it shows above the road surface.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 2; ++j)
            children.push_back(Shape("Tile" + std::to_string(i) + std::to_string(j), "Cube",
                                     (i + j) % 2 == 0 ? kWhite : A({0.08, 0.08, 0.1, 1}), A({-4.5 + i, 0.01, -0.5 + j}),
                                     A({1, 0.02, 1})));
    const JsonNode purple = A({0.55, 0.2, 0.75, 1});
    const JsonNode head =
        Build({.name = "Head",
               .position = A({0, 1.1, 0}),
               .children = A({Shape("Skull", "Sphere", A({0.6, 0.9, 0.35, 1}), A({0, 0, 0}), A({0.8, 0.8, 0.8})),
                              Shape("Horn", "Cylinder", kGold, A({0, 0.5, 0}), A({0.15, 0.2, 0.15})),
                              Shape("EyeL", "Sphere", kWhite, A({-0.18, 0.08, 0.35}), A({0.2, 0.24, 0.1})),
                              Shape("EyeR", "Sphere", kWhite, A({0.18, 0.08, 0.35}), A({0.2, 0.24, 0.1}))})});
    // Turned half round so that its face, modelled towards +z, looks back at the arriving runner.
    // The scale of 1.5 applies to all the sizes and offsets of its children.
    const JsonNode boss =
        Build({.name = "Boss",
               .position = A({0, 0, 18.5}),
               .rotation = A({0, 180, 0}),
               .scale = A({1.5, 1.5, 1.5}),
               .components = A({JsonNode{{"type", "Animator"}, {"controller", "Animators/Boss"}}}),
               .children = A(
                   {Build({.name = "Body",
                           .position = A({0, 1.4, 0}),
                           .children = A({Shape("Belly", "Sphere", purple, A({0, 0, 0}), A({1.4, 1.5, 1.1})), head})}),
                    BossLimb("ArmL", A({-0.8, 1.8, 0}), purple), BossLimb("ArmR", A({0.8, 1.8, 0}), purple),
                    BossLimb("LegL", A({-0.35, 0.8, 0}), A({0.3, 0.15, 0.45, 1})),
                    BossLimb("LegR", A({0.35, 0.8, 0}), A({0.3, 0.15, 0.45, 1}))})});
    // Everything after the arch is laid out by distance past the line: the jump point at 12, the
    // podium and kick point at 16.5, the boss at 18.5, the landing range from 30 to 90. The
    // generator's finish road is 105 long, so the range ends 15 before the road does. Moving one
    // of these means checking the others.
    for (JsonNode part :
         {Shape("PillarLeft", "Cube", kGold, A({-5.2, 3, 0}), A({0.5, 6, 0.5})),
          Shape("PillarRight", "Cube", kGold, A({5.2, 3, 0}), A({0.5, 6, 0.5})),
          Shape("Banner", "Cube", A({0.95, 0.25, 0.45, 1}), A({0, 6.2, 0}), A({10.9, 1.2, 0.3})),
          Label("Title", "FINISH", A({0, 6.2, -0.2}), 1.1), Build({.name = "JumpPoint", .position = A({0, 0, 12})}),
          Shape("Podium", "Cylinder", kGold, A({0, 0.1, 16.5}), A({2.4, 0.1, 2.4})),
          Build({.name = "KickPoint", .position = A({0, 0.25, 16.5})}), boss,
          Build({.name = "MinDistance", .position = A({0, 0, 30})}),
          Build({.name = "MaxDistance", .position = A({0, 0, 90})})})
        children.push_back(std::move(part));
    // Seven marks from 30 to 90, 10 apart, labelled x1 to x7. The first and last fall on
    // MinDistance and MaxDistance; a change to either range end or to the count needs the same
    // change here to keep the marks on the range.
    for (int k = 0; k < 7; ++k) {
        const int mz = 30 + k * 10;
        children.push_back(
            Shape("Mark" + std::to_string(k), "Cube", A({1, 1, 1, 1}), A({0, 0.012, mz}), A({9.6, 0.025, 0.25})));
        children.push_back(
            Label("Score" + std::to_string(k), "x" + std::to_string(k + 1), A({0, 0.9, mz}), 1.3, kGold));
    }
    // The first value is the side of the road: the two emitters stand at x = -3.5 and 3.5, above
    // the podium.
    const std::pair<int, JsonNode> confetti[] = {{-1, kGold}, {1, A({1, 0.3, 0.7, 1})}};
    for (int i = 0; i < 2; ++i) {
        const auto& [side, colour] = confetti[i];
        // Built inactive although playOnStart is set, which holds the burst back until the object
        // is switched on. The names are those in the finish line's "fx" list.
        children.push_back(Build({.name = "Confetti" + std::to_string(i),
                                  .position = A({side * 3.5, 4, 17}),
                                  .rotation = A({-60, 0, 0}),
                                  .components = A({JsonNode{{"type", "ParticleSystem"},
                                                            {"burstCount", 60},
                                                            {"startSpeed", 8},
                                                            {"startSize", 0.25},
                                                            {"startLifetime", 1.6},
                                                            {"startColor", colour},
                                                            {"gravityModifier", 0.6},
                                                            {"shape", "Cone"},
                                                            {"coneAngle", 35},
                                                            {"playOnStart", true}}}),
                                  .active = false}));
    }
    // No position is written, as the generator sets one on the copy it places. The trigger is 10
    // wide, the whole road, so a runner can't get round it.
    return Build({.name = "FinishLine",
                  .components = A({JsonNode{{"type", "Stiltano.FinishLine"},
                                            {"jumpPoint", "JumpPoint"},
                                            {"kickPoint", "KickPoint"},
                                            {"boss", "Boss"},
                                            {"fx", {"Confetti0", "Confetti1"}},
                                            {"minDistance", "MinDistance"},
                                            {"maxDistance", "MaxDistance"}},
                                   TriggerBox(A({0, 4, 0}), A({10, 8, 1}))}),
                  .children = std::move(children)});
}

JsonNode RunnerTemplate() {
    // Describes an event with one call: the handler is a PlayerLoader method, run on the object
    // "Loader" below the runner. The name is plain text, so renaming that method means changing it
    // here too.
    auto call = [](const std::string& handler) {
        return JsonNode{
            {"calls", A({JsonNode{{"target", "Loader"}, {"handler", "Stiltano.PlayerLoader." + handler}}})}};
    };
    // The controller's centre at 1.4 is half its height of 2.8, which puts its feet at the
    // object's origin. A jump at 9 against gravity 18 peaks at 9² / 36 = 2.25 after half a second
    // and lands after one. The generator sizes its clear stretch before the finish by the jump
    // speed of 12, so a faster jump needs a longer stretch there. The body below "Loader" is the
    // template Skins/Default, which must stay among the skins written.
    return Build({.name = "Runner",
                  .components = A({JsonNode{{"type", "CharacterController"},
                                            {"center", {0, 1.4, 0}},
                                            {"radius", 0.5},
                                            {"height", 2.8},
                                            {"slopeLimit", 50},
                                            {"skinWidth", 0.02}},
                                   JsonNode{{"type", "Stiltano.PlayerController"},
                                            {"roadWidth", kRoadHalfWidth},
                                            {"radius", 1},
                                            {"speed", 8},
                                            {"jumpVelocity", 9},
                                            {"jumpGravity", 18},
                                            {"jumpSpeed", 12},
                                            {"startRunEvent", call("Run")},
                                            {"startIdleEvent", call("Idle")},
                                            {"startJumpEvent", call("Jump")}}}),
                  .children = A({Build({.name = "Loader",
                                        .components = A({JsonNode{{"type", "Stiltano.PlayerLoader"}}}),
                                        .children = A({JsonNode{{"prefab", "Skins/Default"}}})})}),
                  .layer = kPlayerLayer,
                  .tag = "Player"});
}

// --- the runner's bodies (skins) ---

struct Skin {
    // Names the files too: the body is saved as Skins/<id> and its picture as Skins/Preview/<id>.
    const char* id;
    std::array<double, 4> body, trim, skin, stilt;
};

// The count is part of the type: raise it with each skin added. If it were larger than the list,
// the entries left over would have a null id. "Default" has to stay, since the runner's template
// refers to it.
const std::array<Skin, 3> kSkins = {{
    {"Default", {0.22, 0.5, 1, 1}, {1, 0.85, 0.2, 1}, {1, 0.8, 0.62, 1}, {1, 0.72, 0.2, 1}},
    {"Mint", {0.25, 0.85, 0.6, 1}, {0.95, 0.95, 1, 1}, {0.98, 0.78, 0.6, 1}, {0.55, 0.4, 0.95, 1}},
    {"Sunset", {1, 0.42, 0.3, 1}, {1, 0.9, 0.3, 1}, {0.8, 0.58, 0.42, 1}, {0.35, 0.2, 0.55, 1}},
}};

// A colour as its table writes it: a whole channel as a whole number.
JsonNode Colour(const std::array<double, 4>& c) {
    // A double of 1.0 would be written with a decimal point; turning it into an int gives 1, the
    // same form as the colours written out by hand above. 0.22 passes through unchanged.
    JsonNode out = JsonNode::array();
    for (double v : c)
        if (v == std::trunc(v)) out.push_back(static_cast<int>(v));
        else out.push_back(v);
    return out;
}

// A runner's body. Every visible piece but the head is a weight mesh, so the death shrink hides
// them all; the head flies off on its own.
JsonNode Body(const Skin& s) {
    const JsonNode body = Colour(s.body), trim = Colour(s.trim), skin = Colour(s.skin), stilt = Colour(s.stilt);
    // Makes a piece of the body that can swell with weight. inflate differs by piece, from 0.05
    // for the poles to 0.5 for the torso, so the same weight fattens the body far more than the
    // stilts. Each piece made here also has to be listed in weightMeshes below.
    auto skinned = [](std::string name, const char* mesh, const JsonNode& color, JsonNode position, JsonNode scale,
                      double inflate, JsonNode children = JsonNode::array()) {
        return Build({.name = std::move(name),
                      .position = std::move(position),
                      .scale = std::move(scale),
                      .components = A({JsonNode{{"type", "SkinnedMeshRenderer"},
                                                {"mesh", mesh},
                                                {"inflate", inflate},
                                                {"materials", A({Mat(color)})},
                                                {"blendShapeWeights", {4}}}}),
                      .children = std::move(children)});
    };
    // The pole's centre is 4.5 below the hips, so at the starting height much of it is under the
    // road. Growing taller lifts the hips and brings more of the pole into view; the mesh itself
    // is not stretched.
    auto stiltLeg = [&](const char* name, double x) {
        return Build(
            {.name = name,
             .position = A({x, 0, 0}),
             .children = A({skinned("Pole", "Cylinder", stilt, A({0, -4.5, 0}), A({0.16, 4.5, 0.16}), 0.05),
                            skinned("Strap", "Cylinder", trim, A({0, -0.15, 0}), A({0.24, 0.08, 0.24}), 0.3)})});
    };
    // The hand is a child of the arm's mesh and takes on its scale, so its own numbers undo the
    // arm's proportions: 0.22 * 0.9 and 0.32 * 0.62 both come to about 0.198, a round ball. For
    // the same reason its offset of -1.25 is really 0.4 below the arm's centre.
    auto arm = [&](const char* name, double x) {
        return Build(
            {.name = name,
             .position = A({x, 1.0, 0}),
             .children = A({skinned("Arm", "Capsule", body, A({0, -0.35, 0}), A({0.22, 0.32, 0.22}), 0.35,
                                    A({Shape("Hand", "Sphere", skin, A({0, -1.25, 0}), A({0.9, 0.62, 0.9}))}))})});
    };
    const JsonNode eye = A({0.1, 0.1, 0.15, 1});
    // The body is kinematic, so physics leaves the head in place on the neck for as long as that
    // flag is set. It has its own collider and mass for when it comes off.
    const JsonNode head =
        Build({.name = "HeadBone",
               .position = A({0, 1.45, 0}),
               .components = A({JsonNode{{"type", "SphereCollider"}, {"radius", 0.32}},
                                JsonNode{{"type", "Rigidbody"}, {"mass", 0.5}, {"isKinematic", true}}}),
               .children = A({Shape("Face", "Sphere", skin, A({0, 0, 0}), A({0.62, 0.62, 0.62})),
                              Shape("Cap", "Sphere", body, A({0, 0.14, -0.02}), A({0.66, 0.42, 0.66})),
                              Shape("Peak", "Cube", trim, A({0, 0.08, 0.3}), A({0.5, 0.05, 0.3})),
                              Shape("EyeL", "Sphere", eye, A({-0.12, 0.0, 0.28}), A({0.09, 0.12, 0.05})),
                              Shape("EyeR", "Sphere", eye, A({0.12, 0.0, 0.28}), A({0.09, 0.12, 0.05}))}),
               .layer = kRagdollLayer});
    // The hips' lowest and highest points and the starting share of the way between them. Both the
    // position below and the SplineController use these, so the template already stands where the
    // controller's values put it: 0.9 + 4.5 * 0.04 = 1.08.
    constexpr double splineStart = 0.9, splineEnd = 5.4, tall = 0.04;
    // Paths from the skin's root to the eight pieces made by skinned. One left out would not be
    // among the meshes Player works on, so keep the list in step with the tree below.
    const JsonNode weightMeshes = {"Hips/Body/Torso",  "Hips/ArmL/Arm",    "Hips/ArmR/Arm",     "Hips/Shorts",
                                   "Hips/StiltL/Pole", "Hips/StiltR/Pole", "Hips/StiltL/Strap", "Hips/StiltR/Strap"};
    const JsonNode hips = Build(
        {.name = "Hips",
         .position = A({0, splineStart + (splineEnd - splineStart) * tall, 0}),
         .components = A({JsonNode{{"type", "Stiltano.SplineController"},
                                   {"start", {0, splineStart, 0}},
                                   {"end", {0, splineEnd, 0}},
                                   {"tall", tall}}}),
         .children =
             A({stiltLeg("StiltL", -0.22), stiltLeg("StiltR", 0.22),
                skinned("Shorts", "Cube", trim, A({0, 0.12, 0}), A({0.7, 0.3, 0.45}), 0.3),
                Build({.name = "Body",
                       .children =
                           A({skinned("Torso", "Capsule", body, A({0, 0.62, 0}), A({0.72, 0.42, 0.5}), 0.5), head})}),
                arm("ArmL", -0.5), arm("ArmR", 0.5)})});
    return Build({.name = s.id,
                  .components = A({JsonNode{{"type", "Stiltano.Player"},
                                            {"animator", ""},
                                            {"splineController", "Hips"},
                                            {"skinnedMeshes", weightMeshes},
                                            {"head", "Hips/Body/HeadBone"}},
                                   JsonNode{{"type", "Animator"}, {"controller", "Animators/Runner"}}}),
                  .children = A({hips})});
}

// A skin's shop preview: the runner drawn flat in its colours on a clear 128-pixel square.
engine::assets::Image Preview(const Skin& s) {
    constexpr int size = 128;
    // Clamps before scaling, since a value over 1 would not fit in a byte. The fraction is cut
    // off: 0.5 gives 127. Alpha is dropped here and set by opaque.
    auto to8 = [](const std::array<double, 4>& c) {
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(std::clamp(c[0], 0.0, 1.0) * 255),
                                           static_cast<std::uint8_t>(std::clamp(c[1], 0.0, 1.0) * 255),
                                           static_cast<std::uint8_t>(std::clamp(c[2], 0.0, 1.0) * 255)};
    };
    const auto body = to8(s.body), trim = to8(s.trim), skin = to8(s.skin), stilt = to8(s.stilt);
    engine::assets::Image image;
    image.width = size;
    image.height = size;
    // Four bytes a pixel, all zero, which is fully transparent.
    image.pixels.assign(static_cast<std::size_t>(size * size * 4), 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples the pixel's centre, as a fraction of the picture, with v growing downwards.
            // The half pixel keeps the figure symmetric: columns 63 and 64 fall at about 0.496 and
            // 0.504, equally far from the middle.
            const double u = (x + 0.5) / size, v = (y + 0.5) / size;
            auto ellipse = [&](double cx, double cy, double rx, double ry) {
                return std::pow((u - cx) / rx, 2) + std::pow((v - cy) / ry, 2) <= 1;
            };
            std::array<std::uint8_t, 4> p = {0, 0, 0, 0};
            auto opaque = [](const std::array<std::uint8_t, 3>& c) {
                return std::array<std::uint8_t, 4>{c[0], c[1], c[2], 255};
            };
            // The first test that matches wins, so the order is front to back. The head reaches
            // down to v = 0.33 and the torso up to 0.30, and in that overlap the head is seen; the
            // torso likewise covers the inner edges of the arms and the top of the belt.
            if (ellipse(0.5, 0.2, 0.13, 0.13)) {
                // The eyes are tested inside the head's branch because they lie wholly within it.
                // Above v = 0.15 the head takes the body colour, which draws the cap.
                if (ellipse(0.45, 0.21, 0.018, 0.025) || ellipse(0.55, 0.21, 0.018, 0.025)) p = {25, 25, 35, 255};
                else p = opaque(v < 0.15 ? body : skin);
            } else if (ellipse(0.5, 0.44, 0.17, 0.14)) {
                // A stripe in the trim colour from v = 0.40 to 0.44.
                p = opaque(std::abs(v - 0.42) < 0.02 ? trim : body);
            } else if (ellipse(0.3, 0.45, 0.05, 0.1) || ellipse(0.7, 0.45, 0.05, 0.1)) {
                p = opaque(body);
            } else if (0.55 <= v && v <= 0.6 && std::abs(u - 0.5) < 0.14) {
                p = opaque(trim);
            } else if (0.6 <= v && v <= 0.95 && (std::abs(u - 0.44) < 0.022 || std::abs(u - 0.56) < 0.022)) {
                p = opaque(stilt);
            }
            // Rows are stored one after another: x = 3, y = 2 starts at byte (2 * 128 + 3) * 4 =
            // 1036. A pixel no shape covered gets the four zeros it already had.
            std::copy(p.begin(), p.end(), image.pixels.begin() + (static_cast<std::ptrdiff_t>(y) * size + x) * 4);
        }
    return image;
}

}  // namespace

// Returns 0 when everything was written and 1 at the first file that fails, with its name on err.
// Files written before the failure stay as they are, so run it again once the cause is gone.
int WriteContent(std::ostream& out, std::ostream& err) {
    // All the trees are built before the first is saved. The names under StiltElements are the
    // ones the level generator loads, so a rename must be made there too. The formulas given to
    // the gates are only starting values.
    std::vector<std::pair<std::string, JsonNode>> templates = {
        {"StiltElements/TallGate", FormulaGateTemplate("TallGate", "+10")},
        {"StiltElements/WeightGate", FormulaGateTemplate("WeightGate", "*2")},
        {"StiltElements/Scaler", ScalerTemplate()},
        {"StiltElements/Bomb", BombTemplate()},
        {"StiltElements/Cutter", CutterTemplate()},
        {"StiltElements/Barrier", BarrierTemplate()},
        {"StiltElements/Gem", GemTemplate()},
        {"StiltElements/Kicker", KickerTemplate()},
        {"StiltElements/Spinner", SpinnerTemplate()},
        {"StiltElements/PatrolBomb", PatrolBombTemplate()},
        {"StiltElements/FinishLine", FinishLineTemplate()},
        {"StiltElements/Runner", RunnerTemplate()},
    };
    // Adds one body per skin, so a new entry in kSkins needs no change here.
    for (const Skin& skin : kSkins) templates.emplace_back(std::string("Skins/") + skin.id, Body(skin));
    for (const auto& [resource, tree] : templates)
        if (!engine::assets::SaveTemplateText(tree, resource, 0)) {
            err << "twinrun: " << resource << " could not be written\n";
            return 1;
        }
    for (const Skin& skin : kSkins) {
        // The folder is created first because a fresh checkout may not have it; when it exists
        // already the call does nothing.
        const auto file = engine::content::ResourceFile(std::string("Skins/Preview/") + skin.id, "png");
        std::filesystem::create_directories(file.parent_path());
        if (!engine::assets::WritePng(file, Preview(skin))) {
            err << "twinrun: " << file.string() << " could not be written\n";
            return 1;
        }
    }
    // The first count includes the skins: 12 elements and 3 bodies make 15 templates, beside 3
    // previews.
    out << "wrote " << templates.size() << " templates and " << kSkins.size() << " previews under resources/\n";
    return 0;
}

}  // namespace Stiltano
