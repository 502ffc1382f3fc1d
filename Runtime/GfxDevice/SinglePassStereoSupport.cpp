/*
 * Keeps the per-eye matrices, viewports and scissors for single-pass stereo and issues each draw
 * so that it reaches the active eyes. Constants live in two CPU blocks, block 0 for mono and block
 * 1 for left and right, which are written first and then uploaded through m_Impl. A separate set
 * of matrices per eye serves GetMatrix. Buffer names must be set before Init, which creates and
 * links the buffers under them. Around a draw the order is BeforeDraw, Draw, AfterDraw, because
 * BeforeDraw may blank one eye's uploaded matrices and AfterDraw puts them back.
 */
#include "Runtime/GfxDevice/SinglePassStereoSupport.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
StereoConstantBufferNames s_StereoParamNames;
StereoExtensionQuery s_ExtensionQuery = nullptr;

// Selects the entry within a block or per-eye array. Mono shares entry 0 with left, so for the
// arrays without a block index, setting mono overwrites left.
int EyeEntry(int eye) { return eye == kStereoscopicEyeRight ? 1 : 0; }
// Selects the constant block. Together with EyeEntry, mono is block 0 entry 0, left is block 1
// entry 0 and right is block 1 entry 1.
int EyeBlock(int eye) { return eye == kStereoscopicEyeMono ? 0 : 1; }

// Covers the kinds that are copied into a block unchanged. Projection and view give -1 because
// WriteBlockMatrix handles them before asking; for other kinds -1 means the block can't be set
// with them.
int BlockOffsetForKind(int kind)
{
    switch (kind)
    {
        case kStereoMatrixCameraProjection: return kStereoOffsetCameraProjection;
        case kStereoMatrixInverseCameraProjection: return kStereoOffsetInverseCameraProjection;
        case kStereoMatrixWorldToCamera: return kStereoOffsetWorldToCamera;
        case kStereoMatrixCameraToWorld: return kStereoOffsetCameraToWorld;
        default: return -1;
    }
}
}

DefaultGfxDeviceImpl& DefaultGfxDeviceImpl::Shared()
{
    static DefaultGfxDeviceImpl instance;
    return instance;
}

void SetStereoConstantBufferNames(const StereoConstantBufferNames& names) { s_StereoParamNames = names; }
const StereoConstantBufferNames& GetStereoConstantBufferNames() { return s_StereoParamNames; }
void SinglePassStereoSupport::SetExtensionQuery(StereoExtensionQuery query) { s_ExtensionQuery = query; }

// Starts with the shared default implementation, so m_Impl is never null, even before Init or when
// Init receives a null one.
SinglePassStereoSupport::SinglePassStereoSupport()
    : m_Impl(&DefaultGfxDeviceImpl::Shared())
{
    // Init uploads the blocks whole, so bytes that nobody has written yet must already have a
    // defined value.
    std::memset(m_Block0, 0, sizeof(m_Block0));
    std::memset(m_Block1, 0, sizeof(m_Block1));
    std::memset(m_SavedBlock, 0, sizeof(m_SavedBlock));
    for (int eye = 0; eye < 2; ++eye)
    {
        m_DeviceProjection[eye].SetIdentity();
        m_View[eye].SetIdentity();
        m_ViewProjection[eye].SetIdentity();
        m_CameraProjection[eye].SetIdentity();
        m_InverseCameraProjection[eye].SetIdentity();
        m_WorldToCamera[eye].SetIdentity();
        m_CameraToWorld[eye].SetIdentity();
        m_Projection[eye].SetIdentity();
    }
}

// Fills in the scale and offset constants, creates both buffers and, when there is a device, links
// the left/right buffers to their mono counterparts and resets the stereo state. A null impl keeps
// the current one. Without a device the buffers are still created, but linking, eye indices and
// the reset are skipped.
void SinglePassStereoSupport::Init(ISinglePassStereoImpl* impl, GfxDevice* device)
{
    if (impl != nullptr)
        m_Impl = impl;
    m_Device = device;
    // Each vector holds scale x, scale y, offset x, offset y. Left maps x from 0..1 to 0..0.5 and
    // right to 0.5..1, the two halves of a side-by-side target. Mono writes the identity to both
    // entries, so either index gives an unscaled result.
    const float monoScaleOffset[4] = {1, 1, 0, 0};
    const float leftScaleOffset[4] = {0.5f, 1, 0, 0};
    const float rightScaleOffset[4] = {0.5f, 1, 0.5f, 0};
    WriteBlock(0, kStereoOffsetScaleOffset, monoScaleOffset, 16);
    WriteBlock(0, kStereoOffsetScaleOffset + 16, monoScaleOffset, 16);
    WriteBlock(1, kStereoOffsetScaleOffset, leftScaleOffset, 16);
    WriteBlock(1, kStereoOffsetScaleOffset + 16, rightScaleOffset, 16);
    // The blocks serve as initial contents, so the scale and offset writes above must come first.
    m_Impl->CreateStereoConstantBuffer(0, s_StereoParamNames.stereoGlobals, kStereoBlockSize, m_Block0);
    m_Impl->CreateStereoConstantBuffer(1, s_StereoParamNames.stereoGlobalsLeftRight, kStereoBlockSize, m_Block1);
    if (m_Device == nullptr)
        return;
    m_Device->LinkConstantBufferPair(s_StereoParamNames.stereoGlobalsLeftRight, s_StereoParamNames.stereoGlobalsLeftRight, s_StereoParamNames.stereoGlobals, kStereoBlockSize);
    // Shaders get the eye index in one of two layouts: a single buffer with a four-component entry
    // per eye, or a separate 16-byte buffer for each eye. In the array layout the first four
    // floats are left (0) and the last four right (1).
    if (m_Impl->m_UseEyeIndexArray)
    {
        const float zeros[8] = {};
        const float indices[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        m_Device->UpdateConstantBuffer(MakeConstantBufferKey(s_StereoParamNames.stereoEyeIndices, 32), zeros, 32);
        m_Device->UpdateConstantBuffer(MakeConstantBufferKey(s_StereoParamNames.stereoEyeIndicesLeftRight, 32), indices, 32);
        m_Device->LinkConstantBufferPair(s_StereoParamNames.stereoEyeIndicesLeftRight, s_StereoParamNames.stereoEyeIndicesLeftRight, s_StereoParamNames.stereoEyeIndices, 32);
    }
    else
    {
        const int32_t zero[4] = {0, 0, 0, 0};
        const int32_t left[4] = {0, 0, 0, 0};
        const int32_t right[4] = {1, 0, 0, 0};
        m_Device->UpdateConstantBuffer(MakeConstantBufferKey(s_StereoParamNames.stereoEyeIndex, 16), zero, 16);
        m_Device->UpdateConstantBuffer(MakeConstantBufferKey(s_StereoParamNames.eyeIndexLeft, 16), left, 16);
        m_Device->UpdateConstantBuffer(MakeConstantBufferKey(s_StereoParamNames.eyeIndexRight, 16), right, 16);
        m_Device->LinkConstantBufferPair(s_StereoParamNames.eyeIndexLeft, s_StereoParamNames.eyeIndexRight, s_StereoParamNames.stereoEyeIndex, 16);
    }
    m_Device->SetSinglePassStereo(kSinglePassStereoNone);
    m_CurrentEye = kStereoscopicEyeMono;
    // The active-eye value is a bit mask: 1 is left, 2 is right and 3 is both.
    m_Device->SetStereoActiveEye(3);
    m_Saved = false;
}

// Converts a projection to the device's conventions. The real device is preferred for the
// conversion and m_Device is the fallback, while the inversion flag is always read from m_Device.
// With neither device the matrix is returned unchanged.
Matrix4x4f SinglePassStereoSupport::AdjustProjection(const Matrix4x4f& projection) const
{
    Matrix4x4f adjusted = projection;
    const GfxDevice* real = GetUncheckedRealGfxDevice();
    const GfxDevice* device = real != nullptr ? real : m_Device;
    const bool invert = m_Device != nullptr && m_Device->GetInvertProjectionMatrix();
    if (device != nullptr)
        device->CalculateDeviceProjectionMatrix(adjusted, GetGraphicsCaps().usesOpenGLTextureCoords, invert);
    return adjusted;
}

// Changes only the CPU copy; the caller must upload the range afterwards. Offsets and sizes are in
// bytes, and the range has to stay inside the block.
void SinglePassStereoSupport::WriteBlock(int block, int offset, const void* data, int size)
{
    Assert(offset >= 0 && offset + size <= kStereoBlockSize);
    std::memcpy((block == 0 ? m_Block0 : m_Block1) + offset, data, size_t(size));
}

Matrix4x4f SinglePassStereoSupport::ReadBlockMatrix(int block, int offset) const
{
    Matrix4x4f m;
    std::memcpy(m.m_Data, (block == 0 ? m_Block0 : m_Block1) + offset, 64);
    return m;
}

// Sends 64 bytes of the CPU block starting at offset, so the block must be written before this is
// called.
void SinglePassStereoSupport::UploadMatrix(int block, int offset)
{
    m_Impl->UpdateStereoConstantMatrix(block, offset, reinterpret_cast<const float*>((block == 0 ? m_Block0 : m_Block1) + offset));
}

// Zeroes a matrix in the uploaded buffer but leaves the CPU block alone, so UploadMatrix with the
// same offset can bring the real values back.
void SinglePassStereoSupport::UploadZeroMatrix(int block, int offset)
{
    const float zeros[16] = {};
    m_Impl->UpdateStereoConstantMatrix(block, offset, zeros);
}

// Updates the per-eye copies that GetMatrix reads, without writing the given matrix into a
// constant block. A projection is kept twice, as given and in device form. Setting a projection
// doesn't refresh the view-projection; setting the view does, so the projection should be set
// first.
void SinglePassStereoSupport::StoreDeviceMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    const int e = EyeEntry(eye);
    switch (kind)
    {
        case kStereoMatrixProjection:
            m_Projection[e] = matrix;
            m_DeviceProjection[e] = AdjustProjection(matrix);
            break;
        case kStereoMatrixView:
            m_View[e] = matrix;
            UpdateViewProjection(eye, false);
            break;
        case kStereoMatrixWorldToCamera: m_WorldToCamera[e] = matrix; break;
        case kStereoMatrixCameraToWorld: m_CameraToWorld[e] = matrix; break;
        case kStereoMatrixCameraProjection: m_CameraProjection[e] = matrix; break;
        case kStereoMatrixInverseCameraProjection: m_InverseCameraProjection[e] = matrix; break;
        default:
            // Returns before the mirroring step, so an unsupported kind changes nothing.
            ErrorString("Trying to set an unsupported stereo matrix.");
            return;
    }
    if (eye == kStereoscopicEyeMono && m_Mirroring)
    {
        m_View[0] = matrix;
        m_View[1] = matrix;
        UpdateViewProjection(kStereoscopicEyeLeft, false);
        UpdateViewProjection(kStereoscopicEyeRight, false);
    }
}

// Writes a matrix to its eye's entry in the constant block and uploads it, together with the
// values derived from it. Matrix entries are 64 bytes apart, so the right eye's view is at
// kStereoOffsetView + 64 in block 1.
void SinglePassStereoSupport::WriteBlockMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    const int e = EyeEntry(eye);
    const int b = EyeBlock(eye);
    if (kind == kStereoMatrixProjection)
    {
        // The block holds the projection in device form because shaders use it directly. The
        // view-projection isn't recomputed here; that happens when a view is written, so write the
        // projection before the view.
        const Matrix4x4f adjusted = AdjustProjection(matrix);
        WriteBlock(b, kStereoOffsetProjection + 64 * e, adjusted.m_Data, 64);
        UploadMatrix(b, kStereoOffsetProjection + 64 * e);
        return;
    }
    if (kind == kStereoMatrixView)
    {
        Matrix4x4f inverse;
        // The inverse is derived here, so callers never supply it. The affine inversion requires a
        // view without a perspective part.
        Matrix4x4f::InvertAffine(matrix, inverse);
        WriteBlock(b, kStereoOffsetView + 64 * e, matrix.m_Data, 64);
        WriteBlock(b, kStereoOffsetInverseView + 64 * e, inverse.m_Data, 64);
        UploadMatrix(b, kStereoOffsetView + 64 * e);
        UploadMatrix(b, kStereoOffsetInverseView + 64 * e);
        UploadMatrix(b, kStereoOffsetViewProjection + 64 * e);
        UpdateViewProjection(eye, false);
        return;
    }
    const int offset = BlockOffsetForKind(kind);
    if (offset < 0)
    {
        ErrorString("Invalid param to SetStereoMatrix()");
        return;
    }
    WriteBlock(b, offset + 64 * e, matrix.m_Data, 64);
    UploadMatrix(b, offset + 64 * e);
    if (kind == kStereoMatrixCameraToWorld)
    {
        // Elements 12 to 14 are the translation column of the camera-to-world matrix, which is the
        // camera's world position. It is stored as a vector with w = 1, and its entries are 16
        // bytes apart rather than 64.
        const float position[4] = {matrix.m_Data[12], matrix.m_Data[13], matrix.m_Data[14], 1.0f};
        WriteBlock(b, kStereoOffsetCameraPosition + 16 * e, position, 16);
        m_Impl->UpdateStereoConstantVector(b, kStereoOffsetCameraPosition + 16 * e, position);
    }
}

// Computes two products: m_ViewProjection from the per-eye copies, for GetMatrix, and the block's
// entry from the projection and view already in the block. The second therefore needs both block
// entries to be written beforehand. With deviceOnly set, the block and its buffer are left alone.
void SinglePassStereoSupport::UpdateViewProjection(int eye, bool deviceOnly)
{
    const int e = EyeEntry(eye);
    const int b = EyeBlock(eye);
    MultiplyMatrices4x4(m_DeviceProjection[e], m_View[e], m_ViewProjection[e]);
    if (deviceOnly)
        return;
    const Matrix4x4f projection = ReadBlockMatrix(b, kStereoOffsetProjection + 64 * e);
    const Matrix4x4f view = ReadBlockMatrix(b, kStereoOffsetView + 64 * e);
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(projection, view, viewProjection);
    WriteBlock(b, kStereoOffsetViewProjection + 64 * e, viewProjection.m_Data, 64);
    UploadMatrix(b, kStereoOffsetViewProjection + 64 * e);
}

// The projection is returned as it was given, not in device form, while the view-projection
// includes the device form. For an unsupported kind, out is left untouched and the result is
// false.
bool SinglePassStereoSupport::GetMatrix(int eye, int kind, Matrix4x4f& out) const
{
    const int e = EyeEntry(eye);
    switch (kind)
    {
        case kStereoMatrixProjection: out = m_Projection[e]; return true;
        case kStereoMatrixView: out = m_View[e]; return true;
        case kStereoMatrixViewProjection: out = m_ViewProjection[e]; return true;
        case kStereoMatrixWorldToCamera: out = m_WorldToCamera[e]; return true;
        case kStereoMatrixCameraToWorld: out = m_CameraToWorld[e]; return true;
        case kStereoMatrixCameraProjection: out = m_CameraProjection[e]; return true;
        case kStereoMatrixInverseCameraProjection: out = m_InverseCameraProjection[e]; return true;
        default:
            ErrorString("Trying to get an unsupported stereo matrix.");
            return false;
    }
}

// The rectangle is always stored, but reaches the device only if the eye is current and deferApply
// is false. A deferred one is applied at a later switch or mode change that uses that eye.
void SinglePassStereoSupport::SetEyeViewport(int eye, const RectInt& rect, bool deferApply)
{
    m_EyeViewports[EyeEntry(eye)] = rect;
    if (!deferApply && eye == m_CurrentEye)
        m_Impl->SetViewport(rect);
}

void SinglePassStereoSupport::SetEyeScissorRects(const RectInt rects[2])
{
    m_EyeScissors[0] = rects[0];
    m_EyeScissors[1] = rects[1];
    // Stored only while no eye is current.
    if (m_CurrentEye != kStereoscopicEyeMono)
        m_Impl->SetScissorRect(m_EyeScissors[m_CurrentEye]);
}

// Saves only the CPU copy of the left/right block. The mono block and the per-eye matrices behind
// GetMatrix are not part of it, and a second call overwrites the first.
void SinglePassStereoSupport::Save()
{
    std::memcpy(m_SavedBlock, m_Block1, kStereoBlockSize);
    m_Saved = true;
}

// Needs a preceding Save, because the whole left/right block is replaced by the saved one. The
// upload keeps the buffer equal to the CPU copy.
void SinglePassStereoSupport::Restore()
{
    std::memcpy(m_Block1, m_SavedBlock, kStereoBlockSize);
    m_Impl->UploadStereoConstantBuffer(1, m_SavedBlock);
    m_Saved = false;
}

// Switches the stereo mode and picks the eye that draws start from: mono when stereo is off, left
// otherwise. The viewport is touched only when entering or leaving side-by-side, as that mode
// gives each eye its own part of the target. The previous mode has to be read before it is
// overwritten at the end.
void SinglePassStereoSupport::SetMode(int mode)
{
    if (m_Device == nullptr)
        return;
    if (mode == kSinglePassStereoNone)
    {
        if (m_Device->m_SinglePassStereo == kSinglePassStereoSideBySide)
            m_Impl->SetViewport(m_Device->GetEyeViewport(kStereoscopicEyeMono));
        m_CurrentEye = kStereoscopicEyeMono;
    }
    else if (mode == kSinglePassStereoSideBySide)
    {
        m_Impl->SetViewport(m_EyeViewports[0]);
        m_CurrentEye = kStereoscopicEyeLeft;
    }
    else
        m_CurrentEye = kStereoscopicEyeLeft;
    m_Device->m_SinglePassStereo = mode;
    m_Device->m_StereoChanged = true;
}

// Copies the device's built-in mono matrices straight into the uploaded mono buffer. The CPU block
// isn't updated, so a later ReadBlockMatrix on block 0 doesn't see these values.
void SinglePassStereoSupport::MirrorMonoView()
{
    if (m_Device == nullptr)
        return;
    const BuiltinShaderParams& builtins = m_Device->GetBuiltinParams();
    m_Impl->UpdateStereoConstantMatrix(0, kStereoOffsetView, builtins.GetMatrix(kBuiltinMatrixView).m_Data);
    m_Impl->UpdateStereoConstantMatrix(0, kStereoOffsetInverseView, builtins.GetMatrix(kBuiltinMatrixInverseView).m_Data);
    m_Impl->UpdateStereoConstantMatrix(0, kStereoOffsetViewProjection, builtins.GetMatrix(kBuiltinMatrixViewProjection).m_Data);
}

void SinglePassStereoSupport::MirrorMonoProjection()
{
    if (m_Device != nullptr)
        m_Impl->UpdateStereoConstantMatrix(0, kStereoOffsetProjection, m_Device->GetBuiltinParams().GetMatrix(kBuiltinMatrixProjection).m_Data);
}

void SinglePassStereoSupport::MirrorMonoViewProjection()
{
    if (m_Device != nullptr)
        m_Impl->UpdateStereoConstantMatrix(0, kStereoOffsetViewProjection, m_Device->GetBuiltinParams().GetMatrix(kBuiltinMatrixViewProjection).m_Data);
}

// Moves to the other eye, or to left if none was current, and applies that eye's viewport, scissor
// and constant buffers. The eye value indexes the arrays directly, so left must be 0 and right 1,
// in line with EyeEntry.
void SinglePassStereoSupport::SwitchEye()
{
    m_CurrentEye = m_CurrentEye == kStereoscopicEyeLeft ? kStereoscopicEyeRight : kStereoscopicEyeLeft;
    m_Impl->SetViewport(m_EyeViewports[m_CurrentEye]);
    if (m_Device != nullptr && m_Device->IsScissorEnabled())
        m_Impl->SetScissorRect(m_EyeScissors[m_CurrentEye]);
    m_Impl->BindStereoConstantBuffers(m_CurrentEye, true);
}

// Prepares a draw limited to one eye in the modes where a single draw covers both, then binds the
// constant buffers for the current eye. With both eyes active (mask 3) only the binding is needed.
void SinglePassStereoSupport::BeforeDraw()
{
    if (m_Device == nullptr)
        return;
    const int mask = m_Device->GetStereoActiveEye();
    const int mode = m_Device->GetSinglePassStereo();
    if (mask != 3 && (mode == kSinglePassStereoInstancing || mode == kSinglePassStereoMultiview))
    {
        // Left alone (mask 1) needs just the first instance, so doubling is turned off. Right
        // alone (mask 2) keeps doubling, because the right eye's copy is the second one.
        m_InstanceDoubling = mask != 1;
        // Mask 1 gives entry 1 (right) and mask 2 gives entry 0 (left). Zero projection matrices
        // collapse that eye's vertices to a single point, so it draws nothing.
        const int hiddenEye = mask & 1;
        UploadZeroMatrix(1, kStereoOffsetProjection + 64 * hiddenEye);
        UploadZeroMatrix(1, kStereoOffsetViewProjection + 64 * hiddenEye);
        if (mask == 2)
        {
            // The right eye's viewport and scissor replace the left's for this draw; AfterDraw
            // puts the left's back.
            m_Impl->SetViewport(m_EyeViewports[1]);
            if (m_Device->IsScissorEnabled())
                m_Impl->SetScissorRect(m_EyeScissors[1]);
        }
    }
    m_Impl->BindStereoConstantBuffers(m_CurrentEye, false);
}

// Undoes BeforeDraw. The mask and mode must not change between the two calls, or the hidden eye
// would keep its zero matrices. The real values come from m_Block1, which BeforeDraw didn't alter.
void SinglePassStereoSupport::AfterDraw()
{
    if (m_Device == nullptr)
        return;
    const int mask = m_Device->GetStereoActiveEye();
    const int mode = m_Device->GetSinglePassStereo();
    if (mask != 3 && (mode == kSinglePassStereoInstancing || mode == kSinglePassStereoMultiview))
    {
        m_InstanceDoubling = true;
        const int hiddenEye = mask & 1;
        UploadMatrix(1, kStereoOffsetProjection + 64 * hiddenEye);
        UploadMatrix(1, kStereoOffsetViewProjection + 64 * hiddenEye);
        if (mask == 2)
        {
            m_Impl->SetViewport(m_EyeViewports[0]);
            if (m_Device->IsScissorEnabled())
                m_Impl->SetScissorRect(m_EyeScissors[0]);
        }
    }
}

// Turns one draw request into one or two DrawStereo calls. Without a device it acts as mode none
// with both eyes active, which gives a single plain draw.
void SinglePassStereoSupport::Draw(const StereoDrawArgs& args)
{
    const int mode = m_Device != nullptr ? m_Device->GetSinglePassStereo() : kSinglePassStereoNone;
    const int mask = m_Device != nullptr ? m_Device->GetStereoActiveEye() : 3;
    switch (mode)
    {
        case kSinglePassStereoNone:
        case kSinglePassStereoMultiview:
            m_Impl->DrawStereo(args, false);
            break;
        case kSinglePassStereoInstancing:
            m_Impl->DrawStereo(args, m_InstanceDoubling);
            break;
        case kSinglePassStereoSideBySide:
        {
            // When the extension query accepts, one call serves both eyes and the current eye
            // doesn't change. Without a query, each eye is drawn separately below.
            if (mask == 3 && s_ExtensionQuery != nullptr && s_ExtensionQuery(8, 1))
            {
                m_Impl->DrawStereo(args, false);
                break;
            }
            // The current eye is drawn first and the loop-free switch follows only if the other is
            // active. From left with mask 3 it draws left (bit 1), switches, and draws right (3 -
            // 1 = 2). Right stays current, so the next draw goes right then left, which costs one
            // switch per draw instead of two. With mask 2 from left, the first draw is skipped.
            const int currentBit = m_CurrentEye == kStereoscopicEyeRight ? 2 : 1;
            if ((mask & currentBit) != 0)
                m_Impl->DrawStereo(args, false);
            if ((mask & (3 - currentBit)) != 0)
            {
                SwitchEye();
                m_Impl->DrawStereo(args, false);
            }
            break;
        }
        default:
            break;
    }
}
