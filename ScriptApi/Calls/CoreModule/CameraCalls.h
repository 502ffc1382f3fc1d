#pragma once
// The internal calls of the script class NuvroEngine.Camera.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CAMERA_CALLS(X) \
    X(get_nearClipPlane, "()", float(ScriptRuntime::Object*), Get<&Camera::GetNear>) \
    X(set_nearClipPlane, "(System.Single)", void(ScriptRuntime::Object*, float), (Set<float, &Camera::SetNear>)) \
    X(get_farClipPlane, "()", float(ScriptRuntime::Object*), Get<&Camera::GetFar>) \
    X(set_farClipPlane, "(System.Single)", void(ScriptRuntime::Object*, float), (Set<float, &Camera::SetFar>)) \
    X(get_fieldOfView, "()", float(ScriptRuntime::Object*), Get<&Camera::GetFov>) \
    X(set_fieldOfView, "(System.Single)", void(ScriptRuntime::Object*, float), (Set<float, &Camera::SetFov>)) \
    X(set_renderingPath, "(NuvroEngine.RenderingPath)", void(ScriptRuntime::Object*, int32_t), (Set<int, &Camera::SetRenderingPath>)) \
    X(get_orthographicSize, "()", float(ScriptRuntime::Object*), Get<&Camera::GetOrthographicSize>) \
    X(set_orthographicSize, "(System.Single)", void(ScriptRuntime::Object*, float), (Set<float, &Camera::SetOrthographicSize>)) \
    X(get_orthographic, "()", bool(ScriptRuntime::Object*), Get<&Camera::GetOrthographic>) \
    X(set_orthographic, "(System.Boolean)", void(ScriptRuntime::Object*, bool), (Set<bool, &Camera::SetOrthographic>)) \
    X(set_transparencySortMode, "(NuvroEngine.TransparencySortMode)", void(ScriptRuntime::Object*, int32_t), (Set<int, &Camera::SetTransparencySortMode>)) \
    X(get_depth, "()", float(ScriptRuntime::Object*), Get<&Camera::GetDepth>) \
    X(set_depth, "(System.Single)", void(ScriptRuntime::Object*, float), (Set<float, &Camera::SetDepth>)) \
    X(get_aspect, "()", float(ScriptRuntime::Object*), Get<&Camera::GetAspect>) \
    X(set_aspect, "(System.Single)", void(ScriptRuntime::Object*, float), (Set<float, &Camera::SetAspect>)) \
    X(get_cullingMask, "()", int32_t(ScriptRuntime::Object*), Camera_get_cullingMask) \
    X(set_cullingMask, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), Camera_set_cullingMask) \
    X(get_eventMask, "()", int32_t(ScriptRuntime::Object*), Camera_get_eventMask) \
    X(get_backgroundColor_Injected, "(NuvroEngine.Color&)", void(ScriptRuntime::Object*, ColorRGBAf*), (GetInjected<ColorRGBAf, &Camera::GetBackgroundColor>)) \
    X(set_backgroundColor_Injected, "(NuvroEngine.Color&)", void(ScriptRuntime::Object*, const ColorRGBAf*), (SetInjected<ColorRGBAf, &Camera::SetBackgroundColor>)) \
    X(get_clearFlags, "()", int32_t(ScriptRuntime::Object*), Camera_get_clearFlags) \
    X(set_clearFlags, "(NuvroEngine.CameraClearFlags)", void(ScriptRuntime::Object*, int32_t), Camera_set_clearFlags) \
    X(get_depthTextureMode, "()", int32_t(ScriptRuntime::Object*), Get<&Camera::GetDepthTextureMode>) \
    X(set_depthTextureMode, "(NuvroEngine.DepthTextureMode)", void(ScriptRuntime::Object*, int32_t), (Set<int, &Camera::SetDepthTextureMode>)) \
    X(get_rect_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, RectT<float>*), (GetInjected<Rectf, &Camera::GetNormalizedViewportRect>)) \
    X(set_rect_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, const RectT<float>*), (SetInjected<Rectf, &Camera::SetNormalizedViewportRect>)) \
    X(get_pixelRect_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, RectT<float>*), (GetInjected<Rectf, &Camera::GetPixelRect>)) \
    X(set_pixelRect_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, const RectT<float>*), (SetInjected<Rectf, &Camera::SetPixelRect>)) \
    X(get_pixelWidth, "()", int32_t(ScriptRuntime::Object*), Get<&Camera::GetPixelWidth>) \
    X(get_pixelHeight, "()", int32_t(ScriptRuntime::Object*), Get<&Camera::GetPixelHeight>) \
    X(get_targetDisplay, "()", int32_t(ScriptRuntime::Object*), Camera_get_targetDisplay) \
    X(get_worldToCameraMatrix_Injected, "(NuvroEngine.Matrix4x4&)", void(ScriptRuntime::Object*, Matrix4x4f*), (GetInjected<Matrix4x4f, &Camera::GetWorldToCameraMatrix>)) \
    X(get_projectionMatrix_Injected, "(NuvroEngine.Matrix4x4&)", void(ScriptRuntime::Object*, Matrix4x4f*), (GetInjected<Matrix4x4f, &Camera::GetProjectionMatrix>)) \
    X(set_projectionMatrix_Injected, "(NuvroEngine.Matrix4x4&)", void(ScriptRuntime::Object*, const Matrix4x4f*), (SetInjected<Matrix4x4f, &Camera::SetProjectionMatrix>)) \
    X(ResetProjectionMatrix, "()", void(ScriptRuntime::Object*), Camera_ResetProjectionMatrix) \
    X(WorldToScreenPoint_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*), ConvertForEye<&Camera::WorldToScreenPoint>) \
    X(WorldToViewportPoint_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*), ConvertForEye<&Camera::WorldToViewportPoint>) \
    X(ViewportToWorldPoint_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*), ConvertForEye<&Camera::ViewportToWorldPoint>) \
    X(ScreenToWorldPoint_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*), ConvertForEye<&Camera::ScreenToWorldPoint>) \
    X(ScreenToViewportPoint_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const Vector3f*, Vector3f*), Camera_ScreenToViewportPoint_Injected) \
    X(ScreenPointToRay_Injected, "(NuvroEngine.Vector2&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Ray&)", void(ScriptRuntime::Object*, const Vector2f*, int32_t, Ray*), Camera_ScreenPointToRay_Injected) \
    X(RaycastTry_Injected, "(NuvroEngine.Ray&,System.Single,System.Int32)", ScriptRuntime::Object*(ScriptRuntime::Object*, const Ray*, float, int32_t), Camera_RaycastTry_Injected) \
    X(RenderWithShader, "(NuvroEngine.Shader,System.String)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*), Camera_RenderWithShader) \
    X(RaycastTry2D_Injected, "(NuvroEngine.Ray&,System.Single,System.Int32)", ScriptRuntime::Object*(ScriptRuntime::Object*, const Ray*, float, int32_t), Camera_RaycastTry2D_Injected) \
    X(CopyFrom, "(NuvroEngine.Camera)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Camera_CopyFrom) \
    X(get_main, "()", ScriptRuntime::Object*(), Camera_get_main) \
    X(get_current, "()", ScriptRuntime::Object*(), Camera_get_current) \
    X(GetAllCamerasCount, "()", int32_t(), Camera_GetAllCamerasCount) \
    X(GetAllCamerasImpl, "(NuvroEngine.Camera[])", int32_t(ScriptRuntime::Object*), Camera_GetAllCamerasImpl) \
    X(get_targetTexture, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Camera_get_targetTexture) \
    X(set_targetTexture, "(NuvroEngine.RenderTexture)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Camera_set_targetTexture)

NUVRO_SCRIPT_CALLS(CameraCalls, "NuvroEngine.Camera", NUVRO_CAMERA_CALLS)
