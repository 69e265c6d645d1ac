/*
 * Turns an image's rectangle, colour and fill settings into triangles on a draw list. Build picks
 * the shape: the whole rectangle, a shortened one for linear fills, or a fan from BuildRadial.
 * Texture coordinates are taken from the full rectangle in each case, so a partial fill uncovers
 * part of the picture and doesn't squeeze it. The texture is looked up when the sprite is set or
 * the component is created, and Build only uses the pointer.
 */
#include "engine/ui/Image.h"

#include "engine/core/Reflect.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/Sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine::ui {

namespace {

// The order must match FillMethod's enumerators.
constexpr std::array<std::string_view, 4> kFillNames = {"None", "Horizontal", "Vertical", "Radial360"};
constexpr float kTurn = 2 * math::kPi;

// Holds references, so it must not outlive the rectangle and matrix it was made from.
struct Mapper {
    const Rect& rect;
    const Mat4& toScreen;
    Vec2 Screen(Vec2 p) const { return Vec2(toScreen * Vec4(p, 0, 1)); }
    // A texture's v = 0 is the picture's bottom row.
    Vec2 Uv(Vec2 p) const {
        // An empty side gives 0 here, which avoids a division by zero.
        const float u = rect.width != 0 ? (p.x - rect.x) / rect.width : 0;
        const float v = rect.height != 0 ? (p.y - rect.y) / rect.height : 0;
        return {u, v};
    }
    std::uint32_t Vertex(DrawList2D& list, Vec2 p, Color c) const { return list.AddVertex(Screen(p), Uv(p), c); }
};

void AddRect(DrawList2D& list, const Mapper& m, const Rect& part, Color colour) {
    const Vec2 local[4] = {{part.x, part.y},
                           {part.x + part.width, part.y},
                           {part.x + part.width, part.y + part.height},
                           {part.x, part.y + part.height}};
    Vec2 corners[4], uvs[4];
    for (int i = 0; i < 4; ++i) corners[i] = m.Screen(local[i]), uvs[i] = m.Uv(local[i]);
    list.AddQuad(corners, uvs, colour);
}

// The part of the rectangle a linear fill covers.
Rect LinearPart(const Rect& r, FillMethod method, int origin, float amount) {
    Rect part = r;
    // For a rectangle at x 0 with width 200, an amount of 0.25 from the right gives a part 50 wide
    // starting at 150. Any origin other than right or top keeps the low edge in place.
    if (method == FillMethod::Horizontal) {
        part.width = r.width * amount;
        if (origin == kFillRight) part.x = r.x + r.width - part.width;
    } else {
        part.height = r.height * amount;
        if (origin == kFillTop) part.y = r.y + r.height - part.height;
    }
    return part;
}

}  // namespace

std::span<const std::string_view> EnumNames(FillMethod) { return kFillNames; }

void Image::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("sprite", sprite_);
    r.Field("fillMethod", fillMethod_);
    r.Field("fillAmount", fillAmount_);
    r.Field("fillOrigin", fillOrigin_);
    r.Field("fillClockwise", fillClockwise_);
}

// The texture pointer is not a reflected field, so it has to be found from the path.
void Image::OnCreate() { texture_ = sprite_.empty() ? nullptr : LoadSprite(sprite_); }

void Image::SetSprite(std::string_view resourcePath) {
    sprite_ = resourcePath;
    texture_ = sprite_.empty() ? nullptr : LoadSprite(sprite_);
}

void Image::SetSpriteTexture(const Texture* texture) {
    // Clears the path so that SpritePath doesn't name a picture that is no longer shown.
    sprite_.clear();
    texture_ = texture;
}

void Image::Build(DrawList2D& list, const Rect& rect, const Mat4& toScreen, Color multiplier) {
    const float amount = math::Clamp01(fillAmount_);
    // With no fill method the amount is ignored and the image is drawn whole.
    if (fillMethod_ != FillMethod::None && amount <= 0) return;
    const Color colour = Multiply(color_, multiplier);
    if (texture_) list.SetTexture(texture_);
    else list.SetPlainColour();
    const Mapper m{rect, toScreen};
    switch (fillMethod_) {
        case FillMethod::None: AddRect(list, m, rect, colour); break;
        case FillMethod::Horizontal:
        case FillMethod::Vertical: AddRect(list, m, LinearPart(rect, fillMethod_, fillOrigin_, amount), colour); break;
        case FillMethod::Radial360:
            // A full turn is the plain rectangle, so BuildRadial only gets amounts between 0 and
            // 1, both excluded.
            if (amount >= 1) AddRect(list, m, rect, colour);
            else BuildRadial(list, rect, toScreen, colour, amount);
            break;
    }
}

// A fan around the centre: from the origin edge's midpoint, through the corners the sweep
// passes, to where the sweep ends on the border.
void Image::BuildRadial(DrawList2D& list, const Rect& rect, const Mat4& toScreen, Color colour, float amount) const {
    // Directions from the centre to the origin edge, in RadialOrigin's order; the clamp below
    // keeps other values inside the table.
    static constexpr Vec2 kStart[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const Vec2 a = kStart[std::clamp(fillOrigin_, 0, 3)];
    const float sign = fillClockwise_ ? 1.f : -1.f;
    const Vec2 half(rect.width / 2, rect.height / 2);
    const Vec2 centre(rect.x + half.x, rect.y + half.y);
    const float sweep = amount * kTurn;

    // Angle from the origin direction to q, measured along the sweep and brought into 0 to a full
    // turn. In a square filled clockwise from the bottom, the bottom-left corner lies at an eighth
    // of a turn and the bottom-right one at seven eighths.
    const auto angleOf = [&](Vec2 q) {
        float angle = -sign * std::atan2(a.x * q.y - a.y * q.x, a.x * q.x + a.y * q.y);
        return angle < 0 ? angle + kTurn : angle;
    };
    // The reverse of angleOf: turns the origin direction by the angle, then stretches it to
    // whichever border it meets first. A direction almost parallel to a side would divide by
    // nearly zero, so that side counts as infinitely far.
    const auto borderAt = [&](float angle) {
        const float s = std::sin(angle) * sign, c = std::cos(angle);
        const Vec2 d(a.x * c + a.y * s, -a.x * s + a.y * c);
        constexpr float kFar = std::numeric_limits<float>::max();
        const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : kFar;
        const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : kFar;
        return centre + d * std::min(tx, ty);
    };

    float corners[4];
    int count = 0;
    // Keeps the corners strictly inside the sweep, sorted by angle, since the fan must visit them
    // in sweep order and this list isn't in it. Half a turn clockwise from the bottom of a square
    // passes two corners, at an eighth and three eighths of a turn, which makes three triangles.
    for (Vec2 q : {Vec2(-half.x, -half.y), Vec2(half.x, -half.y), Vec2(half.x, half.y), Vec2(-half.x, half.y)}) {
        const float angle = angleOf(q);
        if (!(angle > 0 && angle < sweep)) continue;
        int at = count++;
        for (; at > 0 && corners[at - 1] > angle; --at) corners[at] = corners[at - 1];
        corners[at] = angle;
    }

    const Mapper m{rect, toScreen};
    const std::uint32_t hub = m.Vertex(list, centre, colour);
    std::uint32_t previous = m.Vertex(list, centre + a * half, colour);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t next = m.Vertex(list, borderAt(corners[i]), colour);
        list.AddTriangle(hub, previous, next);
        previous = next;
    }
    list.AddTriangle(hub, previous, m.Vertex(list, borderAt(sweep), colour));
}

}  // namespace engine::ui
