/*
 * Reads, writes and plays back input scripts: text with one event per line, given as a frame
 * number, an event name and its arguments. Parse cuts the text into lines, lets a LineParser take
 * the words off each, and sorts the resulting events by frame; frame times go to a separate list.
 * Load wraps Parse with file reading and puts the file name into the error. AppendScriptLine and
 * AppendStepLine write the syntax Parse reads. InputScriptPlayer walks both lists with cursors
 * that only move forward, so frames have to be asked for in rising order.
 */
#include "engine/input/InputScript.h"

#include "engine/core/Content.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

using Kind = InputEvent::Kind;

// Returns a view into the same text, empty if there is nothing but blanks. Including \r lets files
// with Windows line ends parse alike.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The next whitespace-separated word of `rest`, which moves past it.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    const auto end = rest.find_first_of(" \t");
    const std::string_view word = rest.substr(0, end);
    // The rest keeps its leading separator, which the next call trims: "12 down 5" yields "12" and
    // leaves " down 5". With no words left the result is empty, which callers take as a missing
    // argument.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return word;
}

// from_chars succeeds on a leading number and stops there, so "12abc" is rejected only by
// comparing ptr with the end. Empty and out-of-range input fail through ec.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Takes the arguments of one line from the front of rest. Each check returns false with the
// message in fault, so checks can be chained and the first failure is the one reported.
struct LineParser {
    std::string_view rest;
    std::string fault;

    bool Fail(std::string message) {
        fault = std::move(message);
        return false;
    }

    bool NoMoreArguments(std::string_view event) {
        if (Trim(rest).empty()) return true;
        return Fail(fmt::format("'{}' takes no arguments but got '{}'", event, Trim(rest)));
    }

    bool Position(std::string_view event, Vec2& out) {
        // The two declarators are evaluated left to right, so x gets the first word and y the
        // second.
        const std::string_view x = NextWord(rest), y = NextWord(rest);
        if (x.empty() || y.empty()) return Fail(fmt::format("'{}' needs a position X Y", event));
        // from_chars also accepts "inf" and "nan", which the finite checks turn away.
        if (!ParseNumber(x, out.x) || !ParseNumber(y, out.y) || !std::isfinite(out.x) || !std::isfinite(out.y))
            return Fail(fmt::format("'{} {}' is not a position in pixels", x, y));
        return NoMoreArguments(event);
    }

    // Doesn't check for leftover words, because the position still follows; Position does that at
    // the end of the line.
    bool Finger(std::string_view event, int& out) {
        const std::string_view id = NextWord(rest);
        if (id.empty() || !ParseNumber(id, out) || out < 0)
            return Fail(fmt::format("'{}' needs a finger number and a position X Y", event));
        return true;
    }

    // Both 0 and kMaxStep itself are accepted.
    bool Seconds(std::string_view event, float& out) {
        const std::string_view value = NextWord(rest);
        if (value.empty() || !ParseNumber(value, out) || !std::isfinite(out) || out < 0 || out > kMaxStep)
            return Fail(fmt::format("'{}' needs a frame time in seconds, 0 to {}", event, kMaxStep));
        return NoMoreArguments(event);
    }

    bool KeyArgument(std::string_view event, Key& out) {
        const std::string_view name = NextWord(rest);
        if (name.empty()) return Fail(fmt::format("'{}' needs a key name", event));
        const auto key = KeyFromName(name);
        if (!key) return Fail(fmt::format("unknown key '{}'", name));
        out = *key;
        return NoMoreArguments(event);
    }
};

// Pairs an event with what the sort needs: its frame, and whether it is the release added for a
// press.
struct Parsed {
    long long frame;
    int line;
    bool automaticRelease;
    ScriptEvent event;
};

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string* error) {
    InputScript script;
    std::vector<Parsed> parsed;
    long long lastFrame = 0;
    int lineNumber = 0;
    // Captures lineNumber by reference, so the message names the line being read at the time of
    // the call. A null error just drops the message.
    auto fail = [&](std::string_view lineText, std::string_view fault) -> std::optional<InputScript> {
        if (error) *error = fmt::format("line {} \"{}\": {}", lineNumber, lineText, fault);
        return std::nullopt;
    };

    while (!text.empty()) {
        ++lineNumber;
        const auto newline = text.find('\n');
        const std::string_view raw = text.substr(0, newline);
        // A last line without a newline is still read, and then leaves the text empty to end the
        // loop.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);

        // A # starts a comment anywhere in the line, even inside a tap's path. Lines left blank
        // are skipped but still counted.
        const std::string_view line = Trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        const std::string_view shown = Trim(raw);

        LineParser p{line, {}};
        const std::string_view frameWord = NextWord(p.rest);
        long long frame = 0;
        if (!ParseNumber(frameWord, frame)) return fail(shown, fmt::format("'{}' is not a frame number", frameWord));
        if (frame < 1) return fail(shown, "frames are counted from 1");
        // Equal frames are allowed, so one frame can hold several events. The order matters for
        // steps_ too: it is never sorted, and StepAt relies on it.
        if (frame < lastFrame)
            return fail(shown,
                        fmt::format("frame {} comes after frame {}; events must be in frame order", frame, lastFrame));
        lastFrame = frame;

        const std::string_view name = NextWord(p.rest);
        ScriptEvent se;
        se.frame = frame;
        // Travels with the event so that a tap failing during play can be traced to its line.
        se.event.line = lineNumber;
        bool ok = true;
        if (name.empty()) {
            ok = p.Fail("an event is missing after the frame number");
        } else if (name == "down" || name == "move") {
            se.event.kind = name == "down" ? Kind::PointerDown : Kind::PointerMove;
            ok = p.Position(name, se.event.position);
        } else if (name == "up") {
            se.event.kind = Kind::PointerUp;
            ok = p.NoMoreArguments(name);
        } else if (name == "press" || name == "hold") {
            se.event.kind = Kind::KeyDown;
            ok = p.KeyArgument(name, se.event.key);
        } else if (name == "release") {
            se.event.kind = Kind::KeyUp;
            ok = p.KeyArgument(name, se.event.key);
        } else if (name == "tap") {
            se.event.kind = Kind::Tap;
            // The whole rest of the line is the path, so it may contain spaces. It is kept in an
            // owned string because the script outlives the text being parsed.
            se.text = std::string(Trim(p.rest));
            if (se.text.empty()) ok = p.Fail("'tap' needs a button path SCENE/OBJECT/PATH");
        } else if (name == "touchdown" || name == "touchmove" || name == "touchup") {
            se.event.kind = name == "touchdown"   ? Kind::TouchDown
                            : name == "touchmove" ? Kind::TouchMove
                                                  : Kind::TouchUp;
            // The finger number has to be taken before the position; if it is bad, the position
            // isn't read and the first fault stands.
            ok = p.Finger(name, se.event.fingerId) && p.Position(name, se.event.position);
        } else if (name == "step") {
            float seconds = 0;
            ok = p.Seconds(name, seconds);
            if (!ok) return fail(shown, p.fault);
            // A step is not an input event, so it skips the event list and the sort.
            script.steps_.push_back({frame, seconds});
            continue;
        } else if (name == "pause" || name == "resume" || name == "quit") {
            se.event.kind = name == "pause" ? Kind::Pause : name == "resume" ? Kind::Resume : Kind::Quit;
            ok = p.NoMoreArguments(name);
        } else {
            ok = p.Fail(fmt::format("unknown event '{}'", name));
        }
        if (!ok) return fail(shown, p.fault);

        // A press becomes two events: "5 press Space" gives a KeyDown in frame 5 and a KeyUp in
        // frame 6. A hold adds no release and needs its own "release" line.
        if (name == "press") {
            // Copied before se is moved into the list below.
            ScriptEvent release = se;
            release.frame = frame + 1;
            release.event.kind = Kind::KeyUp;
            parsed.push_back({frame + 1, lineNumber, true, std::move(release)});
        }
        parsed.push_back({frame, lineNumber, false, std::move(se)});
    }

    // A press's release opens the next frame, so a press there presses again.
    std::stable_sort(parsed.begin(), parsed.end(), [](const Parsed& a, const Parsed& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        // With presses of one key in frames 5 and 6, frame 6 gets the release of the first and
        // then the new KeyDown. The other way round, the KeyDown would find the key still held and
        // not count as a press. The stable sort keeps the remaining events of a frame in file
        // order.
        return a.automaticRelease && !b.automaticRelease;
    });
    script.events_.reserve(parsed.size());
    for (Parsed& p : parsed) script.events_.push_back(std::move(p.event));
    return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    // The error_code overload reports a failed file query without throwing; a missing file or a
    // directory ends up as no text.
    const auto text = std::filesystem::is_regular_file(file, ec) ? content::ReadText(file) : std::nullopt;
    if (!text) {
        if (error) *error = fmt::format("input script {} can't be read", file.string());
        return std::nullopt;
    }
    std::string fault;
    // Uses a local string so that the file name can be put before Parse's message.
    auto script = Parse(*text, &fault);
    if (!script && error) *error = fmt::format("input script {}: {}", file.string(), fault);
    return script;
}

void AppendScriptLine(std::string& out, long long frame, const InputEvent& e) {
    auto to = std::back_inserter(out);
    switch (e.kind) {
        case Kind::PointerDown: fmt::format_to(to, "{} down {} {}\n", frame, e.position.x, e.position.y); break;
        case Kind::PointerMove: fmt::format_to(to, "{} move {} {}\n", frame, e.position.x, e.position.y); break;
        case Kind::PointerUp: fmt::format_to(to, "{} up\n", frame); break;
        // Written as "hold", not "press": a press would add a release of its own on replay, while
        // the recorded KeyUp gets its own line.
        case Kind::KeyDown: fmt::format_to(to, "{} hold {}\n", frame, KeyName(e.key)); break;
        case Kind::KeyUp: fmt::format_to(to, "{} release {}\n", frame, KeyName(e.key)); break;
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp: {
            const char* name = e.kind == Kind::TouchDown   ? "touchdown"
                               : e.kind == Kind::TouchMove ? "touchmove"
                                                           : "touchup";
            // fmt prints a float in the shortest form that reads back as the same value, so
            // positions survive being written and parsed.
            fmt::format_to(to, "{} {} {} {} {}\n", frame, name, e.fingerId, e.position.x, e.position.y);
            break;
        }
        case Kind::Pause: fmt::format_to(to, "{} pause\n", frame); break;
        case Kind::Resume: fmt::format_to(to, "{} resume\n", frame); break;
        case Kind::Quit: fmt::format_to(to, "{} quit\n", frame); break;
        case Kind::Tap: fmt::format_to(to, "{} tap {}\n", frame, e.text); break;
    }
}

void AppendStepLine(std::string& out, long long frame, float seconds) {
    fmt::format_to(std::back_inserter(out), "{} step {}\n", frame, seconds);
}

void InputScriptPlayer::Feed(InputSystem& input, long long frame) {
    const auto& events = script_->Events();
    // The cursor hands out each event once. Comparing with <= also delivers events of frames that
    // were skipped, late but in order.
    for (; next_ < events.size() && events[next_].frame <= frame; ++next_) {
        InputEvent e = events[next_].event;
        // The event holds only a view, so it is pointed at the script's string here, after Parse
        // has finished moving strings about. That string has to stay alive until the input step
        // applies the event.
        e.text = events[next_].text;
        input.Enqueue(e);
    }
}

}  // namespace engine

namespace engine {

std::optional<float> InputScriptPlayer::StepAt(long long frame) {
    const auto& steps = script_->Steps();
    // The last step line reached wins and stays in force: with steps at frames 1 and 10, frame 4
    // still gets the value set at 1.
    for (; nextStep_ < steps.size() && steps[nextStep_].frame <= frame; ++nextStep_) step_ = steps[nextStep_].seconds;
    return step_;
}

}  // namespace engine
