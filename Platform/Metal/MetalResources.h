#pragma once
// Metal resources kept in CPU memory: buffers and textures whose bytes really exist
// (contents, replaceRegion and getBytes move real data, checked against Metal's rules),
// heaps that buffers are placed in, and the immutable state objects (samplers,
// depth-stencil states, pipeline states, fences) built from their descriptors.
// Objects are reference counted through std::shared_ptr, as the platform counts them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Metal/MetalTypes.h"

class MTLHeap;

class MTLResource
{
public:
    virtual ~MTLResource() = default;
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    MTLStorageMode storageMode() const { return m_StorageMode; }
    MTLCPUCacheMode cpuCacheMode() const { return m_CacheMode; }
    MTLPurgeableState setPurgeableState(MTLPurgeableState state);
    MTLPurgeableState purgeableState() const { return m_Purgeable; }
    // The heap the resource was placed in, or null.
    std::shared_ptr<MTLHeap> heap() const { return m_Heap.lock(); }
    // Lets the heap hand the resource's memory to later resources.
    void makeAliasable();
    bool isAliasable() const { return m_Aliasable; }

protected:
    MTLResource(MTLStorageMode storage, MTLCPUCacheMode cacheMode) : m_StorageMode(storage), m_CacheMode(cacheMode) {}
    friend class MTLHeap;

    std::string m_Label;
    MTLStorageMode m_StorageMode;
    MTLCPUCacheMode m_CacheMode;
    MTLPurgeableState m_Purgeable = MTLPurgeableStateNonVolatile;
    std::weak_ptr<MTLHeap> m_Heap;
    uint64_t m_HeapBytes = 0;
    bool m_Aliasable = false;
};

class MTLBuffer : public MTLResource
{
public:
    MTLBuffer(uint64_t length, MTLResourceOptions options);
    ~MTLBuffer() override;
    uint64_t length() const { return m_Bytes.size(); }
    // The CPU address of the bytes; null for private storage, which the CPU cannot reach.
    void* contents();
    // The bytes whatever the storage mode (the GPU side of the stand-in and tests).
    uint8_t* GpuBytes() { return m_Bytes.data(); }
    const uint8_t* GpuBytes() const { return m_Bytes.data(); }

private:
    std::vector<uint8_t> m_Bytes;
};
typedef std::shared_ptr<MTLBuffer> MTLBufferRef;

struct MTLTextureDescriptor
{
    MTLTextureType textureType = MTLTextureType2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatRGBA8Unorm;
    uint32_t width = 1, height = 1, depth = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t sampleCount = 1;
    uint32_t arrayLength = 1;
    MTLTextureUsage usage = MTLTextureUsageShaderRead;
    MTLStorageMode storageMode = MTLStorageModeShared;
    MTLCPUCacheMode cpuCacheMode = MTLCPUCacheModeDefaultCache;
};

// The largest width or height of a 2D texture.
inline constexpr uint32_t kMTLMaxTextureDimension2D = 16384;

// A descriptor Metal accepts: sizes, counts and the type's constraints (a cube is square
// with one depth, a multisample texture has one level, ...). The reason when it does not.
bool MTLCheckTextureDescriptor(const MTLTextureDescriptor& descriptor, std::string* reason);

class MTLTexture : public MTLResource, public std::enable_shared_from_this<MTLTexture>
{
public:
    // The descriptor must pass MTLCheckTextureDescriptor (the device checks it).
    explicit MTLTexture(const MTLTextureDescriptor& descriptor);
    const MTLTextureDescriptor& descriptor() const { return m_Descriptor; }
    MTLTextureType textureType() const { return m_Descriptor.textureType; }
    MTLPixelFormat pixelFormat() const { return m_Descriptor.pixelFormat; }
    uint32_t sampleCount() const { return m_Descriptor.sampleCount; }
    uint32_t width() const { return m_Descriptor.width; }
    uint32_t height() const { return m_Descriptor.height; }
    uint32_t depth() const { return m_Descriptor.depth; }
    uint32_t mipmapLevelCount() const { return m_Descriptor.mipmapLevelCount; }
    uint32_t arrayLength() const { return m_Descriptor.arrayLength; }
    MTLTextureUsage usage() const { return m_Descriptor.usage; }
    // Array length times six for cubes.
    uint32_t SliceCount() const;
    // The texture this one is a view of, or null.
    const std::shared_ptr<MTLTexture>& parentTexture() const { return m_Parent; }
    // Drawables of a layer that is framebuffer-only can be rendered to, never read.
    bool isFramebufferOnly() const { return m_FramebufferOnly; }
    void SetFramebufferOnly(bool framebufferOnly) { m_FramebufferOnly = framebufferOnly; }

    // Copies CPU bytes into a region of one level and slice. Checked first (storage mode,
    // level, slice, region, block alignment, row and image pitches); a broken rule is
    // recorded and nothing is copied. PVRTC data takes bytes-per-row and -image 0.
    void replaceRegion(const MTLRegion& region, uint32_t level, uint32_t slice, const void* bytes, uint32_t bytesPerRow, uint32_t bytesPerImage);
    void replaceRegion(const MTLRegion& region, uint32_t level, const void* bytes, uint32_t bytesPerRow);
    // The reverse copy, with the same checks.
    void getBytes(void* bytes, uint32_t bytesPerRow, uint32_t bytesPerImage, const MTLRegion& region, uint32_t level, uint32_t slice) const;
    void getBytes(void* bytes, uint32_t bytesPerRow, const MTLRegion& region, uint32_t level) const;

    // Views share the texture's bytes. Formats must have the same layout and, unless
    // only sRGB differs, the texture must allow pixel format views.
    std::shared_ptr<MTLTexture> newTextureViewWithPixelFormat(MTLPixelFormat format);
    std::shared_ptr<MTLTexture> newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, MTLRange levels, MTLRange slices);

    // The GPU side of the stand-in: the bytes of one level and slice (a 3D level holds all
    // its depth images), created zero-filled on first use; null for memoryless textures.
    // Multisample textures keep one value per pixel: nothing draws, so every sample of a
    // pixel is alike.
    uint8_t* LevelBytes(uint32_t level, uint32_t slice);
    const uint8_t* LevelBytes(uint32_t level, uint32_t slice) const;
    // Size of one level (at least 1 in each dimension) and its bytes per row of texel blocks.
    MTLSize LevelSize(uint32_t level) const;
    uint32_t LevelRowBytes(uint32_t level) const;
    uint32_t LevelRows(uint32_t level) const;
    size_t LevelByteCount(uint32_t level) const;
    // Checks that a region lies inside a level and, for block formats, on block bounds.
    bool CheckRegion(const MTLRegion& region, uint32_t level, uint32_t slice, const char* operation) const;

private:
    struct Storage
    {
        std::mutex mutex;
        std::vector<std::vector<uint8_t>> images;  // slice-major: slice * levels + level
    };
    bool CheckCpuCopy(const MTLRegion& region, uint32_t level, uint32_t slice, uint32_t bytesPerRow, uint32_t bytesPerImage, const void* bytes, const char* operation) const;
    void CopyRegion(const MTLRegion& region, uint32_t level, uint32_t slice, uint8_t* cpu, uint32_t bytesPerRow, uint32_t bytesPerImage, bool toTexture) const;

    MTLTextureDescriptor m_Descriptor;
    std::shared_ptr<MTLTexture> m_Parent;
    bool m_FramebufferOnly = false;
    std::shared_ptr<Storage> m_Storage;
    uint32_t m_LevelBase = 0, m_SliceBase = 0;
    uint32_t m_StorageLevels = 1;
};
typedef std::shared_ptr<MTLTexture> MTLTextureRef;

struct MTLHeapDescriptor
{
    uint64_t size = 0;
    MTLStorageMode storageMode = MTLStorageModePrivate;
    MTLCPUCacheMode cpuCacheMode = MTLCPUCacheModeDefaultCache;
};

// Buffers placed in a heap take its bytes until they are made aliasable or destroyed.
class MTLHeap : public std::enable_shared_from_this<MTLHeap>
{
public:
    explicit MTLHeap(const MTLHeapDescriptor& descriptor) : m_Descriptor(descriptor) {}
    uint64_t size() const { return m_Descriptor.size; }
    MTLStorageMode storageMode() const { return m_Descriptor.storageMode; }
    uint64_t usedSize() const { return m_Used.load(); }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    MTLPurgeableState setPurgeableState(MTLPurgeableState state);
    MTLPurgeableState purgeableState() const { return m_Purgeable; }
    // Null when the heap has no room or the options ask for another storage mode.
    MTLBufferRef newBufferWithLength(uint64_t length, MTLResourceOptions options);
    // Placement size of a buffer (whole 256-byte units).
    static MTLSizeAndAlign SizeAndAlign(uint64_t length);

private:
    friend class MTLResource;
    friend class MTLBuffer;
    void Release(uint64_t bytes) { m_Used.fetch_sub(bytes); }

    MTLHeapDescriptor m_Descriptor;
    std::string m_Label;
    MTLPurgeableState m_Purgeable = MTLPurgeableStateNonVolatile;
    std::atomic<uint64_t> m_Used{0};
};
typedef std::shared_ptr<MTLHeap> MTLHeapRef;

struct MTLSamplerDescriptor
{
    MTLSamplerMinMagFilter minFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMinMagFilter magFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMipFilter mipFilter = MTLSamplerMipFilterNotMipmapped;
    uint32_t maxAnisotropy = 1;
    MTLSamplerAddressMode sAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode tAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode rAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLCompareFunction compareFunction = MTLCompareFunctionNever;
    std::string label;
};

class MTLSamplerState
{
public:
    explicit MTLSamplerState(const MTLSamplerDescriptor& descriptor) : m_Descriptor(descriptor) {}
    const MTLSamplerDescriptor& descriptor() const { return m_Descriptor; }
    const std::string& label() const { return m_Descriptor.label; }

private:
    MTLSamplerDescriptor m_Descriptor;
};
typedef std::shared_ptr<MTLSamplerState> MTLSamplerStateRef;

struct MTLStencilDescriptor
{
    MTLCompareFunction stencilCompareFunction = MTLCompareFunctionAlways;
    MTLStencilOperation stencilFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthStencilPassOperation = MTLStencilOperationKeep;
    uint32_t readMask = 0xFF, writeMask = 0xFF;
};

struct MTLDepthStencilDescriptor
{
    MTLCompareFunction depthCompareFunction = MTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    // Unset faces leave stencil testing off for them.
    std::shared_ptr<MTLStencilDescriptor> frontFaceStencil;
    std::shared_ptr<MTLStencilDescriptor> backFaceStencil;
    std::string label;
};

class MTLDepthStencilState
{
public:
    explicit MTLDepthStencilState(const MTLDepthStencilDescriptor& descriptor) : m_Descriptor(descriptor) {}
    const MTLDepthStencilDescriptor& descriptor() const { return m_Descriptor; }
    const std::string& label() const { return m_Descriptor.label; }

private:
    MTLDepthStencilDescriptor m_Descriptor;
};
typedef std::shared_ptr<MTLDepthStencilState> MTLDepthStencilStateRef;

// What a draw is checked against: the formats and sample count the pipeline was made for.
// Shader functions are not part of the stand-in.
enum MTLBlendFactor : uint32_t
{
    MTLBlendFactorZero = 0,
    MTLBlendFactorOne = 1,
    MTLBlendFactorSourceColor = 2,
    MTLBlendFactorOneMinusSourceColor = 3,
    MTLBlendFactorSourceAlpha = 4,
    MTLBlendFactorOneMinusSourceAlpha = 5,
    MTLBlendFactorDestinationColor = 6,
    MTLBlendFactorOneMinusDestinationColor = 7,
    MTLBlendFactorDestinationAlpha = 8,
    MTLBlendFactorOneMinusDestinationAlpha = 9,
    MTLBlendFactorSourceAlphaSaturated = 10,
};

enum MTLBlendOperation : uint32_t
{
    MTLBlendOperationAdd = 0,
    MTLBlendOperationSubtract = 1,
    MTLBlendOperationReverseSubtract = 2,
    MTLBlendOperationMin = 3,
    MTLBlendOperationMax = 4,
};

enum MTLVertexStepFunction : uint32_t
{
    MTLVertexStepFunctionConstant = 0,
    MTLVertexStepFunctionPerVertex = 1,
    MTLVertexStepFunctionPerInstance = 2,
    MTLVertexStepFunctionPerPatch = 3,
    MTLVertexStepFunctionPerPatchControlPoint = 4,
};

// The pixel format of attachment i is the descriptor's colorPixelFormats[i].
struct MTLRenderPipelineColorAttachmentDescriptor
{
    bool blendingEnabled = false;
    MTLBlendFactor sourceRGBBlendFactor = MTLBlendFactorOne, destinationRGBBlendFactor = MTLBlendFactorZero;
    MTLBlendFactor sourceAlphaBlendFactor = MTLBlendFactorOne, destinationAlphaBlendFactor = MTLBlendFactorZero;
    MTLBlendOperation rgbBlendOperation = MTLBlendOperationAdd, alphaBlendOperation = MTLBlendOperationAdd;
    uint32_t writeMask = 15;
};

struct MTLVertexBufferLayoutDescriptor
{
    bool set = false;
    uint32_t stride = 0;
    MTLVertexStepFunction stepFunction = MTLVertexStepFunctionPerVertex;
    uint32_t stepRate = 1;
};

struct MTLVertexAttributeDescriptor
{
    bool set = false;
    MTLVertexFormat format = MTLVertexFormatInvalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};

struct MTLVertexDescriptor
{
    MTLVertexAttributeDescriptor attributes[31];
    MTLVertexBufferLayoutDescriptor layouts[31];
};

class MTLFunction;

struct MTLRenderPipelineDescriptor
{
    MTLPixelFormat colorPixelFormats[8] = {};
    MTLRenderPipelineColorAttachmentDescriptor colorAttachments[8];
    MTLPixelFormat depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    uint32_t sampleCount = 1;
    bool alphaToCoverageEnabled = false;
    std::shared_ptr<MTLFunction> vertexFunction, fragmentFunction;
    MTLVertexDescriptor vertexDescriptor;
    uint32_t maxTessellationFactor = 16;
    uint32_t tessellationPartitionMode = 0;
    uint32_t tessellationOutputWindingOrder = 0;
    uint32_t tessellationFactorStepFunction = 0;
    bool tessellationFactorScaleEnabled = false;
    std::string label;
};

class MTLRenderPipelineState
{
public:
    explicit MTLRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor) : m_Descriptor(descriptor) {}
    const MTLRenderPipelineDescriptor& descriptor() const { return m_Descriptor; }
    const std::string& label() const { return m_Descriptor.label; }

private:
    MTLRenderPipelineDescriptor m_Descriptor;
};
typedef std::shared_ptr<MTLRenderPipelineState> MTLRenderPipelineStateRef;

enum MTLStepFunction : uint32_t
{
    MTLStepFunctionConstant = 0,
    MTLStepFunctionPerVertex = 1,
    MTLStepFunctionPerInstance = 2,
    MTLStepFunctionPerPatch = 3,
    MTLStepFunctionPerPatchControlPoint = 4,
    MTLStepFunctionThreadPositionInGridX = 5,
    MTLStepFunctionThreadPositionInGridY = 6,
    MTLStepFunctionThreadPositionInGridXIndexed = 7,
    MTLStepFunctionThreadPositionInGridYIndexed = 8,
};

// Stage input of a compute kernel: attributes read from buffers by thread position.
struct MTLAttributeDescriptor
{
    bool set = false;
    MTLVertexFormat format = MTLVertexFormatInvalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};
struct MTLBufferLayoutDescriptor
{
    bool set = false;
    uint32_t stride = 0;
    MTLStepFunction stepFunction = MTLStepFunctionPerVertex;
    uint32_t stepRate = 1;
};
struct MTLStageInputOutputDescriptor
{
    MTLAttributeDescriptor attributes[31];
    MTLBufferLayoutDescriptor layouts[31];
    MTLIndexType indexType = MTLIndexTypeUInt16;
    uint32_t indexBufferIndex = 0;
};

struct MTLComputePipelineDescriptor
{
    // When set, a kernel function (checked at creation).
    std::shared_ptr<MTLFunction> function;
    std::string functionName;
    uint32_t maxTotalThreadsPerThreadgroup = 512;
    std::string label;
    // Checked at creation: every attribute's buffer has a layout.
    bool hasStageInput = false;
    MTLStageInputOutputDescriptor stageInputDescriptor;
};

class MTLComputePipelineState
{
public:
    explicit MTLComputePipelineState(const MTLComputePipelineDescriptor& descriptor) : m_Descriptor(descriptor) {}
    const MTLComputePipelineDescriptor& descriptor() const { return m_Descriptor; }
    uint32_t maxTotalThreadsPerThreadgroup() const { return m_Descriptor.maxTotalThreadsPerThreadgroup; }

private:
    MTLComputePipelineDescriptor m_Descriptor;
};
typedef std::shared_ptr<MTLComputePipelineState> MTLComputePipelineStateRef;

class MTLFence
{
public:
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }

private:
    std::string m_Label;
};
typedef std::shared_ptr<MTLFence> MTLFenceRef;
