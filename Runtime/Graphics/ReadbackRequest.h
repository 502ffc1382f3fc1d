#pragma once
// One asynchronous GPU readback: the checks a buffer or texture request must pass, the
// descriptor handed to the device, the destination storage (inline up to 64 bytes) and
// the request's status. Every live request is in one global list.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Memory/MemoryLabels.h"

class Texture;
struct GfxAsyncReadbackData;

// What a readback needs of a compute buffer.
struct ReadbackBufferSource
{
    ComputeBufferID bufferID = 0;
    uint32_t count = 0;
    uint32_t stride = 0;
};

enum ReadbackResourceKind : uint32_t
{
    kReadbackBuffer = 0,
    kReadbackTexture2D = 1,
    kReadbackTexture3D = 2,
    kReadbackCube = 3,
    kReadbackTexture2DArray = 4,
    kReadbackCubeArray = 5,
};

struct ReadbackDescriptor
{
    uint32_t resourceID = 0;
    void* destination = nullptr;
    uint32_t graphicsFormat = 0;  // 0 for buffers
    uint32_t kind = kReadbackBuffer;
    uint32_t x = 0, y = 0, z = 0;               // x: byte offset for buffers
    uint32_t width = 0, height = 0, depth = 0;  // width: bytes for buffers
    uint32_t mipLevel = 0;
};

inline constexpr int32_t kReadbackStatusDone = 0;
inline constexpr int32_t kReadbackStatusInProgress = 1;
inline constexpr int32_t kReadbackStatusInvalid = 0x7fffffff;

class ReadbackRequestData
{
public:
    ReadbackRequestData() = default;
    ~ReadbackRequestData() { Release(); }
    ReadbackRequestData(const ReadbackRequestData&) = delete;
    ReadbackRequestData& operator=(const ReadbackRequestData&) = delete;

    void Init(uint64_t capacity, bool temporary);
    void Release();
    int32_t GetStatus() const;
    int32_t Update(bool wait);
    int32_t RequestBuffer(const ReadbackBufferSource* buffer, uint32_t size, uint32_t offset);
    int32_t RequestBuffer(const ReadbackBufferSource* buffer);
    int32_t RequestTexture(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, TextureFormat format);

    void* GetData() { return m_Destination; }
    const ReadbackDescriptor& GetDescriptor() const { return m_Descriptor; }
    uint64_t GetLayerSize() const { return m_LayerSize; }
    uint64_t GetCapacity() const { return m_Capacity; }
    bool UsesInlineStorage() const { return m_Destination == m_Inline; }

    static ReadbackRequestData* GetFirstLiveRequest();
    ReadbackRequestData* GetNextLiveRequest() const { return m_Next; }

private:
    void Link();
    void Unlink();
    int32_t Issue(uint64_t size, uint32_t layers);

    ReadbackRequestData* m_Previous = nullptr;
    ReadbackRequestData* m_Next = nullptr;
    bool m_Linked = false;
    GfxAsyncReadbackData* m_Record = nullptr;
    ReadbackDescriptor m_Descriptor;
    void* m_Destination = nullptr;
    MemLabelId m_Label = kMemTempAlloc;
    uint64_t m_LayerSize = 0;
    uint64_t m_Capacity = 0;
    alignas(16) uint8_t m_Inline[64] = {};
};

// Bytes the request needs, or 0 with the error logged.
uint32_t CheckBufferReadback(const ReadbackBufferSource* buffer, uint32_t size, uint32_t offset);
uint32_t CheckTextureReadback(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, TextureFormat format);
bool ValidateReadbackDescriptor(const ReadbackDescriptor& descriptor, uint32_t width, uint32_t height, uint32_t depthOrImageCount, uint32_t mipCount);
TextureFormat GetReadbackTextureFormat(const Texture* texture);
