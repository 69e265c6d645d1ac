/*
 * Turns a level template into JSON for printing. A describer supplied by the caller does the
 * game-specific reading; the code here loads the template, instantiates it in a temporary world,
 * and keeps log output apart from the result. Failures travel as an empty optional plus a message.
 */
#include "track/LevelInspectRun.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <fmt/format.h>

#include <ostream>

namespace track {

namespace inspect {

// Widening is exact, so 0.1f is stored as roughly 0.10000000149, not as 0.1.
engine::JsonNode Number(float value) { return static_cast<double>(value); }

engine::JsonNode Vector(engine::Vec3 v) { return engine::JsonNode::array({Number(v.x), Number(v.y), Number(v.z)}); }

engine::JsonNode Vectors(const std::vector<engine::Vec3>& list) {
    engine::JsonNode out = engine::JsonNode::array();
    for (engine::Vec3 v : list) out.push_back(Vector(v));
    return out;
}

}  // namespace inspect

const engine::assets::Prefab* LoadLevelTemplate(std::string_view resource, std::string* error) {
    if (!engine::assets::Resources::IsResourcePath(resource)) {
        Refuse(error, fmt::format("'{}' is not a resource path", resource));
        return nullptr;
    }
    const engine::assets::Prefab* prefab = engine::assets::Resources::LoadPrefab(resource);
    if (!prefab) Refuse(error, fmt::format("no level template could be read at '{}'", resource));
    return prefab;
}

// Returning nullopt lets a function with an optional result refuse in one statement. A null error
// pointer drops the message.
std::nullopt_t Refuse(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

std::optional<engine::JsonNode> DescribeLevelTemplate(std::string_view resource, const LevelDescriber& describe,
                                                      std::string* error) {
    const engine::assets::Prefab* prefab = LoadLevelTemplate(resource, error);
    if (!prefab) return std::nullopt;
    // Declared before the instance is made, so the world lasts until the describer has built its
    // result.
    engine::World world;
    return describe(engine::assets::Instantiate(*prefab), error);
}

int PrintLevelDescription(const std::function<std::optional<engine::JsonNode>(std::string*)>& describe,
                          std::ostream& out, std::ostream& err) {
    engine::log::PrintToStderr(true);
    // Direct printing is off while the describer runs; captured lines other than Info are then
    // written to err, leaving out with nothing but the JSON.
    engine::log::SetPrinting(false);
    std::string error;
    std::optional<engine::JsonNode> description;
    {
        engine::LogCapture capture;
        description = describe(&error);
        for (const engine::LogLine& line : capture.Lines())
            if (line.level != engine::LogLevel::Info) err << line.text << '\n';
    }
    engine::log::SetPrinting(true);
    if (!description) {
        err << "twinrun: " << error << '\n';
        return 1;
    }
    out << engine::json::Dump(*description) << '\n';
    return 0;
}

}  // namespace track
