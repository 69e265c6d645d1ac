/*
 * Gives each UI test a fresh world with one canvas on a 1080 x 1920 screen, and drives it by
 * queued input and fixed frames. Set-up registers the component types and sizes the screen before
 * it builds the world, and a subclass that overrides it must call it first. Objects made through
 * the helpers belong to the world, so pointers to them end with tear-down.
 */
#pragma once
// A world with a canvas on a screen of a chosen size, and helpers to build UI objects and to
// move the pointer.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Register.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace engine::ui::testing {

class UiFixture : public ::testing::Test {
public:
    void SetUp() override {
        RegisterUiComponents();
        Screen::SetSize(1080, 1920);
        world = std::make_unique<World>();
        world->GetSystem<InputSystem>();
        canvasObject = world->CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    void TearDown() override { world.reset(); }

    UiSystem& Ui() { return world->GetSystem<UiSystem>(); }

    // A UI object with a rectangle; the defaults centre a 100 x 100 box in the parent.
    RectTransform* AddRect(SceneObject* parent, const std::string& name, Vec2 position = {0, 0}, Vec2 size = {100, 100},
                           Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
        SceneObject* o = world->CreateObject(name, &parent->GetTransform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetPivot(pivot);
        rt->SetAnchoredPosition(position);
        rt->SetSizeDelta(size);
        return rt;
    }
    template <class T>
    T* AddRectWith(SceneObject* parent, const std::string& name, Vec2 position = {0, 0}, Vec2 size = {100, 100}) {
        return AddRect(parent, name, position, size)->Owner().template AddComponent<T>();
    }

    // A fixed step makes timed results repeatable: 30 frames are half a second.
    void Frame() { world->Frame(1.f / 60); }
    void Queue(InputEvent::Kind kind, Vec2 position = {0, 0}) {
        InputEvent e;
        e.kind = kind;
        e.position = position;
        world->GetSystem<InputSystem>().Enqueue(e);
    }
    // One frame per event, so a Click takes two frames. To put several events into one frame, call
    // Queue and then Frame.
    void Press(Vec2 p) { Queue(InputEvent::Kind::PointerDown, p), Frame(); }
    void MoveTo(Vec2 p) { Queue(InputEvent::Kind::PointerMove, p), Frame(); }
    void Release() { Queue(InputEvent::Kind::PointerUp), Frame(); }
    void Click(Vec2 p) { Press(p), Release(); }

    std::unique_ptr<World> world;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace engine::ui::testing
