#pragma once
// Built-in meshes: a unit cube, a sphere of diameter 1, a capsule and a cylinder 2 high and 1 wide
// (all centred on the origin), a 1 x 1 quad facing -z and a 10 x 10 plane facing +y.
#include "engine/render/Mesh.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace engine {

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Quad, Plane };

inline std::span<const std::string_view> EnumNames(PrimitiveType) {
    static constexpr std::string_view kNames[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Quad", "Plane"};
    return kNames;
}

namespace primitives {

// A new mesh of its own.
std::shared_ptr<Mesh> Create(PrimitiveType type);
// One mesh per type shared by everyone; never change it.
const std::shared_ptr<Mesh>& Shared(PrimitiveType type);
// "Cube", "Sphere", ... ; nothing for an unknown name.
std::optional<PrimitiveType> Parse(std::string_view name);

// Adds a shape that pushes every vertex sideways along its normal by amount at full weight (a
// fuller figure at weight 100).
bool AddInflateBlendShape(Mesh& mesh, float amount);

}  // namespace primitives
}  // namespace engine
