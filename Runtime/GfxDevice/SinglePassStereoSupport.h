#pragma once
// Per-eye state of stereo rendering. Every device embeds one SinglePassStereoSupport;
// the graphics API work goes through an ISinglePassStereoImpl (the real devices
// implement it, everything else uses the do-nothing DefaultGfxDeviceImpl).
//
// Stereo constant block, 1088 bytes of floats, two entries per field (left first):
//     0 projection (device-adjusted)   128 view          256 inverse view
//   384 view-projection                512 camera proj.  640 inverse camera projection
//   768 world-to-camera                896 camera-to-world
//  1024 camera position (x, y, z, 1)  1056 texture scale and offset (sx, sy, ox, oy)

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

class GfxDevice;
class VertexDeclaration;

inline constexpr int kStereoBlockSize = 1088;

enum StereoscopicEye : int32_t
{
    kStereoscopicEyeLeft = 0,
    kStereoscopicEyeRight = 1,
    kStereoscopicEyeMono = 2,
};

enum StereoMatrixKind : int32_t
{
    kStereoMatrixProjection = 0,
    kStereoMatrixView = 1,
    kStereoMatrixViewProjection = 3,
    kStereoMatrixWorldToCamera = 4,
    kStereoMatrixCameraToWorld = 5,
    kStereoMatrixCameraProjection = 16,
    kStereoMatrixInverseCameraProjection = 17,
};

enum StereoBlockOffset : int32_t
{
    kStereoOffsetProjection = 0,
    kStereoOffsetView = 128,
    kStereoOffsetInverseView = 256,
    kStereoOffsetViewProjection = 384,
    kStereoOffsetCameraProjection = 512,
    kStereoOffsetInverseCameraProjection = 640,
    kStereoOffsetWorldToCamera = 768,
    kStereoOffsetCameraToWorld = 896,
    kStereoOffsetCameraPosition = 1024,
    kStereoOffsetScaleOffset = 1056,
};

// The arguments of a draw as GfxDevice::DrawBuffers receives them.
struct StereoDrawArgs
{
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexSize = 2;
    const VertexStreamSource* vertexStreams = nullptr;
    int streamCount = 0;
    const DrawBuffersRange* ranges = nullptr;
    int rangeCount = 0;
    VertexDeclaration* vertexDeclaration = nullptr;
};

class ISinglePassStereoImpl
{
public:
    virtual ~ISinglePassStereoImpl() = default;
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual void EnableScissor() = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void BindStereoConstantBuffers(int eye, bool skipShared) = 0;
    virtual void CreateStereoConstantBuffer(int index, int nameId, int size, const void* contents) = 0;
    virtual void UploadStereoConstantBuffer(int index, const void* contents) = 0;
    virtual void UpdateStereoConstantMatrix(int index, int byteOffset, const float* matrix) = 0;
    virtual void UpdateStereoConstantVector(int index, int byteOffset, const float* vector) = 0;
    // With doubleInstances every range's instance count is doubled (0 counting as 1).
    virtual void DrawStereo(const StereoDrawArgs& args, bool doubleInstances) = 0;

    bool m_UseEyeIndexArray = false;
};

class DefaultGfxDeviceImpl : public ISinglePassStereoImpl
{
public:
    void SetViewport(const RectInt&) override {}
    void EnableScissor() override {}
    void SetScissorRect(const RectInt&) override {}
    void BindStereoConstantBuffers(int, bool) override {}
    void CreateStereoConstantBuffer(int, int, int, const void*) override {}
    void UploadStereoConstantBuffer(int, const void*) override {}
    void UpdateStereoConstantMatrix(int, int, const float*) override {}
    void UpdateStereoConstantVector(int, int, const float*) override {}
    void DrawStereo(const StereoDrawArgs&, bool) override {}

    static DefaultGfxDeviceImpl& Shared();
};

// Stereo constant buffers and their sizes; the shader code supplies each name's property id.
struct StereoConstantBufferNames
{
    int stereoGlobals = 0;              // "NuvroStereoGlobals", 1088
    int stereoGlobalsLeftRight = 0;     // "NuvroStereoGlobals_LeftRight", 1088
    int stereoEyeIndex = 0;             // "NuvroStereoEyeIndex", 16
    int eyeIndexLeft = 0;               // "NuvroEyeIndex_Left", 16
    int eyeIndexRight = 0;              // "NuvroEyeIndex_Right", 16
    int stereoEyeIndices = 0;           // "NuvroStereoEyeIndices", 32
    int stereoEyeIndicesLeftRight = 0;  // "NuvroStereoEyeIndices_LeftRight", 32
};
// Installed by the shader code at start-up; all zero until then.
void SetStereoConstantBufferNames(const StereoConstantBufferNames& names);
const StereoConstantBufferNames& GetStereoConstantBufferNames();
inline ConstantBufferKey MakeConstantBufferKey(int nameId, uint32_t size)
{
    return (uint64_t(size) << 32) | uint32_t(nameId);
}

// Answers the side-by-side draw question "does one rendering extension draw both
// eyes at once"; installed by the plug-in interface code.
typedef bool (*StereoExtensionQuery)(uint32_t query, int32_t mode);

class SinglePassStereoSupport
{
public:
    SinglePassStereoSupport();

    void Init(ISinglePassStereoImpl* impl, GfxDevice* device);

    // Device-level matrices; eye 2 is read as eye 0.
    void StoreDeviceMatrix(int eye, int kind, const Matrix4x4f& matrix);
    // The blocks: eyes 0 and 1 write block 1, eye 2 block 0 at the left entries.
    void WriteBlockMatrix(int eye, int kind, const Matrix4x4f& matrix);
    void UpdateViewProjection(int eye, bool deviceOnly);
    // False (output untouched) for an unsupported kind.
    bool GetMatrix(int eye, int kind, Matrix4x4f& out) const;

    void SetEyeViewport(int eye, const RectInt& rect, bool deferApply);
    const RectInt& GetEyeViewport(int eye) const { return m_EyeViewports[eye == kStereoscopicEyeRight ? 1 : 0]; }
    void SetEyeScissorRects(const RectInt rects[2]);
    const RectInt& GetEyeScissorRect(int eye) const { return m_EyeScissors[eye == kStereoscopicEyeRight ? 1 : 0]; }

    void Save();
    void Restore();
    void SetMode(int mode);

    void SetMirroring(bool mirror) { m_Mirroring = mirror; }
    bool GetMirroring() const { return m_Mirroring; }

    void MirrorMonoView();
    void MirrorMonoProjection();
    void MirrorMonoViewProjection();

    void BeforeDraw();
    void AfterDraw();
    void Draw(const StereoDrawArgs& args);
    void SwitchEye();

    int GetCurrentEyeIndex() const { return m_CurrentEye; }
    const uint8_t* GetBlock(int index) const { return index == 0 ? m_Block0 : m_Block1; }
    const uint8_t* GetSavedBlock() const { return m_SavedBlock; }
    bool IsSaved() const { return m_Saved; }
    bool GetInstanceDoubling() const { return m_InstanceDoubling; }
    ISinglePassStereoImpl* GetImpl() const { return m_Impl; }

    static void SetExtensionQuery(StereoExtensionQuery query);

private:
    void WriteBlock(int block, int offset, const void* data, int size);
    void UploadMatrix(int block, int offset);
    void UploadZeroMatrix(int block, int offset);
    Matrix4x4f ReadBlockMatrix(int block, int offset) const;
    Matrix4x4f AdjustProjection(const Matrix4x4f& projection) const;

    alignas(16) uint8_t m_Block0[kStereoBlockSize];
    alignas(16) uint8_t m_Block1[kStereoBlockSize];
    alignas(16) uint8_t m_SavedBlock[kStereoBlockSize];
    RectInt m_EyeViewports[2];
    RectInt m_EyeScissors[2];
    Matrix4x4f m_DeviceProjection[2];
    Matrix4x4f m_View[2];
    Matrix4x4f m_ViewProjection[2];
    Matrix4x4f m_CameraProjection[2];
    Matrix4x4f m_InverseCameraProjection[2];
    Matrix4x4f m_WorldToCamera[2];
    Matrix4x4f m_CameraToWorld[2];
    Matrix4x4f m_Projection[2];
    int32_t m_CurrentEye = kStereoscopicEyeMono;
    ISinglePassStereoImpl* m_Impl;
    GfxDevice* m_Device = nullptr;
    bool m_Mirroring = false;
    bool m_Saved = false;
    bool m_InstanceDoubling = true;
};
