/*
 * Turns templates and live hierarchies into new objects, and writes live hierarchies back out as
 * templates. To make an object, a Builder builds it, a pose is set if one was given, and Finish
 * then reads the settings and sends the notices. A copy is first written as a tree by a Writer and
 * then built from that tree. Saving takes the tree to disk first and then replaces the template
 * kept by Resources.
 */
#include "engine/assets/Instantiate.h"

#include "engine/assets/Builder.h"
#include "engine/assets/JsonFile.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Writer.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <fstream>

namespace engine::assets {
namespace {

World& WorldOf(Transform* parent) { return parent ? parent->Owner().GetWorld() : World::Current(); }

// Called between Build and Finish, so OnCreate already sees the final pose. A failed build gives
// null, which is passed over.
void Place(SceneObject* object, Vec3 position, Quat rotation) {
    if (object) object->GetTransform().SetPose(position, rotation);
}

// The caller owns externals and tree because the Builder holds only a span over the one and
// pointers into the other until Finish has read the settings. Both must stay alive and unchanged
// until then.
SceneObject* CopyInto(Builder& builder, SceneObject& original, Transform* parent, std::vector<Handle>& externals,
                      JsonNode& tree) {
    tree =
        Writer(original, {.externals = &externals, .rootAsInstance = true, .savingAs = {}, .instances = true}).Write();
    Builder::File& file = builder.AddFile(fmt::format("copy of \"{}\"", original.Name()));
    // The span is taken after the Writer has run, since a vector that grows later could move its
    // storage away from under it.
    file.externals = externals;
    file.root = builder.Build(tree, parent, file);
    return file.root;
}

bool WriteFileReplacing(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The text goes to a neighbour first ("a.json.tmp" for "a.json"), so a write that fails
    // halfway leaves the previous file untouched.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        // The inner scope closes the stream before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text << '\n';
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}

}  // namespace

SceneObject* Instantiate(const Prefab& prefab, Transform* parent) {
    Builder builder(WorldOf(parent));
    SceneObject* object = builder.Build(prefab, parent);
    builder.Finish();
    return object;
}

SceneObject* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent) {
    Builder builder(WorldOf(parent));
    SceneObject* object = builder.Build(prefab, parent);
    Place(object, position, rotation);
    builder.Finish();
    return object;
}

SceneObject* Copy(SceneObject& original, Transform* parent) {
    // Without a parent the copy goes to the original's own world, which need not be the current
    // one.
    Builder builder(parent ? WorldOf(parent) : original.GetWorld());
    std::vector<Handle> externals;
    JsonNode tree;
    SceneObject* copy = CopyInto(builder, original, parent, externals, tree);
    builder.Finish();
    return copy;
}

SceneObject* Copy(SceneObject& original, Vec3 position, Quat rotation, Transform* parent) {
    Builder builder(parent ? WorldOf(parent) : original.GetWorld());
    std::vector<Handle> externals;
    JsonNode tree;
    SceneObject* copy = CopyInto(builder, original, parent, externals, tree);
    Place(copy, position, rotation);
    builder.Finish();
    return copy;
}

JsonNode ToJson(SceneObject& root) { return Writer(root, nullptr).Write(); }

JsonNode PrefabTree(SceneObject& root, std::string_view path) {
    Writer writer(root, {.externals = nullptr, .rootAsInstance = false, .savingAs = path, .instances = true});
    JsonNode tree = writer.Write();
    if (writer.DroppedReferences() > 0)
        log::Warning("{}: {} reference(s) to objects outside \"{}\" saved as empty",
                     content::ResourceFile(path, "json").string(), writer.DroppedReferences(), root.Name());
    return tree;
}

bool SavePrefabTree(JsonNode tree, std::string_view path) {
    if (!Resources::IsResourcePath(path)) {
        log::Error("\"{}\" is not a resource path", path);
        return false;
    }
    const std::filesystem::path file = content::ResourceFile(path, "json");
    if (!WriteFileReplacing(file, json::Dump(tree))) {
        ReportFault(file.string(), "the template couldn't be written");
        return false;
    }
    // Replaced only after the write has reported success, so a reported failure leaves the kept
    // template as it was. The tree can be moved here because its text has already been made.
    Resources::Replace(path, std::move(tree));
    return true;
}

bool SaveTemplateText(const JsonNode& tree, std::string_view path, std::size_t width) {
    if (!Resources::IsResourcePath(path)) {
        log::Error("\"{}\" is not a resource path", path);
        return false;
    }
    const std::filesystem::path file = content::ResourceFile(path, "json");
    if (!WriteFileReplacing(file, json::DumpIndented(tree, width))) {
        ReportFault(file.string(), "the template couldn't be written");
        return false;
    }
    Resources::Replace(path, tree);
    return true;
}

bool SavePrefab(SceneObject& root, std::string_view path) {
    // Checked before the tree is made, so a bad path costs no walk of the hierarchy and gives one
    // error without a warning about dropped references.
    if (!Resources::IsResourcePath(path)) {
        log::Error("\"{}\" is not a resource path", path);
        return false;
    }
    return SavePrefabTree(PrefabTree(root, path), path);
}

}  // namespace engine::assets
