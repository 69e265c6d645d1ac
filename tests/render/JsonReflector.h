/*
 * Turns the Reflect calls of a component into a JSON tree and feeds such a tree back through the
 * same calls. Both classes keep a stack of the records and lists now open, so a field goes to, or
 * comes from, the innermost one. Inside a record values are found by name, inside a list by
 * position. CopySettings joins the two: the source fills a JsonWriter, and its root becomes the
 * data of the JsonReader that the target reflects into.
 */
#pragma once
// Test helpers: write a component's reflected settings into JSON and read them back into
// another (the way copies and scene files use Reflect).
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace testing_reflect {

using engine::Reflector;
using nlohmann::json;

// Open containers are held by value and reach root only when closed, so each BeginRecord or
// BeginList needs its matching end before root is read.
class JsonWriter final : public Reflector {
public:
    json root = json::object();

    void Field(std::string_view n, bool& v) override { Put(n, v); }
    void Field(std::string_view n, int& v) override { Put(n, v); }
    void Field(std::string_view n, float& v) override { Put(n, v); }
    void Field(std::string_view n, std::string& v) override { Put(n, v); }
    void Field(std::string_view n, engine::Vec2& v) override { Put(n, json::array({v.x, v.y})); }
    void Field(std::string_view n, engine::Vec3& v) override { Put(n, json::array({v.x, v.y, v.z})); }
    void Field(std::string_view n, engine::Vec4& v) override { Put(n, json::array({v.x, v.y, v.z, v.w})); }
    void Field(std::string_view n, engine::Quat& v) override { Put(n, json::array({v.x, v.y, v.z, v.w})); }
    void Field(std::string_view n, engine::Color& v) override { Put(n, json::array({v.r, v.g, v.b, v.a})); }
    void EnumField(std::string_view n, int& v, std::span<const std::string_view>) override { Put(n, v); }
    // The handle itself isn't written; null keeps its place, so later items in a list don't shift.
    void RefField(std::string_view n, engine::Handle&, engine::RefKind) override { Put(n, nullptr); }
    bool BeginRecord(std::string_view n) override {
        stack_.push_back(json::object());
        names_.emplace_back(n);
        return true;
    }
    void EndRecord() override { Pop(); }
    std::size_t BeginList(std::string_view n, std::size_t size) override {
        stack_.push_back(json::array());
        names_.emplace_back(n);
        return size;
    }
    void EndList() override { Pop(); }

private:
    json& Top() { return stack_.empty() ? root : stack_.back(); }
    template <class T>
    void Put(std::string_view n, T&& v) {
        // List items have no key, so the name is dropped there.
        if (Top().is_array()) Top().push_back(std::forward<T>(v));
        else Top()[std::string(n)] = std::forward<T>(v);
    }
    void Pop() {
        // The finished container has to leave both stacks before Put runs, because Put writes to
        // the top, which must by then be the parent. For a list of records, EndRecord appends the
        // record to the list and EndList then stores the list under its name.
        json done = std::move(stack_.back());
        std::string name = names_.back();
        stack_.pop_back();
        names_.pop_back();
        Put(name, std::move(done));
    }
    std::vector<json> stack_;
    // Runs in step with stack_, and owns its strings because the views passed in may not outlive
    // the call.
    std::vector<std::string> names_;
};

class JsonReader final : public Reflector {
public:
    // The root frame stays at the bottom, so Next has a container to look in from the start.
    // Frames point into root_, so a reader must not be copied or moved while in use.
    explicit JsonReader(json data) : root_(std::move(data)) { stack_.push_back({&root_, 0}); }

    void Field(std::string_view n, bool& v) override { Get(n, v); }
    void Field(std::string_view n, int& v) override { Get(n, v); }
    void Field(std::string_view n, float& v) override { Get(n, v); }
    void Field(std::string_view n, std::string& v) override { Get(n, v); }
    void Field(std::string_view, engine::Vec2&) override {}
    void Field(std::string_view, engine::Vec3&) override {}
    void Field(std::string_view, engine::Vec4&) override {}
    void Field(std::string_view, engine::Quat&) override {}
    void Field(std::string_view n, engine::Color& v) override {
        // Needs an array of four numbers; an absent colour leaves the target as it was.
        if (const json* j = Next(n))
            v = {(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>(), (*j)[3].get<float>()};
    }
    void EnumField(std::string_view n, int& v, std::span<const std::string_view>) override { Get(n, v); }
    // The value is ignored, but in a list the position still has to move past it.
    void RefField(std::string_view n, engine::Handle&, engine::RefKind) override { Next(n); }
    bool BeginRecord(std::string_view n) override {
        const json* j = Next(n);
        // Nothing is pushed for an absent record, so EndRecord must be called only after true.
        if (!j) return false;
        stack_.push_back({j, 0});
        return true;
    }
    void EndRecord() override { stack_.pop_back(); }
    std::size_t BeginList(std::string_view n, std::size_t) override {
        const json* j = Next(n);
        // Tells a missing list from an empty one, which returns 0 and does need EndList.
        if (!j) return kAbsent;
        stack_.push_back({j, 0});
        return j->size();
    }
    void EndList() override { stack_.pop_back(); }

private:
    struct Frame {
        const json* node;
        std::size_t index;
    };
    const json* Next(std::string_view n) {
        Frame& f = stack_.back();
        // Each call uses up one list item; past the end it gives null, as a missing name does in a
        // record.
        if (f.node->is_array()) return f.index < f.node->size() ? &(*f.node)[f.index++] : nullptr;
        auto it = f.node->find(std::string(n));
        return it == f.node->end() ? nullptr : &*it;
    }
    template <class T>
    void Get(std::string_view n, T& v) {
        // A missing value keeps what v held. One of the wrong type makes nlohmann's get throw.
        if (const json* j = Next(n)) v = j->get<T>();
    }
    json root_;
    std::vector<Frame> stack_;
};

// Copies a component's settings into another one of the same type through Reflect.
template <class T>
void CopySettings(T& from, T& to) {
    JsonWriter w;
    from.Reflect(w);
    JsonReader r(w.root);
    to.Reflect(r);
}

}  // namespace testing_reflect
