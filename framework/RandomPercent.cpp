/*
 * Expands the weights into a flat list of indices, so weights 2, 0, 1 become 0, 0, 2 and a draw is
 * one lookup; zero or negative weights add nothing.
 */
#include "framework/RandomPercent.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace framework {

RandomPercent::RandomPercent(std::span<const int> weights) {
    for (std::size_t i = 0; i < weights.size(); ++i)
        for (int n = 0; n < weights[i]; ++n) data.push_back(static_cast<int>(i));
}

int RandomPercent::RandomValue() const {
    if (data.empty()) {
        engine::log::Error("RandomPercent has no tickets to draw from");
        return 0;
    }
    return data[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(data.size()) - 1))];
}

}  // namespace framework
