// The worker's side of every command: read the payload in the writer's order, then act
// on the real device. Proxies are replaced by the real objects they hold.

#include <algorithm>
#include <cstring>
#include <tuple>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDynamicBatch.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/GfxDevice/PluginTextureUpdate.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/TimerConversion.h"
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
template<typename T>
std::vector<T> CopyArray(GfxCommandReader& reader, uint32_t count)
{
    std::vector<T> values(count);
    if (const T* source = reader.ReadArrayInPlace<T>(count))
        if (count > 0)
            std::memcpy(static_cast<void*>(values.data()), source, sizeof(T) * count);
    return values;
}

// The commands that carry a few plain values: they are read in order, and the call runs
// only when the stream held them whole.
template<typename... T, typename Call>
void ReadThenCall(GfxCommandReader& reader, Call call)
{
    const std::tuple<T...> values{reader.Read<T>()...};
    if (!reader.IsBroken())
        std::apply(call, values);
}

// A debug name as the client wrote it: its length with the terminator (0 for none), then
// the bytes; a name that does not end in its terminator breaks the stream.
const char* ReadName(GfxCommandReader& reader)
{
    const uint32_t length = reader.Read<uint32_t>();
    const char* name = length > 0 ? reader.ReadArrayInPlace<char>(length) : nullptr;
    if (name != nullptr && name[length - 1] != '\0')
    {
        reader.MarkBroken();
        return nullptr;
    }
    return name;
}

// A client record whose real object goes first: `destroy` lets go of that, then the
// record is freed.
template<typename Cell, typename Destroy>
void DestroyClientCell(GfxCommandReader& reader, Destroy destroy)
{
    Cell* cell = reader.Read<Cell*>();
    if (reader.IsBroken() || cell == nullptr)
        return;
    destroy(*cell);
    NuvroDelete(cell, kMemGfxThread);
}

// A state object the client made a proxy for: the real one is created from the proxy's
// copy of the descriptor.
template<typename Proxy, typename Create>
void CreateRealState(GfxCommandReader& reader, Create create)
{
    Proxy* proxy = reader.Read<Proxy*>();
    if (proxy != nullptr)
        proxy->real = create(proxy->sourceState);
}
}

bool GfxDeviceWorker::ExecuteOne(GfxCommandReader& reader, int32_t id)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
        case kGfxCmd_InvalidateState: device.InvalidateState(); break;
        case kGfxCmd_SetMaxBufferedFrames:
            ReadThenCall<int32_t>(reader, [&](const auto& value) { device.SetMaxBufferedFrames(value); });
            break;
        case kGfxCmd_Clear:
        {
            const uint32_t flags = reader.Read<uint32_t>();
            ColorRGBAf color;
            color.r = reader.Read<float>();
            color.g = reader.Read<float>();
            color.b = reader.Read<float>();
            color.a = reader.Read<float>();
            const float depth = reader.Read<float>();
            const uint32_t stencil = reader.Read<uint32_t>();
            if (reader.IsBroken())
                break;
            device.Clear(flags, color, depth, stencil);
            break;
        }
        case kGfxCmd_SetUserFlipWinding:
            ReadThenCall<bool>(reader, [&](const auto& value) { device.SetUserFlipWinding(value); });
            break;
        case kGfxCmd_SetForceCullMode:
            ReadThenCall<int32_t>(reader, [&](const auto& value) { device.SetForceCullMode(value); });
            break;
        case kGfxCmd_SetInvertProjectionMatrix:
            ReadThenCall<bool>(reader, [&](const auto& value) { device.SetInvertProjectionMatrix(value); });
            break;
        case kGfxCmd_BlendBarrier: device.BlendBarrier(); break;
        case kGfxCmd_CreateBlendState:
            CreateRealState<ClientDeviceBlendState>(reader, [&](const auto& state) { return device.CreateBlendState(state); });
            break;
        case kGfxCmd_CreateDepthState:
            CreateRealState<ClientDeviceDepthState>(reader, [&](const auto& state) { return device.CreateDepthState(state); });
            break;
        case kGfxCmd_CreateStencilState:
            CreateRealState<ClientDeviceStencilState>(reader, [&](const auto& state) { return device.CreateStencilState(state); });
            break;
        case kGfxCmd_CreateRasterState:
            CreateRealState<ClientDeviceRasterState>(reader, [&](const auto& state) { return device.CreateRasterState(state); });
            break;
        case kGfxCmd_SetBlendState:
        {
            const ClientDeviceBlendState* proxy = reader.Read<const ClientDeviceBlendState*>();
            if (reader.IsBroken())
                break;
            device.SetBlendState(proxy != nullptr ? proxy->real : nullptr);
            break;
        }
        case kGfxCmd_SetDepthState:
        {
            const ClientDeviceDepthState* proxy = reader.Read<const ClientDeviceDepthState*>();
            if (reader.IsBroken())
                break;
            device.SetDepthState(proxy != nullptr ? proxy->real : nullptr);
            break;
        }
        case kGfxCmd_SetStencilState:
        {
            const ClientDeviceStencilState* proxy = reader.Read<const ClientDeviceStencilState*>();
            const uint32_t reference = reader.Read<uint32_t>();
            if (reader.IsBroken())
                break;
            device.SetStencilState(proxy != nullptr ? proxy->real : nullptr, static_cast<int>(reference));
            break;
        }
        case kGfxCmd_SetRasterState:
        {
            const ClientDeviceRasterState* proxy = reader.Read<const ClientDeviceRasterState*>();
            if (reader.IsBroken())
                break;
            device.SetRasterState(proxy != nullptr ? proxy->real : nullptr);
            break;
        }
        case kGfxCmd_SetSRGBWrite:
            ReadThenCall<bool>(reader, [&](const auto& value) { device.SetSRGBWrite(value); });
            break;
        case kGfxCmd_SetWorldMatrix:
            ReadThenCall<Matrix4x4f>(reader, [&](const auto& value) { device.SetWorldMatrix(value); });
            break;
        case kGfxCmd_SetViewMatrix:
            ReadThenCall<Matrix4x4f>(reader, [&](const auto& value) { device.SetViewMatrix(value); });
            break;
        case kGfxCmd_SetProjectionMatrix:
            ReadThenCall<Matrix4x4f>(reader, [&](const auto& value) { device.SetProjectionMatrix(value); });
            break;
        case kGfxCmd_UpdateViewProjectionMatrix: device.UpdateViewProjectionMatrix(); break;
        case kGfxCmd_SetStereoMatrix:
        {
            const uint32_t eye = reader.Read<uint32_t>();
            const uint32_t kind = reader.Read<uint32_t>();
            const Matrix4x4f matrix = reader.Read<Matrix4x4f>();
            if (reader.IsBroken())
                break;
            device.SetStereoMatrix(static_cast<int>(eye), static_cast<int>(kind), matrix);
            break;
        }
        case kGfxCmd_UpdateStereoViewProjection:
            ReadThenCall<uint32_t>(reader, [&](const auto& value) { device.UpdateStereoViewProjection(static_cast<int>(value)); });
            break;
        case kGfxCmd_SetStereoActiveEye:
            ReadThenCall<uint32_t>(reader, [&](const auto& value) { device.SetStereoActiveEye(static_cast<int>(value)); });
            break;
        case kGfxCmd_SaveStereoMatrices: device.SaveStereoMatrices(); break;
        case kGfxCmd_RestoreStereoMatrices: device.RestoreStereoMatrices(); break;
        case kGfxCmd_SetObjectFlipWinding:
            ReadThenCall<bool>(reader, [&](const auto& value) { device.SetObjectFlipWinding(value); });
            break;
        case kGfxCmd_SetViewport:
            ReadThenCall<RectInt>(reader, [&](const auto& value) { device.SetViewport(value); });
            break;
        case kGfxCmd_SetStereoViewport:
        {
            const uint32_t eye = reader.Read<uint32_t>();
            const RectInt last = reader.Read<RectInt>();
            if (!reader.IsBroken())
                device.SetStereoViewport(static_cast<int>(eye), last);
            break;
        }
        case kGfxCmd_SetStereoScissorRects:
        {
            RectInt rects[2];
            rects[0] = reader.Read<RectInt>();
            rects[1] = reader.Read<RectInt>();
            if (reader.IsBroken())
                break;
            device.SetStereoScissorRects(rects);
            break;
        }
        case kGfxCmd_SetScissorRect:
            ReadThenCall<RectInt>(reader, [&](const auto& value) { device.SetScissorRect(value); });
            break;
        case kGfxCmd_DisableScissor: device.DisableScissor(); break;
        case kGfxCmd_SetTextures:
        {
            const uint32_t stage = reader.Read<uint32_t>();
            const uint32_t count = reader.Read<uint32_t>();
            const std::vector<GfxTextureBinding> bindings = CopyArray<GfxTextureBinding>(reader, count);
            if (reader.IsBroken())
                break;
            device.SetTextures(static_cast<int>(stage), static_cast<int>(count), bindings.data());
            break;
        }
        case kGfxCmd_SetSamplerBindings:
        {
            const uint32_t stage = reader.Read<uint32_t>();
            const uint32_t count = reader.Read<uint32_t>();
            const std::vector<GfxSamplerBinding> bindings = CopyArray<GfxSamplerBinding>(reader, count);
            if (reader.IsBroken())
                break;
            device.SetSamplerBindings(static_cast<int>(stage), static_cast<int>(count), bindings.data());
            break;
        }
        case kGfxCmd_SetTextureParams:
        {
            const TextureID texture = reader.Read<TextureID>();
            const int32_t dimension = reader.Read<int32_t>();
            const GfxTextureSamplerSettings settings = reader.Read<GfxTextureSamplerSettings>();
            if (reader.IsBroken())
                break;
            device.SetTextureParams(texture, static_cast<TextureDimension>(dimension), settings);
            break;
        }
        case kGfxCmd_SetShaderPropertiesCopied:
        {
            const uint64_t size = reader.Read<uint64_t>();
            const void* flat = size <= UINT32_MAX / 2 ? reader.ReserveSlot(static_cast<uint32_t>(size), 4) : nullptr;
            if (flat == nullptr)
            {
                reader.MarkBroken();
                break;
            }
            // The sheet borrows the bytes in the stream for the call.
            ShaderPropertySheet sheet(kMemTempAlloc);
            if (sheet.ReadFlat(flat, static_cast<size_t>(size)))
                device.SetShaderPropertiesCopied(sheet);
            break;
        }
        case kGfxCmd_SetShaderPropertiesShared:
        {
            ShaderPropertySheet* sheet = reader.Read<ShaderPropertySheet*>();
            if (reader.IsBroken() || sheet == nullptr)
                break;
            device.SetShaderPropertiesShared(*sheet);
            sheet->Release();
            break;
        }
        case kGfxCmd_SetShadersMainThread:
        {
            GfxShaderProgramSet programs;
            const std::vector<GpuProgram*> stagePrograms = CopyArray<GpuProgram*>(reader, GfxShaderProgramSet::kStageCount);
            const std::vector<const GpuProgramParamSet*> stageParams = CopyArray<const GpuProgramParamSet*>(reader, GfxShaderProgramSet::kStageCount);
            const uint8_t* values[GfxShaderProgramSet::kStageCount] = {};
            uint32_t sizes[GfxShaderProgramSet::kStageCount] = {};
            for (int stage = 0; stage < GfxShaderProgramSet::kStageCount && !reader.IsBroken(); ++stage)
            {
                programs.programs[stage] = stagePrograms[stage];
                programs.params[stage] = stageParams[stage];
                if (programs.programs[stage] == nullptr)
                    continue;
                sizes[stage] = reader.Read<uint32_t>();
                values[stage] = reader.ReadArrayInPlace<uint8_t>(sizes[stage]);
            }
            if (reader.IsBroken())
                break;
            if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device))
                threadable->SetShadersThreadablePacked(programs, values, sizes);
            break;
        }
        case kGfxCmd_DestroySubProgram:
            ReadThenCall<SubProgram*>(reader, [&](const auto& value) { device.DestroySubProgram(value); });
            break;
        case kGfxCmd_DestroyGpuProgram:
            ReadThenCall<GpuProgram*>(reader, [&](const auto& value) { device.DestroyGpuProgram(value); });
            break;
        case kGfxCmd_UpdateConstantBuffer:
        {
            const uint64_t key = reader.Read<uint64_t>();
            const uint64_t size = reader.Read<uint64_t>();
            const void* data = size > 0 ? ReadBufferData(reader, static_cast<uint32_t>(size), false) : nullptr;
            if (!reader.IsBroken())
                device.UpdateConstantBuffer(static_cast<ConstantBufferKey>(key), data, static_cast<size_t>(size));
            ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_SetConstantBuffers:
        {
            const uint64_t count = reader.Read<uint64_t>();
            const std::vector<GfxConstantBufferBinding> bindings = CopyArray<GfxConstantBufferBinding>(reader, static_cast<uint32_t>(count));
            const uint32_t stage = reader.Read<uint32_t>();
            if (reader.IsBroken())
                break;
            device.SetConstantBuffers(static_cast<int>(stage), static_cast<int>(count), bindings.data());
            break;
        }
        case kGfxCmd_LinkConstantBufferPair:
        {
            const uint32_t left = reader.Read<uint32_t>();
            const uint32_t right = reader.Read<uint32_t>();
            const uint32_t shared = reader.Read<uint32_t>();
            const uint64_t size = reader.Read<uint64_t>();
            if (reader.IsBroken())
                break;
            device.LinkConstantBufferPair(static_cast<int>(left), static_cast<int>(right), static_cast<int>(shared), static_cast<int>(size));
            break;
        }
        case kGfxCmd_InitializeBuffer:
        {
            GfxBuffer* buffer = reader.Read<GfxBuffer*>();
            const bool hasData = reader.Read<bool>();
            const uint32_t flags = reader.Read<uint32_t>();
            const uint32_t size = buffer != nullptr ? static_cast<uint32_t>(buffer->GetBufferSize()) : 0;
            const void* data = hasData ? ReadBufferData(reader, size, (flags & 1) != 0) : nullptr;
            if (!reader.IsBroken())
                device.InitializeBuffer(buffer, data, flags);
            ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_UpdateBuffer:
        {
            GfxBuffer* buffer = reader.Read<GfxBuffer*>();
            const uint32_t flags = reader.Read<uint32_t>();
            const bool hasData = reader.Read<uint32_t>() != 0;
            const uint32_t size = buffer != nullptr ? static_cast<uint32_t>(buffer->GetBufferSize()) : 0;
            const void* data = hasData ? ReadBufferData(reader, size, (flags & 1) != 0) : nullptr;
            if (!reader.IsBroken())
                device.UpdateBuffer(buffer, data, flags);
            ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_UpdateBufferRanges:
        {
            GfxBuffer* buffer = reader.Read<GfxBuffer*>();
            reader.Read<uint32_t>();
            const uint32_t count = reader.Read<uint32_t>();
            const uint64_t spanStart = reader.Read<uint64_t>();
            const uint64_t spanEnd = reader.Read<uint64_t>();
            if (count == 0)
                break;
            const uint64_t total = reader.Read<uint64_t>();
            const uint8_t* block = static_cast<const uint8_t*>(ReadBufferData(reader, static_cast<uint32_t>(total), false));
            const uint64_t headerSize = uint64_t(count) * sizeof(uint32_t) * 2;
            if (block != nullptr && !reader.IsBroken() && headerSize <= total)
            {
                // The block's own sizes are checked against it, so a malformed block is
                // refused instead of read past its end.
                std::vector<GfxBufferRange> ranges(count);
                uint64_t dataOffset = headerSize;
                bool valid = true;
                for (uint32_t i = 0; i < count && valid; ++i)
                {
                    uint32_t header[2];
                    std::memcpy(header, block + sizeof(header) * i, sizeof(header));
                    if (dataOffset + header[1] > total)
                        valid = false;
                    ranges[i].offset = header[0];
                    ranges[i].size = header[1];
                    ranges[i].data = block + dataOffset;
                    dataOffset += header[1];
                }
                if (valid)
                    device.UpdateBufferRanges(buffer, ranges.data(), static_cast<int>(count), static_cast<size_t>(spanStart), static_cast<size_t>(spanEnd));
                else
                    ErrorString("UpdateBufferRanges: the ranges do not fit their data");
            }
            ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_EndBufferWrite:
        {
            GfxBuffer* buffer = reader.Read<GfxBuffer*>();
            const uint64_t offset = reader.Read<uint64_t>();
            const uint64_t size = reader.Read<uint64_t>();
            const void* data = ReadBufferData(reader, static_cast<uint32_t>(size), false);
            const uint64_t bufferSize = buffer != nullptr ? buffer->GetBufferSize() : 0;
            if (reader.IsBroken())
            {
            }
            else if (size > bufferSize || offset > bufferSize || offset + size > bufferSize)
                ErrorString("Illegal offset/size in BeginBufferWrite()");
            else if (void* target = device.BeginBufferWrite(buffer, static_cast<size_t>(offset), static_cast<size_t>(size)))
            {
                std::memcpy(target, data, static_cast<size_t>(size));
                if (reader.IsBroken())
                    break;
                device.EndBufferWrite(buffer, static_cast<size_t>(size));
            }
            ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_DeleteBuffer:
            ReadThenCall<GfxBuffer*>(reader, [&](const auto& value) { device.DeleteBuffer(value); });
            break;
        case kGfxCmd_DrawBuffers:
        case kGfxCmd_DrawBufferBatch:
        {
            GfxBuffer* indexBuffer = reader.Read<GfxBuffer*>();
            const uint32_t indexSize = reader.Read<uint32_t>();
            const uint32_t streamCount = reader.Read<uint32_t>();
            const uint32_t rangeCount = reader.Read<uint32_t>();
            VertexDeclaration* declaration = reader.Read<VertexDeclaration*>();
            const std::vector<VertexStreamSource> streams = CopyArray<VertexStreamSource>(reader, streamCount);
            const std::vector<DrawBuffersRange> ranges = CopyArray<DrawBuffersRange>(reader, rangeCount);
            if (reader.IsBroken())
                break;
            if (id == kGfxCmd_DrawBuffers)
                device.DrawBuffers(indexBuffer, indexSize, streams.data(), static_cast<int>(streamCount), ranges.data(), static_cast<int>(rangeCount), declaration);
            else
                device.DrawBufferBatch(indexBuffer, streams.data(), static_cast<int>(streamCount), ranges.data(), static_cast<int>(rangeCount), declaration);
            break;
        }
        case kGfxCmd_SubmitConstantBufferData:
        {
            const JobFence fence = reader.Read<JobFence>();
            const uint32_t count = static_cast<uint32_t>(reader.Read<uint64_t>());
            void* const* blocks = reader.ReadArrayInPlace<void*>(count);
            const ConstantBufferKey* keys = reader.ReadArrayInPlace<ConstantBufferKey>(count);
            const uint32_t* sizes = reader.ReadArrayInPlace<uint32_t>(count);
            if (!reader.IsBroken())
                device.SubmitConstantBufferData(fence, blocks, keys, sizes, static_cast<int>(count));
            break;
        }
        case kGfxCmd_DrawBuffersIndirect:
        {
            GfxBuffer* indexBuffer = reader.Read<GfxBuffer*>();
            const uint32_t streamCount = reader.Read<uint32_t>();
            VertexDeclaration* declaration = reader.Read<VertexDeclaration*>();
            const uint32_t indexSize = reader.Read<uint32_t>();
            const int32_t topology = reader.Read<int32_t>();
            const uint32_t arguments = reader.Read<uint32_t>();
            const uint32_t argumentsOffset = reader.Read<uint32_t>();
            const std::vector<VertexStreamSource> streams = CopyArray<VertexStreamSource>(reader, streamCount);
            if (!reader.IsBroken())
                device.DrawBuffersIndirect(indexBuffer, indexSize, streams.data(), static_cast<int>(streamCount), static_cast<GfxPrimitiveType>(topology), declaration, arguments, argumentsOffset);
            reader.Release();
            break;
        }
        case kGfxCmd_ReserveDynamicBufferSpace:
        {
            const uint32_t kind = reader.Read<uint32_t>();
            const uint64_t count = reader.Read<uint64_t>();
            const uint64_t stride = reader.Read<uint64_t>();
            GfxBuffer** result = reader.Read<GfxBuffer**>();
            if (!reader.IsBroken() && result != nullptr)
                *result = device.ReserveDynamicBufferSpace(static_cast<int>(kind), static_cast<uint32_t>(count), static_cast<uint32_t>(stride));
            m_CompletionSemaphore.Signal();
            break;
        }
        case kGfxCmd_DrawBuffersAfterGeometryJobs:
        {
            const GeometryJobFence fence = reader.Read<uint32_t>();
            const GeometryJobDrawArgs args = reader.Read<GeometryJobDrawArgs>();
            const uint64_t count = reader.Read<uint64_t>();
            const std::vector<DrawBuffersRange> ranges = CopyArray<DrawBuffersRange>(reader, static_cast<uint32_t>(count));
            if (!reader.IsBroken())
                device.DrawBuffersAfterGeometryJobs(fence, args, ranges.data(), static_cast<int>(ranges.size()));
            break;
        }
        case kGfxCmd_ScheduleGeometryJobs:
        {
            const GeometryJobFunction function = reader.Read<GeometryJobFunction>();
            const uint32_t count = reader.Read<uint32_t>();
            const std::vector<GeometryJobInstruction> instructions = CopyArray<GeometryJobInstruction>(reader, count);
            if (!reader.IsBroken())
                device.ScheduleGeometryJobs(function, instructions.data(), count);
            break;
        }
        case kGfxCmd_ScheduleDynamicGeometryJobs:
        {
            const GeometryJobFence fence = reader.Read<uint32_t>();
            const GeometryJobForEachFunction function = reader.Read<GeometryJobForEachFunction>();
            const GeometryJobFunction completion = reader.Read<GeometryJobFunction>();
            const GeometryJobCombine combine = reader.Read<GeometryJobCombine>();
            void* const userData = reader.Read<void*>();
            DynamicGeometryJobRecord* records = reader.Read<DynamicGeometryJobRecord*>();
            const uint32_t count = reader.Read<uint32_t>();
            GfxBuffer* vertexChunk = reader.Read<GfxBuffer*>();
            GfxBuffer* indexChunk = reader.Read<GfxBuffer*>();
            if (!reader.IsBroken())
                device.ScheduleDynamicGeometryJobs(fence, function, completion, combine, userData, records, count, vertexChunk, indexChunk);
            // The jobs may make the render thread wait: the writer gets its space back first.
            reader.Release();
            break;
        }
        case kGfxCmd_WaitOnGeometryJobFence:
            ReadThenCall<uint32_t>(reader, [&](const auto& value) {
                GeometryJobFence fence = value;
                device.WaitOnGeometryJobFence(fence);
            });
            break;
        case kGfxCmd_WaitOnAllGeometryJobFences:
            ReadThenCall<uint32_t>(reader, [&](const auto& value) { device.WaitOnAllGeometryJobFences(value); });
            break;
        case kGfxCmd_BeginDynamicBatch:
            ReadThenCall<GfxDynamicBatchSetup>(reader, [&](const auto& value) { device.BeginDynamicBatch(value); });
            break;
        case kGfxCmd_AddDynamicBatchMesh:
            ReadThenCall<GfxDynamicBatchMesh>(reader, [&](const auto& value) { device.AddDynamicBatchMesh(value); });
            reader.Release();
            break;
        case kGfxCmd_EndDynamicBatch:
            ReadThenCall<int32_t>(reader, [&](const auto& value) { device.EndDynamicBatch(value); });
            break;
        case kGfxCmd_CountSetPassCall: device.CountSetPassCall(); break;
        // The releases are the device layer's own: the render thread drops the reference.
        case kGfxCmd_ReleaseSharedMeshData:
            ReadThenCall<SharedMeshData*>(reader, [&](const auto& value) { device.GfxDevice::ReleaseSharedMeshData(value); });
            break;
        case kGfxCmd_ReleaseSharedTextureData:
            ReadThenCall<SharedTextureData*>(reader, [&](const auto& value) { device.GfxDevice::ReleaseSharedTextureData(value); });
            break;
        case kGfxCmd_ReleaseAsyncCommandArg:
            ReadThenCall<void*>(reader, [&](const auto& value) { device.GfxDevice::ReleaseAsyncCommandArg(value); });
            break;
        case kGfxCmd_InitGPUSkinPoseBuffer:
            ReadThenCall<GPUSkinPoseBuffer*>(reader, [&](const auto& value) { device.InitGPUSkinPoseBuffer(value); });
            break;
        case kGfxCmd_DeleteGPUSkinPoseBuffer:
            ReadThenCall<GPUSkinPoseBuffer*>(reader, [&](const auto& value) { device.DeleteGPUSkinPoseBuffer(value); });
            break;
        case kGfxCmd_UpdateGPUSkinPoseBuffer:
        {
            GPUSkinPoseBuffer* buffer = reader.Read<GPUSkinPoseBuffer*>();
            const uint32_t count = reader.Read<uint32_t>();
            const std::vector<Matrix4x4f> poses = CopyArray<Matrix4x4f>(reader, count);
            if (!reader.IsBroken())
                device.UpdateGPUSkinPoseBuffer(buffer, count > 0 ? poses.data() : nullptr, static_cast<int>(count));
            break;
        }
        case kGfxCmd_SkinOnGPU:
        {
            GPUSkinningInfo info = reader.Read<GPUSkinningInfo>();
            const bool lastThisFrame = reader.Read<bool>();
            const uint32_t streamCount = reader.Read<uint32_t>();
            const std::vector<VertexStreamSource> streams = CopyArray<VertexStreamSource>(reader, streamCount);
            const bool hasLayout = reader.Read<bool>();
            const VertexChannelsInfo layout = hasLayout ? reader.Read<VertexChannelsInfo>() : VertexChannelsInfo();
            if (reader.IsBroken())
                break;
            info.streams = streamCount > 0 ? streams.data() : nullptr;
            info.streamCount = static_cast<int>(streamCount);
            info.layout = hasLayout ? &layout : nullptr;
            device.SkinOnGPU(info, lastThisFrame);
            break;
        }
        case kGfxCmd_UpdateComputeSkinPoseBuffer:
        {
            GPUSkinPoseBuffer* buffer = reader.Read<GPUSkinPoseBuffer*>();
            SkinPoseJobData* jobData = reader.Read<SkinPoseJobData*>();
            if (!reader.IsBroken())
                device.UpdateComputeSkinPoseBuffer(buffer, jobData);
            break;
        }
        case kGfxCmd_BeginRenderPass:
        {
            const RenderPassSetup pass = reader.Read<RenderPassSetup>();
            if (!reader.IsBroken())
                StartRenderPass(device, TranslateRenderPass(device, pass));
            reader.Release();
            break;
        }
        case kGfxCmd_NextSubPass:
            AdvanceSubPass(device);
            reader.Release();
            break;
        case kGfxCmd_EndRenderPass:
            FinishRenderPass(device);
            reader.Release();
            break;
        case kGfxCmd_SetGpuSampleState:
        {
            GpuSampleRecord* sample = reader.Read<GpuSampleRecord*>();
            const int32_t state = reader.Read<int32_t>();
            if (!reader.IsBroken())
                device.SetGpuSampleState(sample, state);
            break;
        }
        case kGfxCmd_BeginGpuSample:
            ReadThenCall<GpuSampleRecord*>(reader, [&](const auto& value) { device.BeginGpuSample(value); });
            break;
        case kGfxCmd_EndGpuSample:
            ReadThenCall<GpuSampleRecord*>(reader, [&](const auto& value) { device.EndGpuSample(value); });
            break;
        case kGfxCmd_IssuePluginCustomTextureUpdate:
            ReadThenCall<GfxPluginCustomTextureUpdateParams>(reader, [&](const auto& value) { device.IssuePluginCustomTextureUpdate(value); });
            break;
        case kGfxCmd_CopyTextureRegion:
        {
            const TextureID source = reader.Read<TextureID>();
            int32_t a[7];
            for (int32_t& value : a)
                value = reader.Read<int32_t>();
            const TextureID destination = reader.Read<TextureID>();
            int32_t b[5];
            for (int32_t& value : b)
                value = reader.Read<int32_t>();
            if (!reader.IsBroken())
                device.CopyTextureRegion(source, a[0], a[1], a[2], a[3], a[4], a[5], a[6], destination, b[0], b[1], b[2], b[3], b[4]);
            break;
        }
        case kGfxCmd_CreateSparseTexture:
        {
            const TextureID texture = reader.Read<TextureID>();
            const int32_t width = reader.Read<int32_t>();
            const int32_t height = reader.Read<int32_t>();
            const int32_t format = reader.Read<int32_t>();
            const int32_t mipCount = reader.Read<int32_t>();
            SparseTextureInfo* result = reader.Read<SparseTextureInfo*>();
            if (!reader.IsBroken() && result != nullptr)
                *result = device.CreateSparseTexture(texture, width, height, static_cast<GraphicsFormat>(format), mipCount);
            m_CompletionSemaphore.Signal();
            break;
        }
        case kGfxCmd_UploadSparseTextureTile:
        {
            const TextureID texture = reader.Read<TextureID>();
            int32_t tile[3];
            for (int32_t& value : tile)
                value = reader.Read<int32_t>();
            const uint32_t size = reader.Read<uint32_t>();
            const int32_t pitch = reader.Read<int32_t>();
            const uint8_t* data = size > 0 ? static_cast<const uint8_t*>(ReadBufferData(reader, size, false)) : nullptr;
            if (!reader.IsBroken())
                device.UploadSparseTextureTile(texture, tile[0], tile[1], tile[2], data, size, pitch);
            if (size > 0)
                ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_SetTextureName:
        {
            const TextureID texture = reader.Read<TextureID>();
            const char* name = ReadName(reader);
            if (!reader.IsBroken())
                device.SetTextureName(texture, name);
            break;
        }
        case kGfxCmd_SetRenderSurfaceName:
        {
            RenderSurfaceBase* surface = reader.Read<RenderSurfaceBase*>();
            const char* name = ReadName(reader);
            if (!reader.IsBroken())
                device.SetRenderSurfaceName(RealSurfaceOf(surface), name);
            break;
        }
        case kGfxCmd_SetBufferName:
        {
            GfxBuffer* buffer = reader.Read<GfxBuffer*>();
            const char* name = ReadName(reader);
            if (!reader.IsBroken())
                device.SetBufferName(buffer, name);
            break;
        }
        case kGfxCmd_SetGpuProgramName:
        {
            GpuProgram* program = reader.Read<GpuProgram*>();
            const char* name = ReadName(reader);
            if (!reader.IsBroken())
                device.SetGpuProgramName(program, name);
            break;
        }
        case kGfxCmd_ActivateContext:
        case kGfxCmd_PrepareBackBuffersForFrame:
        {
            void* context = id == kGfxCmd_ActivateContext ? reader.Read<void*>() : nullptr;
            if (id == kGfxCmd_PrepareBackBuffersForFrame)
                reader.Read<int32_t>();
            ClientDeviceRenderSurface* color = reader.Read<ClientDeviceRenderSurface*>();
            ClientDeviceRenderSurface* depth = reader.Read<ClientDeviceRenderSurface*>();
            if (!reader.IsBroken())
            {
                if (id == kGfxCmd_ActivateContext)
                    device.ActivateContext(context);
                else
                    device.PrepareBackBuffersForFrame();
                // The caller waits for this, so the proxies are not read meanwhile.
                RefreshBackBufferProxy(color, device.GetBackBufferColorSurface().object);
                RefreshBackBufferProxy(depth, device.GetBackBufferDepthSurface().object);
            }
            m_CompletionSemaphore.Signal();
            break;
        }
        case kGfxCmd_BindVRFramebuffer:
            ReadThenCall<int32_t>(reader, [&](const auto& value) { device.BindVRFramebuffer(value); });
            break;
        case kGfxCmd_UnbindVRFramebuffer: device.UnbindVRFramebuffer(); break;
        case kGfxCmd_SetSinglePassStereo:
            ReadThenCall<int32_t>(reader, [&](const auto& value) { device.SetSinglePassStereo(value); });
            break;
        case kGfxCmd_NotifyVRDevice:
        {
            const int32_t request = reader.Read<int32_t>();
            const int64_t argument = reader.Read<int64_t>();
            if (!reader.IsBroken())
                device.NotifyVRDevice(request, static_cast<intptr_t>(argument));
            break;
        }
        case kGfxCmd_SetComputeBufferData:
        {
            GfxBuffer* buffer = reader.Read<GfxBuffer*>();
            const uint64_t size = reader.Read<uint64_t>();
            const uint64_t offset = reader.Read<uint64_t>();
            const void* data = size > 0 ? ReadBufferData(reader, static_cast<uint32_t>(size), false) : nullptr;
            if (!reader.IsBroken())
                device.SetComputeBufferData(buffer, data, size, offset);
            if (size > 0)
                ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_GetComputeBufferData:
        {
            GfxBuffer* buffer = reader.Read<GfxBuffer*>();
            const uint64_t size = reader.Read<uint64_t>();
            const uint64_t offset = reader.Read<uint64_t>();
            void* destination = reader.Read<void*>();
            if (!reader.IsBroken())
                device.GetComputeBufferData(buffer, destination, size, offset);
            m_CompletionSemaphore.Signal();
            break;
        }
        case kGfxCmd_SetComputeBufferCounterValue:
            ReadThenCall<GfxBuffer*, uint32_t>(reader, [&](GfxBuffer* buffer, uint32_t value) { device.SetComputeBufferCounterValue(buffer, value); });
            break;
        case kGfxCmd_CopyComputeBufferCount:
            ReadThenCall<GfxBuffer*, GfxBuffer*, uint32_t>(reader, [&](GfxBuffer* source, GfxBuffer* destination, uint32_t offset) { device.CopyComputeBufferCount(source, destination, offset); });
            break;
        case kGfxCmd_CopyBuffer:
            ReadThenCall<GfxBuffer*, GfxBuffer*>(reader, [&](GfxBuffer* source, GfxBuffer* destination) { device.CopyBuffer(source, destination); });
            break;
        case kGfxCmd_CreateAsyncReadbackData:
            ReadThenCall<ThreadedAsyncReadbackData*>(reader, [&](ThreadedAsyncReadbackData* proxy) { if (proxy != nullptr) proxy->real = device.CreateAsyncReadbackData(); });
            break;
        case kGfxCmd_DeleteAsyncReadbackData:
            DestroyClientCell<ThreadedAsyncReadbackData>(reader, [&](ThreadedAsyncReadbackData& proxy) { device.DeleteAsyncReadbackData(proxy.real); });
            break;
        case kGfxCmd_RequestAsyncReadback:
        case kGfxCmd_UpdateAsyncReadbackData:
        {
            ThreadedAsyncReadbackData* proxy = reader.Read<ThreadedAsyncReadbackData*>();
            AsyncReadbackRequest request;
            bool wait = false;
            if (id == kGfxCmd_RequestAsyncReadback)
                request = reader.Read<AsyncReadbackRequest>();
            else
                wait = reader.Read<bool>();
            const int32_t number = reader.Read<int32_t>();
            if (!reader.IsBroken() && proxy != nullptr)
            {
                if (id == kGfxCmd_RequestAsyncReadback)
                    device.RequestAsyncReadback(proxy->real, request);
                else
                    device.UpdateAsyncReadbackData(proxy->real);
                // The status first, then the number it belongs to (see the record).
                proxy->workerStatus.store(proxy->real != nullptr ? proxy->real->status : GfxAsyncReadbackData::kUnsupported, std::memory_order_release);
                proxy->lastFinished.store(number, std::memory_order_release);
            }
            if (wait)
                m_CompletionSemaphore.Signal();
            break;
        }
        case kGfxCmd_SetRandomWriteTarget:
            ReadThenCall<int32_t, TextureID, int32_t>(reader, [&](int32_t index, TextureID texture, int32_t mip) { device.SetRandomWriteTarget(index, texture, mip); });
            break;
        case kGfxCmd_SetRandomWriteTargetBuffer:
            ReadThenCall<int32_t, GfxBuffer*>(reader, [&](int32_t index, GfxBuffer* buffer) { device.SetRandomWriteTargetBuffer(index, buffer); });
            break;
        case kGfxCmd_ClearRandomWriteTargets: device.ClearRandomWriteTargets(); break;
        case kGfxCmd_CreateComputeProgram:
        {
            ClientComputeProgram* cell = reader.Read<ClientComputeProgram*>();
            const uint64_t nameLength = reader.Read<uint64_t>();
            const uint64_t size = reader.Read<uint64_t>();
            const char* name = nameLength > 0 ? reader.ReadArrayInPlace<char>(static_cast<uint32_t>(nameLength)) : nullptr;
            if (name != nullptr && name[nameLength - 1] != '\0')
                reader.MarkBroken();
            const uint8_t* code = size > 0 ? static_cast<const uint8_t*>(ReadBufferData(reader, static_cast<uint32_t>(size), false)) : nullptr;
            if (!reader.IsBroken() && cell != nullptr)
                cell->real = device.CreateComputeProgram(code, size, name);
            if (size > 0)
                ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_DestroyComputeProgram:
            DestroyClientCell<ClientComputeProgram>(reader, [&](ClientComputeProgram& cell) { device.DestroyComputeProgram(cell.real); });
            break;
        case kGfxCmd_ResolveComputeProgramResources:
        {
            ClientComputeProgram* cell = reader.Read<ClientComputeProgram*>();
            ComputeKernelRecord* kernel = reader.Read<ComputeKernelRecord*>();
            bool* resolved = reader.Read<bool*>();
            if (!reader.IsBroken() && cell != nullptr && kernel != nullptr && resolved != nullptr)
                device.ResolveComputeProgramResources(cell->real, *kernel, *resolved);
            m_CompletionSemaphore.Signal();
            break;
        }
        case kGfxCmd_CreateComputeConstantBuffers:
        case kGfxCmd_DestroyComputeConstantBuffers:
        {
            const uint32_t count = std::min<uint32_t>(reader.Read<uint32_t>(), kMaxComputeConstantBuffers);
            ClientComputeConstantBuffer* const* records = reader.ReadArrayInPlace<ClientComputeConstantBuffer*>(count);
            if (reader.IsBroken() || records == nullptr)
                break;
            if (id == kGfxCmd_DestroyComputeConstantBuffers)
            {
                DestroyConstantBufferRecords(device, static_cast<int>(count), records);
                break;
            }
            uint32_t sizes[kMaxComputeConstantBuffers] = {};
            ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
            for (uint32_t i = 0; i < count; ++i)
                sizes[i] = records[i] != nullptr ? records[i]->size : 0;
            device.CreateComputeConstantBuffers(static_cast<int>(count), sizes, real);
            for (uint32_t i = 0; i < count; ++i)
                if (records[i] != nullptr)
                    records[i]->real = real[i];
            break;
        }
        case kGfxCmd_UpdateComputeConstantBuffers:
        {
            const uint32_t count = std::min<uint32_t>(reader.Read<uint32_t>(), kMaxComputeConstantBuffers);
            const uint32_t dirtyMask = reader.Read<uint32_t>();
            ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
            uint32_t sizes[kMaxComputeConstantBuffers] = {};
            uint32_t offsets[kMaxComputeConstantBuffers] = {};
            int bindPoints[kMaxComputeConstantBuffers] = {};
            for (uint32_t i = 0; i < count; ++i)
            {
                const ClientComputeConstantBuffer* record = reader.Read<ClientComputeConstantBuffer*>();
                real[i] = record != nullptr ? record->real : 0;
                sizes[i] = reader.Read<uint32_t>();
                offsets[i] = reader.Read<uint32_t>();
                bindPoints[i] = reader.Read<int32_t>();
            }
            const uint64_t size = reader.Read<uint64_t>();
            const uint8_t* data = size > 0 ? static_cast<const uint8_t*>(ReadBufferData(reader, static_cast<uint32_t>(size), false)) : nullptr;
            if (!reader.IsBroken())
                device.UpdateComputeConstantBuffers(static_cast<int>(count), real, dirtyMask, size, data, sizes, offsets, bindPoints);
            if (size > 0)
                ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_BindComputeResourceList:
        {
            // The arrays are used where they lie in the stream.
            ComputeResourceList list;
            list.textureCount = reader.Read<uint32_t>();
            list.textureIDs = reader.ReadArrayInPlace<int32_t>(list.textureCount);
            list.textureDimensions = reader.ReadArrayInPlace<int32_t>(list.textureCount);
            list.textureBindPoints = reader.ReadArrayInPlace<int32_t>(list.textureCount);
            list.textureSamplerBindPoints = reader.ReadArrayInPlace<int32_t>(list.textureCount);
            list.builtinSamplerCount = reader.Read<uint32_t>();
            list.builtinSamplers = reader.ReadArrayInPlace<uint32_t>(list.builtinSamplerCount);
            list.builtinSamplerBindPoints = reader.ReadArrayInPlace<int32_t>(list.builtinSamplerCount);
            list.bufferCount = reader.Read<uint32_t>();
            list.bufferHandles = reader.ReadArrayInPlace<int32_t>(list.bufferCount);
            list.bufferBindPoints = reader.ReadArrayInPlace<int32_t>(list.bufferCount);
            list.bufferExtras = reader.ReadArrayInPlace<uint64_t>(list.bufferCount);
            list.uavCount = reader.Read<uint32_t>();
            list.uavBufferHandles = reader.ReadArrayInPlace<int32_t>(list.uavCount);
            list.uavTextureIDs = reader.ReadArrayInPlace<int32_t>(list.uavCount);
            list.uavDimensions = reader.ReadArrayInPlace<int32_t>(list.uavCount);
            list.uavMipLevels = list.uavCount > 0 ? reader.ReadArrayInPlace<uint8_t>(RoundUpToMultiple(list.uavCount, 4)) : nullptr;
            list.uavBindPoints = reader.ReadArrayInPlace<int32_t>(list.uavCount);
            list.uavExtras = reader.ReadArrayInPlace<uint64_t>(list.uavCount);
            if (!reader.IsBroken())
                device.BindComputeResourceList(list);
            break;
        }
        case kGfxCmd_UpdateComputeResources:
            ReadThenCall<ClientComputeProgram*>(reader, [&](const auto& cell) { if (cell != nullptr) device.UpdateComputeResources(cell->real); });
            break;
        case kGfxCmd_DispatchComputeProgram:
            ReadThenCall<ClientComputeProgram*, uint32_t, uint32_t, uint32_t>(reader, [&](ClientComputeProgram* cell, uint32_t x, uint32_t y, uint32_t z) {
                if (cell != nullptr)
                    device.DispatchComputeProgram(cell->real, x, y, z);
            });
            break;
        case kGfxCmd_DispatchComputeProgramIndirect:
            ReadThenCall<ClientComputeProgram*, GfxBuffer*, uint32_t>(reader, [&](ClientComputeProgram* cell, GfxBuffer* arguments, uint32_t offset) {
                if (cell != nullptr)
                    device.DispatchComputeProgramIndirect(cell->real, arguments, offset);
            });
            break;
        case kGfxCmd_DrawProcedural:
            ReadThenCall<int32_t, int32_t, int32_t>(reader, [&](int32_t topology, int32_t vertexCount, int32_t instanceCount) {
                device.DrawProcedural(static_cast<GfxPrimitiveType>(topology), vertexCount, instanceCount);
            });
            break;
        case kGfxCmd_DrawProceduralIndirect:
            ReadThenCall<int32_t, GfxBuffer*, uint32_t>(reader, [&](int32_t topology, GfxBuffer* arguments, uint32_t offset) {
                device.DrawProceduralIndirect(static_cast<GfxPrimitiveType>(topology), arguments, offset);
            });
            break;
        case kGfxCmd_DrawProceduralIndexed:
            ReadThenCall<int32_t, GfxBuffer*, int32_t, int32_t>(reader, [&](int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount) {
                device.DrawProceduralIndexed(indexBuffer, static_cast<GfxPrimitiveType>(topology), indexCount, instanceCount);
            });
            break;
        case kGfxCmd_DrawProceduralIndexedIndirect:
            ReadThenCall<int32_t, GfxBuffer*, GfxBuffer*, uint32_t>(reader, [&](int32_t topology, GfxBuffer* indexBuffer, GfxBuffer* arguments, uint32_t offset) {
                device.DrawProceduralIndexedIndirect(indexBuffer, static_cast<GfxPrimitiveType>(topology), arguments, offset);
            });
            break;
        case kGfxCmd_SetRenderTargets:
        {
            const auto setup = reader.Read<RenderTargetSetup>();
            if (!reader.IsBroken())
                ApplyRenderTargets(device, TranslateRenderTargets(device, setup));
            break;
        }
        case kGfxCmd_AllocRenderSurface:
        {
            RenderSurfaceBase* proxy = reader.Read<RenderSurfaceBase*>();
            const bool color = reader.Read<bool>();
            if (!reader.IsBroken() && AsSurfaceProxy(proxy) != nullptr)
                proxy->platformData = device.AllocRenderSurface(color);
            break;
        }
        case kGfxCmd_DeallocRenderSurface:
        {
            RenderSurfaceBase* proxy = reader.Read<RenderSurfaceBase*>();
            if (reader.IsBroken() || AsSurfaceProxy(proxy) == nullptr)
                break;
            device.DeallocRenderSurface(RealSurfaceOf(proxy));
            FreeSurfaceProxy(proxy);
            break;
        }
        case kGfxCmd_CreateColorSurfacePlatform:
        case kGfxCmd_CreateDepthSurfacePlatform:
        {
            const uint32_t format = reader.Read<uint32_t>();
            RenderSurfaceBase* proxy = reader.Read<RenderSurfaceBase*>();
            uint8_t* result = reader.Read<uint8_t*>();
            // The caller waits with the proxy untouched until the result is written.
            if (!reader.IsBroken() && AsSurfaceProxy(proxy) != nullptr)
            {
                CopySurfaceHeaderToReal(*proxy, *proxy);
                RenderSurfaceBase* real = RealSurfaceOf(proxy);
                const bool created = id == kGfxCmd_CreateColorSurfacePlatform ? device.CreateColorSurfacePlatform(real, GraphicsFormat(format))
                                                                             : device.CreateDepthSurfacePlatform(real, DepthBufferFormat(format));
                if (!created && real != nullptr)
                    real->flags |= kSurfaceCreateNeverUsed;
                if (result != nullptr)
                    *result = created ? 1 : 0;
            }
            if (m_CurrentStream == m_MainStream)
                m_CompletionSemaphore.Signal();
            break;
        }
        case kGfxCmd_DestroyRenderSurfacePlatform:
        {
            RenderSurfaceBase* proxy = reader.Read<RenderSurfaceBase*>();
            if (!reader.IsBroken())
                device.DestroyRenderSurfacePlatform(RealSurfaceOf(proxy));
            break;
        }
        case kGfxCmd_AttachSurfaceToTextureID:
        {
            RenderSurfaceBase* proxy = reader.Read<RenderSurfaceBase*>();
            const TextureID previous = reader.Read<TextureID>();
            const RenderSurfaceBase header = reader.Read<RenderSurfaceBase>();
            if (reader.IsBroken() || proxy == nullptr)
                break;
            CopySurfaceHeaderToReal(*proxy, header);
            device.AttachSurfaceToTextureID(RealSurfaceOf(proxy), previous);
            break;
        }
        case kGfxCmd_CopyRenderSurfaceRecord:
        {
            RenderSurfaceBase* destination = reader.Read<RenderSurfaceBase*>();
            RenderSurfaceBase* source = reader.Read<RenderSurfaceBase*>();
            if (!reader.IsBroken())
                device.CopyRenderSurfaceRecord(RealSurfaceOf(destination), RealSurfaceOf(source));
            break;
        }
        case kGfxCmd_SetColorSurfaceOption:
        case kGfxCmd_SetDepthSurfaceOption:
        {
            RenderSurfaceBase* proxy = reader.Read<RenderSurfaceBase*>();
            const int32_t option = reader.Read<int32_t>();
            const int32_t value = reader.Read<int32_t>();
            if (reader.IsBroken())
                break;
            if (id == kGfxCmd_SetColorSurfaceOption)
                device.SetColorSurfaceOption(RealSurfaceOf(proxy), option, value);
            else
                device.SetDepthSurfaceOption(RealSurfaceOf(proxy), option, value);
            break;
        }
        case kGfxCmd_SetColorSurfaceClearParams:
        {
            RenderSurfaceBase* proxy = reader.Read<RenderSurfaceBase*>();
            ColorRGBAf color;
            color.r = reader.Read<float>();
            color.g = reader.Read<float>();
            color.b = reader.Read<float>();
            color.a = reader.Read<float>();
            if (!reader.IsBroken())
                device.SetColorSurfaceClearParams(RealSurfaceOf(proxy), color);
            break;
        }
        case kGfxCmd_SetDepthSurfaceClearParams:
        {
            RenderSurfaceBase* proxy = reader.Read<RenderSurfaceBase*>();
            const float depth = reader.Read<float>();
            const uint32_t stencil = reader.Read<uint32_t>();
            if (!reader.IsBroken())
                device.SetDepthSurfaceClearParams(RealSurfaceOf(proxy), depth, stencil);
            break;
        }
        case kGfxCmd_ScaleRenderSurface:
        {
            RenderSurfaceBase* proxy = reader.Read<RenderSurfaceBase*>();
            const float widthScale = reader.Read<float>();
            const float heightScale = reader.Read<float>();
            if (!reader.IsBroken())
                device.ScaleRenderSurface(RealSurfaceOf(proxy), widthScale, heightScale);
            break;
        }
        case kGfxCmd_SetSurfaceFlags:
        {
            RenderSurfaceBase* proxy = reader.Read<RenderSurfaceBase*>();
            const uint32_t flags = reader.Read<uint32_t>();
            const uint32_t mask = reader.Read<uint32_t>();
            if (!reader.IsBroken())
                device.SetSurfaceFlags(RealSurfaceOf(proxy), flags, mask);
            break;
        }
        case kGfxCmd_ResolveColorSurface:
        case kGfxCmd_ResolveDepthIntoTexture:
        {
            RenderSurfaceHandle source(RealSurfaceOf(reader.Read<RenderSurfaceBase*>()));
            RenderSurfaceHandle destination(RealSurfaceOf(reader.Read<RenderSurfaceBase*>()));
            if (reader.IsBroken())
                break;
            if (id == kGfxCmd_ResolveColorSurface)
                device.ResolveColorSurface(source, destination);
            else
                device.ResolveDepthIntoTexture(source, destination);
            break;
        }
        case kGfxCmd_DiscardContents:
        {
            RenderSurfaceHandle real(RealSurfaceOf(reader.Read<RenderSurfaceBase*>()));
            if (!reader.IsBroken())
                device.DiscardContents(real);
            break;
        }
        case kGfxCmd_SetBackBufferColorDepthSurface:
        {
            RenderSurfaceBase* color = reader.Read<RenderSurfaceBase*>();
            RenderSurfaceBase* depth = reader.Read<RenderSurfaceBase*>();
            RenderSurfaceBase* colorProxy = reader.Read<RenderSurfaceBase*>();
            RenderSurfaceBase* depthProxy = reader.Read<RenderSurfaceBase*>();
            if (!reader.IsBroken())
                SetRealBackBuffers(device, color, depth, colorProxy, depthProxy);
            break;
        }
        case kGfxCmd_SetCurrentFrameData:
        {
            const GfxFrameParameters* parameters = reader.Read<const GfxFrameParameters*>();
            if (!reader.IsBroken())
                device.SetCurrentFrameData(parameters);
            break;
        }
        case kGfxCmd_GrabIntoRenderSurface:
        {
            RenderSurfaceHandle surface(RealSurfaceOf(reader.Read<RenderSurfaceBase*>()));
            const int32_t x = reader.Read<int32_t>();
            const int32_t y = reader.Read<int32_t>();
            const int32_t width = reader.Read<int32_t>();
            const int32_t height = reader.Read<int32_t>();
            if (!reader.IsBroken())
                device.GrabIntoRenderSurface(surface, x, y, width, height);
            break;
        }
        case kGfxCmd_ReadbackImage:
        case kGfxCmd_ReadPixelsIntoImage:
        {
            ImageReference* image = reader.Read<ImageReference*>();
            int32_t values[6] = {};
            for (int32_t& value : values)
                value = reader.Read<int32_t>();
            uint8_t* result = reader.Read<uint8_t*>();
            if (!reader.IsBroken() && image != nullptr && result != nullptr)
            {
                const bool read = id == kGfxCmd_ReadbackImage ? device.ReadbackImage(*image, values[0], values[1], values[2], values[3], values[4], values[5])
                                                             : device.ReadPixelsIntoImage(*image, values[0], values[1], values[2], values[3]);
                *result = read ? 1 : 0;
            }
            // The caller waits on the live ring; a list never carries these.
            if (m_CurrentStream == m_MainStream)
                m_CompletionSemaphore.Signal();
            break;
        }
        case kGfxCmd_RegisterNativeTexture:
        {
            const TextureID texture = reader.Read<TextureID>();
            const int64_t native = reader.Read<int64_t>();
            const int32_t dimension = reader.Read<int32_t>();
            if (reader.IsBroken())
                break;
            device.RegisterNativeTexture(texture, static_cast<intptr_t>(native), static_cast<TextureDimension>(dimension));
            break;
        }
        case kGfxCmd_UnregisterNativeTexture:
            ReadThenCall<TextureID>(reader, [&](const auto& value) { device.UnregisterNativeTexture(value); });
            break;
        case kGfxCmd_UploadTextureSubData2D:
        {
            const TextureID texture = reader.Read<TextureID>();
            const uint32_t size = reader.Read<uint32_t>();
            int32_t values[6];
            for (int32_t& value : values)
                value = reader.Read<int32_t>();
            const void* data = ReadBufferData(reader, size, false);
            if (!reader.IsBroken())
                device.UploadTextureSubData2D(texture, static_cast<const uint8_t*>(data), size, values[0], values[1], values[2], values[3], values[4], static_cast<GraphicsFormat>(values[5]));
            ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_UploadTexture2D:
        {
            const TextureID texture = reader.Read<TextureID>();
            const uint32_t size = reader.Read<uint32_t>();
            int32_t values[5];
            for (int32_t& value : values)
                value = reader.Read<int32_t>();
            const uint32_t flags = reader.Read<uint32_t>();
            const bool hasData = reader.Read<uint32_t>() != 0;
            const void* data = hasData ? ReadBufferData(reader, size, (flags & 1) != 0) : nullptr;
            if (!reader.IsBroken())
                device.UploadTexture2D(texture, static_cast<TextureDimension>(values[0]), static_cast<const uint8_t*>(data), size, values[1], values[2], static_cast<GraphicsFormat>(values[3]), values[4], flags);
            ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_UploadTextureCube:
        {
            const TextureID texture = reader.Read<TextureID>();
            const uint32_t faceSize = reader.Read<uint32_t>();
            int32_t values[3];
            for (int32_t& value : values)
                value = reader.Read<int32_t>();
            const uint32_t flags = reader.Read<uint32_t>();
            const bool hasData = reader.Read<uint32_t>() != 0;
            const void* data = hasData ? ReadBufferData(reader, faceSize * 6, (flags & 1) != 0) : nullptr;
            if (!reader.IsBroken())
                device.UploadTextureCube(texture, static_cast<const uint8_t*>(data), faceSize, values[0], static_cast<GraphicsFormat>(values[1]), values[2], flags);
            ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_UploadTexture3D:
        {
            const TextureID texture = reader.Read<TextureID>();
            const uint32_t size = reader.Read<uint32_t>();
            int32_t values[5];
            for (int32_t& value : values)
                value = reader.Read<int32_t>();
            const uint32_t flags = reader.Read<uint32_t>();
            const bool hasData = reader.Read<uint32_t>() != 0;
            const void* data = hasData ? ReadBufferData(reader, size, (flags & 1) != 0) : nullptr;
            if (!reader.IsBroken())
                device.UploadTexture3D(texture, static_cast<const uint8_t*>(data), size, values[0], values[1], values[2], static_cast<GraphicsFormat>(values[3]), values[4], flags);
            ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_UploadTexture2DArray:
        case kGfxCmd_UploadTextureCubeArray:
        {
            const TextureID texture = reader.Read<TextureID>();
            const uint64_t elementSize = reader.Read<uint64_t>();
            const int count = id == kGfxCmd_UploadTexture2DArray ? 5 : 4;
            int32_t values[5] = {};
            for (int i = 0; i < count; ++i)
                values[i] = reader.Read<int32_t>();
            const uint32_t flags = reader.Read<uint32_t>();
            const bool hasData = reader.Read<uint32_t>() != 0;
            const int32_t elements = id == kGfxCmd_UploadTexture2DArray ? values[2] : values[1] * 6;
            const uint32_t size = static_cast<uint32_t>(elementSize * static_cast<uint64_t>(elements > 0 ? elements : 0));
            const void* data = hasData ? ReadBufferData(reader, size, (flags & 1) != 0) : nullptr;
            if (reader.IsBroken())
            {
            }
            else if (id == kGfxCmd_UploadTexture2DArray)
                device.UploadTexture2DArray(texture, static_cast<const uint8_t*>(data), elementSize, values[0], values[1], values[2], static_cast<GraphicsFormat>(values[3]), values[4], flags);
            else
                device.UploadTextureCubeArray(texture, static_cast<const uint8_t*>(data), elementSize, values[0], values[1], static_cast<GraphicsFormat>(values[2]), values[3], flags);
            ReleaseBufferData(reader);
            break;
        }
        case kGfxCmd_DeleteTexture:
            ReadThenCall<TextureID>(reader, [&](const auto& value) { device.DeleteTexture(value); });
            break;
        case kGfxCmd_GenerateMips:
            ReadThenCall<TextureID>(reader, [&](const auto& value) { device.GenerateMips(value); });
            break;
        case kGfxCmd_CopyTexture:
        {
            const TextureID source = reader.Read<TextureID>();
            const TextureID last = reader.Read<TextureID>();
            if (!reader.IsBroken())
                device.CopyTexture(source, last);
            break;
        }
        case kGfxCmd_CopyTextureElement:
        {
            const TextureID source = reader.Read<TextureID>();
            int32_t a[3];
            for (int32_t& value : a)
                value = reader.Read<int32_t>();
            const TextureID destination = reader.Read<TextureID>();
            int32_t b[3];
            for (int32_t& value : b)
                value = reader.Read<int32_t>();
            if (reader.IsBroken())
                break;
            device.CopyTextureElement(source, a[0], a[1], a[2], destination, b[0], b[1], b[2]);
            break;
        }
        case kGfxCmd_SubmitPendingCommands: device.SubmitPendingCommands(); break;
        case kGfxCmd_BeginFrame: device.BeginFrame(); break;
        case kGfxCmd_EndFrame: device.EndFrame(); break;
        case kGfxCmd_InvokeDeviceCallback:
        {
            GfxDeviceCallback callback = reader.Read<GfxDeviceCallback>();
            if (callback != nullptr)
                callback(device, 1);
            break;
        }
        case kGfxCmd_RequestPresent:
        {
            const bool wait = reader.Read<bool>();
            const int32_t argument = reader.Read<int32_t>();
            const uint32_t frame = reader.Read<uint32_t>();
            if (reader.IsBroken())
                break;
            if (argument == -1)
                device.PresentFrame();
            else
                device.RequestPresent(argument);
            if (wait)
                m_PresentSemaphore.Signal();
            m_LastPresentedFrame.store(frame, std::memory_order_release);
            break;
        }
        case kGfxCmd_InvokeRegisteredCallbacks:
        {
            const uint64_t count = reader.Read<uint64_t>();
            const std::vector<GfxDeviceCallback> callbacks = CopyArray<GfxDeviceCallback>(reader, static_cast<uint32_t>(count));
            for (GfxDeviceCallback callback : callbacks)
                callback(device, 1);
            break;
        }
        case kGfxCmd_Flush: device.Flush(); break;
        case kGfxCmd_Finish:
            device.Finish();
            if (m_CurrentStream == m_MainStream)
                m_CompletionSemaphore.Signal();
            break;
        case kGfxCmd_InsertCPUFence:
            m_PassedFence.store(NextFenceID(m_PassedFence.load(std::memory_order_relaxed)), std::memory_order_release);
            m_FenceSemaphore.Signal();
            break;
        case kGfxCmd_SetGlobalDepthBias:
        {
            const float bias = reader.Read<float>();
            const float last = reader.Read<float>();
            if (!reader.IsBroken())
                device.SetGlobalDepthBias(bias, last);
            break;
        }
        case kGfxCmd_SetWireframe:
            ReadThenCall<bool>(reader, [&](const auto& value) { device.SetWireframe(value); });
            break;
        case kGfxCmd_ImmediateVertex:
        case kGfxCmd_ImmediateNormal:
        case kGfxCmd_ImmediateTexCoordAll:
        {
            const float x = reader.Read<float>();
            const float y = reader.Read<float>();
            const float z = reader.Read<float>();
            if (reader.IsBroken())
                break;
            if (id == kGfxCmd_ImmediateVertex)
                device.ImmediateVertex(x, y, z);
            else if (id == kGfxCmd_ImmediateNormal)
                device.ImmediateNormal(x, y, z);
            else
                device.ImmediateTexCoordAll(x, y, z);
            break;
        }
        case kGfxCmd_ImmediateColor:
        {
            float color[4];
            for (float& value : color)
                value = reader.Read<float>();
            if (!reader.IsBroken())
                device.ImmediateColor(color[0], color[1], color[2], color[3]);
            break;
        }
        case kGfxCmd_ImmediateTexCoord:
        {
            const int32_t unit = reader.Read<int32_t>();
            float coordinates[3];
            for (float& value : coordinates)
                value = reader.Read<float>();
            if (!reader.IsBroken())
                device.ImmediateTexCoord(unit, coordinates[0], coordinates[1], coordinates[2]);
            break;
        }
        case kGfxCmd_ImmediateBegin:
        {
            const int32_t type = reader.Read<int32_t>();
            const int32_t second = reader.Read<int32_t>();
            if (!reader.IsBroken())
                device.ImmediateBegin(static_cast<GfxPrimitiveType>(type), second);
            break;
        }
        case kGfxCmd_ImmediateEnd: device.ImmediateEnd(); break;
        case kGfxCmd_ResetFrameStats: device.ResetFrameStats(); break;
        case kGfxCmd_BeginFrameStats:
            device.BeginFrameStats();
            ZeroGfxRenderThreadWaitTicks();
            break;
        case kGfxCmd_EndFrameStats:
            // The render thread's time is what it spent on commands, not waiting for them.
            device.EndFrameStats();
            device.GetFrameStats().SubtractWaitTime(TicksToSeconds(GetGfxRenderThreadWaitTicks()));
            break;
        case kGfxCmd_SaveFrameStats: device.SaveFrameStats(); break;
        case kGfxCmd_RestoreFrameStats: device.RestoreFrameStats(); break;
        case kGfxCmd_SynchronizeFrameStats:
        {
            Mutex::AutoLock lock(m_StatsLock);
            m_StatsCopy = device.GetFrameStats();
            break;
        }
        case kGfxCmd_Quit:
            m_CompletionSemaphore.Signal();
            return true;
        case kGfxCmd_DynVBOChunk: ThreadedDynamicVBO::ExecuteChunk(reader, device); break;
        case kGfxCmd_DynVBODrawChunk:
        {
            VertexDeclaration* declaration = reader.Read<VertexDeclaration*>();
            if (device.IsValidState())
            {
                DynamicVBO& real = device.GetDynamicVBO();
                if (declaration != nullptr)
                    real.DrawChunkWithDeclaration(declaration);
                else
                    real.DrawChunk();
            }
            break;
        }
        case kGfxCmd_DynVBOFreePooled:
            if (device.HasDynamicVBO())
                device.GetDynamicVBO().FreePooledMemory();
            break;
        case kGfxCmd_DisplayListCall:
        {
            ThreadedDisplayList* list = reader.Read<ThreadedDisplayList*>();
            if (list == nullptr)
                break;
            for (int kind = 0; kind < kGpuPatchKindCount; ++kind)
            {
                const uint32_t size = list->GetPatchBlockSize(kind);
                if (size == 0)
                    continue;
                const void* block = reader.ReserveSlot(size, 4);
                if (block != nullptr)
                    list->ApplyPatchBlock(kind, static_cast<const uint8_t*>(block));
            }
            if (!reader.IsBroken())
                ReplayDisplayList(*list);
            list->Release();
            break;
        }
        case kGfxCmd_DisplayListEnd:
            reader.Release();
            return true;
        case kGfxCmd_ReleaseThreadOwnership:
            device.AcquireThreadOwnership();
            SetGfxDeviceRenderThread(Thread::GetCurrentThreadID());
            m_CompletionSemaphore.Signal();
            break;
        case kGfxCmd_AcquireThreadOwnership:
            device.ReleaseThreadOwnership();
            m_CompletionSemaphore.Signal();
            break;
        case kGfxCmd_IssuePluginEvent:
            ReadThenCall<int32_t>(reader, [&](const auto& value) { device.IssuePluginEvent(value); });
            break;
        case kGfxCmd_IssuePluginEventAndData:
        {
            NativePluginRenderEventAndDataFunc callback = reader.Read<NativePluginRenderEventAndDataFunc>();
            void* const last = reader.Read<void*>();
            if (!reader.IsBroken())
                device.IssuePluginEventAndData(callback, last);
            break;
        }
        case kGfxCmd_IssuePluginEventWithCallback:
        {
            NativePluginRenderEventAndDataFunc callback = reader.Read<NativePluginRenderEventAndDataFunc>();
            const int32_t eventId = reader.Read<int32_t>();
            void* const last = reader.Read<void*>();
            if (!reader.IsBroken())
                device.IssuePluginEventWithCallback(callback, eventId, last);
            break;
        }
        case kGfxCmd_InvokePluginRenderingCallback:
        {
            NativePluginRenderingCallback callback = reader.Read<NativePluginRenderingCallback>();
            void* const last = reader.Read<void*>();
            if (!reader.IsBroken())
                device.InvokePluginRenderingCallback(callback, last);
            break;
        }
        case kGfxCmd_CreateGpuProgram: ServeProgramCreations(); break;
        case kGfxCmd_ScheduleAsyncUpload:
        {
            AsyncUploadRequest* request = reader.Read<AsyncUploadRequest*>();
            const bool last = reader.Read<bool>();
            if (!reader.IsBroken())
                device.ScheduleAsyncUpload(request, last);
            break;
        }
        case kGfxCmd_UploadTextureDataAsync:
        {
            TextureUploadRequest* request = reader.Read<TextureUploadRequest*>();
            const AsyncUploadTicket* ticket = reader.Read<const AsyncUploadTicket*>();
            const AsyncUploadBufferSettings settings = reader.Read<AsyncUploadBufferSettings>();
            if (!reader.IsBroken())
                device.UploadTextureDataAsync(request, ticket, settings);
            break;
        }
        default:
            OnUnhandledCommand(id);
            break;
    }
    return false;
}
