/*
 * Passes each log line first to the live captures and then to the printer. Write drops lines below
 * the minimum level, then gives a copy to every capture on a linked list headed by gCapture,
 * innermost first, and prints through spdlog if printing is on. The settings and the list head are
 * plain globals without a lock.
 */
#include "engine/core/Log.h"

#include "engine/core/Utf8.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

LogCapture* gCapture = nullptr;
LogLevel gMinimum = LogLevel::Info;
bool gPrinting = true;
bool gToStderr = false;

// Each logger is built on its first use and then kept, so switching the stream between lines only
// changes which one is returned.
spdlog::logger& Printer() {
    static auto out = [] {
        auto l = std::make_shared<spdlog::logger>("twinrun", std::make_shared<spdlog::sinks::stdout_sink_st>());
        l->set_pattern("[%l] %v");
        return l;
    }();
    static auto err = [] {
        auto l = std::make_shared<spdlog::logger>("twinrun-err", std::make_shared<spdlog::sinks::stderr_sink_st>());
        l->set_pattern("[%l] %v");
        return l;
    }();
    return gToStderr ? *err : *out;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view text) {
    if (level < gMinimum) return;
    // A text from outside (a file, SQLite's message) may hold bytes that aren't UTF-8.
    if (!IsValidUtf8(text)) return Write(level, std::string_view(ValidUtf8(text)));
    // Captures are fed before the printing check, so a test still sees its lines with printing
    // off.
    for (LogCapture* c = gCapture; c; c = c->previous_) c->lines_.push_back({level, std::string(text)});
    if (gPrinting) Printer().log(ToSpd(level), "{}", text);
}

void SetMinimumLevel(LogLevel level) { gMinimum = level; }
LogLevel MinimumLevel() { return gMinimum; }
void PrintToStderr(bool toStderr) { gToStderr = toStderr; }
void SetPrinting(bool enabled) { gPrinting = enabled; }
bool Printing() { return gPrinting; }

}  // namespace log

LogCapture::LogCapture() : previous_(gCapture) { gCapture = this; }

LogCapture::~LogCapture() {
    // Captures nest like scopes; unlink this one wherever it sits.
    for (LogCapture** p = &gCapture; *p; p = &(*p)->previous_) {
        // Stepping through the links themselves lets the head and an inner capture be unlinked by
        // the same assignment.
        if (*p == this) {
            *p = previous_;
            break;
        }
    }
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }

bool LogCapture::ContainsText(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

// Counts exact matches of level and whole text; ContainsText accepts a fragment at any level.
int LogCapture::Count(LogLevel level, std::string_view text) const {
    int n = 0;
    for (const auto& l : lines_) n += (l.level == level && l.text == text);
    return n;
}

}  // namespace engine
