// Input scripts: any text parses or is refused with a reason; a parsed script plays into the
// input system frame by frame, events in non-decreasing frame order.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto script = engine::InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!script) {
        if (error.empty()) std::abort();
        return 0;
    }
    long long previous = 0;
    for (const engine::ScriptEvent& e : script->Events()) {
        if (e.frame < previous) std::abort();
        previous = e.frame;
    }
    engine::World world;
    engine::InputSystem& input = world.GetSystem<engine::InputSystem>();
    engine::InputScriptPlayer player(*script);
    for (long long frame = 1; frame <= 4; ++frame) {
        player.Feed(input, frame);
        world.Frame(1.f / 60);
    }
    player.Feed(input, previous);
    world.Frame(1.f / 60);
    if (!player.Finished()) std::abort();
    return 0;
}
