#pragma once
// Where a renderer back end keeps the GPU copy of a mesh, texture or target. The slot belongs to
// its owner but is never copied with it: a copy gets its own GPU copy when first drawn.
#include <memory>

namespace engine {

class GpuResource {
public:
    virtual ~GpuResource() = default;
};

class GpuSlot {
public:
    GpuSlot() = default;
    GpuSlot(const GpuSlot&) {}
    GpuSlot& operator=(const GpuSlot&) { return *this; }
    GpuSlot(GpuSlot&&) noexcept {}
    GpuSlot& operator=(GpuSlot&&) noexcept { return *this; }

    GpuResource* Get() const { return resource_.get(); }
    template <class T>
    T* As() const {
        return static_cast<T*>(resource_.get());
    }
    void Set(std::unique_ptr<GpuResource> resource) { resource_ = std::move(resource); }
    void Reset() { resource_.reset(); }

private:
    std::unique_ptr<GpuResource> resource_;
};

}  // namespace engine
