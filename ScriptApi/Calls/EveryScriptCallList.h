#pragma once
// Every script class's list of internal calls, for the check that the player registers each
// call as its list declares it. A new list is added here.

#include "ScriptApi/Calls/CoreModule/AnimationCurveCalls.h"
#include "ScriptApi/Calls/CoreModule/ApplicationCalls.h"
#include "ScriptApi/Calls/CoreModule/AsyncOperationCalls.h"
#include "ScriptApi/Calls/CoreModule/BehaviourCalls.h"
#include "ScriptApi/Calls/CoreModule/BoundsCalls.h"
#include "ScriptApi/Calls/CoreModule/BuiltinRuntimeReflectionSystemCalls.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/ComponentCalls.h"
#include "ScriptApi/Calls/CoreModule/ComputeShaderCalls.h"
#include "ScriptApi/Calls/CoreModule/CoroutineCalls.h"
#include "ScriptApi/Calls/CoreModule/CrashReportCalls.h"
#include "ScriptApi/Calls/CoreModule/CubemapArrayCalls.h"
#include "ScriptApi/Calls/CoreModule/CubemapCalls.h"
#include "ScriptApi/Calls/CoreModule/CullingGroupCalls.h"
#include "ScriptApi/Calls/CoreModule/CursorCalls.h"
#include "ScriptApi/Calls/CoreModule/DebugCalls.h"
#include "ScriptApi/Calls/CoreModule/DebugLogHandlerCalls.h"
#include "ScriptApi/Calls/CoreModule/DisplayCalls.h"
#include "ScriptApi/Calls/CoreModule/GLCalls.h"
#include "ScriptApi/Calls/CoreModule/GUIElementCalls.h"
#include "ScriptApi/Calls/CoreModule/GUILayerCalls.h"
#include "ScriptApi/Calls/CoreModule/GUITextureCalls.h"
#include "ScriptApi/Calls/CoreModule/GameObjectCalls.h"
#include "ScriptApi/Calls/CoreModule/GeometryUtilityCalls.h"
#include "ScriptApi/Calls/CoreModule/GizmosCalls.h"
#include "ScriptApi/Calls/CoreModule/GradientCalls.h"
#include "ScriptApi/Calls/CoreModule/GraphicsCalls.h"
#include "ScriptApi/Calls/CoreModule/GraphicsFormatUtilityCalls.h"
#include "ScriptApi/Calls/CoreModule/HandheldCalls.h"
#include "ScriptApi/Calls/CoreModule/InputCalls.h"
#include "ScriptApi/Calls/CoreModule/LayerMaskCalls.h"
#include "ScriptApi/Calls/CoreModule/LightCalls.h"
#include "ScriptApi/Calls/CoreModule/LineRendererCalls.h"
#include "ScriptApi/Calls/CoreModule/MaterialCalls.h"
#include "ScriptApi/Calls/CoreModule/MathfCalls.h"
#include "ScriptApi/Calls/CoreModule/Matrix4x4Calls.h"
#include "ScriptApi/Calls/CoreModule/MeshCalls.h"
#include "ScriptApi/Calls/CoreModule/MeshFilterCalls.h"
#include "ScriptApi/Calls/CoreModule/MeshRendererCalls.h"
#include "ScriptApi/Calls/CoreModule/NoAllocHelpersCalls.h"
#include "ScriptApi/Calls/CoreModule/NotificationHelperCalls.h"
#include "ScriptApi/Calls/CoreModule/NovaBehaviourCalls.h"
#include "ScriptApi/Calls/CoreModule/NuvroLogWriterCalls.h"
#include "ScriptApi/Calls/CoreModule/ObjectCalls.h"
#include "ScriptApi/Calls/CoreModule/PlayableHandleCalls.h"
#include "ScriptApi/Calls/CoreModule/PlayerConnectionInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/PlayerPrefsCalls.h"
#include "ScriptApi/Calls/CoreModule/PropertyNameUtilsCalls.h"
#include "ScriptApi/Calls/CoreModule/QualitySettingsCalls.h"
#include "ScriptApi/Calls/CoreModule/QuaternionCalls.h"
#include "ScriptApi/Calls/CoreModule/RandomCalls.h"
#include "ScriptApi/Calls/CoreModule/RectOffsetCalls.h"
#include "ScriptApi/Calls/CoreModule/RectTransformCalls.h"
#include "ScriptApi/Calls/CoreModule/RenderTextureCalls.h"
#include "ScriptApi/Calls/CoreModule/RendererCalls.h"
#include "ScriptApi/Calls/CoreModule/ResourcesCalls.h"
#include "ScriptApi/Calls/CoreModule/SceneCalls.h"
#include "ScriptApi/Calls/CoreModule/SceneManagerCalls.h"
#include "ScriptApi/Calls/CoreModule/ScreenCalls.h"
#include "ScriptApi/Calls/CoreModule/ScreenCaptureCalls.h"
#include "ScriptApi/Calls/CoreModule/ScriptableObjectCalls.h"
#include "ScriptApi/Calls/CoreModule/ScriptableRuntimeReflectionSystemSettingsCalls.h"
#include "ScriptApi/Calls/CoreModule/ShaderCalls.h"
#include "ScriptApi/Calls/CoreModule/SortingLayerCalls.h"
#include "ScriptApi/Calls/CoreModule/SpriteAtlasCalls.h"
#include "ScriptApi/Calls/CoreModule/SpriteAtlasManagerCalls.h"
#include "ScriptApi/Calls/CoreModule/SpriteCalls.h"
#include "ScriptApi/Calls/CoreModule/SystemInfoCalls.h"
#include "ScriptApi/Calls/CoreModule/TextAssetCalls.h"
#include "ScriptApi/Calls/CoreModule/Texture2DArrayCalls.h"
#include "ScriptApi/Calls/CoreModule/Texture2DCalls.h"
#include "ScriptApi/Calls/CoreModule/Texture3DCalls.h"
#include "ScriptApi/Calls/CoreModule/TextureCalls.h"
#include "ScriptApi/Calls/CoreModule/TimeCalls.h"
#include "ScriptApi/Calls/CoreModule/TouchScreenKeyboardCalls.h"
#include "ScriptApi/Calls/CoreModule/TrailRendererCalls.h"
#include "ScriptApi/Calls/CoreModule/TransformCalls.h"
#include "ScriptApi/Calls/CoreModule/UnhandledExceptionHandlerCalls.h"
#include "ScriptApi/Calls/CoreModule/Vector3Calls.h"

inline constexpr const ScriptRuntime::ScriptCallList* kEveryScriptCallList[] = {
    &AnimationCurveCalls::kList,
    &ApplicationCalls::kList,
    &AsyncOperationCalls::kList,
    &BehaviourCalls::kList,
    &BoundsCalls::kList,
    &BuiltinRuntimeReflectionSystemCalls::kList,
    &CameraCalls::kList,
    &ComponentCalls::kList,
    &ComputeShaderCalls::kList,
    &CoroutineCalls::kList,
    &CrashReportCalls::kList,
    &CubemapArrayCalls::kList,
    &CubemapCalls::kList,
    &CullingGroupCalls::kList,
    &CursorCalls::kList,
    &DebugCalls::kList,
    &DebugLogHandlerCalls::kList,
    &DisplayCalls::kList,
    &GLCalls::kList,
    &GUIElementCalls::kList,
    &GUILayerCalls::kList,
    &GUITextureCalls::kList,
    &GameObjectCalls::kList,
    &GeometryUtilityCalls::kList,
    &GizmosCalls::kList,
    &GradientCalls::kList,
    &GraphicsCalls::kList,
    &GraphicsFormatUtilityCalls::kList,
    &HandheldCalls::kList,
    &InputCalls::kList,
    &LayerMaskCalls::kList,
    &LightCalls::kList,
    &LineRendererCalls::kList,
    &MaterialCalls::kList,
    &MathfCalls::kList,
    &Matrix4x4Calls::kList,
    &MeshCalls::kList,
    &MeshFilterCalls::kList,
    &MeshRendererCalls::kList,
    &NoAllocHelpersCalls::kList,
    &NotificationHelperCalls::kList,
    &NovaBehaviourCalls::kList,
    &NuvroLogWriterCalls::kList,
    &ObjectCalls::kList,
    &PlayableHandleCalls::kList,
    &PlayerConnectionInternalCalls::kList,
    &PlayerPrefsCalls::kList,
    &PropertyNameUtilsCalls::kList,
    &QualitySettingsCalls::kList,
    &QuaternionCalls::kList,
    &RandomCalls::kList,
    &RectOffsetCalls::kList,
    &RectTransformCalls::kList,
    &RenderTextureCalls::kList,
    &RendererCalls::kList,
    &ResourcesCalls::kList,
    &SceneCalls::kList,
    &SceneManagerCalls::kList,
    &ScreenCalls::kList,
    &ScreenCaptureCalls::kList,
    &ScriptableObjectCalls::kList,
    &ScriptableRuntimeReflectionSystemSettingsCalls::kList,
    &ShaderCalls::kList,
    &SortingLayerCalls::kList,
    &SpriteAtlasCalls::kList,
    &SpriteAtlasManagerCalls::kList,
    &SpriteCalls::kList,
    &SystemInfoCalls::kList,
    &TextAssetCalls::kList,
    &Texture2DArrayCalls::kList,
    &Texture2DCalls::kList,
    &Texture3DCalls::kList,
    &TextureCalls::kList,
    &TimeCalls::kList,
    &TouchScreenKeyboardCalls::kList,
    &TrailRendererCalls::kList,
    &TransformCalls::kList,
    &UnhandledExceptionHandlerCalls::kList,
    &Vector3Calls::kList,
};
