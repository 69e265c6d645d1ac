#pragma once
// Draws a DrawList2D over the default framebuffer: screen pixels, origin bottom-left, alpha
// blended, no depth, each command scissored to its clip rectangle.
#include <cstddef>

namespace engine {
class DrawList2D;
}

namespace engine::gl {

class UiPass {
public:
    UiPass() = default;
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    // GL objects are made on first use in a context (and again in a later context).
    void Draw(const DrawList2D& list, int width, int height);
    // Frees the GL objects; call while their context is still current.
    void Release();

private:
    bool Prepare();
    void Upload(const DrawList2D& list);

    unsigned generation_ = 0;
    unsigned program_ = 0;
    unsigned vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, white_ = 0;
    int screenLocation_ = -1, modeLocation_ = -1, textureLocation_ = -1;
    std::size_t vertexCapacity_ = 0, indexCapacity_ = 0;
};

}  // namespace engine::gl
