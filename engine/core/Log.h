#pragma once
// The engine log: three levels, printed through spdlog and capturable in tests.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

namespace log {

void Write(LogLevel level, std::string_view text);
inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }

template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
    Info(std::string_view(fmt::format(f, std::forward<A>(a)...)));
}
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) {
    Warning(std::string_view(fmt::format(f, std::forward<A>(a)...)));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
    Error(std::string_view(fmt::format(f, std::forward<A>(a)...)));
}

// Lines below this level are neither printed nor captured.
void SetMinimumLevel(LogLevel level);
LogLevel MinimumLevel();
// Sends printed lines to standard error instead of standard output (headless runs keep stdout for JSON).
void PrintToStderr(bool toStderr);
void SetPrinting(bool enabled);
bool Printing();

}  // namespace log

// Collects every line written while it lives (nested captures each see all lines).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(LogLevel level, std::string_view text) const;
    bool ContainsText(std::string_view fragment) const;
    int Count(LogLevel level, std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    friend void log::Write(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
    LogCapture* previous_ = nullptr;
};

}  // namespace engine
