#pragma once
// Components that put meshes on screen.
//
// A MeshFilter holds the mesh of its object; a MeshRenderer on the same object draws it, submesh
// i with material i. A SkinnedMeshRenderer holds its own mesh and blends its blend shape 0 by a
// weight from 0 to 100.
//
//   renderer->SharedMaterial()->SetColor(c);  // every renderer sharing it changes
//   renderer->Material().SetColor(c);         // this renderer only (its own copy from now on)
#include "engine/core/Component.h"
#include "engine/render/ActiveList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class MeshFilter;
struct Bitmap;

class Renderer : public Component {
    TWINRUN_COMPONENT_BASE()

    void Reflect(Reflector& r) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The first material (nothing when the renderer has none).
    const std::shared_ptr<engine::Material>& SharedMaterial();
    void SetSharedMaterial(std::shared_ptr<engine::Material> material);
    const std::vector<std::shared_ptr<engine::Material>>& SharedMaterials();
    void SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>> materials);
    int MaterialCount();

    // This renderer's own copy of the first material, made from the shared one on first use.
    engine::Material& Material();
    // Own copies of every material.
    const std::vector<std::shared_ptr<engine::Material>>& Materials();

    // What to draw; nothing draws nothing.
    virtual const Mesh* DrawnMesh() const = 0;
    // Blend shape weights (0 to 100) applied to the drawn mesh.
    virtual std::span<const float> BlendShapeWeights() const { return {}; }
    // A glyph distance field (see Font.h) the drawn mesh's texture coordinates sample, or nothing.
    virtual const Bitmap* DistanceFieldAtlas() const { return nullptr; }
    // Multiplies the material colour.
    virtual engine::Color Tint() const { return {1, 1, 1, 1}; }
    // The drawn mesh's bounds in the object's frame, and around the object in world space;
    // empty at the object's origin without a mesh.
    virtual Bounds LocalBounds() const;
    Bounds WorldBounds() const;

protected:
    // Called by Material()/Materials(); the slots a renderer starts with when it has none.
    virtual std::shared_ptr<engine::Material> DefaultMaterial() const { return nullptr; }

private:
    void ResolveMaterials();
    void MakeOwn(std::size_t slot);

    std::vector<MaterialSettings> materialSettings_;
    std::vector<MaterialSettings> reflectedSettings_;
    std::vector<std::shared_ptr<engine::Material>> materials_;
    std::vector<char> ownCopy_;
    bool resolved_ = false;
    ListSlot drawSlot_;  // in the world's list of renderers

    friend ListSlot& ListSlotOf(Renderer& r) { return r.drawSlot_; }
};

// The mesh of a scene object. Scene files name a primitive ("Cube", "Sphere", ...) or nothing
// (code gives it a mesh built at run time).
class MeshFilter final : public Component {
    TWINRUN_COMPONENT("MeshFilter")
public:
    void Reflect(Reflector& r) override;

    const std::shared_ptr<engine::Mesh>& SharedMesh() const;
    void SetSharedMesh(std::shared_ptr<engine::Mesh> mesh);
    // This filter's own copy of its mesh, made on first use.
    engine::Mesh& Mesh();

private:
    std::string primitive_;
    mutable std::shared_ptr<engine::Mesh> mesh_;
    mutable bool resolved_ = false;
    bool ownCopy_ = false;
};

class MeshRenderer final : public Renderer {
    TWINRUN_COMPONENT("MeshRenderer", Renderer)
public:
    const engine::Mesh* DrawnMesh() const override;

private:
    mutable Ref<MeshFilter> filter_;
};

class SkinnedMeshRenderer final : public Renderer {
    TWINRUN_COMPONENT("SkinnedMeshRenderer", Renderer)
public:
    void Reflect(Reflector& r) override;

    // Scene files name a primitive and optionally an inflate amount, which gives the primitive a
    // blend shape 0 that widens it by that much at weight 100.
    const std::shared_ptr<engine::Mesh>& SharedMesh() const;
    void SetSharedMesh(std::shared_ptr<engine::Mesh> mesh);

    // 0 shows the mesh as built, 100 the blend shape in full; other values interpolate or
    // extrapolate.
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);

    const engine::Mesh* DrawnMesh() const override { return SharedMesh().get(); }
    std::span<const float> BlendShapeWeights() const override { return weights_; }
    // Grown by as far as blend shape 0 moves a vertex at the present weight.
    Bounds LocalBounds() const override;

private:
    std::string primitive_;
    float inflate_ = 0;
    std::vector<float> weights_;
    mutable std::shared_ptr<engine::Mesh> mesh_;
    mutable bool resolved_ = false;
    mutable std::uint64_t reachVersion_ = 0;  // mesh version the reach was measured for
    mutable const engine::Mesh* reachMesh_ = nullptr;
    mutable float reach_ = 0;  // the longest blend shape 0 offset
};

}  // namespace engine
