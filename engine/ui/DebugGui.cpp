/*
 * Runs one Dear ImGui context for the whole process and draws with it through the OpenGL 3
 * backend. A Label or Button call made while no frame is open only records that the GUI is wanted;
 * the next BeginFrame then starts the library and makes its caller the owner. From there each
 * frame runs in a fixed order: BeginFrame opens a window, Label and Button fill it, Render closes
 * and draws it. Calls to these functions with another owner do nothing, and Release by the owner
 * returns the shared state to its beginning.
 */
#include "engine/ui/DebugGui.h"

#include "engine/core/World.h"
#include "engine/gl/Context.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"

#include <epoxy/gl.h>

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cstring>

namespace engine::ui {

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontSize = 32;

struct State {
    const void* owner = nullptr;
    bool wanted = false;  // something asked for the GUI: it starts with the next frame
    bool frameOpen = false;
    ImFont* font = nullptr;
    float buttonFontSize = 0;
    int nextId = 0;
};

State& Gui() {
    static State state;
    return state;
}

ImU32 ToImColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

bool Start(const void* owner) {
    State& s = Gui();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    s.font = io.Fonts->AddFontFromFileTTF(kFontFile, kFontSize);
    if (!s.font) s.font = io.Fonts->AddFontDefault();
    // The GLSL version line has to suit the kind of context, desktop GL or GLES. On failure the
    // owner stays null, so the next BeginFrame tries again.
    if (!ImGui_ImplOpenGL3_Init(epoxy_is_desktop_gl() ? "#version 330 core" : "#version 300 es")) {
        ImGui::DestroyContext();
        return false;
    }
    s.owner = owner;
    return true;
}

// The GUI's frames are opened by the world's UI system once something has asked for the GUI
// (Dear ImGui's start, its font atlas and shaders, is a few milliseconds no player's frame
// needs); the first call makes sure there is a UI system, so a tool without any canvas still
// gets its GUI from the next frame on.
bool FrameOpen() {
    if (Gui().frameOpen) return true;
    Gui().wanted = true;
    if (gl::HasContext() && World::HasCurrent()) World::Current().GetSystem<UiSystem>();
    return false;
}

// Ends only the window; the caller must still finish the ImGui frame with Render or EndFrame.
void CloseFrame() {
    State& s = Gui();
    if (!s.frameOpen) return;
    ImGui::End();
    s.frameOpen = false;
}

}  // namespace

namespace debuggui {

void BeginFrame(const void* owner, World& world) {
    State& s = Gui();
    if (!gl::HasContext()) return;
    if (!s.owner && (!s.wanted || !Start(owner))) return;
    if (s.owner != owner) return;
    if (s.frameOpen) {  // the last frame was never drawn
        // ImGui doesn't allow a second NewFrame before the open frame has ended, so it is ended
        // here without drawing.
        CloseFrame();
        ImGui::EndFrame();
    }
    ImGuiIO& io = ImGui::GetIO();
    const float width = static_cast<float>(Screen::Width()), height = static_cast<float>(Screen::Height());
    io.DisplaySize = ImVec2(width, height);
    // ImGui requires a time step above zero, so a frame of no length counts as 0.0001 seconds.
    io.DeltaTime = std::max(world.GetClock().unscaledDeltaTime, 1e-4f);
    const InputSystem& input = world.GetSystem<InputSystem>();
    const Vec2 pointer = input.PointerPosition();
    // The engine's y grows upwards and ImGui's downwards: at height 1080 a pointer at y 1000
    // becomes 80.
    io.MousePos = ImVec2(pointer.x, height - pointer.y);
    // Either signal counts as down, so a press reported without a hold still reaches the buttons.
    io.MouseDown[0] = input.PointerHeld() || input.PointerPressed();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##debuggui", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    s.frameOpen = true;
    s.nextId = 0;
    s.buttonFontSize = 0;
}

void Render(const void* owner) {
    State& s = Gui();
    if (!s.frameOpen || s.owner != owner) return;
    CloseFrame();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Release(const void* owner) {
    State& s = Gui();
    if (!s.owner || s.owner != owner) return;
    if (s.frameOpen) {
        CloseFrame();
        ImGui::EndFrame();
    }
    // Without a context the GL objects went with it.
    if (gl::HasContext()) ImGui_ImplOpenGL3_Shutdown();
    // The context goes after the backend, which keeps its data in it. Resetting the state also
    // clears wanted, so the GUI comes back only when asked for again.
    ImGui::DestroyContext();
    s = State{};
}

// The frame test comes first because the ImGui queries need a context.
bool CapturesPointer() { return Gui().frameOpen && (ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive()); }

}  // namespace debuggui

bool DebugGui::Active() { return Gui().frameOpen; }
int DebugGui::ScreenWidth() { return Screen::Width(); }
int DebugGui::ScreenHeight() { return Screen::Height(); }

void DebugGui::Label(const Rect& box, std::string_view text, float fontSize, Color colour, TextAlign align) {
    State& s = Gui();
    if (!FrameOpen() || fontSize <= 0) return;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const ImVec2 extent = s.font->CalcTextSizeA(fontSize, 1e30f, 0, begin, end);
    // The alignment's value is read as a cell of a 3 by 3 grid, row by row: 5 is column 2, row 1,
    // so right-aligned at middle height. With a box 100 wide and text 40 wide, columns 0, 1 and 2
    // start the text at 0, 30 and 60.
    const int column = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
    const ImVec2 position(box.x + (box.width - extent.x) * 0.5f * column, box.y + (box.height - extent.y) * 0.5f * row);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(ImVec2(box.x, box.y), ImVec2(box.x + box.width, box.y + box.height), true);
    draw->AddText(s.font, fontSize, position, ToImColor(colour), begin, end);
    draw->PopClipRect();
}

bool DebugGui::Button(const Rect& box, std::string_view text) {
    State& s = Gui();
    if (!FrameOpen()) return false;
    char label[256];
    // ImGui wants a terminated string, which a string_view doesn't promise; text beyond 255 bytes
    // is cut off.
    const std::size_t n = std::min(text.size(), sizeof label - 1);
    std::memcpy(label, text.data(), n);
    label[n] = '\0';
    ImGui::SetCursorScreenPos(ImVec2(box.x, box.y));
    // Ids come from the order of calls, so buttons with equal text stay distinct. A button keeps
    // its id from frame to frame as long as the same number of buttons precede it.
    ImGui::PushID(s.nextId++);
    // The size is reached by scaling the loaded font: 50 on a 32 pixel font is a scale of 1.5625.
    if (s.buttonFontSize > 0) ImGui::SetWindowFontScale(s.buttonFontSize / s.font->FontSize);
    const bool pressed = ImGui::Button(label, ImVec2(box.width, box.height));
    ImGui::SetWindowFontScale(1);
    ImGui::PopID();
    return pressed;
}

// Holds until the next BeginFrame sets it back to 0, so it has to be set again in each frame.
void DebugGui::SetButtonFontSize(float size) { Gui().buttonFontSize = size; }

}  // namespace engine::ui
