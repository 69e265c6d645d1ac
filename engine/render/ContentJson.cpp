#include "engine/render/ContentJson.h"

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace engine::content {

std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file, std::string_view what) {
    const auto text = ReadText(file);
    if (!text) {
        log::Error("{} not found ({})", what, file.string());
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        log::Error("{} ({}): malformed JSON at byte {}", what, file.string(), e.byte);
        return std::nullopt;
    }
}

}  // namespace engine::content
