#pragma once
// Items listed in the order they were added, each leaving in O(1): an item keeps its place in the
// list (its ListSlot, reached through ListSlotOf(item)), its leaving leaves a gap, and the gaps are
// closed in one pass, keeping the order, before the list is read or once they are half of it.
#include <cstdint>
#include <vector>

namespace engine {

struct ListSlot {
    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::uint32_t index = kNone;
};

template <class T>
class ActiveList {
public:
    explicit ActiveList(std::size_t reserve) { items_.reserve(reserve); }

    const std::vector<T*>& Items() {
        CloseGaps();
        return items_;
    }

    void Add(T& item) {
        ListSlotOf(item).index = static_cast<std::uint32_t>(items_.size());
        items_.push_back(&item);
    }

    void Remove(T& item) {
        std::uint32_t& index = ListSlotOf(item).index;
        if (index == ListSlot::kNone) return;
        items_[index] = nullptr;
        index = ListSlot::kNone;
        ++gaps_;
        while (!items_.empty() && !items_.back()) {
            items_.pop_back();
            --gaps_;
        }
        if (2 * gaps_ > items_.size()) CloseGaps();
    }

private:
    void CloseGaps() {
        if (gaps_ == 0) return;
        std::size_t kept = 0;
        for (T* item : items_) {
            if (!item) continue;
            ListSlotOf(*item).index = static_cast<std::uint32_t>(kept);
            items_[kept++] = item;
        }
        items_.resize(kept);
        gaps_ = 0;
    }

    std::vector<T*> items_;
    std::size_t gaps_ = 0;
};

}  // namespace engine
