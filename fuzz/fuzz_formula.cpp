// Gate formulas: any text evaluates to a finite value or is refused with a reason, alone and as
// the tail applied to a value.
#include "stiltano/Formula.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    float value = 1;
    bool wrap = false;
    if (size > sizeof value) {
        std::memcpy(&value, data, sizeof value);
        wrap = data[sizeof value] & 1;
        data += sizeof value + 1;
        size -= sizeof value + 1;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto result = Stiltano::formula::Evaluate(text, &error)) {
        if (!std::isfinite(*result)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    error.clear();
    if (const auto applied = Stiltano::formula::Apply(value, text, wrap, &error)) {
        if (!std::isfinite(*applied)) std::abort();
    }
    Stiltano::formula::IsShrinking(text);
    Stiltano::formula::Label(text);
    return 0;
}
