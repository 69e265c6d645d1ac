#pragma once
// A rectangle of plain colour or of a sprite (a PNG resource), optionally filled only in part:
// horizontally, vertically or radially (a clock sweep around the centre).
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class Texture;
}

namespace engine::ui {

enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial360 };
std::span<const std::string_view> EnumNames(FillMethod);

// Where a fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
// Radial: 0 bottom, 1 right, 2 top, 3 left.
enum FillOrigin : int { kFillLeft = 0, kFillRight = 1, kFillBottom = 0, kFillTop = 1 };
enum RadialOrigin : int { kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3 };

class Image : public Graphic {
    TWINRUN_COMPONENT("Image", Graphic)

public:
    void Reflect(Reflector& r) override;
    void OnCreate() override;

    // The sprite's resource path ("" for plain colour); a missing image draws plain colour.
    const std::string& SpritePath() const { return sprite_; }
    void SetSprite(std::string_view resourcePath);
    // A texture owned elsewhere, which must outlive its use here.
    void SetSpriteTexture(const Texture* texture);
    const Texture* SpriteTexture() const { return texture_; }

    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = amount; }  // drawn clamped to 0..1
    int FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }

    void Build(DrawList2D& list, const Rect& rect, const Mat4& toScreen, Color multiplier) override;

private:
    void BuildRadial(DrawList2D& list, const Rect& rect, const Mat4& toScreen, Color colour, float amount) const;

    std::string sprite_;
    FillMethod fillMethod_ = FillMethod::None;
    float fillAmount_ = 1;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    const Texture* texture_ = nullptr;
};

}  // namespace engine::ui
