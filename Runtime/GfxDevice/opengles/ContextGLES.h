#pragma once
// GL contexts of the GLES device: one record per native context, holding that context's
// framebuffer manager and default vertex array, and the map that makes a context current
// and tells the other contexts which surfaces died while they were not current.

#include <map>
#include <memory>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

// Passed instead of a native context: "whatever context is current on this thread".
inline constexpr NativeContextHandle kGLESCurrentContextMarker = 1;

struct ContextRecordGLES
{
    ContextRecordGLES(ApiLayerGLES& layer, NativeContextHandle handle, GLESTextureLookup lookup, RenderPassDeviceGLES* device);
    ContextRecordGLES(const ContextRecordGLES&) = delete;
    ContextRecordGLES& operator=(const ContextRecordGLES&) = delete;

    // What the layer's state reset needs: the default framebuffer and vertex array.
    GLESContextRecord GetStateRecord() const { return GLESContextRecord{framebuffers.GetDefaultFramebuffer(), vertexArray}; }

    NativeContextHandle context;
    ApiLayerGLES& api;
    FramebufferManagerGLES framebuffers;
    // (0, -1) when the driver has no vertex arrays.
    GLESContextObject vertexArray{0, NativeContextHandle(-1)};
};

class ContextMapGLES
{
public:
    explicit ContextMapGLES(GLESTextureLookup lookup = nullptr, RenderPassDeviceGLES* device = nullptr) : m_Lookup(lookup), m_Device(device) {}
    ~ContextMapGLES();
    ContextMapGLES(const ContextMapGLES&) = delete;
    ContextMapGLES& operator=(const ContextMapGLES&) = delete;

    // Makes the record of the native context (created on first use) current and resets
    // the layer's state for it.
    ContextRecordGLES* MakeCurrent(ApiLayerGLES& api, NativeContextHandle context);
    // The contexts' objects are gone: every manager forgets its framebuffers.
    void ForgetGLObjects();
    FramebufferManagerGLES* CurrentFramebufferManager() const { return m_Current != nullptr ? &m_Current->framebuffers : nullptr; }
    // Re-creates the current context's vertex array when the driver no longer knows it.
    GLESContextObject CurrentVertexArray();
    GLESContextObject CurrentDefaultFramebuffer() const;
    // Queues the surface's framebuffers for removal in every context but the current one.
    void ForEachOtherContext(const RenderSurfaceGLES& surface);
    // A GL object is deleted: the current context's framebuffers naming it go now; textures
    // and renderbuffers are shared, so the other contexts' go when those are next current.
    void OnObjectDeleted(GLESDeletedObjectKind kind, GLuint name);

    ContextRecordGLES* GetCurrentRecord() const { return m_Current; }
    NativeContextHandle GetCurrentContext() const { return m_CurrentContext; }
    ContextRecordGLES* GetRecord(NativeContextHandle context) const;
    size_t GetRecordCount() const { return m_Records.size(); }

private:
    struct RecordDeleter
    {
        void operator()(ContextRecordGLES* record) const;
    };
    void ResetLayerState(ApiLayerGLES& api);

    GLESTextureLookup m_Lookup;
    RenderPassDeviceGLES* m_Device;
    std::map<NativeContextHandle, std::unique_ptr<ContextRecordGLES, RecordDeleter>> m_Records;
    NativeContextHandle m_CurrentContext = kNoNativeContext;
    ContextRecordGLES* m_Current = nullptr;
    NativeContextHandle m_FirstContext = kNoNativeContext;
    ContextRecordGLES* m_First = nullptr;
};
