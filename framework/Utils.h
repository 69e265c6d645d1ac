#pragma once
// Small static helpers of both games: layers, random draws, the native utility plugin and toasts.
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Native.h"

#include <array>
#include <string>
#include <string_view>

namespace framework {

inline constexpr std::string_view kUtilityPluginClass = "com.tormelis.utilslibrary.Utils";

// Sets the layer of obj and, depth first, of every descendant.
void SetLayerRecursively(engine::SceneObject* obj, int newLayer);
int RandomSign();
// A uniformly distributed point inside the triangle a, b, c.
engine::Vec2 RandomWithinTriangle(const std::array<engine::Vec2, 3>& triangle);
inline engine::Vec2 Vector3XZ(engine::Vec3 v) { return {v.x, v.z}; }

template <class Game>
class Utils {
public:
    static inline bool RequestShowRate = false;
    static inline bool PluginReady = false;
    static inline engine::native::Object plugin;
    static inline engine::native::Class playerClass{engine::native::kPlayerClass};
    static inline engine::native::Object activity;

    static constexpr bool MobilePlatform() { return true; }
    static void SetLayerRecursively(engine::SceneObject* obj, int newLayer) {
        framework::SetLayerRecursively(obj, newLayer);
    }
    static int RandomSign() { return framework::RandomSign(); }
    static engine::Vec2 RandomWithinTriangle(const std::array<engine::Vec2, 3>& t) {
        return framework::RandomWithinTriangle(t);
    }
    static engine::Vec2 Vector3XZ(engine::Vec3 v) { return framework::Vector3XZ(v); }

    // Sets the plugin up once; a setup that fails part-way is tried again next time.
    static void InitPlugin() {
        if (PluginReady) return;
        playerClass = engine::native::Class(engine::native::kPlayerClass);
        activity = playerClass.template GetStatic<engine::native::Object>("currentActivity");
        plugin = engine::native::Object(kUtilityPluginClass);
        if (!plugin || !plugin.Call("SetActivity", activity)) return;
        PluginReady = true;
    }

    // A short toast on the activity's user-interface thread; nothing without an activity.
    static void Toast(std::string_view message) {
        InitPlugin();
        if (!activity) return;
        engine::native::Class toastClass(engine::native::kToastClass);
        const engine::native::Object context = activity;
        activity.RunOnUiThread([toastClass, context, text = std::string(message)] {
            toastClass.template CallStatic<engine::native::Object>("makeText", context, text, 0).Call("show");
        });
    }
};

}  // namespace framework
