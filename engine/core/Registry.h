#pragma once
// Every component type scene files may name, with its factory.
#include "engine/core/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();

    static ComponentRegistry& Instance();

    template <class T>
    void Add() {
        Add(T::kTypeName, [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    }
    void Add(std::string_view typeName, Factory factory);
    // Nothing when the type is unknown.
    std::unique_ptr<Component> Create(std::string_view typeName) const;
    bool Contains(std::string_view typeName) const;

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    // Looked up once for every component a build makes.
    std::unordered_map<std::string, Factory, NameHash, std::equal_to<>> factories_;
};

}  // namespace engine
