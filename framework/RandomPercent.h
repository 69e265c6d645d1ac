#pragma once
// A weighted picker: weight w at index i puts w tickets for i in the draw.
#include <span>
#include <vector>

namespace framework {

class RandomPercent {
public:
    explicit RandomPercent(std::span<const int> weights);
    RandomPercent(std::initializer_list<int> weights)
        : RandomPercent(std::span<const int>(weights.begin(), weights.size())) {}

    // One ticket drawn from all but the last (the draw's upper bound is exclusive of count - 1).
    // An empty list gives 0 and logs an error.
    int RandomValue() const;
    const std::vector<int>& Data() const { return data; }

private:
    std::vector<int> data;
};

}  // namespace framework
