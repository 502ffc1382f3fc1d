// The transform and stereo matrix state shared by every device.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

// Only the bit of value 4 in transformType is read: 4 and 6 turn flipped winding on, 3 turns it
// off. The winding is set on each call, so a flip for the previous object does not carry over.
void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    SetWorldMatrix(matrix);
    SetObjectFlipWinding((transformType & 4) != 0);
}

// Marks the world-view product stale instead of multiplying, so several changes between two reads
// cost one multiplication, done in GetWorldViewMatrix.
void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_WorldViewDirty = true;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_WorldViewDirty = true;
    m_BuiltinParams.changed = true;
    m_BuiltinParams.GetMatrix(kBuiltinMatrixView) = matrix;
    // The affine inverse suits a view matrix, whose bottom row is 0, 0, 0, 1: a translation by (0,
    // 0, -5) yields one by (0, 0, 5).
    Matrix4x4f::InvertAffine(matrix, m_BuiltinParams.GetMatrix(kBuiltinMatrixInverseView));
    // A new view discards the world matrix, so callers set the view first and the world matrix
    // after it.
    m_WorldMatrix.SetIdentity();
    // Uses the device projection in place now; a projection set later reaches this product through
    // UpdateViewProjectionMatrix or the next SetViewMatrix.
    MultiplyMatrices4x4(m_BuiltinParams.GetMatrix(kBuiltinMatrixProjection), matrix, m_BuiltinParams.GetMatrix(kBuiltinMatrixViewProjection));
    // Value 1 marks a changed view, value 2 a changed projection.
    m_MatrixChangedBits |= 1;
    if (m_StereoSupport.GetMirroring())
    {
        SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixView, matrix);
        SetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixView, matrix);
    }
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParams.changed = true;
    Matrix4x4f& device = m_BuiltinParams.GetMatrix(kBuiltinMatrixProjection);
    device = matrix;
    // The conversion runs on the real device when there is one, otherwise on this one, and
    // rewrites the copy just stored in the built-in parameters.
    const GfxDevice* real = GetUncheckedRealGfxDevice();
    (real != nullptr ? real : this)->CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().usesOpenGLTextureCoords, m_InvertProjectionMatrix);
    // Kept as given, so GetProjectionMatrix returns the caller's matrix while
    // GetDeviceProjectionMatrix returns the converted one.
    m_ProjectionMatrix = matrix;
    m_MatrixChangedBits |= 2;
    if (m_StereoSupport.GetMirroring())
    {
        SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixProjection, matrix);
        SetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixProjection, matrix);
    }
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    m_BuiltinParams.changed = true;
    MultiplyMatrices4x4(m_BuiltinParams.GetMatrix(kBuiltinMatrixProjection), m_BuiltinParams.GetMatrix(kBuiltinMatrixView), m_BuiltinParams.GetMatrix(kBuiltinMatrixViewProjection));
}

// Converts m in place from a clip depth of -1 to 1. Elements are stored by column, so column * 4 +
// 1, + 2 and + 3 address the y, z and w rows. Pass a fresh projection: converting a result again
// would remap its depth twice.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool clipDepthMinusOneToOne, bool invertY) const
{
    const bool reversed = GetGraphicsCaps().usesReverseZ;
    if (clipDepthMinusOneToOne)
    {
        if (reversed)
        {
            // Negating the z row swaps the ends of the range: near moves from -1 to 1, far from 1
            // to -1.
            for (int column = 0; column < 4; ++column)
                m.m_Data[column * 4 + 2] = -m.m_Data[column * 4 + 2];
        }
        return;
    }
    if (invertY)
    {
        for (int column = 0; column < 4; ++column)
            m.m_Data[column * 4 + 1] = -m.m_Data[column * 4 + 1];
    }
    // The new z row is s * z + 0.5 * w. With w = 1 and s = 0.5, depth -1 becomes 0 and 1 stays 1;
    // with s = -0.5, -1 becomes 1 and 1 becomes 0.
    const float s = reversed ? -0.5f : 0.5f;
    for (int column = 0; column < 4; ++column)
    {
        float& third = m.m_Data[column * 4 + 2];
        const float fourth = m.m_Data[column * 4 + 3];
        third = s * third + 0.5f * fourth;
    }
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    // The flip below is a negation, so running it again for an unchanged value would undo it.
    if (invert == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = invert;
    m_StateChanged = true;
    m_ProjectionSign = invert ? -1.0f : 1.0f;
    Matrix4x4f& device = m_BuiltinParams.GetMatrix(kBuiltinMatrixProjection);
    for (int column = 0; column < 4; ++column)
        device.m_Data[column * 4 + 1] = -device.m_Data[column * 4 + 1];
    m_MatrixChangedBits |= 2;
    m_BuiltinParams.changed = true;
    UpdateViewProjectionMatrix();
}

// Rebuilds the product only after a world or view change. The returned reference is to the cached
// member, so its contents change when a later call rebuilds it.
const Matrix4x4f& GfxDevice::GetWorldViewMatrix() const
{
    if (m_WorldViewDirty)
    {
        MultiplyMatrices4x4(m_BuiltinParams.GetMatrix(kBuiltinMatrixView), m_WorldMatrix, m_WorldViewMatrix);
        m_WorldViewDirty = false;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix() const { return m_WorldMatrix; }
const Matrix4x4f& GfxDevice::GetViewMatrix() const { return m_BuiltinParams.GetMatrix(kBuiltinMatrixView); }
const Matrix4x4f& GfxDevice::GetProjectionMatrix() const { return m_ProjectionMatrix; }
const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const { return m_BuiltinParams.GetMatrix(kBuiltinMatrixProjection); }

void GfxDevice::UpdateStereoViewProjection(int eye) { m_StereoSupport.UpdateViewProjection(eye, false); }

void GfxDevice::SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    m_StereoSupport.StoreDeviceMatrix(eye, kind, matrix);
    m_StereoSupport.WriteBlockMatrix(eye, kind, matrix);
}

bool GfxDevice::GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const { return m_StereoSupport.GetMatrix(eye, kind, out); }
void GfxDevice::SetStereoViewport(int eye, const RectInt& rect) { m_StereoSupport.SetEyeViewport(eye, rect, false); }
void GfxDevice::SetStereoScissorRects(const RectInt rects[2]) { m_StereoSupport.SetEyeScissorRects(rects); }
void GfxDevice::LinkConstantBufferPair(int, int, int, int) {}

void GfxDevice::SetStereoActiveEye(int eyeMask)
{
    m_StereoActiveEye = eyeMask;
    m_StateChanged = true;
}

void GfxDevice::SaveStereoMatrices() { m_StereoSupport.Save(); }
void GfxDevice::RestoreStereoMatrices() { m_StereoSupport.Restore(); }

void GfxDevice::SetStereoTargetFlag(bool enable)
{
    m_StereoTarget = enable;
    m_StereoTargetValue = enable ? 1.0f : 0.0f;
    m_BuiltinParams.changed = true;
    m_StateChanged = true;
}

void GfxDevice::SetStereoEyeIndex(int eye)
{
    m_StereoEyeIndex = eye;
    float* value = m_BuiltinParams.vectors[kBuiltinVectorStereoEyeIndex];
    // Only index 1 gives 1; other values, such as 2 or -1, give 0, though m_StereoEyeIndex keeps
    // them as passed.
    value[0] = eye == 1 ? 1.0f : 0.0f;
    value[1] = value[2] = value[3] = 0.0f;
    m_BuiltinParams.changed = true;
}

bool GfxDevice::IsStereoEyeDrawEnabled(bool firstFlag, int eyeMask, bool secondFlag) const
{
    if (m_SinglePassStereo != kSinglePassStereoSideBySide)
        return true;
    // The eye is 1 when exactly one flag is set. With true and false the mask's bit of value 2 is
    // tested, so mask 1 skips the draw and mask 3 lets it through.
    const int eye = firstFlag != secondFlag ? 1 : 0;
    return (eyeMask & (eye == 0 ? 1 : 2)) != 0;
}
