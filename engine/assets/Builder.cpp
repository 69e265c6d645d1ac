/*
 * Builds scene objects from JSON trees in two phases: first objects, headers, hierarchy and
 * components, then component settings, so that a reference can name an object built later in the
 * tree. CheckObjectTree or CheckSceneTree has to accept a tree beforehand, because the building
 * code reads lists and type names without testing their shape again. BuildNode recurses through
 * children and template instances and queues component entries as Pending; a template's entries
 * are read as its Build ends, the others in Finish or FinishWithoutNotices. Faults met while
 * building are reported, and the rest of the tree is still built.
 */
#include "engine/assets/Builder.h"

#include "engine/assets/JsonFile.h"
#include "engine/assets/ObjectPath.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine::assets {
namespace {

constexpr std::string_view kDefaultName = "Object";
constexpr std::string_view kComponents = "components";
constexpr std::string_view kAddedComponents = "addedComponents";
constexpr std::string_view kObjects = "objects";
constexpr std::string_view kTypes = "types";

// A root's path has no leading slash: an empty parent and "Car" give "Car", then "Car" and "Wheel"
// give "Car/Wheel".
std::string Join(const std::string& parentPath, const std::string& name) {
    if (parentPath.empty()) return name;
    std::string path;
    path.reserve(parentPath.size() + 1 + name.size());
    path += parentPath;
    path += '/';
    path += name;
    return path;
}

// Works on raw JSON, before a header is read or a template loaded. A nameless instance is
// therefore labelled by its template's resource path here, while BuildNode later uses the name the
// template gave it.
std::string NameForMessages(const JsonNode& node) {
    if (auto it = node.find("name"); it != node.end() && it->is_string()) return it->get<std::string>();
    if (auto it = node.find("prefab"); it != node.end() && it->is_string()) return it->get<std::string>();
    return std::string(kDefaultName);
}

bool CheckComponentList(const JsonNode& node, std::string_view key, std::string_view source, const std::string& path) {
    const auto it = node.find(key);
    if (it == node.end()) return true;
    if (!it->is_array()) {
        ReportFault(source, fmt::format("{}: \"{}\" must be a list", path, key));
        return false;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const JsonNode& entry = (*it)[i];
        // The is_object test comes first in the condition below, so type is only compared and read
        // when it came from this entry's own find.
        const auto type = entry.is_object() ? entry.find("type") : entry.end();
        if (!entry.is_object() || type == entry.end() || !type->is_string()) {
            ReportFault(source, fmt::format("{}: component {} must be an object naming its \"type\"", path, i));
            return false;
        }
    }
    return true;
}

bool CheckNode(const JsonNode& node, std::string_view source, const std::string& parentPath) {
    if (!node.is_object()) {
        ReportFault(source, fmt::format("{}: expected an object node, found {}",
                                        parentPath.empty() ? "root" : parentPath, node.type_name()));
        return false;
    }
    const std::string path = Join(parentPath, NameForMessages(node));
    if (auto it = node.find("prefab"); it != node.end() && !it->is_string()) {
        ReportFault(source, path + ": \"prefab\" must be a resource path");
        return false;
    }
    for (std::string_view key : {kComponents, kAddedComponents})
        if (!CheckComponentList(node, key, source, path)) return false;
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            ReportFault(source, path + ": \"children\" must be a list");
            return false;
        }
        for (const JsonNode& child : *it)
            if (!CheckNode(child, source, path)) return false;
    }
    if (auto it = node.find(kObjects); it != node.end()) {
        if (!it->is_object()) {
            ReportFault(source, path + ": \"objects\" must map paths to object overrides");
            return false;
        }
        // Overrides are checked as full nodes, because OverrideComponents and AddComponents rely
        // on the same list shape in them as in ordinary nodes.
        for (const auto& [key, value] : it->items())
            if (!CheckNode(value, source, Join(path, key))) return false;
    }
    return true;
}

// Name, tag, layer, active flag and local pose of an object node.
struct ObjectHeader {
    // These defaults stand for the keys a plain node leaves out. Instances and overrides start
    // from HeaderOf instead.
    std::string name{kDefaultName};
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
};

// Gives the reader the object's present values to write over, so a tag set by the template
// survives an instance that doesn't mention one. The braces fill ObjectHeader in field order, so
// both lists must change together.
ObjectHeader HeaderOf(const SceneObject& object) {
    const Transform& t = object.GetTransform();
    return {object.Name(),     object.Tag(),      object.Layer(), object.ActiveSelf(),
            t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
}

void SetHeader(SceneObject& object, const ObjectHeader& header) {
    object.SetName(header.name);
    object.SetTag(header.tag);
    object.SetLayer(header.layer);
    object.SetActive(header.active);
    Transform& t = object.GetTransform();
    t.SetLocalPosition(header.position);
    t.SetLocalRotation(header.rotation);
    t.SetLocalScale(header.scale);
}

// The top-level setting names a component's Reflect lists.
class SettingNames final : public Reflector {
public:
    std::vector<std::string> names;

    // Only the name is kept and the value is never written, so a live component can be passed
    // through this reflector.
    void Field(std::string_view name, bool&) override { Add(name); }
    void Field(std::string_view name, int&) override { Add(name); }
    void Field(std::string_view name, float&) override { Add(name); }
    void Field(std::string_view name, std::string&) override { Add(name); }
    void Field(std::string_view name, Vec2&) override { Add(name); }
    void Field(std::string_view name, Vec3&) override { Add(name); }
    void Field(std::string_view name, Vec4&) override { Add(name); }
    void Field(std::string_view name, Quat&) override { Add(name); }
    void Field(std::string_view name, Color&) override { Add(name); }
    void EnumField(std::string_view name, int&, std::span<const std::string_view>) override { Add(name); }
    void RefField(std::string_view name, Handle&, RefKind) override { Add(name); }
    // Returning false keeps Reflect out of the record, so the names of its inner fields don't
    // count as top-level settings. BeginList does the same with kAbsent.
    bool BeginRecord(std::string_view name) override {
        Add(name);
        return false;
    }
    void EndRecord() override {}
    std::size_t BeginList(std::string_view name, std::size_t) override {
        Add(name);
        return kAbsent;
    }
    void EndList() override {}
    using Reflector::Field;

private:
    void Add(std::string_view name) { names.emplace_back(name); }
};

// The index-th component of that type on object, or null.
Component* NthComponent(SceneObject& object, std::string_view type, std::size_t index) {
    // The short circuit lets index count down only on live components of the right type: for index
    // 1 the first match lowers it to 0 and the second is returned.
    for (const auto& c : object.Components())
        if (c->TypeName() == type && !c->IsDestroying() && index-- == 0) return c.get();
    return nullptr;
}

// Reads a node over a header that is already filled. Layer and Rotation read into temporaries, so
// a value they reject is recorded in Errors and the header keeps its earlier one.
class HeaderReader final : public JsonReader {
public:
    using JsonReader::JsonReader;

    void Read(ObjectHeader& h) {
        Field("name", h.name);
        Field("tag", h.tag);
        Layer(h.layer);
        Field("active", h.active);
        Field("position", h.position, math::IsSaneCoordinate, kSaneCoordinates);
        Rotation(h.rotation);
        Field("scale", h.scale, math::IsSaneCoordinate, kSaneCoordinates);
    }

private:
    static constexpr std::string_view kSaneCoordinates = "each coordinate must be finite and within 100000";

    void Layer(int& layer) {
        int read = layer;
        const std::size_t before = Errors().size();
        Field("layer", read);
        // A failed read shows only as a longer error list. Without this return, the range test
        // would go on to judge a number that was never read.
        if (Errors().size() != before) return;
        if (read < 0 || read > 31) return Reject("layer", fmt::format("{} is outside 0 to 31", read));
        layer = read;
    }

    // Euler degrees [x,y,z] (applied Z, X, Y) or a quaternion [x,y,z,w].
    void Rotation(Quat& rotation) {
        const auto it = Current().find("rotation");
        if (it == Current().end()) return;
        const std::size_t before = Errors().size();
        // The number of elements picks the form: [0,90,0] is read as Euler degrees, while four
        // numbers are read as a quaternion.
        if (it->is_array() && it->size() == 3) {
            Vec3 degrees{0, 0, 0};
            Field("rotation", degrees);
            if (Errors().size() == before) rotation = math::Euler(degrees);
            return;
        }
        if (!it->is_array() || it->size() != 4) {
            Next("rotation");
            return Reject("rotation", "expected Euler degrees [x,y,z] or a quaternion [x,y,z,w]");
        }
        Quat q = rotation;
        Field("rotation", q);
        if (Errors().size() != before) return;
        // Written as a negation so that a NaN length is rejected here too, since every comparison
        // with NaN is false. An infinite length passes this test and is caught by the next one.
        if (!(glm::length(q) > 1e-6f)) return Reject("rotation", "a quaternion of length 0 is no rotation");
        if (!std::isfinite(glm::length(q))) return Reject("rotation", "a quaternion's parts must be finite");
        rotation = q;
    }
};

// Component settings, with references resolved among the file's objects.
class SettingsReader final : public JsonReader {
public:
    // The file is held by reference and must outlive the reader; ReadSettings makes a short-lived
    // reader for each pending entry.
    SettingsReader(const JsonNode& entry, const Builder::File& file) : JsonReader(entry), file_(file) {}

    void RefField(std::string_view name, Handle& handle, RefKind kind) override {
        const JsonNode* node = Next(name);
        // A missing key leaves the handle alone, so an override that doesn't mention a reference
        // keeps the template's. An explicit null is different: Resolve clears the handle.
        if (!node) return;
        std::string fault;
        if (!Resolve(*node, kind, handle, fault)) Reject(name, fault);
    }
    using JsonReader::Field;

private:
    bool Resolve(const JsonNode& node, RefKind kind, Handle& handle, std::string& fault) const {
        if (node.is_null()) {
            handle = {};
            return true;
        }
        // A bare path is short for a reference object without "component" and "index": it picks
        // the first component the field accepts, or the object itself if the field refers to
        // objects.
        if (node.is_string()) return Pick(node.get_ref<const std::string&>(), kind, nullptr, 0, handle, fault);
        if (!node.is_object()) {
            fault = "expected a path, an object or null";
            return false;
        }
        // An "external" key decides alone; "path", "component" and "index" are not looked at
        // beside it.
        if (auto ext = node.find("external"); ext != node.end()) return External(*ext, handle, fault);
        const auto path = node.find("path");
        if (path == node.end() || !path->is_string()) {
            fault = "a reference object needs a \"path\"";
            return false;
        }
        const std::string* type = nullptr;
        if (auto it = node.find("component"); it != node.end()) {
            if (!it->is_string()) {
                fault = "\"component\" must be a type name";
                return false;
            }
            type = &it->get_ref<const std::string&>();
        }
        std::size_t index = 0;
        if (auto it = node.find("index"); it != node.end()) {
            if (!it->is_number_unsigned()) {
                fault = "\"index\" must be a whole number from 0";
                return false;
            }
            index = it->get<std::size_t>();
        }
        return Pick(path->get_ref<const std::string&>(), kind, type, index, handle, fault);
    }

    bool External(const JsonNode& node, Handle& handle, std::string& fault) const {
        // The type test comes first, so a negative number, a fraction or text is refused before
        // get converts it to an index.
        if (!node.is_number_unsigned() || node.get<std::size_t>() >= file_.externals.size()) {
            fault = "no such outside reference";
            return false;
        }
        handle = file_.externals[node.get<std::size_t>()];
        return true;
    }

    SceneObject* Find(const std::string& path) const {
        // A template's File has its one root set by Build, and paths are resolved from there. A
        // file without a root is searched across its list of roots.
        if (file_.root) return FindByPath(*file_.root, path);
        return FindByPath(std::span<SceneObject* const>(file_.roots), path);
    }

    bool Pick(const std::string& path, RefKind kind, const std::string* type, std::size_t index, Handle& handle,
              std::string& fault) const {
        SceneObject* object = Find(path);
        if (!object) {
            fault = fmt::format("no object at \"{}\"", path);
            return false;
        }
        // A field that refers to objects is settled by the path alone, so any component name or
        // index is ignored.
        if (kind.toObject) {
            handle = object->GetHandle();
            return true;
        }
        std::size_t seen = 0;
        for (const auto& c : object->Components()) {
            // With a type name, seen counts components of exactly that type; without one, it
            // counts those the field accepts. For index 1 the first match is passed over with seen
            // at 0, and the second is taken.
            if (type ? c->TypeName() != *type : !kind.accepts(c.get())) continue;
            if (seen++ != index) continue;
            // Only a named type can fail here, since without one the filter above has already
            // asked accepts. That is why the message may dereference type.
            if (!kind.accepts(c.get())) {
                fault = fmt::format("component {} of \"{}\" doesn't fit the field", *type, path);
                return false;
            }
            handle = c->GetHandle();
            return true;
        }
        fault = type ? fmt::format("\"{}\" has no component {} number {}", path, *type, index)
                     : fmt::format("\"{}\" has no component of the field's type", path);
        return false;
    }

    const Builder::File& file_;
};

// A type name written in a template, renamed by an instance's "types".
void RenameType(JsonNode& text, const JsonNode& types) {
    // The text must be a string, which RenameInSettings has tested. There is one lookup and no
    // chaining: with A mapped to B and B to C, A becomes B.
    if (auto it = types.find(text.get_ref<const std::string&>()); it != types.end()) text = *it;
}

// Renames the type of a handler binding written "Type.Handler".
void RenameBinding(JsonNode& text, const JsonNode& types) {
    const std::string& value = text.get_ref<const std::string&>();
    // The last dot splits the text, so type names may contain dots themselves: with "ui.Button"
    // mapped to "ui.Big", "ui.Button.OnClick" becomes "ui.Big.OnClick". Text without a dot is left
    // as it is.
    const std::size_t dot = value.rfind('.');
    if (dot == std::string::npos) return;
    if (auto it = types.find(value.substr(0, dot)); it != types.end())
        text = it->get<std::string>() + value.substr(dot);
}

// A component entry's "type", its references' "component" and its texts written "Type.Handler".
void RenameInSettings(JsonNode& value, const JsonNode& types) {
    if (value.is_string()) return RenameBinding(value, types);
    if (value.is_array())
        for (JsonNode& element : value) RenameInSettings(element, types);
    if (!value.is_object()) return;
    for (auto& [key, field] : value.items()) {
        // Only under these two keys is a whole string taken as a type name. Elsewhere a string has
        // to have the "Type.Handler" form to be changed.
        if ((key == "type" || key == "component") && field.is_string()) RenameType(field, types);
        else RenameInSettings(field, types);
    }
}

// Renames the component types an object tree writes: components' and overrides' types, and the
// text settings that name a type or a type's handler.
void RenameTypes(JsonNode& node, const JsonNode& types) {
    // A nested instance gets its override entries renamed, but not the tree of the template it
    // names: BuildInstance loads that later and applies only the "types" on the nested node
    // itself.
    for (std::string_view key : {kComponents, kAddedComponents})
        if (auto list = node.find(key); list != node.end())
            for (JsonNode& entry : *list) RenameInSettings(entry, types);
    if (auto children = node.find("children"); children != node.end())
        for (JsonNode& child : *children) RenameTypes(child, types);
    if (auto objects = node.find(kObjects); objects != node.end())
        for (auto& [key, value] : objects->items()) RenameTypes(value, types);
}

}  // namespace

bool CheckObjectTree(const JsonNode& node, std::string_view source) { return CheckNode(node, source, {}); }

bool CheckSceneTree(const JsonNode& list, std::string_view source) {
    if (!list.is_array()) {
        ReportFault(source, fmt::format("a scene file is a list of objects, not {}", list.type_name()));
        return false;
    }
    // An empty list is a valid scene. The check stops at the first root that fails, so later ones
    // are not reported in the same run.
    return std::all_of(list.begin(), list.end(), [&](const JsonNode& node) { return CheckNode(node, source, {}); });
}

// Pending entries keep a pointer to the returned File, so files_ has to be a container whose
// elements stay in place when it grows, and a File must live until its settings are read.
Builder::File& Builder::AddFile(std::string source) {
    files_.emplace_back();
    files_.back().source = std::move(source);
    return files_.back();
}

SceneObject* Builder::Build(const JsonNode& node, Transform* parent, File& file) {
    // The settings are only queued here. The caller has to keep node alive until they are read,
    // and fill in the file's root or roots by then for its references to resolve.
    return BuildNode(node, parent, file, {});
}

SceneObject* Builder::Build(const Prefab& prefab, Transform* parent) {
    // Stays on the stack while the template is being built, so that BuildInstance can notice a
    // template nested inside itself.
    openTemplates_.push_back(&prefab.ResourcePath());
    File& file = AddFile(prefab.File());
    // Object origins point into this tree. Sharing its ownership keeps it alive even when the
    // Prefab is the temporary that BuildInstance makes for renamed types.
    file.tree = prefab.SharedTree();
    // The queue works as a stack. If the placing file has 3 entries waiting and this template adds
    // 2, entries 3 and 4 are read below and the queue shrinks back to 3. Templates nested in this
    // one have drained their own entries by then.
    const std::size_t firstPending = pending_.size(), firstPath = usedPaths_;
    file.root = BuildNode(prefab.Tree(), parent, file, {});
    if (file.root) file.root->SetTemplatePath(prefab.ResourcePath());
    openTemplates_.pop_back();
    // The template's own settings resolve among its objects as it made them, before the overrides
    // of the file that placed it rename or add any.
    for (std::size_t i = firstPending; i < pending_.size(); ++i) ReadSettings(pending_[i]);
    pending_.resize(firstPending);
    usedPaths_ = firstPath;
    return file.root;
}

SceneObject* Builder::BuildNode(const JsonNode& node, Transform* parent, File& file, const std::string& parentPath) {
    const bool instance = node.contains("prefab");
    SceneObject* object = instance ? BuildInstance(node, parent, file, parentPath) : nullptr;
    // A template that can't be built takes this node's overrides and children with it; AddChildren
    // goes on with the siblings.
    if (instance && !object) return nullptr;

    ObjectHeader header = object ? HeaderOf(*object) : ObjectHeader{};
    HeaderReader reader(node);
    reader.Read(header);
    // Uses the name after reading, so an instance without a "name" of its own appears under the
    // one its template gave it.
    const std::string path = Join(parentPath, header.name);
    ReportFaults(file.source, path, reader.Errors());

    if (!object) object = CreateObject(header.name, parent);
    SetHeader(*object, header);
    // For an instance, the template's own BuildNode has already set an origin. This call comes
    // later, so when the placing file has a shared tree, its node is the last one set.
    if (file.tree) object->SetOrigin({file.tree, &node});

    if (instance) {
        ApplyOverrides(node, *object, file, path);
        return object;
    }
    // These keys are reported and then ignored; the object is still built from the rest of the
    // node.
    for (std::string_view key : {kAddedComponents, kObjects, kTypes})
        if (node.contains(key))
            ReportFault(file.source, fmt::format("{}: {}: only a template instance has these", path, key));
    AddComponents(node, kComponents, *object, file, path);
    AddChildren(node, *object, file, path);
    return object;
}

void Builder::ApplyOverrides(const JsonNode& node, SceneObject& object, File& file, const std::string& path) {
    // Runs before the added components go in, so an "index" counts only what the template has. If
    // it has one component of a type and the node adds another, index 1 is reported as missing
    // instead of reaching the new one.
    OverrideComponents(node, object, file, path);
    AddComponents(node, kAddedComponents, object, file, path);
    if (auto objects = node.find(kObjects); objects != node.end()) {
        // Paths name the template's objects as built, before any override renames or adds one.
        std::vector<std::pair<SceneObject*, std::string>> targets;
        PathLookup lookup(object);
        for (const auto& [key, value] : objects->items()) {
            SceneObject* target = key.empty() ? nullptr : lookup.Find(key);
            if (!target)
                ReportFault(file.source, fmt::format("{}: objects: no object at \"{}\" in the template", path, key));
            // A null is stored for a path that wasn't found, to keep the list in step with the
            // JSON keys.
            targets.emplace_back(target, key);
        }
        // Both loops walk the same JSON object in the same order, so i pairs each override with
        // the target found for it above.
        std::size_t i = 0;
        for (const auto& [key, value] : objects->items())
            if (SceneObject* target = targets[i++].first) ApplyObjectOverride(value, *target, file, Join(path, key));
    }
    AddChildren(node, object, file, path);
}

void Builder::ApplyObjectOverride(const JsonNode& node, SceneObject& object, File& file, const std::string& path) {
    ObjectHeader header = HeaderOf(object);
    HeaderReader reader(node);
    reader.Read(header);
    ReportFaults(file.source, path, reader.Errors());
    SetHeader(object, header);
    // The first key is wrapped in string_view because the braced list needs one element type for
    // the loop to deduce.
    for (std::string_view key : {std::string_view("prefab"), kObjects, kTypes})
        if (node.contains(key))
            ReportFault(file.source, fmt::format("{}: {}: not taken in an object override", path, key));
    OverrideComponents(node, object, file, path);
    AddComponents(node, kAddedComponents, object, file, path);
    AddChildren(node, object, file, path);
}

void Builder::OverrideComponents(const JsonNode& node, SceneObject& object, const File& file, const std::string& path) {
    const auto list = node.find(kComponents);
    if (list == node.end()) return;
    const std::size_t pathIndex = KeepObjectPath(path);
    for (const JsonNode& entry : *list) {
        const std::string& type = entry["type"].get_ref<const std::string&>();
        std::size_t index = 0;
        if (auto it = entry.find("index"); it != entry.end()) {
            if (!it->is_number_unsigned()) {
                ReportFault(file.source, fmt::format("{}: {}: index: expected a whole number from 0", path, type));
                continue;
            }
            index = it->get<std::size_t>();
        }
        Component* component = NthComponent(object, type, index);
        if (!component) {
            ReportFault(file.source,
                        fmt::format("{}: components: the template has no {} number {} here", path, type, index));
            continue;
        }
        // "enabled" is applied at once and not left to the settings reader, which is why
        // ReportUnknownSettings passes over that key.
        if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
            if (enabled->is_boolean()) component->SetEnabled(enabled->get<bool>());
            else ReportFault(file.source, fmt::format("{}: {}: enabled: expected true or false", path, type));
        }
        // The component is not added to built_: AddComponents put it there when the template was
        // built, and a second entry would make Finish call OnLoaded twice.
        pending_.push_back({component, &entry, &file, pathIndex, true});
    }
}

void Builder::AddChildren(const JsonNode& node, SceneObject& object, File& file, const std::string& path) {
    const auto children = node.find("children");
    if (children == node.end()) return;
    // While depth_ is above 0, CreateObject makes plain children, also for the roots of templates
    // nested here. Only objects made at depth 0 become construction roots.
    ++depth_;
    for (const JsonNode& child : *children) {
        SceneObject* built = BuildNode(child, &object.GetTransform(), file, path);
        const auto at = child.find("siblingIndex");
        if (!built || at == child.end()) continue;
        // Each child is moved right after it is built, so the range covers the children present so
        // far. With 3 children from a template, the first new one is the fourth, may take 0 to 3,
        // and goes to the front with 0.
        if (at->is_number_unsigned() && at->get<std::size_t>() < object.GetTransform().Children().size())
            built->GetTransform().SetSiblingIndex(at->get<int>());
        else
            ReportFault(file.source,
                        fmt::format("{}: siblingIndex: expected a child number from 0 to {}", Join(path, built->Name()),
                                    object.GetTransform().Children().size() - 1));
    }
    --depth_;
}

SceneObject* Builder::BuildInstance(const JsonNode& node, Transform* parent, const File& file,
                                    const std::string& parentPath) {
    const std::string& resourcePath = node["prefab"].get_ref<const std::string&>();
    auto path = [&] { return Join(parentPath, NameForMessages(node)); };  // for messages only
    // If A contains B and B contains A, both are open when A is asked for again, and the recursion
    // ends here. Placing one template twice side by side is fine, because its first Build has
    // popped it by then.
    if (std::any_of(openTemplates_.begin(), openTemplates_.end(),
                    [&](const std::string* open) { return *open == resourcePath; })) {
        ReportFault(file.source, fmt::format("{}: template \"{}\" contains itself", path(), resourcePath));
        return nullptr;
    }
    const Prefab* prefab = Resources::LoadPrefab(resourcePath);
    if (!prefab) {
        ReportFault(file.source, fmt::format("{}: template \"{}\" couldn't be loaded", path(), resourcePath));
        return nullptr;
    }
    const auto types = node.find(kTypes);
    if (types == node.end()) return Build(*prefab, parent);
    // A malformed "types" costs only the renaming: the template is still built with its own type
    // names.
    if (!types->is_object() ||
        !std::all_of(types->begin(), types->end(), [](const JsonNode& v) { return v.is_string(); })) {
        ReportFault(file.source, fmt::format("{}: types: expected an object of type names", path()));
        return Build(*prefab, parent);
    }
    // The renaming works on a copy, so the loaded prefab keeps its original types for other
    // instances. The copy keeps the resource path, so the test for self-containing templates still
    // recognises it.
    JsonNode tree = prefab->Tree();
    RenameTypes(tree, *types);
    return Build(Prefab(prefab->ResourcePath(), prefab->File(), std::move(tree)), parent);
}

SceneObject* Builder::CreateObject(const std::string& name, Transform* parent) {
    if (depth_ > 0) return world_.CreateObject(name, parent);
    // Construction of a root stays open until Finish calls EndConstruction, after the settings of
    // everything below it have been read.
    SceneObject* root = world_.BeginConstruction(name, parent);
    constructionRoots_.push_back(root);
    return root;
}

void Builder::AddComponents(const JsonNode& node, std::string_view key, SceneObject& object, const File& file,
                            const std::string& path) {
    const auto list = node.find(key);
    if (list == node.end()) return;
    const ComponentRegistry& registry = ComponentRegistry::Instance();
    const std::size_t pathIndex = KeepObjectPath(path);
    object.ReserveComponents(object.Components().size() + list->size());
    for (const JsonNode& entry : *list) {
        const std::string& type = entry["type"].get_ref<const std::string&>();
        std::unique_ptr<Component> made = registry.Create(type);
        if (!made) {
            ReportFault(file.source, fmt::format("{}: unknown component type \"{}\"", path, type));
            continue;
        }
        // The object takes ownership. The raw pointer goes into pending_ and built_, so the
        // component must not be destroyed before the builder has finished with both.
        Component* component = object.AddComponent(std::move(made));
        if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
            if (enabled->is_boolean()) component->SetEnabled(enabled->get<bool>());
            else ReportFault(file.source, fmt::format("{}: {}: enabled: expected true or false", path, type));
        }
        // The entry is kept by address, so the JSON list must neither move nor change until
        // ReadSettings has used it.
        pending_.push_back({component, &entry, &file, pathIndex, false});
        built_.push_back(component);
    }
}

void Builder::ReadSettings(const Pending& pending) {
    SettingsReader reader(*pending.entry, *pending.file);
    // Reflect drives the reading: the component names its fields and the reader looks each one up
    // in the entry.
    pending.component->Reflect(reader);
    if (!reader.Errors().empty())
        ReportFaults(pending.file->source,
                     objectPaths_[pending.objectPath] + ": " + std::string(pending.component->TypeName()),
                     reader.Errors());
    if (pending.isOverride) ReportUnknownSettings(pending);
}

void Builder::ReportUnknownSettings(const Pending& pending) {
    const std::string_view type = pending.component->TypeName();
    // The names are collected once per type and then reused, so Reflect should list the same
    // top-level names for every component of a type, whatever its current values.
    auto names = settingNames_.find(type);
    if (names == settingNames_.end()) {
        SettingNames collector;
        pending.component->Reflect(collector);
        names = settingNames_.emplace(std::string(type), std::move(collector.names)).first;
    }
    for (const auto& [key, value] : pending.entry->items()) {
        // These keys are used while building, by OverrideComponents, and are not settings of the
        // component.
        if (key == "type" || key == "enabled" || key == "index") continue;
        if (std::find(names->second.begin(), names->second.end(), key) == names->second.end())
            ReportFault(pending.file->source,
                        fmt::format("{}: {}: {}: no such setting", objectPaths_[pending.objectPath], type, key));
    }
}

std::size_t Builder::KeepObjectPath(const std::string& path) {
    // Comparing with the last path is enough for one object's consecutive lists to share an entry;
    // an equal path further back is simply stored again.
    if (usedPaths_ > 0 && objectPaths_[usedPaths_ - 1] == path) return usedPaths_ - 1;
    // Slots beyond usedPaths_ are left from templates already finished, and assigning to them
    // reuses their strings. Pending holds an index because growth of the vector may move the
    // strings.
    if (usedPaths_ == objectPaths_.size()) objectPaths_.push_back(path);
    else objectPaths_[usedPaths_] = path;
    return usedPaths_++;
}

void Builder::ReadAllSettings() {
    for (const Pending& p : pending_) ReadSettings(p);
    pending_.clear();
    // The count goes back only after the loop, since fault messages look up their object's path
    // while settings are being read.
    usedPaths_ = 0;
}

void Builder::Finish() {
    ReadAllSettings();
    // OnLoaded starts only after all settings are read, so a component can rely on the loaded
    // values of the others. Indexing with a fresh size stays valid should built_ grow during a
    // call.
    for (std::size_t i = 0; i < built_.size(); ++i) built_[i]->OnLoaded();
    built_.clear();
    // Roots are closed last, once every built component has had its OnLoaded.
    for (SceneObject* root : constructionRoots_) world_.EndConstruction(*root);
    constructionRoots_.clear();
}

// Settings are read as in Finish, but OnLoaded and EndConstruction are not called, so the roots
// stay as BeginConstruction left them.
void Builder::FinishWithoutNotices() {
    ReadAllSettings();
    built_.clear();
    constructionRoots_.clear();
}

}  // namespace engine::assets
