#pragma once
// Every component type scene files may name, with its factory.
#include "engine/core/Component.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();

    static ComponentRegistry& Instance();

    template <class T> void Add() { Add(T::kTypeName, [] { return std::unique_ptr<Component>(std::make_unique<T>()); }); }
    void Add(std::string_view typeName, Factory factory);
    // Nothing when the type is unknown.
    std::unique_ptr<Component> Create(std::string_view typeName) const;
    bool Contains(std::string_view typeName) const;

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace engine
