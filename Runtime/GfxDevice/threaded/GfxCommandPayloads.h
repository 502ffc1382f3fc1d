#pragma once
// The leading values of every command (GfxCommandList.h) as types: the client's writer
// and the worker's reader both take them from here.

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/GfxDevice/GfxBatchList.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDynamicBatch.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/PluginTextureUpdate.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"

// The event record of a plug-in event with data, carried in the stream by value: the
// caller's record may change or go once the call returns, and the plug-in on the render
// thread reads the copy.
struct GfxPluginEventRecord
{
    alignas(8) uint8_t bytes[32] = {};
};

class ThreadedDisplayList;
class ShaderPropertySheet;
class VertexDeclaration;

#define NUVRO_GFX_COMMAND_PAYLOAD(name, id, ...) \
    template<> \
    struct GfxCommandPayload<kGfxCmd_##name> : GfxCommandValues<__VA_ARGS__> {};
NUVRO_GFX_COMMANDS(NUVRO_GFX_COMMAND_PAYLOAD)
#undef NUVRO_GFX_COMMAND_PAYLOAD
