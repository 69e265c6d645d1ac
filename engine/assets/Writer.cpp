/*
 * Turns a live object hierarchy into JSON by walking it from the root. Each object below the root
 * that names a template is first compared with a baseline, that template built in a private
 * scratch world; if the shapes match, only the differences are written, otherwise the object is
 * written in full. Component settings are written through reflection in two forms: one with
 * references relative to the instance, used for comparing, and one relative to the written root,
 * used for output. Baselines and their settings are cached during a write and released at its end.
 */
#include "engine/assets/Writer.h"

#include "engine/assets/Builder.h"
#include "engine/assets/ObjectPath.h"
#include "engine/assets/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <bit>
#include <cstring>
#include <unordered_map>

namespace engine::assets {

// Collects one component's reflected fields as JSON. Plain fields go through JsonWriter;
// references come back to the Writer, since their form depends on the base object and on whether
// the result is for comparing or for output.
class SettingsWriter final : public JsonWriter {
public:
    SettingsWriter(Writer& writer, const SceneObject& base, bool compare)
        : writer_(writer), base_(base), compare_(compare) {}

    void RefField(std::string_view name, Handle& handle, RefKind kind) override {
        Put(name, writer_.Reference(handle, kind, base_, compare_));
    }
    using JsonWriter::Field;

private:
    Writer& writer_;
    const SceneObject& base_;
    bool compare_;
};

// The instance being written: its live root and the template's baseline root.
struct Writer::Diff {
    // Both roots serve as bases for compare-form references, so a reference inside the live
    // instance and its counterpart in the baseline give the same path.
    const SceneObject& liveRoot;
    const SceneObject& baseRoot;
    // One flat list for the whole instance, filled by the recursive DiffObject calls; an entry
    // precedes those of its descendants.
    std::vector<std::pair<std::string, JsonNode>> objects;  // overrides of objects below, by template path
};

namespace {

// The scene object a reference leads to: the target itself or its component's owner. Null for
// other kinds of object, which Reference then handles as lying outside the base.
const SceneObject* OwnerOf(const Object& target) {
    if (auto* object = dynamic_cast<const SceneObject*>(&target)) return object;
    if (auto* component = dynamic_cast<const Component*>(&target)) return &component->Owner();
    return nullptr;
}

// The reference form naming component on owner at path: the plain path when the field's type picks
// it out as the first fitting component, else the path with its type and number.
JsonNode ComponentReference(const SceneObject& owner, const Component& component, const std::string& path,
                            RefKind kind) {
    // Counts the components of the same type that come before this one. With two of type A and the
    // second as target, sameType ends at 1 and, if the field accepts A, firstFitting is false, so
    // the path goes out with component A and index 1.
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
    // A missing index means the first component of that type.
    if (sameType > 0) node["index"] = sameType;
    return node;
}

// Whether the degrees read back (the transform normalises) to exactly this rotation.
bool IsExactEuler(Quat rotation, Vec3 degrees) { return glm::normalize(math::Euler(degrees)) == rotation; }

// Bit for bit, so that -0 and 0 stay apart.
template <class T>
bool Same(const T& a, const T& b) {
    // Also makes a NaN equal to the same NaN, which == would not, so an unchanged NaN isn't taken
    // for a difference. T must have no padding bytes, as memcmp would compare those too.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Being a plain function, this is preferred to the template for JsonNode, whose bytes include
// pointers and so say nothing about equal content.
bool Same(const JsonNode& a, const JsonNode& b) {
    if (a.is_number_float() && b.is_number_float())
        return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
    // An integer 1 and a float 1.0 differ here, as their types do.
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // Walks both objects in step, so keys must also come in the same order.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !Same(*ia, *ib)) return false;
        return true;
    }
    return a == b;
}

// The fields of live (compare form) that differ from base, taken from file (file form); records
// are compared field by field, anything else as a whole.
void AddDifferences(const JsonNode& live, const JsonNode& base, const JsonNode& file, JsonNode& out) {
    for (auto it = live.begin(); it != live.end(); ++it) {
        const auto b = base.find(it.key());
        if (b != base.end() && Same(*it, *b)) continue;
        const JsonNode& value = file.at(it.key());
        if (b != base.end() && it->is_object() && b->is_object() && value.is_object()) {
            JsonNode record = JsonNode::object();
            AddDifferences(*it, *b, value, record);
            out[it.key()] = std::move(record);
        } else {
            // An array with one changed element is therefore written whole, as is a field the base
            // lacks.
            out[it.key()] = value;
        }
    }
}

// Name, tag, layer, active flag and pose where they differ from base (from the defaults without).
void WriteHeader(const SceneObject& object, const SceneObject* base, JsonNode& out) {
    const Transform& t = object.GetTransform();
    // Collects into a writer of its own, so vectors and rotations get the same form as component
    // fields; the result is then moved into out.
    JsonWriter header;
    std::string name = object.Name();
    if (!base || name != base->Name()) header.Field("name", name);
    const std::string tag = base ? base->Tag() : "Untagged";
    if (std::string own = object.Tag(); own != tag) header.Field("tag", own);
    if (int layer = object.Layer(); layer != (base ? base->Layer() : 0)) header.Field("layer", layer);
    if (bool active = object.ActiveSelf(); active != (base ? base->ActiveSelf() : true)) header.Field("active", active);
    const Transform* b = base ? &base->GetTransform() : nullptr;
    if (Vec3 p = t.LocalPosition(); b ? !Same(p, b->LocalPosition()) : p != Vec3(0, 0, 0)) header.Field("position", p);
    if (Quat q = t.LocalRotation(); b ? !Same(q, b->LocalRotation()) : q != Quat(1, 0, 0, 0)) {
        Vec3 degrees = math::EulerAngles(q) + Vec3(0.f);  // no -0
        // Degrees are written only if reading them gives back these exact components. A quaternion
        // and its negative are the same rotation but compare unequal, so one that comes back
        // negated is written as a quaternion.
        if (IsExactEuler(q, degrees)) header.Field("rotation", degrees);
        else header.Field("rotation", q);
    }
    if (Vec3 s = t.LocalScale(); b ? !Same(s, b->LocalScale()) : s != Vec3(1, 1, 1)) header.Field("scale", s);
    for (auto& [key, value] : header.Root().items()) out[key] = std::move(value);
}

// Two objects match when they were built from the same template node; an object without a node
// matches nothing.
bool SameOrigin(const SceneObject& a, const SceneObject& b) {
    return a.GetOrigin().node && a.GetOrigin().node == b.GetOrigin().node;
}

}  // namespace

Writer::Writer(const SceneObject& root, std::vector<Handle>* externals)
    : Writer(root, Options{.externals = externals, .rootAsInstance = false, .savingAs = {}, .instances = true}) {}
// Keeps a reference to root, which must outlive the writer.
Writer::Writer(const SceneObject& root, Options options) : root_(root), options_(options) {}
// Defined here, where World is a complete type, because destroying scratch_ needs it.
Writer::~Writer() = default;

JsonNode Writer::Write() {
    JsonNode tree = WriteObject(root_, options_.rootAsInstance);
    // Both maps hold pointers to objects living in scratch_, so they are emptied before it goes.
    baselineSettings_.clear();
    baselines_.clear();
    scratch_.reset();
    return tree;
}

// Writes one object and everything below it. Children are always tried as instances, whatever was
// asked for the root; WriteInstance gives nothing for those that can't be, and they fall through
// to the full form.
JsonNode Writer::WriteObject(const SceneObject& object, bool asInstance) {
    if (asInstance)
        if (std::optional<JsonNode> instance = WriteInstance(object)) return std::move(*instance);
    JsonNode node = JsonNode::object();
    WriteHeader(object, nullptr, node);
    if (!object.Components().empty()) {
        JsonNode& components = node["components"] = JsonNode::array();
        // References are written relative to root_, not to this object, however deep it sits.
        for (const auto& c : object.Components()) components.push_back(WriteComponent(*c, root_, false));
    }
    const Transform& t = object.GetTransform();
    if (t.ChildCount() > 0) {
        JsonNode& children = node["children"] = JsonNode::array();
        for (const Transform* child : t.Children()) children.push_back(WriteObject(child->Owner(), true));
    }
    return node;
}

// Gives the type, the enabled flag only when false, then whatever Reflect visits. Compare form
// leaves externals and the dropped count alone.
JsonNode Writer::WriteComponent(const Component& component, const SceneObject& base, bool compare) {
    SettingsWriter settings(*this, base, compare);
    std::string type(component.TypeName());
    settings.Field("type", type);
    if (bool enabled = component.Enabled(); !enabled) settings.Field("enabled", enabled);
    // Reflect isn't const, hence the cast. A Reflect that changed its component would alter the
    // live object while it is being written.
    const_cast<Component&>(component).Reflect(settings);
    return std::move(settings.Root());
}

// Nothing is returned when the object has no template, when that template is the resource being
// saved, when no baseline can be built or when the shapes differ. The caller then writes it in
// full.
std::optional<JsonNode> Writer::WriteInstance(const SceneObject& object) {
    const std::string& path = object.TemplatePath();
    if (!options_.instances || path.empty() || path == options_.savingAs) return std::nullopt;
    const SceneObject* base = Baseline(path);
    if (!base) return std::nullopt;
    Diff diff{object, *base, {}};
    JsonNode body = JsonNode::object();
    // A failed comparison may leave body and diff half filled; both are dropped with this call.
    if (!DiffObject(object, *base, "", diff, body)) return std::nullopt;

    JsonNode node = JsonNode::object();
    node["name"] = object.Name();
    node["prefab"] = path;
    JsonNode children;
    for (auto& [key, value] : body.items()) {
        // The name is already in the node, written even when it equals the template's.
        if (key == "name") continue;
        // Held back so that children come after the object overrides.
        if (key == "children") children = std::move(value);
        else node[key] = std::move(value);
    }
    if (!diff.objects.empty()) {
        // Each path is there once, so the entries go in without a search.
        JsonNode::object_t& objects = (node["objects"] = JsonNode::object()).get_ref<JsonNode::object_t&>();
        objects.reserve(diff.objects.size());
        for (auto& [at, value] : diff.objects) objects.emplace_back(std::move(at), std::move(value));
    }
    if (!children.is_null()) node["children"] = std::move(children);
    return node;
}

// Compares one object with its baseline and recurses into matched children. Differences of this
// object go to out, those of objects below to diff.objects. False means the shape no longer fits
// and the whole instance must be written in full.
bool Writer::DiffObject(const SceneObject& live, const SceneObject& base, const std::string& basePath, Diff& diff,
                        JsonNode& out) {
    WriteHeader(live, &base, out);

    const auto& lc = live.Components();
    const auto& bc = base.Components();
    // The template's components must still lead the list, in order and of the same types; extra
    // ones may only follow them.
    if (lc.size() < bc.size()) return false;
    JsonNode overrides = JsonNode::array();
    std::unordered_map<std::string_view, std::size_t> typeSeen;  // components of each type so far
    for (std::size_t i = 0; i < bc.size(); ++i) {
        if (lc[i]->TypeName() != bc[i]->TypeName()) return false;
        const std::size_t index = typeSeen[lc[i]->TypeName()]++;
        if (JsonNode entry = DiffComponent(*lc[i], *bc[i], index, diff); !entry.is_null())
            overrides.push_back(std::move(entry));
    }
    if (!overrides.empty()) out["components"] = std::move(overrides);
    if (lc.size() > bc.size()) {
        JsonNode& added = out["addedComponents"] = JsonNode::array();
        for (std::size_t i = bc.size(); i < lc.size(); ++i) added.push_back(WriteComponent(*lc[i], root_, false));
    }

    // The template's children keep their order; the others are added, at their place.
    const auto& lch = live.GetTransform().Children();
    const auto& bch = base.GetTransform().Children();
    std::vector<std::pair<const SceneObject*, const SceneObject*>> matched;
    JsonNode added = JsonNode::array();
    for (std::size_t k = 0; k < lch.size(); ++k) {
        const SceneObject& child = lch[k]->Owner();
        // Each live child is tried only against the next unmatched template child. If the template
        // has a, b and the instance b, a, then b counts as added, a matches, and the count check
        // below rejects the instance.
        if (matched.size() < bch.size() && SameOrigin(child, bch[matched.size()]->Owner())) {
            matched.emplace_back(&child, &bch[matched.size()]->Owner());
            continue;
        }
        JsonNode node = WriteObject(child, true);
        // An index is written only when the child isn't where appending would put it. With two
        // template children t0, t1 and live t0, x, t1, y, x is at 1 rather than 2 and gets
        // siblingIndex 1; y is at 3, which is 2 + 1, and gets none.
        if (k != bch.size() + added.size()) node["siblingIndex"] = k;
        added.push_back(std::move(node));
    }
    if (matched.size() != bch.size()) return false;
    if (!added.empty()) out["children"] = std::move(added);

    for (const auto& [l, b] : matched) {
        // Paths are joined with '/', so a name containing one would make the override's path
        // ambiguous.
        if (b->Name().find('/') != std::string::npos) return false;
        const std::string at = basePath.empty() ? SegmentOf(*b) : basePath + '/' + SegmentOf(*b);
        // The entry is reserved before recursing so a parent stays ahead of its descendants, and
        // is reached by position because the vector may reallocate meanwhile. Erasing an empty one
        // keeps the descendants' entries: A, A/B becomes A/B.
        const std::size_t slot = diff.objects.size();
        diff.objects.emplace_back(at, JsonNode::object());
        JsonNode sub = JsonNode::object();
        if (!DiffObject(*l, *b, at, diff, sub)) return false;
        if (sub.empty()) diff.objects.erase(diff.objects.begin() + static_cast<std::ptrdiff_t>(slot));
        else diff.objects[slot].second = std::move(sub);
    }
    return true;
}

// Gives null when the settings are equal. Otherwise the compare forms decide which fields changed
// and a file form written against root_ supplies their values.
JsonNode Writer::DiffComponent(const Component& live, const Component& base, std::size_t index, Diff& diff) {
    // Instances of one template share a baseline, so its settings are written once and reused.
    auto cached = baselineSettings_.find(&base);
    if (cached == baselineSettings_.end())
        cached = baselineSettings_.emplace(&base, WriteComponent(base, diff.baseRoot, true)).first;
    const JsonNode& b = cached->second;
    const JsonNode l = WriteComponent(live, diff.liveRoot, true);
    if (Same(l, b)) return nullptr;

    JsonNode entry = JsonNode::object();
    entry["type"] = std::string(live.TypeName());
    if (index > 0) entry["index"] = index;
    // Set explicitly because the written settings omit the flag when true: a component enabled
    // over a disabled baseline would show no key to compare.
    if (live.Enabled() != base.Enabled()) entry["enabled"] = live.Enabled();
    // Works on copies, since b is the cached entry that later instances compare with.
    JsonNode l0 = l, b0 = b;
    l0.erase("type");
    l0.erase("enabled");
    b0.erase("type");
    b0.erase("enabled");
    JsonNode settings = JsonNode::object();
    AddDifferences(l0, b0, WriteComponent(live, root_, false), settings);
    for (auto& [key, value] : settings.items()) entry[key] = std::move(value);
    return entry;
}

const SceneObject* Writer::Baseline(const std::string& path) {
    if (auto it = baselines_.find(path); it != baselines_.end()) return it->second;
    const SceneObject* root = nullptr;
    if (const Prefab* prefab = Resources::LoadPrefab(path)) {
        // A world of its own, so nothing built here is seen, noticed or kept.
        if (!scratch_) scratch_ = std::make_unique<World>();
        Builder builder(*scratch_);
        root = builder.Build(*prefab, nullptr);
        builder.FinishWithoutNotices();
    }
    // A failure is kept as null too, so a template that can't be loaded is tried once per write.
    baselines_.emplace(path, root);
    return root;
}

std::optional<std::string> Writer::PathBelow(const SceneObject& root, const SceneObject& target) {
    return PathFrom(root, target, [this](const SceneObject& o) { return SegmentOf(o); });
}

// The child must have a parent. One call to ChildSegments names all its siblings, so they are
// stored together, and the returned reference survives later insertions into the map.
const std::string& Writer::SegmentOf(const SceneObject& child) {
    if (auto it = segments_.find(&child); it != segments_.end()) return it->second;
    const SceneObject& parent = child.GetTransform().Parent()->Owner();
    std::vector<std::string> names = ChildSegments(parent);
    const auto& children = parent.GetTransform().Children();
    for (std::size_t i = 0; i < children.size(); ++i) segments_.emplace(&children[i]->Owner(), std::move(names[i]));
    return segments_.at(&child);
}

// An unresolved handle is written as null in both forms and isn't counted as dropped.
JsonNode Writer::Reference(Handle handle, RefKind kind, const SceneObject& base, bool compare) {
    const Object* target = handles::Resolve(handle);
    if (!target) return nullptr;
    if (const SceneObject* owner = OwnerOf(*target); owner && owner->GetTransform().IsChildOf(base.GetTransform()))
        if (std::optional<std::string> path = PathBelow(base, *owner)) {
            if (target == owner) return *path;
            // OwnerOf found an owner other than the target itself, so the target can only be a
            // component.
            return ComponentReference(*owner, static_cast<const Component&>(*target), *path, kind);
        }
    // Targets outside the base all look alike when compared; which one it is shows only in the
    // file form.
    if (compare) return JsonNode{{"outside", true}};
    if (!options_.externals) {
        ++dropped_;
        return nullptr;
    }
    JsonNode node = JsonNode::object();
    // The index is the list's size before the handle is appended: the first gets 0, the next 1. A
    // target referenced twice gets two entries.
    node["external"] = options_.externals->size();
    options_.externals->push_back(handle);
    return node;
}

}  // namespace engine::assets
