#pragma once
// Input scripts: recorded input for headless runs, one event a line.
//
//   # drag right, jump, then quit
//   10 down 270 300
//   12 move 320 300
//   20 up
//   25 press space
//   30 tap Home/Canvas/PlayButton
//   40 quit
//
// `<frame> <event> [args]`, frames counted from 1 like Time::FrameCount(), in non-decreasing
// order. Events: down X Y, move X Y, up, press KEY (down this frame, up the next), hold KEY,
// release KEY, tap SCENE/OBJECT/PATH, touchdown|touchmove|touchup FINGER X Y, pause, resume, quit,
// and step SECONDS (every frame from this one on lasts SECONDS, as a window's did; a recording
// writes it where frame times varied). `#` starts a comment.
#include "engine/input/Input.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ScriptEvent {
    long long frame = 0;
    InputEvent event;
    std::string text;  // a tap's path; the queued event views it
};

// From `frame` on, each frame lasts `seconds` of real time.
struct ScriptStep {
    long long frame = 0;
    float seconds = 0;
};

// The longest frame time a script may give.
inline constexpr float kMaxStep = 10.f;

class InputScript {
public:
    // Nothing when the text is malformed; *error then names the line, its text and the fault.
    static std::optional<InputScript> Parse(std::string_view text, std::string* error);
    static std::optional<InputScript> Load(const std::filesystem::path& file, std::string* error);

    const std::vector<ScriptEvent>& Events() const { return events_; }
    const std::vector<ScriptStep>& Steps() const { return steps_; }
    bool Empty() const { return events_.empty(); }

private:
    std::vector<ScriptEvent> events_;  // by frame, then in line order; automatic releases first
    std::vector<ScriptStep> steps_;    // by frame
};

// Appends the script line that replays `e` on `frame` (keys as hold/release).
void AppendScriptLine(std::string& out, long long frame, const InputEvent& e);
void AppendStepLine(std::string& out, long long frame, float seconds);

// Queues a script's events frame by frame. The script must outlive the player.
class InputScriptPlayer {
public:
    explicit InputScriptPlayer(const InputScript& script) : script_(&script) {}
    // Queues every event of `frame` (and of earlier frames not yet queued).
    void Feed(InputSystem& input, long long frame);
    bool Finished() const { return next_ == script_->Events().size(); }
    // The frame time the script gives `frame` (asked in frame order), or nothing before its first step.
    std::optional<float> StepAt(long long frame);

private:
    const InputScript* script_;
    std::size_t next_ = 0;
    std::size_t nextStep_ = 0;
    std::optional<float> step_;
};

}  // namespace engine
