// The two native matrix operations of the script matrix: the engine matrix builds the
// translation-rotation-scale matrix and measures the lossy scale; both share its
// column-major layout, so the 16 floats cross unchanged.

#include <cstring>

#include "Runtime/Math/Matrix4x4.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/Matrix4x4Calls.h"

namespace
{
// The rotation is used as it is, without normalising.
void Matrix4x4_CUSTOM_TRS_Injected(const float* position, const float* rotation, const float* scale, float* out)
{
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(position[0], position[1], position[2]), Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]),
                  Vector3f(scale[0], scale[1], scale[2]));
    std::memcpy(out, matrix.GetPtr(), sizeof(float) * 16);
}

void Matrix4x4_CUSTOM_GetLossyScale_Injected(const float* elements, float* out)
{
    const Vector3f scale = Matrix4x4f(elements).GetLossyScale();
    out[0] = scale.x;
    out[1] = scale.y;
    out[2] = scale.z;
}

} // namespace

void RegisterMatrixInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(Matrix4x4Calls, NUVRO_MATRIX4X4_CALLS);
}
