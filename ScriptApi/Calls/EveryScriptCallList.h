#pragma once
// Every script class's list of internal calls, for the check that the player registers each
// call as its list declares it. A new list is added here.

#include "ScriptApi/Calls/AIModule/NavMeshAgentCalls.h"
#include "ScriptApi/Calls/AnimationModule/AnimationCalls.h"
#include "ScriptApi/Calls/AnimationModule/AnimationClipCalls.h"
#include "ScriptApi/Calls/AnimationModule/AnimatorCalls.h"
#include "ScriptApi/Calls/AnimationModule/AnimatorClipInfoCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioClipCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioDistortionFilterCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioExtensionManagerCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioHighPassFilterCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioListenerCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioLowPassFilterCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioReverbFilterCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioSampleProviderCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioSettingsCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioSourceCalls.h"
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
#include "ScriptApi/Calls/CoreModule/SceneUtilityCalls.h"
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
#include "ScriptApi/Calls/GameCenterModule/GameCenterPlatformCalls.h"
#include "ScriptApi/Calls/GameCenterModule/GcLeaderboardCalls.h"
#include "ScriptApi/Calls/IMGUIModule/EventCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUICalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIClipCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUILayoutUtilityCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUISettingsCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIStyleCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIStyleStateCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIUtilityCalls.h"
#include "ScriptApi/Calls/ImageConversionModule/ImageConversionCalls.h"
#include "ScriptApi/Calls/InputModule/NativeInputSystemCalls.h"
#include "ScriptApi/Calls/JSONSerializeModule/JsonUtilityCalls.h"
#include "ScriptApi/Calls/NetworkingModule/ConnectionConfigInternalCalls.h"
#include "ScriptApi/Calls/NetworkingModule/ConnectionSimulatorConfigInternalCalls.h"
#include "ScriptApi/Calls/NetworkingModule/GlobalConfigInternalCalls.h"
#include "ScriptApi/Calls/NetworkingModule/HostTopologyInternalCalls.h"
#include "ScriptApi/Calls/NetworkingModule/NetworkTransportCalls.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/AnalyticsCalls.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/CustomEventDataCalls.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/RemoteConfigSettingsCalls.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/RemoteSettingsCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/CertificateHandlerCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/DownloadHandlerBufferCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/DownloadHandlerCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/NuvroWebRequestCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/UploadHandlerCalls.h"
#include "ScriptApi/Calls/NuvroWebRequestModule/UploadHandlerRawCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemEmissionModuleCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemMainModuleCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemRendererCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemShapeModuleCalls.h"
#include "ScriptApi/Calls/Physics2DModule/BoxCollider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/Collider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/EdgeCollider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/Physics2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/PhysicsScene2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/PolygonCollider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/Rigidbody2DCalls.h"
#include "ScriptApi/Calls/PhysicsModule/BoxColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/CapsuleColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/CharacterControllerCalls.h"
#include "ScriptApi/Calls/PhysicsModule/ColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/HingeJointCalls.h"
#include "ScriptApi/Calls/PhysicsModule/JointCalls.h"
#include "ScriptApi/Calls/PhysicsModule/MeshColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/PhysicsCalls.h"
#include "ScriptApi/Calls/PhysicsModule/PhysicsSceneCalls.h"
#include "ScriptApi/Calls/PhysicsModule/RigidbodyCalls.h"
#include "ScriptApi/Calls/PhysicsModule/SphereColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/SpringJointCalls.h"
#include "ScriptApi/Calls/PhysicsModule/WheelColliderCalls.h"
#include "ScriptApi/Calls/TerrainModule/TerrainCalls.h"
#include "ScriptApi/Calls/TerrainModule/TerrainDataCalls.h"
#include "ScriptApi/Calls/TextCoreModule/FontEngineCalls.h"
#include "ScriptApi/Calls/TextRenderingModule/FontCalls.h"
#include "ScriptApi/Calls/TextRenderingModule/GUITextCalls.h"
#include "ScriptApi/Calls/TextRenderingModule/TextGeneratorCalls.h"
#include "ScriptApi/Calls/TextRenderingModule/TextMeshCalls.h"
#include "ScriptApi/Calls/TilemapModule/TilemapCalls.h"
#include "ScriptApi/Calls/UIElementsModule/NativeCalls.h"
#include "ScriptApi/Calls/UIModule/CanvasCalls.h"
#include "ScriptApi/Calls/UIModule/CanvasGroupCalls.h"
#include "ScriptApi/Calls/UIModule/CanvasRendererCalls.h"
#include "ScriptApi/Calls/UIModule/RectTransformUtilityCalls.h"
#include "ScriptApi/Calls/UIModule/UISystemProfilerApiCalls.h"
#include "ScriptApi/Calls/VFXModule/VFXEventAttributeCalls.h"
#include "ScriptApi/Calls/VFXModule/VFXExpressionValuesCalls.h"
#include "ScriptApi/Calls/VFXModule/VFXManagerCalls.h"
#include "ScriptApi/Calls/VFXModule/VFXSpawnerStateCalls.h"
#include "ScriptApi/Calls/VRModule/XRSettingsCalls.h"
#include "ScriptApi/Calls/VideoModule/VideoPlayerCalls.h"
#include "ScriptApi/Calls/XRModule/IntegratedSubsystemCalls.h"
#include "ScriptApi/Calls/XRModule/SubsystemManagerCalls.h"

inline constexpr const ScriptRuntime::ScriptCallList* kEveryScriptCallList[] = {
    &AnalyticsCalls::kList,
    &AnimationCalls::kList,
    &AnimationClipCalls::kList,
    &AnimationCurveCalls::kList,
    &AnimatorCalls::kList,
    &AnimatorClipInfoCalls::kList,
    &ApplicationCalls::kList,
    &AsyncOperationCalls::kList,
    &AudioClipCalls::kList,
    &AudioDistortionFilterCalls::kList,
    &AudioExtensionManagerCalls::kList,
    &AudioHighPassFilterCalls::kList,
    &AudioListenerCalls::kList,
    &AudioLowPassFilterCalls::kList,
    &AudioReverbFilterCalls::kList,
    &AudioSampleProviderCalls::kList,
    &AudioSettingsCalls::kList,
    &AudioSourceCalls::kList,
    &BehaviourCalls::kList,
    &BoundsCalls::kList,
    &BoxCollider2DCalls::kList,
    &BoxColliderCalls::kList,
    &BuiltinRuntimeReflectionSystemCalls::kList,
    &CameraCalls::kList,
    &CanvasCalls::kList,
    &CanvasGroupCalls::kList,
    &CanvasRendererCalls::kList,
    &CapsuleColliderCalls::kList,
    &CertificateHandlerCalls::kList,
    &CharacterControllerCalls::kList,
    &Collider2DCalls::kList,
    &ColliderCalls::kList,
    &ComponentCalls::kList,
    &ComputeShaderCalls::kList,
    &ConnectionConfigInternalCalls::kList,
    &ConnectionSimulatorConfigInternalCalls::kList,
    &CoroutineCalls::kList,
    &CrashReportCalls::kList,
    &CubemapArrayCalls::kList,
    &CubemapCalls::kList,
    &CullingGroupCalls::kList,
    &CursorCalls::kList,
    &CustomEventDataCalls::kList,
    &DebugCalls::kList,
    &DebugLogHandlerCalls::kList,
    &DisplayCalls::kList,
    &DownloadHandlerBufferCalls::kList,
    &DownloadHandlerCalls::kList,
    &EdgeCollider2DCalls::kList,
    &EventCalls::kList,
    &FontCalls::kList,
    &FontEngineCalls::kList,
    &GLCalls::kList,
    &GUICalls::kList,
    &GUIClipCalls::kList,
    &GUIElementCalls::kList,
    &GUILayerCalls::kList,
    &GUILayoutUtilityCalls::kList,
    &GUISettingsCalls::kList,
    &GUIStyleCalls::kList,
    &GUIStyleStateCalls::kList,
    &GUITextCalls::kList,
    &GUITextureCalls::kList,
    &GUIUtilityCalls::kList,
    &GameCenterPlatformCalls::kList,
    &GameObjectCalls::kList,
    &GcLeaderboardCalls::kList,
    &GeometryUtilityCalls::kList,
    &GizmosCalls::kList,
    &GlobalConfigInternalCalls::kList,
    &GradientCalls::kList,
    &GraphicsCalls::kList,
    &GraphicsFormatUtilityCalls::kList,
    &HandheldCalls::kList,
    &HingeJointCalls::kList,
    &HostTopologyInternalCalls::kList,
    &ImageConversionCalls::kList,
    &InputCalls::kList,
    &IntegratedSubsystemCalls::kList,
    &JointCalls::kList,
    &JsonUtilityCalls::kList,
    &LayerMaskCalls::kList,
    &LightCalls::kList,
    &LineRendererCalls::kList,
    &MaterialCalls::kList,
    &MathfCalls::kList,
    &Matrix4x4Calls::kList,
    &MeshCalls::kList,
    &MeshColliderCalls::kList,
    &MeshFilterCalls::kList,
    &MeshRendererCalls::kList,
    &NativeCalls::kList,
    &NativeInputSystemCalls::kList,
    &NavMeshAgentCalls::kList,
    &NetworkTransportCalls::kList,
    &NoAllocHelpersCalls::kList,
    &NotificationHelperCalls::kList,
    &NovaBehaviourCalls::kList,
    &NuvroLogWriterCalls::kList,
    &NuvroWebRequestCalls::kList,
    &ObjectCalls::kList,
    &ParticleSystemCalls::kList,
    &ParticleSystemEmissionModuleCalls::kList,
    &ParticleSystemMainModuleCalls::kList,
    &ParticleSystemRendererCalls::kList,
    &ParticleSystemShapeModuleCalls::kList,
    &Physics2DCalls::kList,
    &PhysicsCalls::kList,
    &PhysicsScene2DCalls::kList,
    &PhysicsSceneCalls::kList,
    &PlayableHandleCalls::kList,
    &PlayerConnectionInternalCalls::kList,
    &PlayerPrefsCalls::kList,
    &PolygonCollider2DCalls::kList,
    &PropertyNameUtilsCalls::kList,
    &QualitySettingsCalls::kList,
    &QuaternionCalls::kList,
    &RandomCalls::kList,
    &RectOffsetCalls::kList,
    &RectTransformCalls::kList,
    &RectTransformUtilityCalls::kList,
    &RemoteConfigSettingsCalls::kList,
    &RemoteSettingsCalls::kList,
    &RenderTextureCalls::kList,
    &RendererCalls::kList,
    &ResourcesCalls::kList,
    &Rigidbody2DCalls::kList,
    &RigidbodyCalls::kList,
    &SceneCalls::kList,
    &SceneManagerCalls::kList,
    &SceneUtilityCalls::kList,
    &ScreenCalls::kList,
    &ScreenCaptureCalls::kList,
    &ScriptableObjectCalls::kList,
    &ScriptableRuntimeReflectionSystemSettingsCalls::kList,
    &ShaderCalls::kList,
    &SortingLayerCalls::kList,
    &SphereColliderCalls::kList,
    &SpringJointCalls::kList,
    &SpriteAtlasCalls::kList,
    &SpriteAtlasManagerCalls::kList,
    &SpriteCalls::kList,
    &SubsystemManagerCalls::kList,
    &SystemInfoCalls::kList,
    &TerrainCalls::kList,
    &TerrainDataCalls::kList,
    &TextAssetCalls::kList,
    &TextGeneratorCalls::kList,
    &TextMeshCalls::kList,
    &Texture2DArrayCalls::kList,
    &Texture2DCalls::kList,
    &Texture3DCalls::kList,
    &TextureCalls::kList,
    &TilemapCalls::kList,
    &TimeCalls::kList,
    &TouchScreenKeyboardCalls::kList,
    &TrailRendererCalls::kList,
    &TransformCalls::kList,
    &UISystemProfilerApiCalls::kList,
    &UnhandledExceptionHandlerCalls::kList,
    &UploadHandlerCalls::kList,
    &UploadHandlerRawCalls::kList,
    &VFXEventAttributeCalls::kList,
    &VFXExpressionValuesCalls::kList,
    &VFXManagerCalls::kList,
    &VFXSpawnerStateCalls::kList,
    &Vector3Calls::kList,
    &VideoPlayerCalls::kList,
    &WheelColliderCalls::kList,
    &XRSettingsCalls::kList,
};
