/*
 * Computes the six planes of a view frustum and tests a bounding box against a set of planes. The
 * CalculateFrustumPlanes overloads form a chain: the one that returns an array allocates it, the
 * camera one builds the matrix, and the matrix one checks the array before the engine fills it in
 * place.
 */
#include "ScriptApi/CoreModule/GeometryUtility.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/GeometryUtilityCalls.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<GeometryUtilityCalls::Internal_ExtractPlanes_Injected> s_GeometryExtractPlanes;
ScriptRuntime::ScriptCall<GeometryUtilityCalls::TestPlanesAABB_Injected> s_GeometryTestPlanesAABB;

constexpr int32_t kFrustumPlaneCount = 6;
} // namespace

Ref<ScriptRuntime::Array<Plane>> GeometryUtility::CalculateFrustumPlanes(Camera* camera)
{
    Ref<ScriptRuntime::Array<Plane>> planes = ScriptRuntime::NewArray<Plane>(kFrustumPlaneCount);
    CalculateFrustumPlanes(camera, planes.Get());
    return planes;
}

void GeometryUtility::CalculateFrustumPlanes(Camera* camera, ScriptRuntime::Array<Plane>* planes)
{
    // Checked before the array, so when both are null the caller gets NullReferenceException and
    // not the argument exception for "planes".
    if (camera == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // The order of the factors matters: the world-to-camera step applies first and the projection
    // second, giving the world-to-projection matrix the next overload expects.
    CalculateFrustumPlanes(Matrix4x4::op_Multiply(camera->projectionMatrix(), camera->worldToCameraMatrix()), planes);
}

void GeometryUtility::CalculateFrustumPlanes(Matrix4x4 worldToProjectionMatrix, ScriptRuntime::Array<Plane>* planes)
{
    if (planes == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("planes").Get());
    // The length must match exactly, so an array of 7 is refused just like one of 5.
    if (planes->Length() != kFrustumPlaneCount)
    {
        Ref<System::Exception> error = ScriptRuntime::CreateCorlibException("System", "ArgumentException", "Frustum planes go into an array of exactly 6 planes.");
        // The exception is created from its message alone, so the parameter name has to be set
        // before it is raised.
        static_cast<System::ArgumentException*>(error.Get())->m_ParamName = System::String::New("planes");
        ScriptRuntime::Raise(error.Get());
    }
    Internal_ExtractPlanes(planes, worldToProjectionMatrix);
}

void GeometryUtility::Internal_ExtractPlanes(ScriptRuntime::Array<Plane>* planes, Matrix4x4 worldToProjectionMatrix)
{
    // The engine reads the matrix as a Matrix4x4f through a pointer. The local copy gives it a
    // 16-byte boundary, which the by-value parameter need not have.
    alignas(16) const Matrix4x4 aligned = worldToProjectionMatrix;
    s_GeometryExtractPlanes(planes, AsEngine<Matrix4x4f>(&aligned));
}

bool GeometryUtility::TestPlanesAABB(ScriptRuntime::Array<Plane>* planes, Bounds bounds)
{
    // The box is passed as a pointer to the by-value parameter, which is valid only until this
    // call returns.
    return s_GeometryTestPlanesAABB(planes, AsEngine<AABB>(&bounds));
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::GeometryUtility, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GeometryUtility") {}
