/*
 * Checks who shares a material and who has a copy of it, and how materials come from resource
 * files and scene settings. Renderers hold shared pointers: a change to a shared material shows on
 * each holder until a renderer asks for its own through Material or Materials. Resource materials
 * come from a cache by path, so equal pointers mean the same loaded file. Settings pass through
 * the reflection helpers as JSON, read from literals or copied from one renderer to another.
 */
#include "ContentFixture.h"
#include "JsonReflector.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/Capture.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

// The material cache outlives a test, while the resource files belong to one test. Clearing it on
// both sides stops a test from getting a material, or a remembered failure, from another test's
// file; Materials/Gem, for one, is written by two tests.
class MaterialTest : public TempContent {
protected:
    void SetUp() override {
        TempContent::SetUp();
        materials::ClearCache();
    }
    void TearDown() override {
        materials::ClearCache();
        TempContent::TearDown();
    }
    // The world owns the object and its renderer, so the reference holds as long as the world
    // keeps them.
    MeshRenderer& MakeRenderer(const char* name) { return *world.CreateObject(name)->AddComponent<MeshRenderer>(); }

    World world;
};

}  // namespace

TEST_F(MaterialTest, ChangingASharedMaterialChangesEveryRendererHoldingIt) {
    auto shared = std::make_shared<Material>(Color{1, 1, 1, 1});
    MeshRenderer& a = MakeRenderer("A");
    MeshRenderer& b = MakeRenderer("B");
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    shared->SetColor(kRed);
    EXPECT_EQ(a.SharedMaterial()->Color(), kRed);
    EXPECT_EQ(b.SharedMaterial()->Color(), kRed);
}

TEST_F(MaterialTest, OwnMaterialIsACopyMadeOnceOnFirstUse) {
    auto shared = std::make_shared<Material>(kRed);
    MeshRenderer& a = MakeRenderer("A");
    MeshRenderer& b = MakeRenderer("B");
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);

    // The first call to Material replaces the shared pointer with a copy. Later calls return that
    // same copy, so the blue set here is still there on the next line.
    a.Material().SetColor(kBlue);
    EXPECT_EQ(a.Material().Color(), kBlue);
    EXPECT_EQ(&a.Material(), a.SharedMaterial().get());  // the copy is what it draws with now
    EXPECT_NE(a.SharedMaterial(), shared);
    EXPECT_EQ(shared->Color(), kRed);
    EXPECT_EQ(b.SharedMaterial()->Color(), kRed);

    // A later shared change no longer reaches the renderer with its own copy.
    shared->SetAlpha(0.5f);
    EXPECT_EQ(a.Material().Alpha(), 1.f);
    EXPECT_EQ(b.SharedMaterial()->Alpha(), 0.5f);

    // Giving it a shared material again ends the copy.
    a.SetSharedMaterial(shared);
    EXPECT_EQ(a.SharedMaterial(), shared);
    // Called for its effect alone: with the earlier copy given up, this makes a new one.
    a.Material();
    EXPECT_NE(a.SharedMaterial(), shared);
}

TEST_F(MaterialTest, MaterialsCopiesEverySlot) {
    auto first = std::make_shared<Material>(kRed);
    auto second = std::make_shared<Material>(kBlue);
    MeshRenderer& balloon = MakeRenderer("Balloon");
    balloon.SetSharedMaterials({first, second});
    // Asking for the list gives each slot its own copy, so the alpha reaches both slots of this
    // renderer but neither of the materials passed in.
    for (auto& m : balloon.Materials()) m->SetAlpha(0.25f);
    ASSERT_EQ(balloon.MaterialCount(), 2);
    EXPECT_EQ(balloon.SharedMaterials()[0]->Color(), (Color{1, 0, 0, 0.25f}));
    EXPECT_EQ(balloon.SharedMaterials()[1]->Color(), (Color{0, 0, 1, 0.25f}));
    EXPECT_EQ(first->Alpha(), 1.f);
    EXPECT_EQ(second->Alpha(), 1.f);
}

TEST_F(MaterialTest, RendererWithoutMaterialGetsItsOwnDefaultCopy) {
    MeshRenderer& r = MakeRenderer("Bare");
    EXPECT_EQ(r.SharedMaterial(), nullptr);
    // With no material set there is nothing to copy but the default one. The renderer must get a
    // copy of that, or this red would show on whatever else uses the default.
    r.Material().SetColor(kRed);
    EXPECT_EQ(r.SharedMaterial()->Color(), kRed);
    EXPECT_EQ(materials::Default()->Color(), (Color{1, 1, 1, 1}));
}

TEST_F(MaterialTest, ResourceMaterialIsLoadedOnceAndShared) {
    WriteResource("Materials/Road.json", R"({"color": [0.2, 0.4, 0.6], "mode": "Transparent", "unlit": true})");
    auto m = materials::Load("Materials/Road");
    ASSERT_TRUE(m);
    // The file gives three numbers, and the missing alpha becomes 1.
    EXPECT_EQ(m->Color(), (Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_TRUE(m->IsTransparent());
    EXPECT_TRUE(m->Unlit());
    EXPECT_EQ(m->ResourcePath(), "Materials/Road");
    EXPECT_EQ(materials::Load("Materials/Road"), m);
    // A clone can change apart from the file, so it no longer carries the path that stands for the
    // file's material.
    EXPECT_TRUE(m->Clone()->ResourcePath().empty());
}

TEST_F(MaterialTest, BadMaterialFilesAreReportedOnceAndGiveNothing) {
    // The text breaks off after 17 characters, so the parser meets the end at column 18, as the
    // message below says. The rest of that message is the JSON library's own wording and has to
    // follow it if that changes.
    WriteResource("Materials/Broken.json", R"({"color": [1, 0, )");
    WriteResource("Materials/Mode.json", R"({"mode": "Glass"})");
    WriteResource("Materials/Color.json", R"({"color": "red"})");
    struct Case {
        const char* path;
        std::string message;
    };
    const Case cases[] = {
        {"Materials/Missing",
         "Material 'Materials/Missing' not found (" + ResourceFile("Materials/Missing.json") + ")"},
        {"Materials/Broken", "Material 'Materials/Broken' (" + ResourceFile("Materials/Broken.json") +
                                 "): line 1, column 18: syntax error while parsing value - unexpected end of input; "
                                 "expected '[', '{', or a literal"},
        {"Materials/Mode", "Material 'Materials/Mode' (" + ResourceFile("Materials/Mode.json") +
                               "): \"mode\" must be \"Opaque\" or \"Transparent\""},
        {"Materials/Color",
         "Material 'Materials/Color' (" + ResourceFile("Materials/Color.json") + "): \"color\" must be 3 or 4 numbers"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(materials::Load(c.path), nullptr);
        // The second load must give null again without a second message, so a failure has to be
        // remembered just as a success is.
        EXPECT_EQ(materials::Load(c.path), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }
}

TEST_F(MaterialTest, SceneSettingsNameAResourceOrDescribeAMaterial) {
    WriteResource("Materials/Gem.json", R"({"color": [0, 1, 0, 1]})");
    MeshRenderer& r = MakeRenderer("R");
    // Scene settings store the mode as its number, where a material file has the word: 1 here
    // means Transparent. The reader wants all four numbers of a colour, unlike the file loader,
    // which also takes three.
    testing_reflect::JsonReader reader(nlohmann::json::parse(R"({"materials": [
        {"path": "Materials/Gem"},
        {"color": [1, 0, 0, 0.5], "mode": 1, "unlit": true}
    ]})"));
    r.Reflect(reader);
    ASSERT_EQ(r.MaterialCount(), 2);
    // Compares pointers: the slot has to hold the cached material itself and not one that merely
    // looks like it.
    EXPECT_EQ(r.SharedMaterials()[0], materials::Load("Materials/Gem"));
    EXPECT_EQ(r.SharedMaterials()[1]->Color(), (Color{1, 0, 0, 0.5f}));
    EXPECT_TRUE(r.SharedMaterials()[1]->IsTransparent());
    EXPECT_TRUE(r.SharedMaterials()[1]->Unlit());
}

TEST_F(MaterialTest, CopyKeepsResourceMaterialsSharedAndTheLookOfOthers) {
    WriteResource("Materials/Gem.json", R"({"color": [0, 1, 0, 1]})");
    MeshRenderer& original = MakeRenderer("Original");
    auto inCode = std::make_shared<Material>(kRed);
    original.SetSharedMaterials({materials::Load("Materials/Gem"), inCode});
    inCode->SetColor(kBlue);  // changed after it was given: the copy still sees blue

    MeshRenderer& copy = MakeRenderer("Copy");
    testing_reflect::CopySettings(original, copy);
    ASSERT_EQ(copy.MaterialCount(), 2);
    // The material with a path comes back as the same object, so a later change to it reaches both
    // renderers. The one made in code has no path to be found by, so its look is compared instead.
    EXPECT_EQ(copy.SharedMaterials()[0], original.SharedMaterials()[0]);
    EXPECT_EQ(copy.SharedMaterials()[1]->Color(), kBlue);

    // Writing the settings out leaves the original's materials as they were.
    EXPECT_EQ(original.SharedMaterials()[1], inCode);
}

TEST_F(MaterialTest, InlineTextureIsLoadedTopRowFirstAndKeptByCopies) {
    Image dots(2, 2, {0, 0, 0, 1});
    // The two coloured dots sit on a diagonal with black elsewhere. A picture flipped either way
    // puts black where a colour is expected, and one with rows and columns swapped exchanges red
    // and blue.
    dots.Set(1, 0, kRed);   // top right
    dots.Set(0, 1, kBlue);  // bottom left
    ASSERT_TRUE(gl::WritePng(dots, ResourceFile("Textures/Dots.png")));

    MeshRenderer& r = MakeRenderer("R");
    testing_reflect::JsonReader reader(nlohmann::json::parse(R"({"materials": [{"texture": "Textures/Dots"}]})"));
    r.Reflect(reader);
    const auto& texture = r.SharedMaterial()->MainTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->GetImage().At(1, 0), kRed);
    EXPECT_EQ(texture->GetImage().At(0, 1), kBlue);

    MeshRenderer& copy = MakeRenderer("Copy");
    testing_reflect::CopySettings(r, copy);
    // The copy refers to the very same texture object, so the image isn't held twice.
    EXPECT_EQ(copy.SharedMaterial()->MainTexture(), texture);
}

TEST_F(MaterialTest, MissingTextureIsReportedAndLeavesTheMaterialPlain) {
    LogCapture log;
    MeshRenderer& r = MakeRenderer("R");
    testing_reflect::JsonReader reader(nlohmann::json::parse(R"({"materials": [{"texture": "Textures/None"}]})"));
    r.Reflect(reader);
    // The slot still gets a material, so the object can be drawn, just without a picture on it.
    EXPECT_EQ(r.SharedMaterial()->MainTexture(), nullptr);
    EXPECT_TRUE(log.ContainsText("Textures/None.png' couldn't be read"));
}
