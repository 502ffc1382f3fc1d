#pragma once
// The internal calls of the script class NuvroEngine.Gizmos.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GIZMOS_CALLS(X) \
    X(DrawLine_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&)", void(const Vector3f*, const Vector3f*), Gizmos_DrawLine_Injected) \
    X(DrawWireSphere_Injected, "(NuvroEngine.Vector3&,System.Single)", void(const Vector3f*, float), Gizmos_DrawSphere_Injected) \
    X(DrawSphere_Injected, "(NuvroEngine.Vector3&,System.Single)", void(const Vector3f*, float), Gizmos_DrawSphere_Injected) \
    X(DrawWireCube_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&)", void(const Vector3f*, const Vector3f*), Gizmos_DrawWireCube_Injected) \
    X(DrawCube_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&)", void(const Vector3f*, const Vector3f*), Gizmos_DrawWireCube_Injected) \
    X(get_color_Injected, "(NuvroEngine.Color&)", void(ColorRGBAf*), Gizmos_get_color_Injected) \
    X(set_color_Injected, "(NuvroEngine.Color&)", void(const ColorRGBAf*), Gizmos_set_color_Injected) \
    X(set_matrix_Injected, "(NuvroEngine.Matrix4x4&)", void(const Matrix4x4f*), Gizmos_set_matrix_Injected)

NUVRO_SCRIPT_CALLS(GizmosCalls, "NuvroEngine.Gizmos", NUVRO_GIZMOS_CALLS)
