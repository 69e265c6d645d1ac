/*
 * Gathers the counters of audio, haptics, toasts, opened links and ads into one JSON block of the
 * run report. StartPlatformReport zeroes them and registers PlatformReport, which BuildRunReport
 * calls when the report is put together. The counters live in those services, so the block covers
 * what happened since the last start.
 */
#include "engine/app/PlatformReport.h"
#include "engine/storage/Json.h"

#include "engine/audio/Audio.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Native.h"
#include "engine/platform/OpenUrl.h"

#include <algorithm>
#include <string>

namespace engine::app {
namespace {

ReportJson SoundsBlock() {
    const std::vector<PlayRecord> played = Audio::PlayedLog();
    ReportJson last = ReportJson::array();
    // Taking the smaller number first keeps the unsigned subtraction from wrapping: 3 sounds start
    // at 0, 8 start at 3 and give the last five.
    const std::size_t first = played.size() - std::min(played.size(), kReportedSounds);
    for (std::size_t i = first; i < played.size(); ++i) last.push_back(std::string(played[i].Path()));
    return {{"count", Audio::PlayCount()}, {"last", std::move(last)}};
}

ReportJson HapticsBlock() {
    ReportJson block = ReportJson::object();
    // Relies on the kinds being numbered from 0 without gaps. Kinds with a count of 0 are listed
    // too.
    for (int k = 0; k < kHapticKindCount; ++k) {
        const auto kind = static_cast<HapticKind>(k);
        block[std::string(HapticKindName(kind))] = Haptics::Count(kind);
    }
    return block;
}

// Adds to total without resetting it, so the caller must start it at 0.
ReportJson AdsBlock(int& total) {
    const ads::AdSdk& sdk = ads::AdSdk::Instance();
    ReportJson block = ReportJson::object();
    for (int f = 0; f < ads::kFormatCount; ++f) {
        const auto format = static_cast<ads::Format>(f);
        block[std::string(ads::FormatName(format))] = sdk.ShowCount(format);
        total += sdk.ShowCount(format);
    }
    return block;
}

}  // namespace

ReportJson PlatformReport() {
    int adShows = 0;
    // Built before the test below because it also fills adShows, which the test needs.
    ReportJson ads = AdsBlock(adShows);
    const auto& toasts = native::Toasts::Shown();
    const auto& urls = platform::OpenedUrls();
    // The null result makes BuildRunReport leave the block out.
    if (Audio::PlayCount() == 0 && Haptics::TotalCount() == 0 && toasts.empty() && urls.empty() && adShows == 0)
        return ReportJson();
    return {{"sounds", SoundsBlock()},
            {"haptics", HapticsBlock()},
            {"toasts", toasts},
            {"urls", urls},
            {"ads", std::move(ads)}};
}

void StartPlatformReport() {
    Audio::ClearPlayedLog();
    Haptics::ResetCounts();
    native::Toasts::Reset();
    platform::ResetOpenedUrls();
    ads::AdSdk::Instance().ClearShowCounts();
    // May be called for each run: AddRunReport replaces a block of the same name.
    AddRunReport("platform", [](World&) { return PlatformReport(); });
}

}  // namespace engine::app
