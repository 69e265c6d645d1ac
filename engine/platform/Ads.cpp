#include "engine/platform/Ads.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace engine::ads {
namespace {

constexpr std::string_view kNetworkName = "Stand-in";

bool IsTemplateUnitId(std::string_view id) { return id.empty() || (id.starts_with("ENTER_") && id.ends_with("_HERE")); }

// The instance sits behind a pointer so that Reset can replace it whole; it is made on first use
// by Instance, not here.
std::unique_ptr<AdSdk>& Storage() {
    static std::unique_ptr<AdSdk> sdk;
    return sdk;
}

// Corrects the value in place and logs it, so a fillRate of 1.5 becomes 1 and loading goes on.
void CheckRange(const std::filesystem::path& file, std::string_view name, float& value, float lo, float hi) {
    if (value >= lo && value <= hi) return;
    const float clamped = std::clamp(value, lo, hi);
    log::Error("{}: fill.{}: {} lies outside {}..{}; using {}", file.string(), name, value, lo, hi, clamped);
    value = clamped;
}

}  // namespace

std::string_view FormatName(Format format) {
    static constexpr std::array<std::string_view, kFormatCount> kNames{"Interstitial", "Rewarded",
                                                                       "RewardedInterstitial", "Banner", "MRec"};
    return kNames[static_cast<std::size_t>(format)];
}

bool IsFullScreen(Format format) { return format != Format::Banner && format != Format::MRec; }
bool IsRewarded(Format format) { return format == Format::Rewarded || format == Format::RewardedInterstitial; }

std::string_view ErrorCodeName(ErrorCode code) {
    static constexpr std::array<std::string_view, kErrorCodeCount> kNames{
        "NoFill", "InvalidAdUnitId", "NetworkError", "NotInitialized", "AdAlreadyShowing", "DisplayFailed"};
    return kNames[static_cast<std::size_t>(code)];
}

// The strings are the names the settings file uses, so a rename here has to go together with the
// files.
void FillSettings::Reflect(Reflector& r) {
    r.Field("initSeconds", initSeconds);
    r.Field("loadSeconds", loadSeconds);
    r.Field("fillRate", fillRate);
    r.Field("displayFailRate", displayFailRate);
    r.Field("adSeconds", adSeconds);
    r.Field("rewardOnCompletion", rewardOnCompletion);
    r.Field("networkAvailable", networkAvailable);
    r.Field("seed", seed);
    r.Field("revenue", revenue);
    r.Field("rewardAmount", rewardAmount);
    r.Field("rewardLabel", rewardLabel);
}

void AdUnits::Reflect(Reflector& r) {
    r.Field("banner", banner);
    r.Field("interstitial", interstitial);
    r.Field("rewarded", rewarded);
    r.Field("rewardedInterstitial", rewardedInterstitial);
    r.Field("mrec", mrec);
}

const std::string& AdUnits::Of(Format format) const {
    switch (format) {
        case Format::Interstitial: return interstitial;
        case Format::Rewarded: return rewarded;
        case Format::RewardedInterstitial: return rewardedInterstitial;
        case Format::Banner: return banner;
        case Format::MRec: return mrec;
    }
    // Reached only by a value outside the enum; the switch covers each named format.
    return interstitial;
}

void Settings::Reflect(Reflector& r) {
    r.Field("sdkKey", sdkKey);
    r.Field("adUnits", adUnits);
    r.Field("fill", fill);
}

Settings LoadSettings() { return LoadSettings(platform::SettingsFile("ads")); }

Settings LoadSettings(const std::filesystem::path& file) {
    Settings s;
    platform::ReadSettings(file, s);
    platform::OverrideFromEnvironment(s.sdkKey, "TWINRUN_ADS_SDK_KEY");
    // Checked after the read, so both file values and defaults pass through. Settings handed
    // straight to Configure skip these limits.
    CheckRange(file, "fillRate", s.fill.fillRate, 0, 1);
    CheckRange(file, "displayFailRate", s.fill.displayFailRate, 0, 1);
    CheckRange(file, "initSeconds", s.fill.initSeconds, 0, 60);
    CheckRange(file, "loadSeconds", s.fill.loadSeconds, 0, 60);
    CheckRange(file, "adSeconds", s.fill.adSeconds, 0, 600);
    return s;
}

OverlayLayout LayoutOverlay(int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float unit = std::min(w, h);
    // At 1080 x 1920 the short side is 1080, so the size is 97 and the margin 32: the close button
    // starts at x = 1080 - 32 - 97 = 951, y = 1791. The floor of 24 pixels keeps the button
    // pressable on tiny screens, where 9% of 200 would be only 18.
    const float size = std::max(24.f, std::round(unit * 0.09f));
    const float margin = std::round(unit * 0.03f);
    OverlayLayout layout;
    layout.closeButton = {w - margin - size, h - margin - size, size, size};
    layout.countdown = {margin, h - margin - size, size * 3, size};
    return layout;
}

float BannerHeight(float width, float dpi) {
    // A dpi of zero or less counts as 160, a density of 1. At 480 dpi the density is 3, so a 1080
    // pixel wide screen is 360 units and its banner 50 * 3 = 150 pixels high.
    const float density = (dpi > 0 ? dpi : 160.f) / 160.f;
    const float widthUnits = width / density;
    return (widthUnits <= 720.f ? 50.f : 90.f) * density;
}

Rect BannerRect(const BannerView& banner, int width, int height, float dpi) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    float bw, bh;
    if (banner.format == Format::MRec) {
        bw = std::min(w, h) * 0.8f;
        bh = bw * 5 / 6;
    } else {
        bh = BannerHeight(w, dpi);
        bw = w;
    }
    // Column (left, centre, right) and row (top, middle, bottom) of each position, in enum order.
    static constexpr std::array<std::array<int, 2>, 9> kCells{
        {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}};
    const auto [column, row] = kCells[static_cast<std::size_t>(banner.position)];
    const float x = column == 0 ? 0 : (column == 1 ? (w - bw) / 2 : w - bw);
    const float y = row == 0 ? h - bh : (row == 1 ? (h - bh) / 2 : 0);
    return {x, y, bw, bh};
}

Rect BannerRect(const BannerView& banner, int width, int height) {
    return BannerRect(banner, width, height, Screen::Dpi());
}

// Up to 32 outcomes can wait at once before the queue has to allocate.
AdSdk::AdSdk() { pending_.reserve(32); }

AdSdk& AdSdk::Instance() {
    auto& sdk = Storage();
    if (!sdk) sdk.reset(new AdSdk());
    return *sdk;
}

// The old SDK is destroyed with its units and queued outcomes, so references from Instance and ad
// unit views taken earlier must not be used afterwards.
void AdSdk::Reset() { Storage().reset(new AdSdk()); }

// The settings go in before Seed, which reads them. Each call restarts the random stream.
void AdSdk::Configure(Settings settings) {
    settings_ = std::move(settings);
    Seed();
}

const Settings& AdSdk::GetSettings() {
    if (!settings_) Configure(LoadSettings());
    return *settings_;
}

void AdSdk::SetSdkKey(std::string key) { sdkKey_ = std::move(key); }

void AdSdk::Initialize(std::function<void()> onComplete) {
    if (initialized_ || initializing_) {
        if (onComplete) {
            // A caller that comes after completion is answered at once, inside this call; one that
            // comes while initialisation runs waits for the event.
            if (initialized_) onComplete();
            else initialized.Subscribe([fn = std::move(onComplete)] { fn(); });
        }
        return;
    }
    // Only a key given through SetSdkKey counts; the one in the settings is not looked at here.
    if (sdkKey_.empty()) {
        log::Error("Ads: no SDK key was set; the SDK does not initialise");
        return;
    }
    // Fills settings_, which is dereferenced below. Seeding again afterwards picks up the run's
    // seed as it is now, even if the settings were configured earlier.
    GetSettings();
    Seed();
    platform::EnsureTicking();
    initializing_ = true;
    onInitialized_ = std::move(onComplete);
    Schedule(settings_->fill.initSeconds, Action::InitDone, nullptr);
}

// Units are never erased and map nodes do not move, so the pointers in the queue and the views of
// the id stay valid until Reset. The lookup compares string views, so finding an existing unit
// builds no string.
AdSdk::Unit& AdSdk::UnitFor(Format format, std::string_view adUnitId) {
    auto it = units_.find(std::pair<Format, std::string_view>(format, adUnitId));
    if (it == units_.end()) {
        it = units_.emplace(std::pair<Format, std::string>(format, std::string(adUnitId)), Unit{}).first;
        Unit& unit = it->second;
        unit.format = format;
        unit.id = it->first.second;
        unit.banner.format = format;
        unit.banner.adUnitId = it->first.second;
    }
    return it->second;
}

const AdSdk::Unit* AdSdk::FindUnit(Format format, std::string_view adUnitId) const {
    auto it = units_.find(std::pair<Format, std::string_view>(format, adUnitId));
    return it == units_.end() ? nullptr : &it->second;
}

void AdSdk::Load(Format format, std::string_view adUnitId) {
    platform::EnsureTicking();
    Unit& unit = UnitFor(format, adUnitId);
    if (unit.state == UnitState::Loading) return;  // the load under way answers
    if (unit.state == UnitState::Loaded) {
        // A unit that already holds an ad reports it again without a new draw.
        Schedule(0, Action::Loaded, &unit);
        return;
    }
    StartLoad(unit);
}

// The state turns to Loading even when failure is already certain, so repeated loads before the
// answer are absorbed. The checks run from cause to chance: a draw is used up only when the SDK is
// initialised, the id is usable and the network is up.
void AdSdk::StartLoad(Unit& unit) {
    const FillSettings& fill = GetSettings().fill;
    unit.state = UnitState::Loading;
    if (!initialized_) return Schedule(0, Action::LoadFailed, &unit, ErrorCode::NotInitialized);
    if (IsTemplateUnitId(unit.id)) return Schedule(0, Action::LoadFailed, &unit, ErrorCode::InvalidAdUnitId);
    if (!fill.networkAvailable) return Schedule(fill.loadSeconds, Action::LoadFailed, &unit, ErrorCode::NetworkError);
    if (Draw() < fill.fillRate) Schedule(fill.loadSeconds, Action::Loaded, &unit);
    else Schedule(fill.loadSeconds, Action::LoadFailed, &unit, ErrorCode::NoFill);
}

bool AdSdk::IsReady(Format format, std::string_view adUnitId) const {
    const Unit* unit = FindUnit(format, adUnitId);
    return unit && unit->state == UnitState::Loaded;
}

void AdSdk::Show(Format format, std::string_view adUnitId) {
    if (!IsFullScreen(format)) {
        log::Warning("Ads: {} ads are shown with ShowBanner", FormatName(format));
        return;
    }
    auto it = units_.find(std::pair<Format, std::string_view>(format, adUnitId));
    Unit* unit = it == units_.end() ? nullptr : &it->second;
    if (!unit || unit->state != UnitState::Loaded) {
        log::Warning("Ads: the {} ad unit {} is not ready; nothing is shown", FormatName(format), adUnitId);
        return;
    }
    platform::EnsureTicking();
    unit->state = UnitState::Idle;  // a shown ad is used up, whatever happens next
    if (show_.unit) return Schedule(0, Action::DisplayFailed, unit, ErrorCode::AdAlreadyShowing);
    if (Draw() < GetSettings().fill.displayFailRate)
        return Schedule(0, Action::DisplayFailed, unit, ErrorCode::DisplayFailed);
    show_ = {};
    show_.unit = unit;
    show_.serial = ++showSerial_;
    Schedule(0, Action::Displayed, unit);
}

void AdSdk::CreateBanner(Format format, std::string_view adUnitId, BannerPosition position) {
    if (IsFullScreen(format)) {
        log::Warning("Ads: {} ads have no banner view", FormatName(format));
        return;
    }
    platform::EnsureTicking();
    Unit& unit = UnitFor(format, adUnitId);
    unit.banner.created = true;
    unit.banner.position = position;
    // Creating again moves the banner but does not reload one that is loading or loaded. After a
    // failed load the unit is Idle, so creating it again retries.
    if (unit.state == UnitState::Idle) StartLoad(unit);
}

void AdSdk::SetBannerBackgroundColor(Format format, std::string_view adUnitId, Color color) {
    if (!IsFullScreen(format)) UnitFor(format, adUnitId).banner.background = color;
}

void AdSdk::ShowBanner(Format format, std::string_view adUnitId) {
    if (IsFullScreen(format)) return;
    BannerView& banner = UnitFor(format, adUnitId).banner;
    // Counts only the change from hidden to visible: two calls in a row add one.
    if (!banner.visible) ++shows_[static_cast<std::size_t>(format)];
    banner.visible = true;
}

void AdSdk::HideBanner(Format format, std::string_view adUnitId) {
    if (!IsFullScreen(format)) UnitFor(format, adUnitId).banner.visible = false;
}

const BannerView* AdSdk::FindBanner(Format format, std::string_view adUnitId) const {
    const Unit* unit = FindUnit(format, adUnitId);
    return unit && !IsFullScreen(format) ? &unit->banner : nullptr;
}

float AdSdk::ReservedBottom(int width, int height) const {
    float band = 0;
    for (const auto& [key, unit] : units_) {
        const BannerView& b = unit.banner;
        if (unit.format != Format::Banner || !b.visible) continue;
        const Rect r = BannerRect(b, width, height);
        // Only banners resting on the bottom edge count. They overlap, so the tallest one sets the
        // band, not the sum.
        if (r.y <= 0) band = std::max(band, r.height);
    }
    return band;
}

std::optional<ShowingAd> AdSdk::Showing() const {
    // An accepted show stays unreported until its Displayed outcome has fired; one being closed is
    // still reported until Hidden fires.
    if (!show_.unit || !show_.displayed) return std::nullopt;
    const float left = show_.finished ? 0.f : static_cast<float>(std::max(0.0, show_.endsAt - now_));
    return ShowingAd{show_.unit->format, show_.unit->id, left, show_.finished};
}

void AdSdk::Close() {
    // The closing flag keeps a second press from queuing a second Hidden, and makes FinishShow
    // ignore an ad that ends meanwhile.
    if (!show_.unit || !show_.displayed || show_.closing) return;
    show_.closing = true;
    Schedule(0, Action::Hidden, show_.unit);
}

void AdSdk::Click() {
    if (show_.unit && show_.displayed && !show_.closing) Schedule(0, Action::Clicked, show_.unit);
}

bool AdSdk::PressAt(Vec2 position, int width, int height) {
    if (Showing()) {
        if (LayoutOverlay(width, height).closeButton.Contains(position)) Close();
        else Click();
        // A full-screen ad takes every press, wherever it lands, so nothing beneath it reacts.
        return true;
    }
    for (auto& [key, unit] : units_) {
        const BannerView& b = unit.banner;
        if (IsFullScreen(unit.format) || !b.created || !b.loaded || !b.visible) continue;
        if (BannerRect(b, width, height).Contains(position)) {
            Schedule(0, Action::Clicked, &unit);
            return true;
        }
    }
    return false;
}

void AdSdk::Update(float realDelta) {
    now_ += realDelta;
    // What was asked for during this update waits for the next one.
    const std::uint64_t before = nextOrder_;
    // TakeDue copies each outcome out before Fire runs, because handlers may queue more and so
    // reallocate the list.
    Pending p{};
    while (TakeDue(before, p)) Fire(p);
}

void AdSdk::Schedule(double delay, Action action, Unit* unit, ErrorCode code, std::uint64_t serial) {
    pending_.push_back({now_ + delay, nextOrder_++, action, unit, code, serial});
}

bool AdSdk::TakeDue(std::uint64_t before, Pending& out) {
    auto best = pending_.end();
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->order >= before || it->due > now_ + 1e-9) continue;
        if (best == pending_.end() || it->due < best->due || (it->due == best->due && it->order < best->order))
            best = it;
    }
    if (best == pending_.end()) return false;
    out = *best;
    pending_.erase(best);
    return true;
}

void AdSdk::Fire(const Pending& p) {
    const FillSettings& fill = GetSettings().fill;
    // Handled ahead of the rest because it carries no unit. The flags change before the callbacks,
    // so a load started in one of them already counts as initialised.
    if (p.action == Action::InitDone) {
        initialized_ = true;
        initializing_ = false;
        if (auto done = std::move(onInitialized_)) done();
        initialized.Raise();
        return;
    }
    Unit& unit = *p.unit;
    FormatEvents& events = Events(unit.format);
    const AdInfo info = InfoOf(unit);
    switch (p.action) {
        case Action::Loaded:
            unit.state = UnitState::Loaded;
            unit.banner.loaded = true;
            events.loaded.Raise(info);
            // Banners have no Displayed outcome, so their revenue is reported on loading;
            // full-screen ads report theirs when displayed.
            if (!IsFullScreen(unit.format)) events.revenuePaid.Raise(info);
            break;
        case Action::LoadFailed:
            unit.state = UnitState::Idle;
            events.loadFailed.Raise(unit.id, p.code);
            break;
        case Action::DisplayFailed: events.displayFailed.Raise(info, p.code); break;
        case Action::Displayed:
            ++shows_[static_cast<std::size_t>(unit.format)];
            show_.displayed = true;
            show_.endsAt = now_ + fill.adSeconds;
            Schedule(fill.adSeconds, Action::Finished, &unit, ErrorCode::NoFill, show_.serial);
            events.displayed.Raise(info);
            events.revenuePaid.Raise(info);
            break;
        case Action::Finished:
            // An ad closed early leaves its Finished in the queue; the serial stops it from ending
            // a later show, even of the same unit.
            if (show_.serial == p.serial) FinishShow(unit);
            break;
        case Action::Hidden: HideShow(); break;
        case Action::Clicked: events.clicked.Raise(info); break;
        case Action::InitDone: break;
    }
}

void AdSdk::FinishShow(Unit& unit) {
    if (show_.unit != &unit || show_.closing || show_.finished) return;
    show_.finished = true;
    const FillSettings& fill = GetSettings().fill;
    if (IsRewarded(unit.format) && fill.rewardOnCompletion)
        Events(unit.format).rewardReceived.Raise(InfoOf(unit), Reward{fill.rewardLabel, fill.rewardAmount});
    // A window waits for the player to close the ad; a headless run closes it at once.
    if (platform::CurrentRunMode() == platform::RunMode::Headless) HideShow();
}

void AdSdk::HideShow() {
    Unit* unit = show_.unit;
    if (!unit) return;
    // Cleared before the event, so a handler of hidden can show another loaded ad right away.
    show_ = {};
    Events(unit->format).hidden.Raise(InfoOf(*unit));
}

AdInfo AdSdk::InfoOf(const Unit& unit) const {
    // Being const, this cannot read the settings on demand, so revenue is 0 until they are there.
    const double revenue = settings_ ? settings_->fill.revenue : 0;
    return AdInfo{unit.format, unit.id, kNetworkName, revenue};
}

// Keeps the top 24 of 32 random bits and divides by 2^24, giving 0 up to just under 1. Compared
// with "less than", a rate of 1 always succeeds and a rate of 0 never does.
double AdSdk::Draw() { return static_cast<double>(random_() >> 8) * (1.0 / 16777216.0); }

void AdSdk::Seed() {
    const auto settingsSeed = static_cast<std::uint32_t>(settings_ ? settings_->fill.seed : 1);
    random_.seed(settingsSeed ^ (platform::RunSeed() * 0x9E3779B9u));
}

}  // namespace engine::ads
