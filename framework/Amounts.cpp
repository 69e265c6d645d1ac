#include "framework/Amounts.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <limits>

namespace framework {
namespace {

// An exact result as an int, held to the range and logged when it had to be.
int Held(long long exact, std::string_view what) {
    constexpr long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const long long held = std::clamp(exact, lo, hi);
    if (held != exact) engine::log::Warning("{}: {} is beyond the int range; held at {}", what, exact, held);
    return static_cast<int>(held);
}

}  // namespace

int AddAmounts(int a, int b, std::string_view what) { return Held(static_cast<long long>(a) + b, what); }

int MultiplyAmount(int amount, int factor, std::string_view what) {
    return Held(static_cast<long long>(amount) * factor, what);
}

}  // namespace framework
