/*
 * Loads templates, JSON documents and images by resource path and keeps each in its own cache,
 * keyed by full file name. A load checks the path, looks in the cache, and only then reads and
 * parses the file; failures are not kept, so the next call tries again. Templates have a second
 * index by resource path that points into the template cache and must be emptied with it. Replace
 * swaps a template's tree in place, so Prefab pointers already handed out stay good.
 */
#include "engine/assets/Resources.h"

#include "engine/assets/Builder.h"
#include "engine/assets/JsonFile.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/storage/Json.h"

#include <fstream>
#include <iterator>
#include <map>

namespace engine::assets {

Prefab::Prefab(std::string resourcePath, std::string file, JsonNode tree)
    : resourcePath_(std::move(resourcePath)),
      file_(std::move(file)),
      tree_(std::make_shared<const JsonNode>(std::move(tree))) {}
Prefab::~Prefab() = default;

namespace {

// std::less<> allows lookups with a string_view without making a std::string.
template <class V>
using Cache = std::map<std::string, V, std::less<>>;

// The unique_ptr keeps a Prefab at one address for as long as its entry lives, which the raw
// pointers given to callers and to KnownTemplates depend on.
Cache<std::unique_ptr<Prefab>>& Prefabs() {
    static Cache<std::unique_ptr<Prefab>> cache;
    return cache;
}
Cache<std::unique_ptr<JsonNode>>& Documents() {
    static Cache<std::unique_ptr<JsonNode>> cache;
    return cache;
}
Cache<std::shared_ptr<const Image>>& Images() {
    static Cache<std::shared_ptr<const Image>> cache;
    return cache;
}

// Templates by resource path under the content root they were read from, so that a lookup needn't
// make the file name.
struct TemplatesByPath {
    std::filesystem::path::string_type root;
    Cache<const Prefab*> prefabs;
};
TemplatesByPath& KnownTemplates() {
    static TemplatesByPath known;
    // A resource path means another file once the content root changes, so the index starts
    // afresh. The main caches need no such step, as their keys hold the full path.
    if (known.root != content::Root().native()) {
        known.prefabs.clear();
        known.root = content::Root().native();
    }
    return known;
}

// Content files are keyed by their full path, so caches stay apart when the content root moves.
std::string Key(std::string_view path, std::string_view extension) {
    return content::ResourceFile(path, extension).string();
}

bool CheckPath(std::string_view path) {
    if (Resources::IsResourcePath(path)) return true;
    log::Error("\"{}\" is not a resource path", path);
    return false;
}

std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool Resources::IsResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        // An empty segment catches "a//b"; refusing ".." stops a path from climbing out of its
        // folder.
        if (segment.empty() || segment == "." || segment == "..") return false;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // A trailing slash needs its own test: after "ui/" the rest is empty and the loop would
        // end as if the path were "ui".
        if (slash != std::string_view::npos && path.empty()) return false;
    }
    return true;
}

bool Resources::Exists(std::string_view path, std::string_view extension) {
    std::error_code ec;
    // The path is checked before a file name is made from it. With ec, a file system error reads
    // as false and does not throw.
    return IsResourcePath(path) && std::filesystem::is_regular_file(content::ResourceFile(path, extension), ec);
}

const Prefab* Resources::LoadPrefab(std::string_view path) {
    TemplatesByPath& known = KnownTemplates();
    // The index is searched before the path is checked, because only paths that passed the check
    // are ever put in it.
    if (auto it = known.prefabs.find(path); it != known.prefabs.end()) return it->second;
    if (!CheckPath(path)) return nullptr;
    const std::string key = Key(path, "json");
    auto& cache = Prefabs();
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::optional<JsonNode> tree = ReadJsonFile(key);
        // A missing file gives null without a message; bad JSON or a wrong shape has been reported
        // by the call that found it.
        if (!tree || !CheckObjectTree(*tree, key)) return nullptr;
        it = cache.emplace(key, std::make_unique<Prefab>(std::string(path), key, std::move(*tree))).first;
    }
    known.prefabs.emplace(std::string(path), it->second.get());
    return it->second.get();
}

const JsonNode* Resources::LoadJson(std::string_view path) {
    if (!CheckPath(path)) return nullptr;
    const std::string key = Key(path, "json");
    auto& cache = Documents();
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    std::optional<JsonNode> node = ReadJsonFile(key);
    if (!node) return nullptr;
    return cache.emplace(key, std::make_unique<JsonNode>(std::move(*node))).first->second.get();
}

const JsonNode* Resources::LoadDataObject(std::string_view path) {
    const JsonNode* data = LoadJson(path);
    // The document stays cached even when it is not an object, so the fault is logged on each
    // call.
    if (data && !data->is_object()) {
        ReportFault(Key(path, "json"), fmt::format("a data asset is an object, not {}", data->type_name()));
        return nullptr;
    }
    return data;
}

// reflect must match the type behind record. Faults in the settings are logged but still return
// true; false means that there was no data object to read.
bool Resources::LoadDataInto(std::string_view path, void* record, json::detail::ReflectFn reflect) {
    const JsonNode* data = LoadDataObject(path);
    if (!data) return false;
    JsonReader reader(*data);
    reflect(record, reader);
    if (!reader.Errors().empty()) ReportDataFaults(path, reader.Errors());
    return true;
}

void Resources::ReportDataFaults(std::string_view path, std::string_view errors) {
    ReportFaults(Key(path, "json"), {}, errors);
}

std::shared_ptr<const Image> Resources::LoadImage(std::string_view path) {
    if (!CheckPath(path)) return nullptr;
    const std::string key = Key(path, "png");
    auto& cache = Images();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const std::optional<std::vector<std::uint8_t>> bytes = ReadBytes(key);
    if (!bytes) return nullptr;
    std::optional<Image> image = DecodePng(*bytes);
    if (!image) {
        ReportFault(key, "not a readable PNG image");
        return nullptr;
    }
    auto shared = std::make_shared<const Image>(std::move(*image));
    // The cache and the callers share the image, so one already handed out outlives Clear.
    cache.emplace(key, shared);
    return shared;
}

void Resources::Replace(std::string_view path, JsonNode tree) {
    const std::string key = Key(path, "json");
    // Dropping the parsed document makes the next LoadJson read the new file, and ends the life of
    // pointers LoadJson gave out for this path.
    Documents().erase(key);
    auto& cache = Prefabs();
    if (auto it = cache.find(key); it != cache.end())
        it->second->tree_ = std::make_shared<const JsonNode>(std::move(tree));
    else cache.emplace(key, std::make_unique<Prefab>(std::string(path), key, std::move(tree)));
}

void Resources::Clear() {
    // The index goes first because it points into the template cache. Pointers from LoadPrefab and
    // LoadJson end here too.
    KnownTemplates().prefabs.clear();
    Prefabs().clear();
    Documents().clear();
    Images().clear();
}

}  // namespace engine::assets
