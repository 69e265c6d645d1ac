#pragma once
// The analytics stand-in: level progression events, appended as JSON lines to a file in the
// user's data folder and noted in the log.
//
//   analytics::Analytics::Initialize();     // keys from content/settings/analytics.json or the environment
//   analytics::Analytics::AddProgressionEvent(analytics::ProgressionStatus::Complete, "12");
//
// The keys identify the game to the service; they are never logged nor written to the events file.
// Without both keys (or before Initialize) events are dropped with one warning.
#include "engine/core/Reflect.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::analytics {

enum class ProgressionStatus { Start, Complete, Fail };
std::string_view StatusName(ProgressionStatus status);

struct Keys {
    std::string gameKey;    // $TWINRUN_ANALYTICS_GAME_KEY overrides it
    std::string secretKey;  // $TWINRUN_ANALYTICS_SECRET_KEY overrides it
    void Reflect(Reflector& r);
};

// content/settings/analytics.json (or file), then the environment overrides.
Keys LoadKeys();
Keys LoadKeys(const std::filesystem::path& file);

class Analytics {
public:
    static bool Initialize();
    // False (with a warning) when a key is missing; events are then dropped.
    static bool Initialize(Keys keys);
    static bool IsInitialized();

    static void AddProgressionEvent(ProgressionStatus status, std::string_view progression,
                                    std::optional<int> score = std::nullopt);

    // $TWINRUN_ANALYTICS_FILE, else analytics.jsonl in the data folder; tests point it elsewhere.
    static std::filesystem::path DefaultEventsFile();
    static void SetEventsFile(std::filesystem::path file);
    static const std::filesystem::path& EventsFile();

    // Events recorded since the last Reset (written or still waiting for the file).
    static int EventCount();
    static void Reset();
};

}  // namespace engine::analytics
