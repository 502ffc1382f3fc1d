/*
 * Derives an upright facing direction from a view matrix and publishes it, with the camera
 * position and a heading angle, in the device's built-in vectors, next to a keyword in the
 * caller's set. The scope saves these values when constructed, lets Apply overwrite them through
 * the same setup function, and restores them on destruction only if Apply ran.
 */
#include "Runtime/Graphics/BillboardCameraParams.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// The first of the three consecutive vectors (normal, tangent, camera parameters), or -1
// before the name tables are ready.
int BillboardVectorIndex()
{
    static int s_Index = -1;
    // Only a found index is kept; while it is negative the lookup is repeated on the next call.
    if (s_Index < 0)
        FindBuiltinVectorParam("nuvro_BillboardNormal", &s_Index);
    return s_Index;
}

// Looked up on every use: the keyword is not built in, so its index follows the
// registry's order of registration and changes when the registry is made again.
int FaceCameraPositionKeyword()
{
    return ShaderKeywordRegistry::IsCreated() ? ShaderKeywordRegistry::GetOrCreate("BILLBOARD_FACE_CAMERA_POS") : kInvalidShaderKeyword;
}

void SetVector(float* destination, float x, float y, float z, float w)
{
    destination[0] = x, destination[1] = y, destination[2] = z, destination[3] = w;
}
} // namespace

void SetupBillboardCameraParams(GfxDevice& device, ShaderKeywordSet& keywords, const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition,
                                bool faceCameraPosition)
{
    // Handled before the vector index is checked, so the keyword is set even while the vectors
    // cannot be written.
    const int keyword = FaceCameraPositionKeyword();
    if (keyword != kInvalidShaderKeyword)
    {
        if (faceCameraPosition)
            keywords.Enable(keyword);
        else
            keywords.Disable(keyword);
    }
    const int index = BillboardVectorIndex();
    if (index < 0)
        return;

    // The third row of the matrix is the view's z axis in world space.
    const Vector3f forward(worldToCamera.Get(2, 0), worldToCamera.Get(2, 1), worldToCamera.Get(2, 2));
    const Vector3f up(0.0f, 1.0f, 0.0f);
    // With up along y this is (-forward.z, 0, forward.x), which is always horizontal; forward (0,
    // 0, 1) gives (-1, 0, 0).
    Vector3f tangent = Cross(forward, up);
    // Looking straight up or down leaves no horizontal tangent: the view's own x axis
    // stands in for it.
    if (SqrMagnitude(tangent) <= 1e-6f)
        tangent = Vector3f(worldToCamera.Get(0, 0), worldToCamera.Get(0, 1), worldToCamera.Get(0, 2));
    else
        tangent = Normalize(tangent);
    const Vector3f normal = Normalize(Cross(up, tangent));
    // atan2 answers from -pi to pi, and the step below moves negative headings up a full turn.
    // Tangent (1, 0, 0) gives -pi/2, stored as about 4.712.
    float angle = std::atan2(-tangent.x, tangent.z);
    if (angle < 0.0f)
        angle += 6.2831855f;

    BuiltinShaderParams& params = device.GetBuiltinParams();
    SetVector(params.vectors[index], normal.x, normal.y, normal.z, 0.0f);
    SetVector(params.vectors[index + 1], tangent.x, tangent.y, tangent.z, 0.0f);
    SetVector(params.vectors[index + 2], cameraPosition.x, cameraPosition.y, cameraPosition.z, angle);
    params.changed = true;
}

BillboardCameraParamsScope::BillboardCameraParamsScope(GfxDevice& device, ShaderKeywordSet& keywords) : m_Device(device), m_Keywords(keywords)
{
    const int keyword = FaceCameraPositionKeyword();
    m_KeywordWasEnabled = keyword != kInvalidShaderKeyword && keywords.IsEnabled(keyword);
    const int index = BillboardVectorIndex();
    // Copies three consecutive vectors of four floats, starting with the normal.
    if (index >= 0)
        std::memcpy(m_Vectors, device.GetBuiltinParams().vectors[index], sizeof(m_Vectors));
}

BillboardCameraParamsScope::~BillboardCameraParamsScope()
{
    // Without Apply nothing is put back, so changes made directly during the scope's life remain.
    if (!m_Applied)
        return;
    const int keyword = FaceCameraPositionKeyword();
    if (keyword != kInvalidShaderKeyword)
    {
        if (m_KeywordWasEnabled)
            m_Keywords.Enable(keyword);
        else
            m_Keywords.Disable(keyword);
    }
    const int index = BillboardVectorIndex();
    if (index < 0)
        return;
    BuiltinShaderParams& params = m_Device.GetBuiltinParams();
    std::memcpy(params.vectors[index], m_Vectors, sizeof(m_Vectors));
    params.changed = true;
}

void BillboardCameraParamsScope::Apply(const Matrix4x4f& lightWorldToView, const Vector3f& lightPosition, bool faceCameraPosition)
{
    SetupBillboardCameraParams(m_Device, m_Keywords, lightWorldToView, lightPosition, faceCameraPosition);
    // Apply may run more than once: the saved values date from construction, so the destructor
    // still returns to the state before the scope.
    m_Applied = true;
}
