#pragma once
// The script class GeometryUtility: a camera's or a matrix's six frustum planes, and the
// test of a box against a set of planes.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Plane.h"

namespace NuvroEngine
{
class Camera;

class GeometryUtility : public ScriptRuntime::Object
{
public:
    // A null camera raises NullReferenceException.
    static Ref<ScriptRuntime::Array<Plane>> CalculateFrustumPlanes(Camera* camera);
    static void CalculateFrustumPlanes(Camera* camera, ScriptRuntime::Array<Plane>* planes);
    // A null array raises ArgumentNullException, one not of six planes ArgumentException.
    static void CalculateFrustumPlanes(Matrix4x4 worldToProjectionMatrix, ScriptRuntime::Array<Plane>* planes);
    static void Internal_ExtractPlanes(ScriptRuntime::Array<Plane>* planes, Matrix4x4 worldToProjectionMatrix);
    static bool TestPlanesAABB(ScriptRuntime::Array<Plane>* planes, Bounds bounds);
};
} // namespace NuvroEngine
