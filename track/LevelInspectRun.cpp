#include "track/LevelInspectRun.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <ostream>

namespace track {

const engine::assets::Prefab* LoadLevelTemplate(std::string_view resource, std::string* error) {
    auto fail = [error](std::string message) -> const engine::assets::Prefab* {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (!engine::assets::Resources::IsResourcePath(resource))
        return fail(fmt::format("'{}' is not a resource path", resource));
    const engine::assets::Prefab* prefab = engine::assets::Resources::LoadPrefab(resource);
    if (!prefab) return fail(fmt::format("no level template could be read at '{}'", resource));
    return prefab;
}

int PrintLevelDescription(const std::function<std::optional<engine::JsonNode>(std::string*)>& describe,
                          std::ostream& out, std::ostream& err) {
    engine::log::PrintToStderr(true);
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
