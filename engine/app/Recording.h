#pragma once
// A run written as an input script that replays it: a header of comment lines naming what the
// run started from, every input event on the frame it applied, each frame time where it changed,
// and the run's final JSON line as the last comment. An older reader sees a plain script.
//
//   # twinrun recording
//   # game blob
//   # mode window
//   # level 1
//   # seed 1
//   # size 540x960
//   # prefs {"shop_save":"{...}","user.dat":"{...}"}
//   12 down 270 288
//   13 step 0.0171
//   ...
//   # frames 1425
//   # result {"frames":1425,"seconds":23.75,...}
#include "engine/app/Games.h"
#include "engine/app/PlayOptions.h"
#include "engine/input/Input.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::app {

inline constexpr std::string_view kRecordingFirstLine = "# twinrun recording";
// The window keeps this many of its latest runs in DataFolder()/replays.
inline constexpr int kKeptWindowRecordings = 3;
// Events past this many bytes are dropped and the recording says it was cut.
inline constexpr std::size_t kMaxRecordingBytes = std::size_t{4} << 20;

struct RecordingHeader {
    std::string game;
    bool window = false;  // played in a window (ads wait for their close control)
    std::optional<int> level;
    std::optional<std::uint32_t> seed;
    std::optional<ScreenSize> size;
    std::optional<long long> frames;   // how many frames the run had
    std::optional<ReportJson> prefs;   // {"key": value}, as `prefs dump --json` prints the store
    std::optional<ReportJson> result;  // the recorded run's final JSON line
    bool cut = false;                  // events were dropped at the size bound
};

// The header of a recording; nothing when the text isn't one. A header line it can't read sets
// *error naming the line.
std::optional<RecordingHeader> ReadRecordingHeader(std::string_view text, std::string* error);

// Takes what the header gives into options where the command line didn't set it (`given` says
// which options it set), and makes the run headless; the header's prefs and result stay in it.
struct GivenOptions {
    bool game = false, level = false, seed = false, size = false, frames = false;
};
void ApplyRecordingHeader(const RecordingHeader& header, const GivenOptions& given, PlayOptions& options);

// The dotted path of the first field where `replayed` differs from `recorded` ("profile.level",
// "scenes"), with both values; empty when they agree. Seconds are left out: a window's run lasts
// the time it was played.
std::string FirstDifference(const ReportJson& recorded, const ReportJson& replayed);

// Records one run: the session starts it, steps it once a frame and finishes it with the report.
class RunRecorder final : public InputObserver {
public:
    RunRecorder(std::string game, bool window, std::uint32_t seed, ReportJson prefs);

    // Called before each frame runs, with the frame's number (from 1) and its real time.
    void BeginFrame(long long frame, float seconds, ScreenSize screen);
    void Observe(const InputEvent& event) override;
    // The level the run plays, once known.
    void SetLevel(int level) { level_ = level; }
    bool LevelKnown() const { return level_.has_value(); }

    // The recording so far, up to the last frame begun; with the result line when given.
    std::string Text(const ReportJson* result) const;
    bool Cut() const { return cut_; }

private:
    std::string game_;
    bool window_;
    std::uint32_t seed_;
    ReportJson prefs_;
    std::optional<int> level_;
    ScreenSize size_;
    std::string events_;
    long long frame_ = 0;
    float step_;
    bool cut_ = false;
};

// The recorder of the run in progress (the debug overlay saves a copy of it); null when none.
const RunRecorder* CurrentRecorder();
void SetCurrentRecorder(const RunRecorder* recorder);
// Writes the current run's recording so far to file; false with *error when there is none or
// the file can't be written.
bool SaveCurrentRecording(const std::filesystem::path& file, std::string* error);

// Writes text to file through a temporary beside it, so a reader never sees half a file.
bool WriteTextFile(const std::filesystem::path& file, std::string_view text, std::string* error);

// A new file name in DataFolder()/replays for a window run (the folder made as needed).
std::filesystem::path NewWindowRecordingFile();
// Deletes all but the newest `keep` recordings in that folder.
void PruneWindowRecordings(int keep = kKeptWindowRecordings);

}  // namespace engine::app
