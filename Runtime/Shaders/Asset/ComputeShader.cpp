/*
 * Describes how a compute shader's variants are laid out for serialization and chooses the variant
 * to use for a renderer. The nested templates form one field list that runs from variants through
 * kernels and constant buffers down to resources and params, and the Fields argument decides what
 * a walk does with it. Their call order is the order of the stream, so it has to stay in step with
 * stored data. GetCompatibleVariant works on the same variant list and may add to it.
 */
#include "Runtime/Shaders/Asset/ComputeShader.h"

#include <algorithm>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertyNameTransfer.h"

TypeRecord ComputeShader::s_Type;

namespace
{
// Shared by the four resource lists of a kernel, which differ only in name. The lambda handles one
// element, and the closing Align pads after the whole list, not after each resource.
template<typename Fields>
void TransferResources(Fields& fields, const char* name, dynamic_array<ComputeShaderResource>& resources)
{
    fields.Array(name, resources, [&](ComputeShaderResource& resource) {
        fields.Record("data", "ComputeShaderResource", &resource, [&] {
            TransferPropertyNameID(fields, "name", resource.name);
            TransferPropertyNameID(fields, "generatedName", resource.generatedName);
            fields.Basic("bindPoint", resource.bindPoint);
            fields.Basic("samplerBindPoint", resource.samplerBindPoint);
            fields.Basic("texDimension", resource.texDimension);
        });
    });
    fields.Align();
}

// Each array is followed by its own Align, so the next field starts on a padded boundary whatever
// the array's length.
template<typename Fields>
void TransferKernel(Fields& fields, ComputeShaderKernel& kernel)
{
    fields.Record("data", "ComputeShaderKernel", &kernel, [&] {
        TransferPropertyNameID(fields, "name", kernel.name);
        TransferResources(fields, "cbs", kernel.cbs);
        TransferResources(fields, "textures", kernel.textures);
        fields.Array("builtinSamplers", kernel.builtinSamplers, [&](ComputeShaderBuiltinSampler& sampler) {
            fields.Record("data", "ComputeShaderBuiltinSampler", &sampler, [&] {
                fields.Basic("sampler", sampler.sampler);
                fields.Basic("bindPoint", sampler.bindPoint);
            });
        });
        fields.Align();
        TransferResources(fields, "inBuffers", kernel.inBuffers);
        TransferResources(fields, "outBuffers", kernel.outBuffers);
        TransferBasicArray(fields, "code", kernel.code);
        fields.Align();
        // Stored as a counted list; values beyond the third are read and dropped.
        dynamic_array<uint32_t> size(kMemTempAlloc);
        // The list starts with the kernel's three values, so a pass that does not read sees a
        // count of 3.
        size.assign(kernel.threadGroupSize, kernel.threadGroupSize + 3);
        TransferBasicArray(fields, "threadGroupSize", size, "staticvector");
        fields.Align();
        // Only a reading pass copies back. A stored list of 8, 8 gives 8, 8, 0, and 8, 8, 1, 5
        // gives 8, 8, 1.
        if constexpr (Fields::kReading)
        {
            for (size_t i = 0; i < 3; ++i)
                kernel.threadGroupSize[i] = i < size.size() ? size[i] : 0;
        }
    });
}

template<typename Fields>
void TransferConstantBuffer(Fields& fields, ComputeShaderCB& buffer)
{
    fields.Record("data", "ComputeShaderCB", &buffer, [&] {
        TransferPropertyNameID(fields, "name", buffer.name);
        fields.Basic("byteSize", buffer.byteSize);
        fields.Array("params", buffer.params, [&](ComputeShaderParam& param) {
            fields.Record("data", "ComputeShaderParam", &param, [&] {
                TransferPropertyNameID(fields, "name", param.name);
                fields.Basic("type", param.type);
                fields.Basic("offset", param.offset);
                fields.Basic("arraySize", param.arraySize);
                fields.Basic("rowCount", param.rowCount);
                fields.Basic("colCount", param.colCount);
            });
        });
        fields.Align();
    });
}
} // namespace

// Kernels come before constant buffers within a variant, and resourcesResolved is last with an
// Align behind it, so the next variant starts on a padded boundary.
template<typename Fields>
void ComputeShader::TransferFields(Fields& fields)
{
    fields.Array("variants", m_Variants, [&](ComputeShaderVariant& variant) {
        fields.Record("data", "ComputeShaderVariant", &variant, [&] {
            fields.Basic("targetRenderer", variant.targetRenderer);
            fields.Basic("targetLevel", variant.targetLevel);
            fields.Array("kernels", variant.kernels, [&](ComputeShaderKernel& kernel) { TransferKernel(fields, kernel); });
            fields.Align();
            fields.Array("constantBuffers", variant.constantBuffers, [&](ComputeShaderCB& buffer) { TransferConstantBuffer(fields, buffer); });
            fields.Align();
            fields.Basic("resourcesResolved", variant.resourcesResolved);
            fields.Align();
        });
    });
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(ComputeShader)

namespace
{
// Splits the GLES levels into two families, 1 to 4 and the rest. The variant lookup below does not
// fall back from one family to the other.
bool IsLowGLESLevel(int level)
{
    return level >= 1 && level <= 4;
}
} // namespace

// Gives a reference into m_Variants in every case. If nothing fits, it appends an empty variant
// tagged with the requested renderer and level, so a lookup can change the asset. Repeating the
// same request then finds that entry and does not append another.
ComputeShaderVariant& ComputeShader::GetCompatibleVariant(int renderer, int level)
{
    bool inexact = false;
    bool lowFamily = false;
    if (renderer == kRunningDeviceRenderer)
    {
        const GfxDevice* device = GetUncheckedGfxDevice();
        renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNull;
        if (IsGLESRenderer(renderer))
        {
            // For a running GLES device the caller's level is replaced by the device's own. Only
            // this case permits a lower level; a GLES renderer named explicitly needs an exact
            // match.
            level = GetGraphicsCaps().glesLevel;
            lowFamily = IsLowGLESLevel(level);
            inexact = true;
        }
    }
    if (IsGLESRenderer(renderer))
    {
        ComputeShaderVariant* candidate = nullptr;
        for (ComputeShaderVariant& variant : m_Variants)
        {
            if (variant.targetRenderer != renderer)
                continue;
            if (variant.targetLevel == level)
                return variant;
            const bool sameFamily = IsLowGLESLevel(variant.targetLevel) == lowFamily && variant.targetLevel >= 1 && variant.targetLevel <= 12;
            // Keeps the highest level below the device's within its family. For device level 8 and
            // variants at 3, 5, 7 and 10, the 3 is in the other family and 10 is too high, so 5
            // and then 7 is taken. An exact match later in the list still wins, because the loop
            // returns on it at once.
            if (inexact && sameFamily && variant.targetLevel < level && (candidate == nullptr || candidate->targetLevel < variant.targetLevel))
                candidate = &variant;
        }
        if (candidate != nullptr)
            return *candidate;
    }
    else
    {
        // Outside GLES the level plays no part, and the first variant for the renderer is
        // returned.
        for (ComputeShaderVariant& variant : m_Variants)
        {
            if (variant.targetRenderer == renderer)
                return variant;
        }
    }
    ComputeShaderVariant& empty = m_Variants.emplace_back();
    empty.targetRenderer = renderer;
    empty.targetLevel = level;
    return empty;
}

// Connects s_Type with its base type and the function that produces instances. The size comes from
// sizeof, so it follows the class when members change.
void RegisterComputeShaderClass()
{
    RegisterObjectClass({&ComputeShader::s_Type, NamedObject::GetTypeStatic(), "ComputeShader", "", "Core", 72, sizeof(ComputeShader),
                         &ProduceObjectOfType<ComputeShader>});
}
