#pragma once
// How a surface looks: colour, optional texture, opaque or blended, lit or unlit.
//
// A material is shared by every renderer that holds it: changing a shared material changes them
// all. A renderer's own copy comes from Renderer::Material() (made on first use).
#include "engine/math/Math.h"
#include "engine/render/Texture.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Reflector;

enum class RenderMode { Opaque, Transparent };

inline std::span<const std::string_view> EnumNames(RenderMode) {
    static constexpr std::string_view kNames[] = {"Opaque", "Transparent"};
    return kNames;
}

class Material {
public:
    Material() = default;
    explicit Material(engine::Color color) : color_(color) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    engine::Color Color() const { return color_; }
    void SetColor(engine::Color color) { color_ = color; }
    float Alpha() const { return color_.a; }
    void SetAlpha(float alpha) { color_.a = alpha; }

    const std::shared_ptr<Texture>& MainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<Texture> texture) { mainTexture_ = std::move(texture); }

    engine::RenderMode RenderMode() const { return renderMode_; }
    void SetRenderMode(engine::RenderMode mode) { renderMode_ = mode; }
    bool IsTransparent() const { return renderMode_ == engine::RenderMode::Transparent; }
    // Unlit surfaces show their colour as it is, without light or shade (fog still applies).
    bool Unlit() const { return unlit_; }
    void SetUnlit(bool unlit) { unlit_ = unlit; }
    // Both faces of each triangle drawn.
    bool DoubleSided() const { return doubleSided_; }
    void SetDoubleSided(bool doubleSided) { doubleSided_ = doubleSided; }

    // The resource it was loaded from, empty for one made in code.
    const std::string& ResourcePath() const { return resourcePath_; }
    void SetResourcePath(std::string path) { resourcePath_ = std::move(path); }

    std::shared_ptr<Material> Clone() const;

private:
    std::string name_;
    engine::Color color_{1, 1, 1, 1};
    std::shared_ptr<Texture> mainTexture_;
    engine::RenderMode renderMode_ = engine::RenderMode::Opaque;
    bool unlit_ = false;
    bool doubleSided_ = false;
    std::string resourcePath_;
};

// A material as scene files write it: either a resource path ("Materials/Road", read from
// content/resources/Materials/Road.json and shared by everyone naming it) or inline settings.
struct MaterialSettings {
    std::string path;
    engine::Color color{1, 1, 1, 1};
    RenderMode mode = RenderMode::Opaque;
    bool unlit = false;
    bool doubleSided = false;
    std::string texture;  // a PNG resource path, optional

    void Reflect(Reflector& r);
    friend bool operator==(const MaterialSettings&, const MaterialSettings&) = default;

    // The settings that describe a material (its path when it has one). A texture made in code
    // has no path to name, so it isn't described.
    static MaterialSettings Of(const Material& material);
    // The material these settings name or describe; a missing resource gives a default material
    // and an error.
    std::shared_ptr<Material> Resolve() const;
};

namespace materials {

// The shared material of a resource path, loaded once; nothing when missing or malformed.
std::shared_ptr<Material> Load(std::string_view resourcePath);
// The shared texture of a PNG resource path, loaded once; nothing when missing.
std::shared_ptr<Texture> LoadTexture(std::string_view resourcePath);
// The white lit material used where a renderer has none.
const std::shared_ptr<Material>& Default();
// Forgets loaded resources (tests, content reloads).
void ClearCache();

}  // namespace materials
}  // namespace engine
