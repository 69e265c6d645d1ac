/*
 * Writes a run as a text recording and reads such a recording back for replay. RunRecorder gathers
 * step and input lines as frames pass, and Text wraps them in '# key value' lines: the starting
 * conditions before them, the frame count and result after. ReadRecordingHeader picks those lines
 * out again, ApplyRecordingHeader puts them into the options, and FirstDifference compares the two
 * reports. The rest saves recordings through a temporary file and limits how many window
 * recordings are kept.
 */
#include "engine/app/Recording.h"

#include "engine/core/JsonParse.h"
#include "engine/core/JsonWrite.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "engine/storage/Preferences.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <vector>

namespace engine::app {
namespace {

// Returns a reference to the pointer so the setter can assign through it. The slot doesn't own the
// recorder, so it must be reset before that recorder is destroyed.
const RunRecorder*& CurrentSlot() {
    static const RunRecorder* current = nullptr;
    return current;
}

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    // For blank text the substr below would start at npos and throw.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

template <class T>
std::optional<T> Number(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be the number. For unsigned types from_chars takes no minus sign, so a
    // seed of "-1" is refused rather than wrapped.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<ReportJson> JsonValue(std::string_view text) {
    ReportJson value;
    if (!json::Parse(text, value)) return std::nullopt;
    return value;
}

// Reads one `# key value` header line into the header; false when the value can't be read.
bool ReadHeaderLine(std::string_view key, std::string_view value, RecordingHeader& h) {
    // The value is stored before it is checked, so a false return can leave a bad value in the
    // header; ReadRecordingHeader then drops the whole header. For mode, anything but "window"
    // clears the flag, and only "headless" is then still accepted.
    if (key == "game") h.game = std::string(value);
    else if (key == "mode") return (h.window = value == "window") || value == "headless";
    else if (key == "level") return (h.level = Number<int>(value)).has_value() && *h.level >= 1;
    else if (key == "seed") return (h.seed = Number<std::uint32_t>(value)).has_value();
    else if (key == "size") return (h.size = ParseScreenSize(value)).has_value();
    else if (key == "frames") return (h.frames = Number<long long>(value)).has_value() && *h.frames >= 1;
    else if (key == "prefs") return (h.prefs = JsonValue(value)).has_value() && h.prefs->is_object();
    else if (key == "result") return (h.result = JsonValue(value)).has_value() && h.result->is_object();
    else if (key == "cut") h.cut = true;
    return true;  // other comments are the script's own
}

// Walks nested objects depth first and stops at the first difference, naming it by a dotted path.
// A recorded count of 3 against 4 gives "platform.sounds.count: recorded 3, replayed 4".
std::string Differ(const std::string& path, const ReportJson& recorded, const ReportJson& replayed) {
    if (recorded.is_object() && replayed.is_object()) {
        for (const auto& [key, value] : recorded.items()) {
            // Only the top-level seconds is passed over; the same key inside a block is still
            // compared.
            if (path.empty() && key == "seconds") continue;
            const std::string at = path.empty() ? key : path + "." + key;
            if (!replayed.contains(key))
                return fmt::format("{}: recorded {}, missing in the replay", at, json::Dump(value));
            if (std::string d = Differ(at, value, replayed.at(key)); !d.empty()) return d;
        }
        // The loop above sees recorded keys only, so this one finds keys that just the replay has.
        for (const auto& [key, value] : replayed.items())
            if (!recorded.contains(key))
                return fmt::format("{}: missing in the recording, replayed {}", path.empty() ? key : path + "." + key,
                                   json::Dump(value));
        return {};
    }
    // Arrays land here too and are compared whole, so one differing element prints both arrays in
    // full.
    if (json::SameValue(recorded, replayed)) return {};
    return fmt::format("{}: recorded {}, replayed {}", path, json::Dump(recorded), json::Dump(replayed));
}

}  // namespace

std::optional<RecordingHeader> ReadRecordingHeader(std::string_view text, std::string* error) {
    const auto firstEnd = text.find('\n');
    // Returning without setting error tells the caller this is an ordinary script, not a damaged
    // recording.
    if (Trim(text.substr(0, firstEnd)) != kRecordingFirstLine) return std::nullopt;
    RecordingHeader header;
    int lineNumber = 1;
    // at holds the newline that ended the previous line. The scan runs over the whole text because
    // frames and result are written after the events.
    for (std::size_t at = firstEnd; at != std::string_view::npos && at < text.size();) {
        const std::size_t start = at + 1;
        at = text.find('\n', start);
        ++lineNumber;
        const std::string_view line = Trim(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
        // Input lines and a bare '#' hold no header entry.
        if (line.size() < 2 || line[0] != '#') continue;
        const std::string_view body = Trim(line.substr(1));
        // A key may stand alone, as in "# cut": with no space the whole body is the key and the
        // value is empty.
        const auto space = body.find(' ');
        const std::string_view key = body.substr(0, space);
        const std::string_view value = space == std::string_view::npos ? std::string_view{} : Trim(body.substr(space));
        if (!ReadHeaderLine(key, value, header)) {
            if (error) *error = fmt::format("recording line {}: '{}' can't be read", lineNumber, key);
            return std::nullopt;
        }
    }
    return header;
}

void ApplyRecordingHeader(const RecordingHeader& header, const GivenOptions& given, PlayOptions& options) {
    if (!given.game && !header.game.empty()) options.game = header.game;
    if (!given.level && header.level) options.level = header.level;
    if (!given.seed && header.seed) options.seed = header.seed;
    if (!given.size && header.size) options.size = *header.size;
    // given.frames also covers --seconds, so a length asked for in either form wins over the
    // recorded one.
    if (!given.frames && header.frames) options.frames = header.frames;
    // A replay runs headless even when it was recorded in a window; replayWindow carries that
    // difference on.
    options.headless = true;
    options.replayWindow = header.window;
}

std::string FirstDifference(const ReportJson& recorded, const ReportJson& replayed) {
    return Differ("", recorded, replayed);
}

// step_ starts at the same float that RunHeadless passes for each frame, so a headless run writes
// no step lines.
RunRecorder::RunRecorder(std::string game, bool window, std::uint32_t seed, ReportJson prefs)
    : game_(std::move(game)),
      window_(window),
      seed_(seed),
      prefs_(std::move(prefs)),
      step_(static_cast<float>(kHeadlessFrameTime)) {
    events_.reserve(std::size_t{256} << 10);
}

// Writes a step line only when the frame time changes, and that step holds until the next such
// line. A run at 1/60 s that slows to 1/30 s from frame 5 to 7 gets lines at frames 5 and 8.
void RunRecorder::BeginFrame(long long frame, float seconds, ScreenSize screen) {
    if (frame == 1) size_ = screen;
    // Set even after a cut, so the closing frames line still gives the run's full length.
    frame_ = frame;
    if (seconds == step_ || cut_) return;
    step_ = seconds;
    AppendStepLine(events_, frame, seconds);
}

void RunRecorder::Observe(const InputEvent& event) {
    if (cut_) return;
    AppendScriptLine(events_, frame_, event);
    // The event that passes the limit is kept; after it neither events nor steps are added.
    if (events_.size() <= kMaxRecordingBytes) return;
    cut_ = true;
    log::Warning("The recording is cut at frame {}: it passed {} bytes", frame_, kMaxRecordingBytes);
}

// Can be called in the middle of a run. With a null result the text has no result line, and
// --verify refuses such a recording.
std::string RunRecorder::Text(const ReportJson* result) const {
    std::string text =
        fmt::format("{}\n# game {}\n# mode {}\n", kRecordingFirstLine, game_, window_ ? "window" : "headless");
    if (level_) text += fmt::format("# level {}\n", *level_);
    text += fmt::format("# seed {}\n# size {}x{}\n# prefs {}\n", seed_, size_.width, size_.height, json::Dump(prefs_));
    if (cut_) text += "# cut\n";
    // Events already end in newlines, so the closing lines can follow directly.
    text += events_;
    text += fmt::format("# frames {}\n", frame_);
    if (result) text += fmt::format("# result {}\n", json::Dump(*result));
    return text;
}

const RunRecorder* CurrentRecorder() { return CurrentSlot(); }
void SetCurrentRecorder(const RunRecorder* recorder) { CurrentSlot() = recorder; }

bool SaveCurrentRecording(const std::filesystem::path& file, std::string* error) {
    const RunRecorder* recorder = CurrentRecorder();
    if (!recorder) {
        if (error) *error = "this run isn't being recorded";
        return false;
    }
    return WriteTextFile(file, recorder->Text(nullptr), error);
}

// Writes beside the target and then renames over it, so a failed write leaves an earlier file as
// it was.
bool WriteTextFile(const std::filesystem::path& file, std::string_view text, std::string* error) {
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the last buffered bytes, so the check must come after it to notice a
        // full disk. A failed open is caught by the same check.
        out.close();
        if (!out) {
            if (error) *error = fmt::format("{} can't be written", file.string());
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (!ec) return true;
    if (error) *error = fmt::format("{} can't be written: {}", file.string(), ec.message());
    std::filesystem::remove(temporary, ec);
    return false;
}

std::filesystem::path NewWindowRecordingFile() {
    const std::filesystem::path folder = Preferences::DataFolder() / "replays";
    std::error_code ec;
    // A failure is ignored here; writing the recording into the missing folder then reports it.
    std::filesystem::create_directories(folder, ec);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return folder / fmt::format("run-{}.txt", ms);
}

void PruneWindowRecordings(int keep) {
    const std::filesystem::path folder = Preferences::DataFolder() / "replays";
    std::error_code ec;
    std::vector<std::filesystem::path> runs;
    // With the error code overload a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Other files in the folder are left alone, including unfinished ones, whose names end in
        // ".part".
        if (entry.is_regular_file(ec) && name.starts_with("run-") && name.ends_with(".txt"))
            runs.push_back(entry.path());
    }
    if (static_cast<int>(runs.size()) <= keep) return;
    // Names carry the start time with the same number of digits, so they sort by age.
    std::sort(runs.begin(), runs.end());
    // Removes from the oldest up: with 5 runs and keep 3, indexes 0 and 1 go. Adding keep to i
    // avoids an unsigned subtraction that could wrap.
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < runs.size(); ++i) std::filesystem::remove(runs[i], ec);
}

}  // namespace engine::app
