#pragma once
// Test support for script code that builds meshes on the script tests' player loop: script
// arrays made from vectors, and what a script mesh needs of the engine without a real
// device (every vertex format allowed, a recording device, the shared mesh data's
// releaser and the mesh and mesh filter internal calls).

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Bindings/MeshFilterBindings.h"
#include "Runtime/Graphics/Mesh/Bindings/MeshBindings.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

template<typename T>
ScriptRuntime::Ref<ScriptRuntime::Array<T>> ScriptArrayFrom(const std::vector<T>& items)
{
    ScriptRuntime::Ref<ScriptRuntime::Array<T>> array = ScriptRuntime::NewArray<T>(static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        (*array.Get())[static_cast<int32_t>(i)] = items[i];
    return array;
}

// Installed after the player loop's set-up, removed after its tear-down.
class ScriptMeshEngine
{
public:
    void Install()
    {
        ResetGraphicsCaps();
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
        RegisterMeshInternalCalls();
        RegisterMeshFilterInternalCalls();
    }
    void Remove()
    {
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
    }

private:
    RecordingGfxDevice m_Device;
};
