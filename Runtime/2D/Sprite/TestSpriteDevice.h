/*
 * Takes notes of selected device calls and passes each on to RecordingGfxDevice, whose own
 * recording continues. SetStencilState leaves its state in lastStencil, BeginDynamicBatch copies
 * that into a new batch, and AddDynamicBatchMesh adds to the newest batch. Nothing here clears the
 * lists, so a test that draws twice sees both rounds.
 */
#pragma once
// The recording device as the sprite drawing tests read it: what each dynamic batch held,
// the mask stencil state bound when it began, the "_Flip", "_RendererColor" and
// "_MaskInteractionEnabled" values of every copied property sheet, and the debug names
// given to buffers.

#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDynamicBatch.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class TestSpriteDevice : public RecordingGfxDevice
{
public:
    struct Batch
    {
        uint32_t meshes = 0;
        uint32_t vertices = 0;
        uint32_t indices = 0;
        const DeviceStencilState* stencil = nullptr;
    };

    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        lastStencil = state;
        RecordingGfxDevice::SetStencilState(state, stencilRef);
    }
    bool BeginDynamicBatch(const GfxDynamicBatchSetup& setup) override
    {
        Batch batch;
        // The state is taken once, at the beginning; a stencil change made while the batch is
        // being filled shows only in the next one.
        batch.stencil = lastStencil;
        batches.push_back(batch);
        return RecordingGfxDevice::BeginDynamicBatch(setup);
    }
    void AddDynamicBatchMesh(const GfxDynamicBatchMesh& mesh) override
    {
        // back() on an empty vector is undefined, so a mesh added before the first batch is only
        // passed on.
        if (!batches.empty())
        {
            ++batches.back().meshes;
            batches.back().vertices += mesh.vertexCount;
            batches.back().indices += mesh.indexCount;
        }
        RecordingGfxDevice::AddDynamicBatchMesh(mesh);
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        // A sheet lacking a property adds nothing to that list, so equal positions in the three
        // lists need not come from the same sheet.
        const int flip = properties.FindVectorIndex(GetPropertyNameID("_Flip"));
        const int color = properties.FindVectorIndex(GetPropertyNameID("_RendererColor"));
        if (flip >= 0)
            flips.push_back(properties.GetVector(flip));
        if (color >= 0)
            rendererColors.push_back(properties.GetVector(color));
        const int mask = properties.FindPropertyIndex(GetPropertyNameID("_MaskInteractionEnabled"), kShaderPropFloat);
        if (mask >= 0)
            maskInteractionEnabled.push_back(properties.GetFloat(mask));
        RecordingGfxDevice::SetShaderPropertiesCopied(properties);
    }
    void SetBufferName(GfxBuffer* buffer, const char* name) override
    {
        // A std::string cannot be assigned from null, so a null name is kept as an empty one.
        names[buffer] = name != nullptr ? name : "";
        RecordingGfxDevice::SetBufferName(buffer, name);
    }

    std::vector<Batch> batches;
    std::vector<Vector4f> flips;
    std::vector<Vector4f> rendererColors;
    std::vector<float> maskInteractionEnabled;
    std::map<const GfxBuffer*, std::string> names;
    const DeviceStencilState* lastStencil = nullptr;
};
