#pragma once
// Gem and coin arithmetic of both games. Sums and products are held to the int range: an amount
// that would pass an edge of the range stops at it, and a warning names what was counted.
#include <string_view>

namespace framework {

int AddAmounts(int a, int b, std::string_view what);
int MultiplyAmount(int amount, int factor, std::string_view what);

}  // namespace framework
