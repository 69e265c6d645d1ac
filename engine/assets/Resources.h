#pragma once
// Resources by path: content/resources/<path>.<ext>. Templates, data assets and images are parsed
// once and kept. A missing resource gives nothing, silently (callers say what it means to them);
// a malformed one is reported with its file and the place of the fault, and gives nothing.
#include "engine/assets/Image.h"
#include "engine/assets/Prefab.h"

#include <memory>
#include <string_view>

namespace engine::assets {

struct Resources {
    // A relative path of names joined by '/', without "." or ".." segments, so it stays inside
    // the content folder.
    static bool IsResourcePath(std::string_view path);
    static bool Exists(std::string_view path, std::string_view extension);

    // The template at <path>.json. The pointer stays valid until Clear.
    static const Prefab* LoadPrefab(std::string_view path);
    // The parsed JSON at <path>.json.
    static const JsonNode* LoadJson(std::string_view path);
    // Reads the data asset at <path>.json (an object) into out: missing keys keep their values;
    // wrongly typed fields are reported and keep theirs. False when missing or malformed.
    template <class T>
    static bool LoadData(std::string_view path, T& out) {
        return LoadDataInto(path, &out, &json::detail::ReflectRecord<T>);
    }
    // The image at <path>.png as RGBA8.
    static std::shared_ptr<const Image> LoadImage(std::string_view path);

    // Keeps tree as the template at path (SavePrefab calls it); a template already kept keeps its
    // address.
    static void Replace(std::string_view path, JsonNode tree);
    // Forgets everything kept; earlier template pointers dangle afterwards.
    static void Clear();

private:
    static const JsonNode* LoadDataObject(std::string_view path);
    static bool LoadDataInto(std::string_view path, void* record, json::detail::ReflectFn reflect);
    static void ReportDataFaults(std::string_view path, std::string_view errors);
};

}  // namespace engine::assets
