/*
 * Maps type names to factories in one process-wide table, built on first use.
 */
#include "engine/core/Registry.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

// Adding a name again replaces its factory.
void ComponentRegistry::Add(std::string_view typeName, Factory factory) { factories_[std::string(typeName)] = factory; }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) const {
    // The transparent hash lets a string_view be looked up without building a string.
    auto it = factories_.find(typeName);
    return it == factories_.end() ? nullptr : it->second();
}

bool ComponentRegistry::Contains(std::string_view typeName) const { return factories_.contains(typeName); }

}  // namespace engine
