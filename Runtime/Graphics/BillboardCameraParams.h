#pragma once
// The per-camera values billboards turn by: the camera's horizontal tangent and normal
// and its position with the heading angle, written into three consecutive built-in
// vectors ("nuvro_BillboardNormal", "nuvro_BillboardTangent",
// "nuvro_BillboardCameraParams"), and the global keyword "BILLBOARD_FACE_CAMERA_POS"
// that makes billboards face the camera's position instead of its view plane.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class GfxDevice;

// Sets the keyword in the set from the quality flag and writes the three vectors from the
// world-to-camera matrix and the camera's world position into the device's built-in
// block, which is marked changed.
void SetupBillboardCameraParams(GfxDevice& device, ShaderKeywordSet& keywords, const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition,
                                bool faceCameraPosition);

// A shadow pass's stand-in camera: remembers the keyword bit and the three vectors when
// made; once Apply ran, puts them back when it goes.
class BillboardCameraParamsScope
{
public:
    BillboardCameraParamsScope(GfxDevice& device, ShaderKeywordSet& keywords);
    ~BillboardCameraParamsScope();
    BillboardCameraParamsScope(const BillboardCameraParamsScope&) = delete;
    BillboardCameraParamsScope& operator=(const BillboardCameraParamsScope&) = delete;

    void Apply(const Matrix4x4f& lightWorldToView, const Vector3f& lightPosition, bool faceCameraPosition);

private:
    GfxDevice& m_Device;
    ShaderKeywordSet& m_Keywords;
    bool m_Applied = false;
    bool m_KeywordWasEnabled = false;
    float m_Vectors[3][4] = {};
};
