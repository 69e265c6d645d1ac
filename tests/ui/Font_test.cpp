/*
 * Tests UTF-8 decoding, text measuring, layout into glyph quads, and the atlas that holds the
 * glyph images. Measure gives only a size, while Layout also fills a vector of quads and may add
 * images to the atlas. The atlas tests read its version before and after a call, and a higher
 * number means that images were added. Several tests use Measure as the yardstick for what Layout
 * returns, so the two have to agree on widths.
 */
#include "engine/render/Font.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(Utf8, DecodesValidAndReplacesMalformedBytes) {
    struct Case {
        std::string text;
        std::vector<char32_t> expected;
    };
    // In a valid sequence the payload bits are joined: C3 A9 gives 3 * 64 + 0x29 = 0xE9. In the
    // overlong and surrogate rows each byte yields its own U+FFFD, so decoding resumes one byte
    // after a bad one and no later text is swallowed.
    const Case cases[] = {
        {"Ab", {U'A', U'b'}},
        {"\xC3\xA9", {0xE9}},        // é
        {"\xE2\x82\xAC", {0x20AC}},  // €
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},                          // cut short
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
        {"a\xFFz", {U'a', 0xFFFD, U'z'}},
    };
    // DecodeUtf8 moves i forward itself and returns false at the end of the text; a malformed byte
    // still returns true, with U+FFFD in cp.
    for (const Case& c : cases) {
        std::vector<char32_t> got;
        std::size_t i = 0;
        char32_t cp = 0;
        while (DecodeUtf8(c.text, i, cp)) got.push_back(cp);
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(Font, MeasuresKnownTextPlausiblyAndStably) {
    const Font& font = Font::Default();
    ASSERT_FALSE(font.Empty());
    const Vec2 size = font.Measure("Hello", 100);
    // DejaVu Sans "Hello" is a little under three ems wide.
    EXPECT_GT(size.x, 230);
    EXPECT_LT(size.x, 300);
    EXPECT_NEAR(size.y, font.LineHeight(100), 1e-3);
    EXPECT_GT(font.LineHeight(100), 100);
    EXPECT_EQ(font.Measure("Hello", 100), size);
    // Width scales with size; lines stack.
    EXPECT_NEAR(font.Measure("Hello", 50).x, size.x / 2, 1e-3);
    EXPECT_NEAR(font.Measure("Hello\nHello", 100).y, 2 * size.y, 1e-3);
    // The width of several lines is that of the widest, here the first.
    EXPECT_NEAR(font.Measure("Hello\nHi", 100).x, size.x, 1e-3);
    // Bold is wider.
    EXPECT_GT(Font::Default(true).Measure("Hello", 100).x, size.x);
}

TEST(Font, LayoutAlignsInsideTheBox) {
    const Font& font = Font::Default();
    const Rect box{100, 200, 600, 300};
    const float width = font.Measure("Wide", 60).x;
    for (TextAlign align : {TextAlign::UpperLeft, TextAlign::MiddleCenter, TextAlign::LowerRight}) {
        // A fresh vector for each alignment, so that the count and the bounds below cover this
        // call alone.
        std::vector<GlyphQuad> quads;
        const Vec2 extent = font.Layout("Wide", 60, box, align, quads);
        ASSERT_EQ(quads.size(), 4u);
        EXPECT_NEAR(extent.x, width, 1e-3);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const GlyphQuad& q : quads) {
            minX = std::min(minX, q.min.x), maxX = std::max(maxX, q.max.x);
            minY = std::min(minY, q.min.y), maxY = std::max(maxY, q.max.y);
            // Texture v grows downwards while screen y grows upwards, so the top-left corner has
            // the smaller v.
            EXPECT_LT(q.uvTopLeft.y, q.uvBottomRight.y);
        }
        // Quads carry the distance-field margin, a few units at this size.
        const float margin = Font::kPadding * 60 / Font::kBakeSize + 4;
        const float centreX = (minX + maxX) / 2, centreY = (minY + maxY) / 2;
        // The box spans x 100..700 and y 200..500, with its centre at (400, 350). Vertical
        // tolerances are wider because the line is what gets aligned, and the letters of "Wide"
        // neither fill its height nor reach below the baseline.
        switch (align) {
            case TextAlign::UpperLeft:
                EXPECT_NEAR(minX, box.x, margin);
                EXPECT_NEAR(maxY, box.y + box.height, margin + 10);
                break;
            case TextAlign::MiddleCenter:
                EXPECT_NEAR(centreX, box.x + box.width / 2, 4);
                EXPECT_NEAR(centreY, box.y + box.height / 2, 15);
                break;
            default:
                EXPECT_NEAR(maxX, box.x + box.width, margin);
                EXPECT_NEAR(minY, box.y, margin + 10);
                break;
        }
    }
}

TEST(Font, WrapsAtSpacesAndKeepsLongWordsWhole) {
    const Font& font = Font::Default();
    std::vector<GlyphQuad> quads;
    const float one = font.Measure("COMING", 50).x;
    // The last argument is the wrap width, not the box, which is empty here. One word plus 5 units
    // has no room for the second, so SOON moves down and the space at the break adds no width.
    const Vec2 wrapped = font.Layout("COMING SOON", 50, Rect{0, 0, 0, 0}, TextAlign::UpperLeft, quads, one + 5);
    EXPECT_NEAR(wrapped.x, one, 1e-3);
    // The first line counts from ascent to descent, and the second adds one line height.
    EXPECT_NEAR(wrapped.y, font.Ascent(50) - font.Descent(50) + font.LineHeight(50), 1e-3);
    quads.clear();
    // A limit of 10 is narrower than the word, which must overflow rather than be split.
    const Vec2 whole = font.Layout("COMING", 50, Rect{0, 0, 0, 0}, TextAlign::UpperLeft, quads, 10);
    EXPECT_NEAR(whole.x, one, 1e-3);
}

TEST(Font, AddsMissingGlyphsToTheAtlasOnDemand) {
    Font& font = Font::Default();
    // Compared with a version read just before, so earlier growth of the atlas does not matter. At
    // least one of the letters must still be new to it.
    const std::uint32_t before = font.Atlas().version;
    // The literal below is split before the d because a hex escape takes in all hex digits that
    // follow, and d is one.
    std::vector<GlyphQuad> quads;
    font.Layout(
        "\xC5\x81\xC3\xB3"
        "d\xC5\xBA",
        40, Rect{}, TextAlign::UpperLeft, quads);  // Łódź
    EXPECT_EQ(quads.size(), 4u);
    EXPECT_GT(font.Atlas().version, before);
    EXPECT_EQ(font.Atlas().pixels.size(), static_cast<std::size_t>(font.Atlas().width * font.Atlas().height));
}

// Loading and measuring need only metrics: glyph images are made when Layout first places them.
TEST(Font, GlyphImagesAreMadeOnFirstLayout) {
    const auto font = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_NE(font, nullptr);
    // Taken after Load, so whatever loading itself does to the version is not counted.
    const std::uint32_t loaded = font->Atlas().version;
    EXPECT_GT(font->Measure("Level 7", 64).x, 0);
    EXPECT_GT(font->Advance('W', 64), 0);
    EXPECT_EQ(font->Atlas().version, loaded) << "nothing drawn, nothing baked";
    std::vector<GlyphQuad> quads;
    font->Layout("Level 7", 64, Rect{}, TextAlign::UpperLeft, quads);
    // Seven characters but six quads: the space has no image.
    EXPECT_EQ(quads.size(), 6u);
    const std::uint32_t laidOut = font->Atlas().version;
    EXPECT_GT(laidOut, loaded);
    quads.clear();
    // Half the size, same letters: one image serves every size, so the version must stay put.
    font->Layout("Level 7", 32, Rect{}, TextAlign::UpperLeft, quads);
    EXPECT_EQ(font->Atlas().version, laidOut) << "each glyph is made once";
}

// A window makes the printable ASCII images ahead: laying them out later adds nothing, and
// places the same quads as glyphs made on demand.
TEST(Font, PreparedGlyphsAreNotMadeAgain) {
    const auto ahead = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const auto onDemand = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_NE(ahead, nullptr);
    ASSERT_NE(onDemand, nullptr);
    const std::uint32_t loaded = ahead->Atlas().version;
    ahead->Prepare(U' ', U'~');
    const std::uint32_t prepared = ahead->Atlas().version;
    EXPECT_GT(prepared, loaded);
    std::vector<GlyphQuad> quads, reference;
    ahead->Layout("Tap to start!", 40, Rect{}, TextAlign::UpperLeft, quads);
    EXPECT_EQ(ahead->Atlas().version, prepared) << "ASCII glyphs are made once";
    onDemand->Layout("Tap to start!", 40, Rect{}, TextAlign::UpperLeft, reference);
    ASSERT_EQ(quads.size(), reference.size());
    // Only positions are compared. Texture coordinates may differ, as glyphs made in another order
    // can sit elsewhere in the atlas.
    for (std::size_t i = 0; i < quads.size(); ++i) {
        EXPECT_EQ(quads[i].min, reference[i].min);
        EXPECT_EQ(quads[i].max, reference[i].max);
    }
}

TEST(Font, MissingFileGivesNothingAndAnError) {
    // Has to exist before Load runs, or the message would not be caught.
    LogCapture capture;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
    EXPECT_TRUE(capture.ContainsText("cannot read"));
}

}  // namespace
}  // namespace engine
