/*
 * Runs the analytics, haptics, native-object and URL services through their public calls and
 * checks what they leave behind: event lines in a file, counters, toasts and log text. Much of
 * that state is global, so the tests reset it first or get it reset by their fixture. Work posted
 * to the user-interface thread does not happen in the call that posts it, so the native tests
 * post, then run frames, then look. Analytics has its own order: keys are loaded and accepted by
 * Initialize before an event can reach the file.
 */
#include "PlatformFixture.h"

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/OpenUrl.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace engine;
using analytics::Analytics;
using analytics::ProgressionStatus;

namespace {

// A file that can't be opened gives an empty string, so a missing events file shows up as a wrong
// line count rather than as an exception.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// getline drops the newline and a final newline adds no empty entry: "a\nb\n" gives two lines, so
// the size is the number of events written.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class AnalyticsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Analytics state is static and outlives the fixture object; without the reset, keys,
        // counts and the once-given warning of an earlier test would carry over.
        Analytics::Reset();
        Analytics::SetEventsFile(root_ / "data" / "analytics.jsonl");
    }
    void TearDown() override {
        Analytics::Reset();
        PlatformTest::TearDown();
    }
    // Long, distinctive values, so that a search for them in the output can't match by chance.
    static constexpr const char* kGameKey = "aaaabbbbccccdddd1111222233334444";
    static constexpr const char* kSecret = "ffffeeeeddddccccbbbbaaaa9999888877776666";
};

TEST_F(AnalyticsTest, ProgressionEventsAreJsonLinesWithoutTheKeys) {
    // The raw string is cut in three to splice the keys in, which gives one JSON object with both
    // fields.
    const auto file = WriteSettings(
        "analytics", std::string(R"({"gameKey": ")") + kGameKey + R"(", "secretKey": ")" + kSecret + R"("})");
    // Captures from before Initialize, so the search for keys in the log also covers what start-up
    // prints.
    LogCapture log;
    ASSERT_TRUE(Analytics::Initialize(analytics::LoadKeys(file)));
    // One frame has run before the events are added, hence the frame number 1 checked below.
    world_->Frame(0.5f);
    Analytics::AddProgressionEvent(ProgressionStatus::Start, "Level_005");
    Analytics::AddProgressionEvent(ProgressionStatus::Complete, "12", 340);
    // A quote and a newline inside the name: written unescaped, the newline would split this event
    // over two lines and the count of three would fail.
    Analytics::AddProgressionEvent(ProgressionStatus::Fail, "say \"hi\"\n");

    const std::string text = ReadAll(Analytics::EventsFile());
    const auto lines = Lines(text);
    // Fatal on a mismatch, since the lines are indexed below.
    ASSERT_EQ(lines.size(), 3u);
    const auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["event"], "progression");
    EXPECT_EQ(first["status"], "Start");
    EXPECT_EQ(first["progression"], "Level_005");
    // The Start event was added without a score, so the field must be absent, not zero.
    EXPECT_FALSE(first.contains("score"));
    EXPECT_EQ(first["frame"], 1);
    EXPECT_TRUE(first["timestamp"].is_string());
    const auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second["status"], "Complete");
    EXPECT_EQ(second["score"], 340);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["progression"], "say \"hi\"\n");
    EXPECT_EQ(Analytics::EventCount(), 3);

    // Searches the raw text, not the parsed fields, so a key is found under whatever field name it
    // was written.
    EXPECT_EQ(text.find(kGameKey), std::string::npos);
    EXPECT_EQ(text.find(kSecret), std::string::npos);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Analytics: progression Complete 12 score 340"));
    for (const auto& l : log.Lines()) {
        EXPECT_EQ(l.text.find(kSecret), std::string::npos);
        EXPECT_EQ(l.text.find(kGameKey), std::string::npos);
    }
}

TEST_F(AnalyticsTest, EnvironmentOverridesTheSettingsKeys) {
    const auto file = WriteSettings("analytics", R"({"gameKey": "from-file", "secretKey": ""})");
    // Holds as long as the variable isn't already set in the environment the tests are started
    // from.
    EXPECT_TRUE(analytics::LoadKeys(file).secretKey.empty());
    ::setenv("TWINRUN_ANALYTICS_SECRET_KEY", "from-environment", 1);
    // The same file is loaded again while the variable is set, so the environment is consulted on
    // this call. The variable is unset before the checks, which keeps it out of later tests in the
    // process.
    const auto keys = analytics::LoadKeys(file);
    ::unsetenv("TWINRUN_ANALYTICS_SECRET_KEY");
    EXPECT_EQ(keys.gameKey, "from-file");
    EXPECT_EQ(keys.secretKey, "from-environment");
}

TEST_F(AnalyticsTest, WithoutKeysNothingIsSent) {
    LogCapture log;
    Analytics::AddProgressionEvent(ProgressionStatus::Complete, "1");
    // One of the two keys missing is enough for Initialize to refuse.
    EXPECT_FALSE(Analytics::Initialize(analytics::Keys{kGameKey, ""}));
    Analytics::AddProgressionEvent(ProgressionStatus::Complete, "2");
    // Dropped events don't even create an empty file.
    EXPECT_FALSE(std::filesystem::exists(Analytics::EventsFile()));
    EXPECT_EQ(Analytics::EventCount(), 0);
    // Two events were dropped, one before Initialize and one after it failed, but the warning
    // comes once.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Analytics: not initialised; progression events are dropped"), 1);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "Analytics: no game key or secret key is configured; events are not sent"));
}

TEST_F(AnalyticsTest, EventsTheFileRefusesAreKeptUntilItCanBeWritten) {
    ASSERT_TRUE(Analytics::Initialize(analytics::Keys{kGameKey, kSecret}));
    const auto blocked = root_ / "blocked";
    std::filesystem::create_directories(blocked);  // a folder where the file should be
    Analytics::SetEventsFile(blocked);
    LogCapture log;
    Analytics::AddProgressionEvent(ProgressionStatus::Start, "1");
    Analytics::AddProgressionEvent(ProgressionStatus::Complete, "1");
    // Two events fail to be written, with a single error for the path.
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "Analytics: can't write " + blocked.string() + "; events are kept until it can be written"),
              1);
    const auto file = root_ / "ok.jsonl";
    Analytics::SetEventsFile(file);
    Analytics::AddProgressionEvent(ProgressionStatus::Start, "2");
    // Three lines: the two events held back while the path was a folder, plus the one just added.
    EXPECT_EQ(Lines(ReadAll(file)).size(), 3u);
}

TEST(Haptics, EveryKindIsCounted) {
    // The counters are global, so they are cleared before counting; the total below is 1 + 1 + 2 +
    // 3 = 7.
    Haptics::ResetCounts();
    Haptics::Selection();
    Haptics::Success();
    Haptics::Failure();
    Haptics::Failure();
    Haptics::LightImpact();
    Haptics::LightImpact();
    Haptics::LightImpact();
    EXPECT_EQ(Haptics::Count(HapticKind::Selection), 1);
    EXPECT_EQ(Haptics::Count(HapticKind::Success), 1);
    EXPECT_EQ(Haptics::Count(HapticKind::Failure), 2);
    EXPECT_EQ(Haptics::Count(HapticKind::LightImpact), 3);
    EXPECT_EQ(Haptics::TotalCount(), 7);
    Haptics::ResetCounts();
    EXPECT_EQ(Haptics::TotalCount(), 0);
}

// The games' toast: set the plugin up once (player class, current activity, plugin object,
// SetActivity), then post makeText + show to the activity's user-interface thread.
struct ToastCaller {
    // Set at the very end of a successful set-up. If the plugin can't be made or refuses the
    // activity it stays false, and the next toast tries again.
    bool pluginReady = false;
    // Counts attempts that got past the ready check, not successes.
    int setUps = 0;
    native::Object activity;
    native::Object plugin;

    void InitPlugin() {
        if (pluginReady) return;
        ++setUps;
        // Null when no activity is installed. The plugin still accepts it, so readiness says
        // nothing about having an activity; Toast checks that itself.
        activity = native::Class(native::kPlayerClass).GetStatic<native::Object>("currentActivity");
        plugin = native::Object("com.example.plugin.Utils");
        if (!plugin || !plugin.Call("SetActivity", activity)) return;
        pluginReady = true;
    }
    void Toast(const std::string& message) {
        InitPlugin();
        // Must come after InitPlugin, which is what fills the activity in.
        if (!activity) return;
        native::Class toastClass(native::kToastClass);
        native::Object context = activity;
        // Captures copies instead of this, because the task runs at a later frame, when the caller
        // may be gone.
        activity.RunOnUiThread([toastClass, context, message] {
            toastClass.CallStatic<native::Object>("makeText", context, message, 0).Call("show");
        });
    }
};

class NativeTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Declares the plugin class and its one method. Names that aren't declared here fail,
        // which the test of failed calls relies on.
        WriteSettings("native", R"({"plugins": [{"class": "com.example.plugin.Utils", "methods": ["SetActivity"]}]})");
    }
};

TEST_F(NativeTest, WithoutAnActivityToastDoesNothing) {
    LogCapture log;
    ToastCaller utils;
    utils.Toast("Thank for rating!");
    // Gives a wrongly posted task the frames it would need to show itself.
    Run(0.1f);
    EXPECT_FALSE(native::Toasts::Current());
    EXPECT_TRUE(native::Toasts::Shown().empty());
    EXPECT_TRUE(utils.pluginReady);  // the plugin itself was set up, with a null activity
    for (const auto& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(NativeTest, WithAnActivityToastsShowOneAfterAnotherForTwoSeconds) {
    native::InstallDesktopActivity();
    ToastCaller utils;
    utils.Toast("Thank for rating!");
    utils.Toast("No AD available");
    // The second call finds the plugin ready and skips the set-up, so the count stays 1.
    EXPECT_EQ(utils.setUps, 1);
    EXPECT_FALSE(native::Toasts::Current());  // runs on the user-interface thread, at the next frame
    // Time adds up over the runs: at 0.05 s the first toast is up, at 1.95 s it still is, at 2.10
    // s the second has replaced it, and at 4.15 s that one is over too.
    Run(0.05f);
    ASSERT_TRUE(native::Toasts::Current());
    EXPECT_EQ(native::Toasts::Current()->text, "Thank for rating!");
    Run(1.9f);
    EXPECT_EQ(native::Toasts::Current()->text, "Thank for rating!");
    Run(0.15f);
    ASSERT_TRUE(native::Toasts::Current());
    EXPECT_EQ(native::Toasts::Current()->text, "No AD available");
    Run(2.05f);
    EXPECT_FALSE(native::Toasts::Current());
    // The list of shown toasts keeps those that have already ended, in order.
    EXPECT_EQ(native::Toasts::Shown(), (std::vector<std::string>{"Thank for rating!", "No AD available"}));
}

TEST_F(NativeTest, TasksPostedFromAnotherThreadRunOnTheMainLoop) {
    native::Object activity = native::InstallDesktopActivity();
    int ran = 0;
    std::thread poster([&] {
        // The counter needs no lock: the tasks run on the main thread, and the posting thread has
        // been joined by then.
        for (int i = 0; i < 100; ++i) activity.RunOnUiThread([&] { ++ran; });
    });
    poster.join();
    // Still zero after the join, so posting queues a task and doesn't run it on the posting
    // thread.
    EXPECT_EQ(ran, 0);
    Run(0.05f);
    EXPECT_EQ(ran, 100);
}

TEST_F(NativeTest, FailedCallsAreReportedToTheCaller) {
    LogCapture log;
    EXPECT_FALSE(native::Object("com.example.Missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Native: no class com.example.Missing"));
    native::Object plugin("com.example.plugin.Utils");
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin.ClassName(), "com.example.plugin.Utils");
    EXPECT_FALSE(plugin.Call("Vanish"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Native: com.example.plugin.Utils has no method Vanish"));
    // A call on a null object fails quietly instead of crashing.
    EXPECT_FALSE(native::Object().Call("SetActivity"));
    // A string stands where the activity belongs, so no toast object comes back.
    EXPECT_FALSE(native::Class(native::kToastClass).CallStatic<native::Object>("makeText", "no context", 0));
    // The plugin is a valid object but not an activity, so the task is refused with an error.
    plugin.RunOnUiThread([] {});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Native: com.example.plugin.Utils has no user-interface thread"));
}

TEST_F(PlatformTest, HeadlessOpenUrlIsLoggedNotOpened) {
    platform::ResetOpenedUrls();
    LogCapture log;
    // Returns true although no browser starts: the address was accepted and recorded.
    EXPECT_TRUE(platform::OpenUrl("https://play.google.com/store/apps/details?id=com.example.game"));
    EXPECT_TRUE(log.Contains(
        LogLevel::Info,
        "OpenURL: https://play.google.com/store/apps/details?id=com.example.game (not opened in a headless run)"));
    // Refused here are other schemes, a space or newline inside the address, an empty string, a
    // scheme with nothing after it, and text that has no scheme.
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "https://x\n;rm", "", "https://", "$(reboot)"})
        EXPECT_FALSE(platform::OpenUrl(bad)) << bad;
    // Refused addresses leave no trace in the list.
    EXPECT_EQ(platform::OpenedUrls(),
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.game"}));
}

}  // namespace
