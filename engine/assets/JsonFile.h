#pragma once
// Content JSON files, and faults in them reported with the file's path.
#include "engine/storage/Json.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace engine::assets {

// Nothing, silently, when the file can't be read; nothing, with an error naming the file and the
// line and column, when it is not valid JSON.
std::optional<JsonNode> ReadJsonFile(const std::filesystem::path& file);

// Logs "source: what" (source names a file or a copied object).
void ReportFault(std::string_view source, std::string_view what);
// Logs one "source: prefix: line" per line of a reader's errors.
void ReportFaults(std::string_view source, std::string_view prefix, std::string_view lines);

}  // namespace engine::assets
