/*
 * Turns a content file into a JSON value by reading its text and then parsing it; a failure at
 * either step is logged and returns nothing, so a caller has one result to test.
 */
#include "engine/render/ContentJson.h"

#include "engine/core/Content.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"

namespace engine::content {

std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file, std::string_view what) {
    const auto text = ReadText(file);
    if (!text) {
        log::Error("{} not found ({})", what, file.string());
        return std::nullopt;
    }
    nlohmann::json parsed;
    std::string error;
    if (!json::Parse(*text, parsed, &error)) {
        log::Error("{} ({}): {}", what, file.string(), error);
        return std::nullopt;
    }
    return parsed;
}

}  // namespace engine::content
