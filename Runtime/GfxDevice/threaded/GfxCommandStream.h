#pragma once
// The framing of the render command stream, shared by the client that writes it and the
// worker that reads it back in the same order:
//   - every command starts with its 32-bit id (10001 to 10215) at a multiple of 4;
//   - each value that follows takes a slot: the position rounded up to the value's
//     alignment (8 for pointers, 64-bit values and records holding them, else 4), its
//     size rounded up to 4; a bool or a byte therefore takes 4 bytes;
//   - a data block follows its command's fixed values by reference (an 8-aligned
//     pointer), in place (up to the stream's in-place limit: half the ring) or streamed
//     (a 32-bit length, then pieces of at most 4096 bytes, each submitted at once, so a
//     block larger than the ring passes through it).
// Because a reservation that does not fit before the end of the ring continues at its
// start, the reader must reserve exactly the slots the writer reserved.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Concurrency/ThreadedStreamBuffer.h"
#include "Runtime/Math/Matrix4x4.h"

enum GfxCommand : int32_t
{
    kGfxCmdFirst = 10001,
    kGfxCmd_InvalidateState = 10001,
    kGfxCmd_SetMaxBufferedFrames = 10002,
    kGfxCmd_Clear = 10003,
    kGfxCmd_SetUserFlipWinding = 10004,
    kGfxCmd_SetForceCullMode = 10005,
    kGfxCmd_SetInvertProjectionMatrix = 10006,
    kGfxCmd_BlendBarrier = 10007,
    kGfxCmd_CreateBlendState = 10008,
    kGfxCmd_CreateDepthState = 10009,
    kGfxCmd_CreateStencilState = 10010,
    kGfxCmd_CreateRasterState = 10011,
    kGfxCmd_SetBlendState = 10012,
    kGfxCmd_SetDepthState = 10013,
    kGfxCmd_SetStencilState = 10014,
    kGfxCmd_SetRasterState = 10015,
    kGfxCmd_SetSRGBWrite = 10016,
    kGfxCmd_SetWorldMatrix = 10017,
    kGfxCmd_SetViewMatrix = 10018,
    kGfxCmd_SetProjectionMatrix = 10019,
    kGfxCmd_UpdateViewProjectionMatrix = 10020,
    kGfxCmd_SetStereoMatrix = 10021,
    kGfxCmd_UpdateStereoViewProjection = 10022,
    kGfxCmd_SetStereoActiveEye = 10023,
    kGfxCmd_SaveStereoMatrices = 10024,
    kGfxCmd_RestoreStereoMatrices = 10025,
    kGfxCmd_SetObjectFlipWinding = 10026,
    kGfxCmd_SetViewport = 10027,
    kGfxCmd_SetStereoViewport = 10028,
    kGfxCmd_SetStereoScissorRects = 10029,
    kGfxCmd_SetScissorRect = 10030,
    kGfxCmd_DisableScissor = 10031,
    kGfxCmd_SetTextures = 10032,
    kGfxCmd_SetSamplerBindings = 10033,
    kGfxCmd_SetTextureParams = 10034,
    kGfxCmd_SetShaderPropertiesCopied = 10035,
    kGfxCmd_SetShaderPropertiesShared = 10036,
    kGfxCmd_SetShadersMainThread = 10037,
    kGfxCmd_DestroySubProgram = 10038,
    kGfxCmd_UpdateConstantBuffer = 10039,
    kGfxCmd_SetConstantBuffers = 10040,
    kGfxCmd_SubmitConstantBufferData = 10041,
    kGfxCmd_LinkConstantBufferPair = 10042,
    kGfxCmd_WaitOnAllGeometryJobFences = 10043,
    kGfxCmd_WaitOnGeometryJobFence = 10045,
    kGfxCmd_ReserveDynamicBufferSpace = 10046,
    kGfxCmd_DrawBuffersAfterGeometryJobs = 10047,
    kGfxCmd_ScheduleGeometryJobs = 10048,
    kGfxCmd_ScheduleDynamicGeometryJobs = 10049,
    kGfxCmd_BeginDynamicBatch = 10051,
    kGfxCmd_AddDynamicBatchMesh = 10052,
    kGfxCmd_EndDynamicBatch = 10053,
    kGfxCmd_CountSetPassCall = 10054,
    kGfxCmd_ReleaseSharedMeshData = 10055,
    kGfxCmd_ReleaseSharedTextureData = 10056,
    kGfxCmd_ReleaseAsyncCommandArg = 10057,
    kGfxCmd_InitGPUSkinPoseBuffer = 10058,
    kGfxCmd_DeleteGPUSkinPoseBuffer = 10059,
    kGfxCmd_UpdateGPUSkinPoseBuffer = 10060,
    kGfxCmd_SkinOnGPU = 10061,
    kGfxCmd_UpdateComputeSkinPoseBuffer = 10062,
    kGfxCmd_CreateColorSurfacePlatform = 10063,
    kGfxCmd_CreateDepthSurfacePlatform = 10064,
    kGfxCmd_SetColorSurfaceOption = 10065,
    kGfxCmd_SetDepthSurfaceOption = 10066,
    kGfxCmd_SetColorSurfaceClearParams = 10067,
    kGfxCmd_SetDepthSurfaceClearParams = 10068,
    kGfxCmd_ScaleRenderSurface = 10069,
    kGfxCmd_AttachSurfaceToTextureID = 10070,
    kGfxCmd_DestroyRenderSurfacePlatform = 10071,
    kGfxCmd_SetCurrentFrameData = 10072,
    kGfxCmd_DiscardContents = 10073,
    kGfxCmd_SetRenderTargets = 10074,
    kGfxCmd_ResolveColorSurface = 10075,
    kGfxCmd_ResolveDepthIntoTexture = 10076,
    kGfxCmd_SetBackBufferColorDepthSurface = 10077,
    kGfxCmd_SetSurfaceFlags = 10078,
    kGfxCmd_GenerateMips = 10079,
    kGfxCmd_RegisterNativeTexture = 10080,
    kGfxCmd_UnregisterNativeTexture = 10081,
    kGfxCmd_UploadTextureSubData2D = 10082,
    kGfxCmd_UploadTexture2D = 10083,
    kGfxCmd_UploadTextureCube = 10084,
    kGfxCmd_UploadTexture3D = 10085,
    kGfxCmd_UploadTexture2DArray = 10086,
    kGfxCmd_UploadTextureCubeArray = 10087,
    kGfxCmd_DeleteTexture = 10088,
    kGfxCmd_CreateSparseTexture = 10089,
    kGfxCmd_UploadSparseTextureTile = 10090,
    kGfxCmd_CopyTexture = 10091,
    kGfxCmd_CopyTextureElement = 10092,
    kGfxCmd_CopyTextureRegion = 10093,
    kGfxCmd_SubmitPendingCommands = 10094,
    kGfxCmd_BeginFrame = 10095,
    kGfxCmd_EndFrame = 10096,
    kGfxCmd_InvokeDeviceCallback = 10097,
    kGfxCmd_RequestPresent = 10098,
    kGfxCmd_InvokeRegisteredCallbacks = 10099,
    kGfxCmd_Flush = 10101,
    kGfxCmd_Finish = 10102,
    kGfxCmd_InsertCPUFence = 10103,
    kGfxCmd_ImmediateVertex = 10104,
    kGfxCmd_ImmediateNormal = 10105,
    kGfxCmd_ImmediateColor = 10106,
    kGfxCmd_ImmediateTexCoordAll = 10107,
    kGfxCmd_ImmediateTexCoord = 10108,
    kGfxCmd_ImmediateBegin = 10109,
    kGfxCmd_ImmediateEnd = 10110,
    kGfxCmd_ReadbackImage = 10111,
    kGfxCmd_ReadPixelsIntoImage = 10112,
    kGfxCmd_GrabIntoRenderSurface = 10113,
    kGfxCmd_ActivateContext = 10114,
    kGfxCmd_ResetFrameStats = 10115,
    kGfxCmd_BeginFrameStats = 10116,
    kGfxCmd_EndFrameStats = 10117,
    kGfxCmd_SaveFrameStats = 10118,
    kGfxCmd_RestoreFrameStats = 10119,
    kGfxCmd_SynchronizeFrameStats = 10120,
    kGfxCmd_SetGlobalDepthBias = 10121,
    kGfxCmd_SetWireframe = 10122,
    kGfxCmd_Quit = 10123,
    kGfxCmd_InitializeBuffer = 10124,
    kGfxCmd_DeleteBuffer = 10125,
    kGfxCmd_UpdateBuffer = 10126,
    kGfxCmd_EndBufferWrite = 10127,
    kGfxCmd_UpdateBufferRanges = 10128,
    kGfxCmd_DrawBufferBatch = 10129,
    kGfxCmd_DrawBuffers = 10131,
    kGfxCmd_DrawBuffersIndirect = 10132,
    kGfxCmd_DynVBOChunk = 10133,
    kGfxCmd_DynVBODrawChunk = 10134,
    kGfxCmd_DynVBOFreePooled = 10135,
    kGfxCmd_DisplayListCall = 10136,
    kGfxCmd_DisplayListEnd = 10137,
    kGfxCmd_AllocRenderSurface = 10147,
    kGfxCmd_CopyRenderSurfaceRecord = 10148,
    kGfxCmd_DeallocRenderSurface = 10149,
    kGfxCmd_ReleaseThreadOwnership = 10150,
    kGfxCmd_AcquireThreadOwnership = 10151,
    kGfxCmd_IssuePluginEvent = 10162,
    kGfxCmd_IssuePluginCustomTextureUpdate = 10163,
    kGfxCmd_IssuePluginEventAndData = 10164,
    kGfxCmd_IssuePluginEventWithCallback = 10165,
    kGfxCmd_InvokePluginRenderingCallback = 10166,
    kGfxCmd_SetComputeBufferData = 10167,
    kGfxCmd_GetComputeBufferData = 10168,
    kGfxCmd_SetComputeBufferCounterValue = 10169,
    kGfxCmd_CopyComputeBufferCount = 10170,
    kGfxCmd_CopyBuffer = 10171,
    kGfxCmd_CreateAsyncReadbackData = 10172,
    kGfxCmd_DeleteAsyncReadbackData = 10173,
    kGfxCmd_RequestAsyncReadback = 10174,
    kGfxCmd_UpdateAsyncReadbackData = 10175,
    kGfxCmd_SetRandomWriteTarget = 10176,
    kGfxCmd_SetRandomWriteTargetBuffer = 10177,
    kGfxCmd_ClearRandomWriteTargets = 10178,
    kGfxCmd_CreateComputeProgram = 10179,
    kGfxCmd_DestroyComputeProgram = 10180,
    kGfxCmd_ResolveComputeProgramResources = 10181,
    kGfxCmd_CreateComputeConstantBuffers = 10182,
    kGfxCmd_DestroyComputeConstantBuffers = 10183,
    kGfxCmd_UpdateComputeConstantBuffers = 10184,
    kGfxCmd_UpdateComputeResources = 10185,
    kGfxCmd_BindComputeResourceList = 10186,
    kGfxCmd_DispatchComputeProgram = 10187,
    kGfxCmd_DispatchComputeProgramIndirect = 10188,
    kGfxCmd_DrawProcedural = 10189,
    kGfxCmd_DrawProceduralIndirect = 10190,
    kGfxCmd_DrawProceduralIndexed = 10191,
    kGfxCmd_DrawProceduralIndexedIndirect = 10192,
    kGfxCmd_DestroyGpuProgram = 10194,
    kGfxCmd_BindVRFramebuffer = 10195,
    kGfxCmd_UnbindVRFramebuffer = 10196,
    kGfxCmd_SetSinglePassStereo = 10197,
    kGfxCmd_NotifyVRDevice = 10198,
    kGfxCmd_BeginRenderPass = 10199,
    kGfxCmd_NextSubPass = 10200,
    kGfxCmd_EndRenderPass = 10201,
    kGfxCmd_CreateGpuProgram = 10205,
    kGfxCmd_SetTextureName = 10206,
    kGfxCmd_SetRenderSurfaceName = 10207,
    kGfxCmd_SetBufferName = 10208,
    kGfxCmd_SetGpuProgramName = 10209,
    kGfxCmd_PrepareBackBuffersForFrame = 10210,
    kGfxCmd_ScheduleAsyncUpload = 10211,
    kGfxCmd_UploadTextureDataAsync = 10212,
    kGfxCmd_SetGpuSampleState = 10213,
    kGfxCmd_BeginGpuSample = 10214,
    kGfxCmd_EndGpuSample = 10215,
    kGfxCmdLast = 10215,
};

// Streamed data blocks travel in pieces of at most this many bytes.
inline constexpr uint32_t kGfxStreamChunkSize = 4096;

inline uint32_t RoundUpToMultiple(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// The slot alignment of a value: 8 for pointers, 64-bit values and records holding them,
// 4 for everything else (matrices are sixteen floats and need no more).
template<typename T>
struct GfxCommandSlot
{
    static constexpr uint32_t kAlignment = alignof(T) >= 8 && !std::is_same_v<T, Matrix4x4f> ? 8 : 4;
};

// Writes values into a stream in the command framing. The stream's write position is
// always a multiple of 4 between values.
class GfxCommandWriter
{
public:
    explicit GfxCommandWriter(ThreadedStreamBuffer& stream) : m_Stream(stream) {}

    // Reserves one slot of `size` bytes at `alignment` and returns where the value goes.
    void* ReserveSlot(uint32_t size, uint32_t alignment)
    {
        const uint32_t padding = (alignment - m_Stream.GetWritePosition() % alignment) % alignment;
        uint8_t* slot = static_cast<uint8_t*>(m_Stream.ReserveWrite(padding + RoundUpToMultiple(size, 4)));
        return slot + padding;
    }
    void WriteCommand(GfxCommand id) { Write<int32_t>(id); }
    template<typename T>
    void Write(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values travel in the stream");
        if constexpr (std::is_same_v<T, bool>)
        {
            const uint32_t word = value ? 1u : 0u;
            std::memcpy(ReserveSlot(4, 4), &word, 4);
        }
        else
            std::memcpy(ReserveSlot(sizeof(T), GfxCommandSlot<T>::kAlignment), &value, sizeof(T));
    }
    // An array of `count` values in one slot at the element's alignment.
    template<typename T>
    void WriteArray(const T* values, uint32_t count)
    {
        const uint32_t size = static_cast<uint32_t>(sizeof(T)) * count;
        void* slot = ReserveSlot(size, GfxCommandSlot<T>::kAlignment);
        if (size > 0)
            std::memcpy(slot, values, size);
    }
    // A data block: by reference, in place or streamed (see the top of this file).
    void WriteBufferData(const void* data, uint32_t size, bool byReference);
    void Submit() { m_Stream.PublishWrite(); }
    ThreadedStreamBuffer& GetStream() { return m_Stream; }

private:
    ThreadedStreamBuffer& m_Stream;
};

// Reads values back in the writer's order. A read-only stream that ends early (a
// truncated or malformed recording) marks the reader broken: every later read gives
// zeroed values and the run stops after the command.
class GfxCommandReader
{
public:
    explicit GfxCommandReader(ThreadedStreamBuffer& stream) : m_Stream(&stream) {}

    const void* ReserveSlot(uint32_t size, uint32_t alignment)
    {
        if (m_Broken)
            return nullptr;
        const uint32_t padding = (alignment - m_Stream->GetReadPosition() % alignment) % alignment;
        const uint8_t* slot = static_cast<const uint8_t*>(m_Stream->ReserveRead(padding + RoundUpToMultiple(size, 4)));
        if (slot == nullptr)
        {
            m_Broken = true;
            return nullptr;
        }
        return slot + padding;
    }
    template<typename T>
    T Read()
    {
        T value{};
        if constexpr (std::is_same_v<T, bool>)
        {
            uint32_t word = 0;
            if (const void* slot = ReserveSlot(4, 4))
                std::memcpy(&word, slot, 4);
            value = word != 0;
        }
        else if (const void* slot = ReserveSlot(sizeof(T), GfxCommandSlot<T>::kAlignment))
            std::memcpy(&value, slot, sizeof(T));
        return value;
    }
    // The array in place in the stream (null when broken); its alignment in memory is only
    // that of the slot, so callers copy elements that need more.
    template<typename T>
    const T* ReadArrayInPlace(uint32_t count)
    {
        return static_cast<const T*>(ReserveSlot(static_cast<uint32_t>(sizeof(T)) * count, GfxCommandSlot<T>::kAlignment));
    }
    bool IsBroken() const { return m_Broken; }
    void MarkBroken() { m_Broken = true; }
    void Release() { m_Stream->PublishRead(); }
    ThreadedStreamBuffer& GetStream() { return *m_Stream; }

private:
    ThreadedStreamBuffer* m_Stream;
    bool m_Broken = false;
};

// The in-place limit of a stream: blocks above it are streamed. The ring's is half its
// capacity; growable and read-only streams have none.
inline uint32_t GetInPlaceLimit(const ThreadedStreamBuffer& stream) { return static_cast<uint32_t>(stream.GetMaxChunk()); }
