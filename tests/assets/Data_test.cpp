/*
 * Loads data assets into a plain struct and PNG images into memory, and pins down what each kind
 * of bad input does. A field that can't be read costs only that field, a file that can't be read
 * leaves the target as it was, and a file that isn't there is reported by the return value alone.
 * Each test writes its own files into the temporary content folder and compares the captured
 * errors word for word.
 */
#include "Fixtures.h"

#include "engine/assets/Image.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace engine::assets;
using namespace fixture;
using ::testing::ElementsAre;

namespace {

// A plain struct rather than a component: Reflect is all that loading needs. The initial values
// double as the fallback for keys the file leaves out.
struct GameSettings {
    int lives = 3;
    float speed = 1.5f;
    std::string title = "Run";
    std::vector<std::string> skins;
    Range bounds;
    void Reflect(Reflector& r) {
        r.Field("lives", lives);
        r.Field("speed", speed);
        r.Field("title", title);
        r.Field("skins", skins);
        r.Field("bounds", bounds);
    }
};

using DataTest = AssetsTest;

TEST_F(DataTest, MissingKeysKeepTheirDefaults) {
    // `bounds` is merged key by key: "max" becomes 9 and `min` keeps its 0. The unknown key
    // "extra" is passed over without a message.
    folder.Resource("GameConst", R"({"speed": 2, "skins": ["Blue", "Red"], "bounds": {"max": 9}, "extra": 1})");
    GameSettings s;
    ASSERT_TRUE(Resources::LoadData("GameConst", s));
    EXPECT_EQ(s.lives, 3);
    EXPECT_EQ(s.speed, 2.f);
    EXPECT_EQ(s.title, "Run");
    EXPECT_THAT(s.skins, ElementsAre("Blue", "Red"));
    EXPECT_EQ(s.bounds.min, 0);
    EXPECT_EQ(s.bounds.max, 9);
    EXPECT_TRUE(logged.Lines().empty());
}

TEST_F(DataTest, WrongFieldsAreReportedAndTheRestIsRead) {
    const std::string file =
        folder.Resource("GameConst", R"({"lives": "many", "title": "Go", "bounds": {"min": true}})");
    GameSettings s;
    // Still a success: both bad fields are logged, the nested one by its full name "bounds.min",
    // and "title" after the first of them is read.
    ASSERT_TRUE(Resources::LoadData("GameConst", s));
    EXPECT_EQ(s.lives, 3);
    EXPECT_EQ(s.title, "Go");
    EXPECT_THAT(Errors(logged),
                ElementsAre(file + ": lives: expected a whole number", file + ": bounds.min: expected a number"));
}

TEST_F(DataTest, MissingOrMalformedDataGivesNothing) {
    GameSettings s;
    // Not the default 3, so a load that reset the struct would be told apart from one that left it
    // alone.
    s.lives = 7;
    EXPECT_FALSE(Resources::LoadData("ShopData", s));
    EXPECT_TRUE(logged.Lines().empty());

    const std::string list = folder.Resource("List", "[1, 2]");
    const std::string broken = folder.Resource("Broken", "{\"lives\": 4,,}");
    EXPECT_FALSE(Resources::LoadData("List", s));
    EXPECT_FALSE(Resources::LoadData("Broken", s));
    EXPECT_EQ(s.lives, 7);
    // In {"lives": 4,,} the second comma is the 13th character. The 4 before it never reaches the
    // struct, which keeps its 7.
    EXPECT_THAT(Errors(logged), ElementsAre(list + ": a data asset is an object, not array",
                                            broken + ": line 1, column 13: syntax error while parsing object key - "
                                                     "unexpected ','; expected string literal"));
}

// Four bytes a pixel, row by row, each channel different so that swapped channels, rows or columns
// show. In the 5 by 3 image the last pixel, x = 4 and y = 2, is 160, 180, 6, 251. The products fit
// a byte up to a width of 7 and a height of 3.
Image Gradient(int width, int height) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.insert(image.pixels.end(), {std::uint8_t(x * 40), std::uint8_t(y * 90), std::uint8_t(x + y),
                                                     std::uint8_t(255 - x)});
    return image;
}

TEST_F(DataTest, PngWrittenReadsBackPixelForPixel) {
    const Image image = Gradient(5, 3);
    ASSERT_TRUE(WritePng(content::ResourceFile("Preview", "png"), image));
    const std::shared_ptr<const Image> read = Resources::LoadImage("Preview");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->width, 5);
    EXPECT_EQ(read->height, 3);
    EXPECT_EQ(read->pixels, image.pixels);
    // The second load returns the same shared object instead of decoding the file again.
    EXPECT_EQ(Resources::LoadImage("Preview"), read);
    EXPECT_TRUE(logged.Lines().empty());
}

TEST_F(DataTest, BadImagesAreReported) {
    EXPECT_EQ(Resources::LoadImage("Missing"), nullptr);
    EXPECT_TRUE(logged.Lines().empty());

    const std::string file = folder.Resource("Corrupt", "not a png", "png");
    EXPECT_EQ(Resources::LoadImage("Corrupt"), nullptr);
    Image wrong = Gradient(2, 2);
    // Two by two pixels need 16 bytes and 15 are left. WritePng has to notice before it creates
    // the file, which the check for existence below confirms.
    wrong.pixels.pop_back();
    const std::string out = (std::filesystem::temp_directory_path() / "twinrun-never-written.png").string();
    EXPECT_FALSE(WritePng(out, wrong));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_THAT(Errors(logged), ElementsAre(file + ": not a readable PNG image",
                                            out + ": image of 2x2 with 15 bytes can't be written"));
}

}  // namespace
