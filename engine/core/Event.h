#pragma once
// A list of callbacks raised together; a subscription token removes one.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Token = std::uint32_t;

    Token Subscribe(std::function<void(Args...)> fn) {
        entries_.push_back({++lastToken_, std::move(fn)});
        return lastToken_;
    }
    void Unsubscribe(Token token) {
        for (auto& e : entries_)
            if (e.token == token) e.fn = nullptr;
        if (raising_ == 0) Compact();
    }
    // Callbacks added while raising are not called this time; removed ones are skipped.
    void Raise(Args... args) {
        ++raising_;
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (entries_[i].fn) entries_[i].fn(args...);
        if (--raising_ == 0) Compact();
    }
    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& e : entries_) n += e.fn != nullptr;
        return n;
    }
    void Clear() {
        for (auto& e : entries_) e.fn = nullptr;
        if (raising_ == 0) entries_.clear();
    }

private:
    struct Entry {
        Token token;
        std::function<void(Args...)> fn;
    };
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
    }

    std::vector<Entry> entries_;
    Token lastToken_ = 0;
    int raising_ = 0;
};

}  // namespace engine
