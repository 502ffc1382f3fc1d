#pragma once
// GfxDeviceGLES: the engine's graphics device on OpenGL ES 2.0, 3.0 and 3.1 (and the
// desktop core levels through the same code). Every GL call goes through the device's
// ApiLayerGLES; fixed-function state is cached as device state objects and applied
// lazily; render targets live in the framebuffer manager of the current native context;
// textures are records of the resource table; buffers are BufferGLES objects whose bytes
// come from the GLES buffer pool. Compute work keeps GPU writes and later reads ordered
// through the barrier tracker of GLESDeviceState.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/RenderPassGLES.h"
#include "Runtime/Utilities/dynamic_array.h"

class ContextMapGLES;
class DataBufferGLES;
class GlslGpuProgramGLES;
class TransformFeedbackSkinningGLES;

// The context level each renderer id asks for, and the level a shell's selected API
// (2 ES 2, 3 ES 3, 4 Metal, 5) turns an ES 3 request into.
GLContextLevel RequestedContextLevelOfRenderer(int renderer);
GLContextLevel ContextLevelOfSelectedAPI(int api, GLContextLevel requested);
// The renderer id Init sets for a level (unchanged for levels outside 1-12).
int RendererOfContextLevel(GLContextLevel level, int current);
// " <OpenGL ES 3.0>" and the like; the clamped table adds " (no extensions)".
const char* GetContextLevelName(int level, bool clamped);
// The graphics format a colour render surface of a render texture format gets (0-28; 0
// for others): the sRGB column when asked and present, else the linear one.
GraphicsFormat GraphicsFormatOfRenderTextureFormatGLES(int renderTextureFormat, bool srgb);
// Primitives a draw of n indices or vertices makes.
uint32_t CountPrimitivesGLES(int topology, uint32_t n);

// The GL part of a render surface record: the engine's record, then what the framebuffer
// code reads.
struct RenderSurfaceRecordGLES : RenderSurfaceBase
{
    RenderSurfaceGLES gl;
};

// The vertex declaration: the engine's base and a copy of the layout it was made from.
class VertexDeclarationGLES final : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsInfo& channels) : VertexDeclaration(channels), layout(channels) {}
    VertexChannelsInfo layout;
};

class VertexDeclarationCacheGLES final : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override;
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
    void ReleaseAll();

private:
    std::vector<VertexDeclarationGLES*> m_Declarations;
};

class GfxDeviceGLES;

// The device's single-pass stereo operations, on their own object because two of them
// share their names with the device's viewport and scissor slots but must not record
// the rectangle as the device's own.
class StereoImplGLES final : public ISinglePassStereoImpl
{
public:
    explicit StereoImplGLES(GfxDeviceGLES& device) : m_Device(device) {}
    void SetViewport(const RectInt& rect) override;
    void EnableScissor() override;
    void SetScissorRect(const RectInt& rect) override;
    void BindStereoConstantBuffers(int eye, bool skipShared) override;
    void CreateStereoConstantBuffer(int index, int nameId, int size, const void* contents) override;
    void UploadStereoConstantBuffer(int index, const void* contents) override;
    void UpdateStereoConstantMatrix(int index, int byteOffset, const float* matrix) override;
    void UpdateStereoConstantVector(int index, int byteOffset, const float* vector) override;
    void DrawStereo(const StereoDrawArgs& args, bool doubleInstances) override;

private:
    void UpdateStereoConstants(int index, int byteOffset, const void* data, uint32_t size);

    GfxDeviceGLES& m_Device;
    // The constant-buffer index of each stereo table entry; -1 until it is created.
    int m_ConstantBuffers[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

class GfxDeviceGLES final : public GfxThreadableDevice, public BufferOwnerGLES, public RenderPassDeviceGLES
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    bool Init(GLContextLevel level);

    // Lifetime, hooks and frames.
    void InvalidateState() override;
    void BeforePluginRendering() override;
    void AfterPluginRendering() override;
    int GetGLESLevel() const override;
    void BlendBarrier() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool HandleInvalidState() override;
    void Flush() override;
    void Finish() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void BorrowRenderContext() override;
    void ReturnRenderContext() override;
    void ActivateContext(void* context) override;

    // Render state.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    void SetUserFlipWinding(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetObjectFlipWinding(bool enable) override;

    // Transforms and stereo.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void LinkConstantBufferPair(int leftNameId, int rightNameId, int sharedNameId, int size) override;
    StereoImplGLES& GetStereoImpl() { return m_StereoImpl; }

    // Viewport, scissor and targets.
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& handle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    size_t GetRenderSurfaceRecordSize(bool colorSurface) const override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceRecord(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    // A copied surface got a new texture id: both ids name the one GL texture.
    void AttachSurfaceToTextureID(RenderSurfaceBase* surface, TextureID previousTexture) override;
    TextureID EnsureSurfaceTextureID(RenderSurfaceBase* surface) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY) override;
    // A compute buffer's range, or a texture level's region through a framebuffer of its
    // own, is read at once, so the request is done (or failed) when it is made; volumes
    // are the base's.
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request) override;
    bool ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height) override;
    void GrabIntoRenderSurface(RenderSurfaceHandle surface, int x, int y, int width, int height) override;

    // Textures.
    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, const GfxTextureSamplerSettings& settings) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, GraphicsFormat format) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, GraphicsFormat format, int mipCount) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int dataPitch) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void GenerateMips(TextureID texture) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra, TextureID destination, int destinationElement, int destinationMip, int destinationExtra) override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y, int width, int height, TextureID destination, int destinationElement, int destinationMip, int destinationExtra, int destinationX, int destinationY) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    // A plug-in fills a texture: see PluginTextureUpdate.h.
    void IssuePluginCustomTextureUpdate(const GfxPluginCustomTextureUpdateParams& params) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;

    // Buffers.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;

    // Programs, parameters and draws.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShadersThreadable(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties) override;
    void SetShadersThreadablePacked(const GfxShaderProgramSet& programs, const uint8_t* const* packedValues, const uint32_t* packedSizes) override;
    bool IsShaderStageActive(int shaderStage) const override;
    void DestroySubProgram(SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, GfxPrimitiveType topology, VertexDeclaration* vertexDeclaration, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset) override;
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int indexCount, int instanceCount) override;
    void BeforeDrawCall() override;
    void AfterDrawCall() override;

    // Binds a GLSL program with the parameter values packed for it (the threadable path
    // of a pass), the way the shader runtime hands them over.
    void BindGlslProgram(GlslGpuProgramGLES* program, const uint8_t* packedValues);
    // Writes packed values into the bound program (loose values and constant buffers).
    void ApplyPackedValues(const uint8_t* packedValues);
    // The instancing array size given with the constant-buffer bindings.
    void SetInstancingArraySize(uint32_t size) { m_InstancingArraySize = size; }

    // GPU skinning.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int boneCount) override;
    void SkinOnGPU(const GPUSkinningInfo& info, bool lastThisFrame) override;
    TransformFeedbackSkinningGLES& GetSkinning();

    // Compute.
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void SetRandomWriteTarget(int index, TextureID texture, int mipLevel) override;
    void SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize, const char* label) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelRecord& kernel, bool& resourcesResolved) override;
    void BindComputeResourceList(const ComputeResourceList& resources) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* outHandles) override;
    void DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles) override;
    void SetComputeUniformParam(ComputeProgramHandle program, const ComputeProgramParameter& parameter, size_t byteSize, const void* data) override;
    void UpdateComputeConstantBuffers(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask, size_t totalSize, const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints) override;
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, GfxBuffer* arguments, uint32_t byteOffset) override;
    // Binds a compute buffer for a program: bind point word (bit 31 sampled buffer
    // texture, bit 30 image, 0x7FFFFFFF no binding), counter word (binding low, byte
    // offset high), whether the GPU reads it this frame and whether it writes it.
    void BindComputeBuffer(GfxBuffer* buffer, uint32_t bindPointWord, uint64_t counterWord, bool markUsed, bool written);
    // Binds a texture as a write image of a unit.
    void BindImageTexture(TextureID texture, int unit, int mip);
    // Binds a texture for a compute program on a unit.
    void BindComputeTexture(TextureID texture, int unit, int dimension, int32_t samplerWord);

    // BufferOwnerGLES.
    void RegisterComputeBuffer(ComputeBufferID id, BufferGLES* buffer) override;
    void UnregisterComputeBuffer(ComputeBufferID id) override;
    void ReleaseComputeBinding(int slot, BufferGLES* buffer) override;

    // RenderPassDeviceGLES: the clear of the bound targets.
    void ClearTargets(ApiLayerGLES& api, uint32_t clearFlags, const float color[4], int stencil, float depth, int colorCount) override;
    // Render textures with automatic mipmaps get them once a pass has rendered into them.
    void ProcessSurfacesAwaitingUpdate() override { ProcessPendingMipmaps(); }
    void AddSurfaceAwaitingUpdate(RenderSurfaceGLES* surface) override;
    void RemoveSurfaceAwaitingUpdate(RenderSurfaceGLES* surface) override;

    ApiLayerGLES& GetApi() { return m_Api; }
    GLESDeviceState& GetState() { return m_State; }
    FramebufferManagerGLES* GetFramebufferManager() const;
    ConstantBufferSetGLES& GetConstantBuffers() { return m_ConstantBuffers; }
    GlslGpuProgramGLES* GetCurrentProgram() const { return m_CurrentProgram; }
    uint32_t GetPropertyStamp() const { return m_PropertyStamp; }
    BufferGLES* FindComputeBuffer(ComputeBufferID id) const;
    GLESTextureRecord* FindTextureRecord(TextureID texture) const;
    GLESTextureRecord* GetOrCreateTextureRecord(TextureID texture);

    // Draws each range (the stereo block calls it once, once per eye, or once with doubled
    // instances).
    void DrawSubmeshes(GfxBuffer* indexBuffer, uint32_t indexSize, const DrawBuffersRange* ranges, int rangeCount, VertexDeclarationGLES* declaration,
        const VertexStreamSource* streams, int streamCount, uint32_t maxVertexCount, bool instancedStereo);
    // Points the vertex attributes of the mask's channels at the streams.
    void SetupVertexAttributes(uint32_t channelMask, const VertexChannelsInfo& layout, const VertexStreamSource* streams, int streamCount, uint32_t baseVertex, uint32_t maxVertexCount);
    void ProcessPendingBarriers();
    void IssueBarrierIfNeeded(uint64_t writeSerial, int kind);

private:
    struct ComputeProgramGLES;

    void InitDeviceState();
    // After a lost context: forget every GL object the device kept (they died with the
    // context), have the engine reload its resources and re-establish all state.
    void ResetContextObjects();
    // Readies a framebuffer blit into a surface: the destination's barrier, the pending
    // pass applied; null without a framebuffer manager or framebuffer blits.
    FramebufferManagerGLES* PrepareSurfaceBlit(const GLESTextureRecord* destination);
    // A colour surface's format: the default colour format for the back buffer, 8 for a
    // surface without one.
    GraphicsFormat ColorSurfaceFormat(RenderSurfaceBase* surface) const;
    // Whether copying from the source into the destination needs an explicit resolve first.
    bool NeedsResolve(RenderSurfaceBase* source, RenderSurfaceBase* destination);
    // A one-sample copy of a (multisampled) source, null without framebuffer blits; the
    // copy is released with ReleaseTemporarySurface.
    RenderSurfaceHandle ResolveIntoTemporarySurface(RenderSurfaceBase* source);
    void ReleaseTemporarySurface(RenderSurfaceHandle& surface);
    void UpdateSRGBWrite();
    void ProcessPendingMipmaps();
    void ApplyBlendState(const DeviceBlendState* state, int colorCount);
    void ApplyDepthState(const DeviceDepthState* state);
    void ApplyFrontFace();
    void FlushBeforeFirstUpload();
    void WarnOnGeometryTopology(int topology);
    void UploadBuiltinMatrices();
    GLESTextureRecord* PrepareTextureUpload(TextureID texture, GLenum target);
    void UploadTextureLevels(GLESTextureRecord& record, GraphicsFormat format, const uint8_t* data, size_t dataSize, size_t sliceStride,
        int width, int height, int depth, int mipCount);
    bool CheckCopyTextureCompatible(const GLESTextureRecord* source, const GLESTextureRecord* destination);
    bool ReadTextureRegion(const AsyncReadbackRequest& request);
    bool ReadBufferRange(const AsyncReadbackRequest& request);
    void AcquireOrKeepStorage(BufferGLES& buffer, uint64_t size);
    RenderTargetDescGLES MakeTargetDesc(const RenderTargetSetup& setup) const;
    void ReleaseTextureRecord(uint32_t id, GLESTextureRecord* record, bool deleteGLTexture);

    ContextMapGLES* m_Contexts = nullptr;
    StereoImplGLES m_StereoImpl{*this};
    ApiLayerGLES m_Api;
    GLESDeviceState m_State;
    ConstantBufferSetGLES m_ConstantBuffers;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    GlslGpuProgramGLES* m_CurrentProgram = nullptr;
    const GpuProgramParamSet* m_CurrentParameters = nullptr;
    uint32_t m_PropertyStamp = 1;
    uint32_t m_InstancingArraySize = 0;
    dynamic_array<uint8_t> m_PackedValues; // reused by every pass application
    dynamic_array<uint8_t> m_SheetPackedValues; // reused by every draw's own values
    bool m_FlushedThisFrame = false;

    // Render targets as the engine set them (the manager keeps the GL side).
    RenderTargetSetup m_ActiveTargets;
    bool m_HasActiveTargets = false;

    // Compute.
    std::map<ComputeBufferID, BufferGLES*> m_ComputeBuffers;
    std::map<uintptr_t, DataBufferGLES*> m_ComputeConstantBuffers;
    DataBufferGLES* m_AtomicCounterBuffer = nullptr;
    BufferGLES* m_CounterOwners[256] = {};
    std::vector<RenderSurfaceGLES*> m_PendingMipmaps;
    std::map<uint32_t, std::unique_ptr<GLESTextureRecord>> m_TextureRecords;
    // Sparse textures by texture id: their size, tile size and the first level of the
    // mip tail (committed whole at creation).
    struct SparseTextureGLES
    {
        int width, height, tileWidth, tileHeight, mipTail;
        GraphicsFormat format;
    };
    std::map<uint32_t, SparseTextureGLES> m_SparseTextures;

    TransformFeedbackSkinningGLES* m_Skinning = nullptr;
};

// What the device asks of the platform about its main context: whether it was lost
// (false when the platform cannot tell). Unset, the context is never lost.
struct GLESContextLossHooks
{
    bool (*queryContextLost)(bool& lost) = nullptr;
};
void SetGLESContextLossHooks(const GLESContextLossHooks& hooks);

// Makes and initialises the device for a renderer id (8, 11, 17); null when Init fails.
GfxDevice* CreateGfxDeviceGLES(GfxDeviceRenderer renderer);
// Installs CreateGfxDeviceGLES as the device layer's OpenGL ES constructor and the GLSL
// program factory.
void InstallGfxDeviceGLES();
