#pragma once
// Textures of the Metal device: the record of each texture id (its MTLTexture, a secondary
// texture that copies and reads use instead, and its sampler description), uploads of
// every dimension, rectangle updates, registration of textures made elsewhere, deletion,
// handing textures out to native code while keeping the handed-out object up to date,
// and the per-stage texture and sampler bindings applied to encoders in ranges.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MetalCommandState;
struct MetalCaps;

// The six bytes samplers are made from; all of them take part in the cache key.
struct MetalSamplerDescription
{
    uint8_t filterMode = 0;  // 0 point, 1 bilinear, 2 trilinear
    uint8_t wrapU = 0, wrapV = 0, wrapW = 0;  // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    uint8_t anisotropy = 0;  // 0 off
    uint8_t flags = 0;       // bit 0: the texture has mip maps
    bool operator<(const MetalSamplerDescription& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
    bool operator==(const MetalSamplerDescription& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};
static_assert(sizeof(MetalSamplerDescription) == 6, "six bytes");

// A sampler described by the packed word that shaders name their own samplers with
// (filter in bits 0-1, wrap U, V and W in bits 2-3, 4-5 and 6-7); no anisotropy.
MetalSamplerDescription MetalSamplerDescriptionFromWord(uint32_t word);

struct MetalTextureRecord
{
    MTLTextureRef texture;
    MTLTextureRef secondary;
    MetalSamplerDescription sampler;
    bool handedOut = false;  // given to native code through GetNativeTexturePointer
};

// Records of texture ids come from blocks of 255; a block keeps its free records in a
// chain of indices.
class MetalTextureRecordPool
{
public:
    ~MetalTextureRecordPool();
    MetalTextureRecord* Allocate();
    void Free(MetalTextureRecord* record);
    size_t GetBlockCount() const { return m_Blocks.size(); }

    static constexpr int kRecordsPerBlock = 255;

private:
    struct Block
    {
        MetalTextureRecord records[kRecordsPerBlock];
        uint8_t nextFree[kRecordsPerBlock];
        uint8_t firstFree = 0;
        uint8_t freeCount = kRecordsPerBlock;
    };
    MetalTextureRecordPool::Block* NewBlock();
    std::vector<Block*> m_Blocks;
    Block* m_Current = nullptr;
};

// Stages of the bindings.
enum MetalShaderStage
{
    kMetalStageCompute = 0,
    kMetalStageVertex = 1,
    kMetalStageFragment = 2,
};

class MetalTextureState
{
public:
    MetalTextureState(MTLDevice& device, const MetalCaps& caps);
    ~MetalTextureState();
    MetalTextureState(const MetalTextureState&) = delete;
    MetalTextureState& operator=(const MetalTextureState&) = delete;

    // Records of texture ids (null for none; ids above 0xFFFFF give the table's message).
    MetalTextureRecord* GetRecord(TextureID id) const;

    // Makes a new texture for the id and fills it. Dimension 2 with width or height 0
    // does nothing. Sizes, mip counts and the data's extent are checked before any copy:
    // `dataSize` is the bytes the caller has at `data`.
    void UploadTexture(TextureID id, TextureDimension dimension, TextureFormat format, const uint8_t* data, size_t dataSize, size_t sliceStride, int width,
        int height, int depthOrCount, int mipCount, bool sRGB);
    // Replaces a rectangle of mip level 0 with the caller's bytes (rows of width x bytes
    // per pixel). Ids without a record are ignored.
    void UpdateTextureRegion(TextureID id, const uint8_t* data, int x, int y, int width, int height, TextureFormat format);
    void DeleteTexture(TextureID id);
    void RegisterTexture(TextureID id, const MTLTextureRef& texture);
    void SetSecondaryTexture(TextureID id, const MTLTextureRef& texture);
    void SetSamplerParams(TextureID id, const GfxTextureSamplerSettings& settings);
    // The texture handed to native code; later uploads of the same shape are copied into it.
    MTLTextureRef GetNativeTexturePointer(TextureID id);
    // After each render encoder: copies new contents into handed-out textures.
    void FlushPendingCopies(MetalCommandState& commands);
    size_t GetPendingCopyCount() const { return m_PendingCopies.size(); }
    static void FlushPendingCopiesHook(MetalCommandState& commands, void* state) { static_cast<MetalTextureState*>(state)->FlushPendingCopies(commands); }

    // The 4 x 4 transparent default texture bound for ids without a record.
    const MetalTextureRecord& GetDefaultTextureRecord();

    // Bindings. Returns false when nothing was bound (id 0 without a record).
    bool SetTexture(int stage, int textureSlot, int samplerSlot, int mipLevel, TextureID id);
    // A sampler of its own at a slot, with no texture behind it.
    void SetSampler(int stage, int samplerSlot, const MetalSamplerDescription& description);
    void ApplyStage(int stage, int encoderKind, MTLRenderCommandEncoder* render, MTLComputeCommandEncoder* compute, bool allTime);
    void ApplyRenderStages(MTLRenderCommandEncoder& encoder);
    void ApplyComputeStage(MTLComputeCommandEncoder& encoder, int stage);
    void ResetStages(int first, int last);
    MTLSamplerStateRef GetSamplerState(const MetalSamplerDescription& description);
    void ClearSamplerCache() { m_Samplers.clear(); }
    size_t GetSamplerCacheSize() const { return m_Samplers.size(); }
    const MTLTextureRef& GetBoundTexture(int stage, int slot) const { return m_Textures[stage][slot]; }

    static constexpr int kTextureSlots = 64;
    static constexpr int kSamplerSlots = 32;

private:
    struct Range
    {
        int32_t allLowest = -1, recentLowest = -1, allHighest = 0, recentHighest = 0;
        void Add(int slot);
        void ClearRecent() { recentLowest = -1, recentHighest = 0; }
    };
    struct PendingCopy
    {
        MTLTextureRef texture;
        TextureID id;
    };
    MetalTextureRecord* NewRecord(TextureID id, const MTLTextureRef& texture);
    void ForgetHandedOut(TextureID id);

    MTLDevice& m_Device;
    const MetalCaps& m_Caps;
    MetalTextureRecordPool m_Pool;
    std::map<MetalSamplerDescription, MTLSamplerStateRef> m_Samplers;
    MTLTextureRef m_Textures[3][kTextureSlots];
    Range m_TextureRanges[3];
    MTLSamplerStateRef m_BoundSamplers[3][kSamplerSlots];
    MetalSamplerDescription m_SamplerKeys[3][kSamplerSlots];
    Range m_SamplerRanges[3];
    MetalTextureRecord m_DefaultRecord;
    std::vector<PendingCopy> m_PendingCopies;
};

// The textures handed to native code, by id; lookups take no lock.
MTLTextureRef FindMetalNativeTexture(TextureID id);
size_t GetMetalNativeTextureCount();
// Empties the map (shut-down and tests).
void ResetMetalNativeTextureMap();

// The two textures of a texture copy: the records' secondary textures when set, else their
// textures. When the formats differ and the destination is not a render colour format
// (or a view is forced), the destination becomes a view in the source's format; when it
// is one, sameFormat is cleared and the caller converts by drawing.
struct MetalTextureCopyPair
{
    MetalTextureCopyPair(const MetalTextureState& state, const MetalCaps& caps, TextureID source, TextureID destination, bool forceView);
    MTLTextureRef source, destination;
    uint32_t sliceCount = 0, levelCount = 0, blockSize = 1;
    bool sameFormat = true;
};
