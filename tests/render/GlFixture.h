/*
 * Sets up a small world drawn into an off-screen OpenGL context, so tests can add a camera, lights
 * and shapes, draw a frame and compare pixel colours. The context is shared by all tests of the
 * run, while each test gets its own world. Without a context the set-up fails with the reason, and
 * the test body doesn't run.
 */
#pragma once
// A world drawn into an off-screen GL context, with helpers to build small scenes.
#include "engine/core/World.h"
#include "engine/gl/Capture.h"
#include "engine/gl/Context.h"
#include "engine/gl/RenderSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class GlTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 240;

    // One context for the whole run: made on first use.
    static engine::gl::OffscreenContext* Context(std::string& error) {
        // Statics keep the outcome of the one attempt, so after a failure later tests get the same
        // message and no new try. The string comes first because Create writes to it.
        static std::string failure;
        static std::unique_ptr<engine::gl::OffscreenContext> context =
            engine::gl::OffscreenContext::Create(kWidth, kHeight, failure);
        error = failure;
        return context.get();
    }

    void SetUp() override {
        std::string error;
        // The call fills error before the message is put together, so the reason is already there
        // when the check fails.
        ASSERT_NE(Context(error), nullptr) << "No off-screen OpenGL context: " << error;
        ASSERT_TRUE(engine::gl::HasContext());
        engine::Screen::SetSize(kWidth, kHeight);
        // Owned by the world, so it is valid as long as this fixture is.
        renderer = &world.GetSystem<engine::gl::RenderSystem>();
    }

    engine::Camera& AddCamera(engine::Vec3 position, engine::Color background = {0.1f, 0.2f, 0.3f, 1}) {
        engine::SceneObject* o = world.CreateObject("Camera");
        o->GetTransform().SetPosition(position);
        auto* cam = o->AddComponent<engine::Camera>();
        cam->SetBackgroundColor(background);
        return *cam;
    }

    engine::Light& AddLight(engine::Vec3 euler, engine::Color color, float intensity) {
        engine::SceneObject* o = world.CreateObject("Light");
        o->GetTransform().SetEulerAngles(euler);
        auto* light = o->AddComponent<engine::Light>();
        light->SetColor(color);
        light->SetIntensity(intensity);
        return *light;
    }

    engine::MeshRenderer& AddShape(engine::PrimitiveType type, engine::Vec3 position, engine::Vec3 scale,
                                   std::shared_ptr<engine::Material> material) {
        engine::SceneObject* o = world.CreateObject("Shape");
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetLocalScale(scale);
        o->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::primitives::Shared(type));
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->SetSharedMaterial(std::move(material));
        return *r;
    }

    static std::shared_ptr<engine::Material> Unlit(engine::Color c) {
        auto m = std::make_shared<engine::Material>(c);
        m->SetUnlit(true);
        // A colour with alpha below 1 needs the transparent mode as well; otherwise the material
        // keeps its default mode.
        if (c.a < 1) m->SetRenderMode(engine::RenderMode::Transparent);
        return m;
    }

    // Draws a frame and reads it back (rows from the top).
    engine::Image Render() {
        // The frame must come before the read. It also moves game time on by 1/60 s, so two calls
        // don't show the same moment.
        world.Frame(1.f / 60);
        return engine::gl::ReadPixels();
    }

    engine::World world;
    engine::gl::RenderSystem* renderer = nullptr;
};

// Colour channels within tolerance.
inline ::testing::AssertionResult ColorNear(engine::Color actual, engine::Color expected, float tolerance = 0.03f) {
    // Alpha is left out of the comparison. The default tolerance of 0.03 is about 7 steps of an
    // 8-bit channel, room for rounding.
    const float d[] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b};
    for (float x : d)
        if (x > tolerance || x < -tolerance)
            return ::testing::AssertionFailure()
                   << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") is not near (" << expected.r << ", "
                   << expected.g << ", " << expected.b << ")";
    return ::testing::AssertionSuccess();
}
