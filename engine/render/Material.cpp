/*
 * Converts between three forms of a material: JSON resource files, the settings stored in scenes,
 * and live Material objects. Load reads a file into MaterialSettings, lets Resolve build the
 * object, then stamps it with its resource path. That path is what MaterialSettings::Of later
 * writes in place of the values. Materials and textures are cached by path, failures included as
 * null, until ClearCache.
 */
#include "engine/render/Material.h"

#include "engine/core/Content.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include <map>

namespace engine {

// The copy shares the texture pointer but drops the resource path. With the path kept,
// MaterialSettings::Of would describe the copy by its file and lose changes made to it.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    copy->resourcePath_.clear();
    return copy;
}

void MaterialSettings::Reflect(Reflector& r) {
    r.Field("path", path);
    r.Field("color", color);
    r.Field("mode", mode);
    r.Field("unlit", unlit);
    r.Field("doubleSided", doubleSided);
    r.Field("texture", texture);
}

MaterialSettings MaterialSettings::Of(const Material& material) {
    MaterialSettings s;
    s.path = material.ResourcePath();
    // A path stands for the whole material: the other fields keep their defaults, and changes made
    // in code to a loaded material aren't recorded.
    if (!s.path.empty()) return s;
    s.color = material.Color();
    s.mode = material.RenderMode();
    s.unlit = material.Unlit();
    s.doubleSided = material.DoubleSided();
    if (material.MainTexture()) s.texture = material.MainTexture()->ResourcePath();
    return s;
}

// A path gives the shared cached object, while inline settings build a new Material on each call,
// so changing one result doesn't affect another.
std::shared_ptr<Material> MaterialSettings::Resolve() const {
    if (!path.empty()) {
        if (auto m = materials::Load(path)) return m;
        return materials::Default();
    }
    auto m = std::make_shared<Material>(color);
    m->SetRenderMode(mode);
    m->SetUnlit(unlit);
    m->SetDoubleSided(doubleSided);
    // A texture that fails to load comes back null, leaving the material with its plain colour.
    if (!texture.empty()) m->SetMainTexture(materials::LoadTexture(texture));
    return m;
}

namespace materials {

namespace {

// std::less<> lets find take a string_view without building a string for each lookup.
std::map<std::string, std::shared_ptr<Material>, std::less<>>& MaterialCache() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> cache;
    return cache;
}

std::map<std::string, std::shared_ptr<Texture>, std::less<>>& TextureCache() {
    static std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache;
    return cache;
}

// Alpha is 1 when left out: [0.5, 0.5, 0.5] gives (0.5, 0.5, 0.5, 1). out is written only after
// each entry has passed the check.
bool ReadColor(const nlohmann::ordered_json& j, Color& out) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        c[i] = j[i].get<float>();
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Fills settings from a material file; false with the reason on a malformed entry.
bool ReadSettings(const nlohmann::ordered_json& j, MaterialSettings& s, std::string& fault) {
    // Absent keys leave the setting's default and unknown keys are ignored. Entries are applied as
    // they are read, so s may be partly filled on failure; Load then discards it.
    if (!j.is_object()) {
        fault = "the file is not an object";
        return false;
    }
    if (auto it = j.find("color"); it != j.end() && !ReadColor(*it, s.color)) {
        fault = "\"color\" must be 3 or 4 numbers";
        return false;
    }
    if (auto it = j.find("mode"); it != j.end()) {
        // A value that isn't a string compares unequal to both names and ends in the same error.
        if (*it == "Opaque") s.mode = RenderMode::Opaque;
        else if (*it == "Transparent") s.mode = RenderMode::Transparent;
        else {
            fault = "\"mode\" must be \"Opaque\" or \"Transparent\"";
            return false;
        }
    }
    for (auto [key, flag] : {std::pair{"unlit", &s.unlit}, std::pair{"doubleSided", &s.doubleSided}}) {
        if (auto it = j.find(key); it != j.end()) {
            if (!it->is_boolean()) {
                fault = fmt::format("\"{}\" must be true or false", key);
                return false;
            }
            *flag = it->get<bool>();
        }
    }
    if (auto it = j.find("texture"); it != j.end()) {
        if (!it->is_string()) {
            fault = "\"texture\" must be a resource path";
            return false;
        }
        s.texture = it->get<std::string>();
    }
    return true;
}

}  // namespace

std::shared_ptr<Material> Load(std::string_view resourcePath) {
    auto& cache = MaterialCache();
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;

    const auto file = content::ResourceFile(resourcePath, "json");
    // A failed load is remembered too, so it is reported once.
    std::string fault;
    const auto j = json::ReadFile(file, &fault);
    // No result and no fault text is taken as a missing file; a fault text means the file couldn't
    // be used and is reported below.
    if (!j && fault.empty()) {
        log::Error("Material '{}' not found ({})", resourcePath, file.string());
        return cache.emplace(std::string(resourcePath), nullptr).first->second;
    }
    MaterialSettings settings;
    // fault holds the reader's message when j is empty, otherwise the one from ReadSettings.
    if (!j || !ReadSettings(*j, settings, fault)) {
        log::Error("Material '{}' ({}): {}", resourcePath, file.string(), fault);
        return cache.emplace(std::string(resourcePath), nullptr).first->second;
    }
    // ReadSettings never fills path, so Resolve takes its inline branch here and doesn't call back
    // into Load.
    auto material = settings.Resolve();
    material->SetName(std::string(resourcePath));
    material->SetResourcePath(std::string(resourcePath));
    cache.emplace(std::string(resourcePath), material);
    return material;
}

std::shared_ptr<Texture> LoadTexture(std::string_view resourcePath) {
    auto& cache = TextureCache();
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    auto image = LoadPng(content::ResourceFile(resourcePath, "png"));
    // A failed image is remembered as null, so adding the file later has no effect until
    // ClearCache.
    if (!image) return cache.emplace(std::string(resourcePath), nullptr).first->second;
    auto texture = std::make_shared<Texture>(std::move(*image));
    texture->SetResourcePath(std::string(resourcePath));
    cache.emplace(std::string(resourcePath), texture);
    return texture;
}

// Kept outside the cache, so ClearCache doesn't replace it. It is one shared object: changing it
// alters each surface that fell back to it.
const std::shared_ptr<Material>& Default() {
    static const std::shared_ptr<Material> material = [] {
        auto m = std::make_shared<Material>(Color{1, 1, 1, 1});
        m->SetName("Default");
        return m;
    }();
    return material;
}

// Objects still held elsewhere live on through their shared_ptr; the next Load of the same path
// builds a separate one.
void ClearCache() {
    MaterialCache().clear();
    TextureCache().clear();
}

}  // namespace materials
}  // namespace engine
