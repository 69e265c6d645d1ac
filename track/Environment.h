#pragma once
// Scenery themes and the holders that show one of them.
#include "track/TrackGames.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace track {

enum class EnvironmentTheme { BlueCity = 0, PurpleCity = 1, Abstract = 2, ConeAbstract = 3, Water = 4 };
inline constexpr int kThemeCount = 5;
inline constexpr std::array<std::string_view, kThemeCount> kThemeNames{"BlueCity", "PurpleCity", "Abstract",
                                                                       "ConeAbstract", "Water"};
inline std::span<const std::string_view> EnumNames(EnvironmentTheme) { return kThemeNames; }

// Draws a theme with an exclusive upper bound of count - 1, so the last theme is never drawn.
EnvironmentTheme RandomTheme();

template <class Track>
class EnvironmentPart : public engine::Component {
    TWINRUN_COMPONENT(Track::kEnvironmentPart)
public:
    std::vector<engine::Ref<engine::SceneObject>> themes;

    void Reflect(engine::Reflector& r) override { r.Field("themes", themes); }

    // Shows the entry of the theme's number, hides the others.
    void ActiveTheme(EnvironmentTheme theme) {
        for (std::size_t i = 0; i < themes.size(); ++i)
            if (auto* o = themes[i].Get()) o->SetActive(static_cast<int>(i) == static_cast<int>(theme));
    }
};

}  // namespace track
