#include "engine/assets/Writer.h"

#include "engine/assets/ObjectPath.h"
#include "engine/core/SceneObject.h"

namespace engine::assets {

class SettingsWriter final : public JsonWriter {
public:
    explicit SettingsWriter(Writer& writer) : writer_(writer) {}

    void RefField(std::string_view name, Handle& handle, RefKind kind) override { Put(name, writer_.Reference(handle, kind)); }
    using JsonWriter::Field;

private:
    Writer& writer_;
};

namespace {

const SceneObject* OwnerOf(const Object& target) {
    if (auto* object = dynamic_cast<const SceneObject*>(&target)) return object;
    if (auto* component = dynamic_cast<const Component*>(&target)) return &component->Owner();
    return nullptr;
}

// The reference form naming component on owner at path: the plain path when the field's type picks
// it out as the first fitting component, else the path with its type and number.
JsonNode ComponentReference(const SceneObject& owner, const Component& component, const std::string& path, RefKind kind) {
    std::size_t sameType = 0;
    bool firstFitting = true;
    for (const auto& c : owner.Components()) {
        if (c.get() == &component) break;
        firstFitting = firstFitting && !kind.accepts(c.get());
        sameType += c->TypeName() == component.TypeName();
    }
    if (firstFitting) return path;
    JsonNode node = JsonNode::object();
    node["path"] = path;
    node["component"] = std::string(component.TypeName());
    if (sameType > 0) node["index"] = sameType;
    return node;
}

// Whether the degrees read back (the transform normalises) to exactly this rotation.
bool IsExactEuler(Quat rotation, Vec3 degrees) { return glm::normalize(math::Euler(degrees)) == rotation; }

}  // namespace

JsonNode Writer::Write() { return WriteObject(root_); }

JsonNode Writer::WriteObject(const SceneObject& object) {
    const Transform& t = object.GetTransform();
    JsonWriter header;
    std::string name = object.Name();
    header.Field("name", name);
    if (std::string tag = object.Tag(); tag != "Untagged") header.Field("tag", tag);
    if (int layer = object.Layer(); layer != 0) header.Field("layer", layer);
    if (bool active = object.ActiveSelf(); !active) header.Field("active", active);
    if (Vec3 p = t.LocalPosition(); p != Vec3(0, 0, 0)) header.Field("position", p);
    if (Quat q = t.LocalRotation(); q != Quat(1, 0, 0, 0)) {
        Vec3 degrees = math::EulerAngles(q) + Vec3(0.f);  // no -0
        if (IsExactEuler(q, degrees)) header.Field("rotation", degrees);
        else header.Field("rotation", q);
    }
    if (Vec3 s = t.LocalScale(); s != Vec3(1, 1, 1)) header.Field("scale", s);
    JsonNode node = std::move(header.Root());

    if (!object.Components().empty()) {
        JsonNode& components = node["components"] = JsonNode::array();
        for (const auto& c : object.Components()) {
            SettingsWriter settings(*this);
            std::string type(c->TypeName());
            settings.Field("type", type);
            if (bool enabled = c->Enabled(); !enabled) settings.Field("enabled", enabled);
            c->Reflect(settings);
            components.push_back(std::move(settings.Root()));
        }
    }
    if (t.ChildCount() > 0) {
        JsonNode& children = node["children"] = JsonNode::array();
        for (const Transform* child : t.Children()) children.push_back(WriteObject(child->Owner()));
    }
    return node;
}

JsonNode Writer::Reference(Handle handle, RefKind kind) {
    const Object* target = handles::Resolve(handle);
    if (!target) return nullptr;
    if (const SceneObject* owner = OwnerOf(*target); owner && owner->GetTransform().IsChildOf(root_.GetTransform()))
        if (std::optional<std::string> path = PathFrom(root_, *owner)) {
            if (target == owner) return *path;
            return ComponentReference(*owner, static_cast<const Component&>(*target), *path, kind);
        }
    if (!externals_) {
        ++dropped_;
        return nullptr;
    }
    JsonNode node = JsonNode::object();
    node["external"] = externals_->size();
    externals_->push_back(handle);
    return node;
}

}  // namespace engine::assets
