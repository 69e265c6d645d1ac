/*
 * Turns progression events into JSON lines and appends them to a file, with all state in one
 * function-local object. AddProgressionEvent builds a line, queues it and flushes the whole queue,
 * so lines refused earlier go out first and in order. Events are accepted only after Initialize
 * has seen two non-empty keys, which are checked but not stored.
 */
#include "engine/platform/Analytics.h"

#include "engine/core/Clock.h"
#include "engine/core/JsonWrite.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

namespace engine::analytics {
namespace {

struct State {
    bool initialized = false;
    bool warnedDropped = false;
    bool warnedUnwritable = false;
    // Empty until EventsFile first needs it; the path then stays the same until SetEventsFile or
    // Reset.
    std::optional<std::filesystem::path> file;
    std::vector<std::string> unwritten;  // lines the file refused, written with the next event
    int events = 0;
};

State& TheState() {
    static State state;
    return state;
}

std::string UtcTimestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // The format yields 20 characters, so the buffer has room to spare; strftime returns the
    // length without the terminator.
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, n);
}

std::string EventLine(ProgressionStatus status, std::string_view progression, std::optional<int> score) {
    // The ordered variant writes fields in the order they are added here.
    nlohmann::ordered_json line;
    line["event"] = "progression";
    line["status"] = StatusName(status);
    line["progression"] = progression;
    if (score) line["score"] = *score;
    // Events may be raised with no world current; their lines then lack frame and realTime.
    if (World::HasCurrent()) {
        const Clock& clock = World::Current().GetClock();
        line["frame"] = clock.frameCount;
        line["realTime"] = clock.realTime;
    }
    line["timestamp"] = UtcTimestamp();
    return json::Dump(line);
}

// Appends every waiting line; keeps them when the file can't take them.
void Flush(State& s) {
    const auto& file = Analytics::EventsFile();
    std::error_code ec;
    // The error code only keeps this from throwing; a folder that couldn't be made shows up as a
    // failed open below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (out) {
        for (const std::string& line : s.unwritten) out << line << '\n';
        // Buffered output may fail only on reaching the file, so flush before testing the stream.
        out.flush();
    }
    // Catches a failed open as well as a failed write.
    if (!out) {
        if (!s.warnedUnwritable)
            log::Error("Analytics: can't write {}; events are kept until it can be written", file.string());
        s.warnedUnwritable = true;
        return;
    }
    s.unwritten.clear();
    // Re-arms the error, so each new spell of failure is logged once.
    s.warnedUnwritable = false;
}

}  // namespace

std::string_view StatusName(ProgressionStatus status) {
    // Indexed by the enum's value, so the order must match ProgressionStatus.
    static constexpr std::array<std::string_view, 3> kNames{"Start", "Complete", "Fail"};
    return kNames[static_cast<std::size_t>(status)];
}

void Keys::Reflect(Reflector& r) {
    r.Field("gameKey", gameKey);
    r.Field("secretKey", secretKey);
}

Keys LoadKeys() { return LoadKeys(platform::SettingsFile("analytics")); }

Keys LoadKeys(const std::filesystem::path& file) {
    Keys keys;
    platform::ReadSettings(file, keys);
    platform::OverrideFromEnvironment(keys.gameKey, "TWINRUN_ANALYTICS_GAME_KEY");
    platform::OverrideFromEnvironment(keys.secretKey, "TWINRUN_ANALYTICS_SECRET_KEY");
    return keys;
}

bool Analytics::Initialize() { return Initialize(LoadKeys()); }

bool Analytics::Initialize(Keys keys) {
    State& s = TheState();
    // Decided afresh on each call: a later call with a missing key turns recording off again.
    s.initialized = !keys.gameKey.empty() && !keys.secretKey.empty();
    if (!s.initialized) log::Warning("Analytics: no game key or secret key is configured; events are not sent");
    return s.initialized;
}

bool Analytics::IsInitialized() { return TheState().initialized; }

void Analytics::AddProgressionEvent(ProgressionStatus status, std::string_view progression, std::optional<int> score) {
    State& s = TheState();
    if (!s.initialized) {
        if (!s.warnedDropped) log::Warning("Analytics: not initialised; progression events are dropped");
        s.warnedDropped = true;
        return;
    }
    if (score) log::Info("Analytics: progression {} {} score {}", StatusName(status), progression, *score);
    else log::Info("Analytics: progression {} {}", StatusName(status), progression);
    s.unwritten.push_back(EventLine(status, progression, score));
    // Counted before the flush, so the count doesn't depend on the file.
    ++s.events;
    Flush(s);
}

std::filesystem::path Analytics::DefaultEventsFile() {
    // A variable that is set but empty counts as unset.
    if (const char* f = std::getenv("TWINRUN_ANALYTICS_FILE"); f && *f) return f;
    return platform::DataFolder() / "analytics.jsonl";
}

void Analytics::SetEventsFile(std::filesystem::path file) { TheState().file = std::move(file); }

const std::filesystem::path& Analytics::EventsFile() {
    State& s = TheState();
    if (!s.file) s.file = DefaultEventsFile();
    return *s.file;
}

int Analytics::EventCount() { return TheState().events; }

// Also discards lines still waiting for the file, the chosen path and the initialised flag.
void Analytics::Reset() { TheState() = State{}; }

}  // namespace engine::analytics
