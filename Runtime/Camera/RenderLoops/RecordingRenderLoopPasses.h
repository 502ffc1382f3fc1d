#pragma once
// Test implementation of the render loop's passes: every call is appended to a log as
// "<pass> <object count>" (with the mode for forward loops), and the deferred paths can
// hand back a chosen number of leftovers, keeping the stereo culling matrices of the
// context they were given. An optional device lets a test place the calls among the
// device's own.

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopPasses.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

class RecordingRenderLoopPasses : public RenderLoopPasses
{
public:
    void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, ForwardLoopMode mode, uint32_t flags) override
    {
        // The forward loop clears the camera's target before its opaque objects.
        if (clearBeforeOpaque && mode == kForwardLoopOpaque && (flags & kForwardLoopAfterDeferred) == 0 && context.camera != nullptr)
            context.camera->Clear();
        Record(std::string(mode == kForwardLoopOpaque ? "forward opaque " : "forward transparent ") + std::to_string(objects.size()) +
               (flags & kForwardLoopAfterDeferred ? " leftovers" : ""));
        lastObjects.assign(objects.begin(), objects.end());
    }
    void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers) override
    {
        Record("deferred " + std::to_string(objects.size()));
        deferredStereoCullingView = context.stereoCullingView;
        deferredStereoCullingProjection = context.stereoCullingProjection;
        HandBack(objects, leftovers);
    }
    void DoLegacyDeferredRenderLoop(RenderLoopContext&, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers) override
    {
        Record("legacy deferred " + std::to_string(objects.size()));
        HandBack(objects, leftovers);
    }
    void RenderDepthPass(RenderLoopContext&, dynamic_array<RenderObjectData>& objects) override { Record("depth " + std::to_string(objects.size())); }
    void RenderDepthNormalsPass(RenderLoopContext&, dynamic_array<RenderObjectData>& objects) override { Record("depth normals " + std::to_string(objects.size())); }
    void RenderCameraMotionVectors(RenderLoopContext&, CullResults&) override { Record("motion vectors"); }
    void RenderHalos(Camera&) override { Record("halos"); }
    void RenderImageEffects(Camera&, bool opaqueOnly) override { Record(opaqueOnly ? "opaque image effects" : "image effects"); }

    // Each log entry with the number of device calls made before it.
    struct Entry
    {
        std::string call;
        size_t deviceCallIndex;
    };
    std::vector<Entry> log;
    std::vector<RenderObjectData> lastObjects;
    Matrix4x4f deferredStereoCullingView = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f deferredStereoCullingProjection = Matrix4x4f(Matrix4x4f::IdentityTag());
    RecordingGfxDevice* device = nullptr;
    size_t leftoversToHandBack = 0;
    bool clearBeforeOpaque = true;

    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        for (const Entry& entry : log)
            calls.push_back(entry.call);
        return calls;
    }

private:
    void Record(std::string call) { log.push_back({std::move(call), device != nullptr ? device->Calls().size() : 0}); }
    void HandBack(dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers)
    {
        for (size_t i = 0; i < leftoversToHandBack && i < objects.size(); ++i)
            leftovers.push_back(objects[i]);
    }
};
