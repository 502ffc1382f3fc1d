#pragma once
// Test implementation of the reflection probe capture: every face render, convolution
// and cube copy is logged with its probe and arguments, installed for the object's
// lifetime; a test may run an action inside a face render (a capture that asks for
// another refresh).

#include <functional>
#include <vector>

#include "Runtime/Camera/ReflectionProbeUpdates.h"

class TestReflectionProbeCapture : public ReflectionProbeCapture
{
public:
    struct Call
    {
        enum Kind
        {
            kRenderFaces,
            kConvolve,
            kCopy,
        } kind;
        ReflectionProbe* probe; // the probe whose faces were drawn (face renders only)
        uint32_t faceMask;
        uint32_t firstMip;
        uint32_t lastMip;
        RenderTexture* destination;
    };

    TestReflectionProbeCapture() : m_Previous(GetReflectionProbeCapture()) { SetReflectionProbeCapture(this); }
    ~TestReflectionProbeCapture() override { SetReflectionProbeCapture(m_Previous); }

    void RenderFaces(ReflectionProbe& probe, Camera& camera, RenderTexture&, uint32_t faceMask, bool) override
    {
        calls.push_back(Call{Call::kRenderFaces, &probe, faceMask, 0, 0, nullptr});
        captureCamera = &camera;
        if (onRenderFaces)
            onRenderFaces(probe);
    }
    void Convolve(RenderTexture&, RenderTexture&, uint32_t firstMip, uint32_t lastMip, bool) override
    {
        calls.push_back(Call{Call::kConvolve, nullptr, 63, firstMip, lastMip, nullptr});
    }
    void CopyCube(RenderTexture&, RenderTexture& destination) override { calls.push_back(Call{Call::kCopy, nullptr, 63, 0, 0, &destination}); }

    int Count(Call::Kind kind) const
    {
        int count = 0;
        for (const Call& call : calls)
            count += call.kind == kind ? 1 : 0;
        return count;
    }

    std::vector<Call> calls;
    Camera* captureCamera = nullptr;
    std::function<void(ReflectionProbe&)> onRenderFaces;

private:
    ReflectionProbeCapture* m_Previous;
};
