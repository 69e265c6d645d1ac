/*
 * Reads JSON files and logs faults as "source: what", splitting a reader's multi-line errors into
 * one log entry per line.
 */
#include "engine/assets/JsonFile.h"

#include "engine/core/Log.h"

namespace engine::assets {

std::optional<JsonNode> ReadJsonFile(const std::filesystem::path& file) {
    std::string error;
    std::optional<JsonNode> node = json::ReadFile(file, &error);
    // An empty error with no node is the silent case of an unreadable file.
    if (!error.empty()) ReportFault(file.string(), error);
    return node;
}

void ReportFault(std::string_view source, std::string_view what) { log::Error("{}: {}", source, what); }

void ReportFaults(std::string_view source, std::string_view prefix, std::string_view lines) {
    // "a\nb\n" logs two entries: the final newline leaves nothing to read, so no blank entry
    // follows.
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        if (prefix.empty()) log::Error("{}: {}", source, line);
        else log::Error("{}: {}: {}", source, prefix, line);
        lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
    }
}

}  // namespace engine::assets
