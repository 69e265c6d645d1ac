/*
 * Keeps what a renderer draws in two forms: settings or a primitive name, which can be saved, and
 * the live materials or mesh built from them at first use. A resolved_ flag says whether the live
 * form is current; reading in different settings clears it, while setting a material or mesh from
 * code sets it. Shared objects are handed out as they are, and the accessors for own copies clone
 * them once and remember it. Bounds come from the drawn mesh, which each kind of renderer finds in
 * its own way.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---- Renderer ----

void Renderer::Reflect(Reflector& r) {
    // The list shows the materials held now; settings read in replace them at the next use.
    if (resolved_) {
        materialSettings_.clear();
        for (auto& m : materials_) materialSettings_.push_back(m ? MaterialSettings::Of(*m) : MaterialSettings{});
    }
    // The snapshot tells a read from a write: a reflector that only writes leaves the two lists
    // equal, so the live materials, own copies included, survive being saved.
    reflectedSettings_ = materialSettings_;
    r.Field("materials", materialSettings_);
    if (materialSettings_ != reflectedSettings_) resolved_ = false;
}

void Renderer::OnActivate() { RenderWorld::Of(Owner().GetWorld()).Add(*this); }
void Renderer::OnDeactivate() { RenderWorld::Of(Owner().GetWorld()).Remove(*this); }

// Keeps ownCopy_ the same length as materials_, which MakeOwn relies on when it indexes both. The
// default material comes in only when the settings list is empty.
void Renderer::ResolveMaterials() {
    if (resolved_) return;
    resolved_ = true;
    materials_.clear();
    for (auto& s : materialSettings_) materials_.push_back(s.Resolve());
    if (materials_.empty())
        if (auto m = DefaultMaterial()) materials_.push_back(std::move(m));
    ownCopy_.assign(materials_.size(), 0);
}

const std::shared_ptr<Material>& Renderer::SharedMaterial() {
    static const std::shared_ptr<engine::Material> kNone;
    ResolveMaterials();
    return materials_.empty() ? kNone : materials_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<engine::Material> material) {
    // Resolving first keeps the other slots filled and stops a later resolve from overwriting the
    // new material.
    ResolveMaterials();
    if (materials_.empty()) materials_.resize(1);
    materials_.front() = std::move(material);
    ownCopy_.assign(materials_.size(), 0);
}

const std::vector<std::shared_ptr<Material>>& Renderer::SharedMaterials() {
    ResolveMaterials();
    return materials_;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>> materials) {
    // The whole list is replaced, so there is no need to resolve the old one. An empty list stays
    // empty, as DefaultMaterial() is asked only while resolving.
    resolved_ = true;
    materials_ = std::move(materials);
    ownCopy_.assign(materials_.size(), 0);
}

int Renderer::MaterialCount() {
    ResolveMaterials();
    return static_cast<int>(materials_.size());
}

// The slot must exist. Once it is marked as own, further calls return at once, so edits made to
// the copy are kept; a null slot gets a clone of the default material.
void Renderer::MakeOwn(std::size_t slot) {
    if (ownCopy_[slot]) return;
    const auto& source = materials_[slot] ? materials_[slot] : materials::Default();
    materials_[slot] = source->Clone();
    ownCopy_[slot] = 1;
}

Material& Renderer::Material() {
    ResolveMaterials();
    if (materials_.empty()) {
        // The new slot is null, and MakeOwn fills it, so the dereference below has a material.
        materials_.resize(1);
        ownCopy_.assign(1, 0);
    }
    MakeOwn(0);
    return *materials_.front();
}

const std::vector<std::shared_ptr<Material>>& Renderer::Materials() {
    ResolveMaterials();
    for (std::size_t i = 0; i < materials_.size(); ++i) MakeOwn(i);
    return materials_;
}

Bounds Renderer::LocalBounds() const {
    const engine::Mesh* mesh = DrawnMesh();
    return mesh ? mesh->GetBounds() : Bounds{};
}

// The centre is transformed as a point (w = 1), so it takes the translation; the extents take only
// the matrix columns. Turned 90 degrees about z, local extents (1, 2, 3) become (2, 1, 3).
Bounds Renderer::WorldBounds() const {
    const Mat4& m = GetTransform().LocalToWorld();
    const Bounds local = LocalBounds();
    Bounds world{Vec3(m * Vec4(local.center, 1)), {0, 0, 0}};
    // The extents of a transformed box: the absolute matrix applied to the local extents.
    for (int axis = 0; axis < 3; ++axis) world.extents += glm::abs(Vec3(m[axis])) * local.extents[axis];
    return world;
}

// ---- MeshFilter ----

void MeshFilter::Reflect(Reflector& r) {
    const std::string before = primitive_;
    r.Field("mesh", primitive_);
    // Only a changed name drops the mesh, so writing the component out doesn't lose one set by
    // code.
    if (primitive_ != before) {
        resolved_ = false;
        ownCopy_ = false;
    }
}

namespace {
std::shared_ptr<Mesh> PrimitiveNamed(const std::string& name, const SceneObject& owner) {
    // No name is a normal case and logs nothing; an unknown one is logged and also gives no mesh.
    if (name.empty()) return nullptr;
    if (auto type = primitives::Parse(name)) return primitives::Shared(*type);
    log::Error("'{}': unknown mesh '{}'", owner.Name(), name);
    return nullptr;
}
}  // namespace

const std::shared_ptr<Mesh>& MeshFilter::SharedMesh() const {
    if (!resolved_) {
        // Set even if the lookup fails, so a bad name is logged once and not at each call.
        resolved_ = true;
        mesh_ = PrimitiveNamed(primitive_, Owner());
    }
    return mesh_;
}

void MeshFilter::SetSharedMesh(std::shared_ptr<engine::Mesh> mesh) {
    resolved_ = true;
    ownCopy_ = false;
    primitive_.clear();
    // Finds the name again when the mesh is one of the shared primitives, compared by pointer, so
    // that Reflect can write it. Another mesh, or null, leaves the name empty.
    for (int t = 0; mesh && t < static_cast<int>(EnumNames(PrimitiveType{}).size()); ++t)
        if (mesh == primitives::Shared(static_cast<PrimitiveType>(t))) primitive_ = EnumNames(PrimitiveType{})[t];
    mesh_ = std::move(mesh);
}

Mesh& MeshFilter::Mesh() {
    // Called for its effect: it fills mesh_ from the name before the copy is made. Without a mesh
    // the copy starts out empty.
    SharedMesh();
    if (!ownCopy_) {
        mesh_ = mesh_ ? std::make_shared<engine::Mesh>(*mesh_) : std::make_shared<engine::Mesh>();
        ownCopy_ = true;
    }
    return *mesh_;
}

// ---- MeshRenderer ----

const Mesh* MeshRenderer::DrawnMesh() const {
    // The search is repeated until it finds something, so a filter added after the renderer still
    // gets drawn.
    if (!filter_) filter_ = Owner().GetComponent<MeshFilter>();
    return filter_ ? filter_->SharedMesh().get() : nullptr;
}

// ---- SkinnedMeshRenderer ----

void SkinnedMeshRenderer::Reflect(Reflector& r) {
    Renderer::Reflect(r);
    const std::string before = primitive_;
    const float inflateBefore = inflate_;
    r.Field("mesh", primitive_);
    r.Field("inflate", inflate_);
    r.Field("blendShapeWeights", weights_);
    // The weights are left out of the test because the mesh is built from the name and the inflate
    // amount alone.
    if (primitive_ != before || inflate_ != inflateBefore) resolved_ = false;
}

const std::shared_ptr<Mesh>& SkinnedMeshRenderer::SharedMesh() const {
    if (!resolved_) {
        resolved_ = true;
        mesh_ = PrimitiveNamed(primitive_, Owner());
        if (mesh_ && inflate_ != 0) {
            // The primitive is shared with its other users, so the blend shape is added to a copy.
            mesh_ = std::make_shared<engine::Mesh>(*mesh_);
            primitives::AddInflateBlendShape(*mesh_, inflate_);
        }
    }
    return mesh_;
}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<engine::Mesh> mesh) {
    resolved_ = true;
    primitive_.clear();
    inflate_ = 0;
    mesh_ = std::move(mesh);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= weights_.size()) return 0;
    return weights_[static_cast<std::size_t>(index)];
}

Bounds SkinnedMeshRenderer::LocalBounds() const {
    const engine::Mesh* mesh = DrawnMesh();
    if (!mesh) return {};
    Bounds b = mesh->GetBounds();
    if (mesh->BlendShapeCount() == 0) return b;
    // Measuring walks all the offsets, so the result is kept until the mesh or its version
    // changes.
    if (reachMesh_ != mesh || reachVersion_ != mesh->Version()) {
        reachMesh_ = mesh;
        reachVersion_ = mesh->Version();
        reach_ = 0;
        for (const Vec3& d : mesh->GetBlendShape(0).deltas) reach_ = std::max(reach_, glm::length(d));
    }
    // Grows each axis by the longest offset scaled by the weight: a reach of 0.5 at weight 50 adds
    // 0.25. The absolute value makes negative weights widen the box too.
    b.extents += Vec3(reach_ * std::abs(GetBlendShapeWeight(0)) / 100.f);
    return b;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0) return;
    // Slots skipped over get weight 0: setting index 2 on an empty list gives three entries.
    // Weights aren't clamped.
    if (static_cast<std::size_t>(index) >= weights_.size()) weights_.resize(static_cast<std::size_t>(index) + 1, 0.f);
    weights_[static_cast<std::size_t>(index)] = weight;
}

}  // namespace engine
