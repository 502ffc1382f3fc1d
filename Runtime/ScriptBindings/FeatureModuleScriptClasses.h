#pragma once
// The class caches of the feature-module script assemblies, one record per assembly,
// built on the first request, rebuilt at each domain start and freed with the script
// manager. A method entry is named after its class and method.

#include "Runtime/BaseClasses/ScriptingTypes.h"

// "NuvroEngine.TerrainModule.dll"
struct TerrainScriptingClasses
{
    ScriptingClassPtr detailPrototype;
    ScriptingMethodPtr terrainUtility_AutoConnect;
    ScriptingClassPtr patchExtents;
    ScriptingClassPtr splatPrototype;
    ScriptingClassPtr terrain;
    ScriptingMethodPtr terrain_CreateTerrainGameObject;
    ScriptingClassPtr terrainData;
    ScriptingMethodPtr terrainData_GetAlphamapResolutionInternal;
    ScriptingClassPtr terrainLayer;
    ScriptingClassPtr treeInstance;
    ScriptingClassPtr treePrototype;
};
static_assert(sizeof(TerrainScriptingClasses) == 11 * sizeof(void*), "one pointer per entry");
const TerrainScriptingClasses& GetTerrainScriptingClasses();
void BuildTerrainScriptingClasses();
void DestroyTerrainScriptingClasses();

// "NuvroEngine.AudioModule.dll"
struct AudioScriptingClasses
{
    ScriptingClassPtr audioClipPlayable;
    ScriptingClassPtr audioMixerPlayable;
    ScriptingClassPtr audioPlayableOutput;
    ScriptingMethodPtr audioClip_InvokePCMReaderCallback_Internal;
    ScriptingMethodPtr audioClip_InvokePCMSetPositionCallback_Internal;
    ScriptingMethodPtr audioSettings_InvokeOnAudioConfigurationChanged;
    ScriptingMethodPtr audioSettings_InvokeOnAudioManagerUpdate;
    ScriptingMethodPtr audioSettings_InvokeOnAudioSourcePlay;
    ScriptingMethodPtr audioSampleProvider_InvokeSampleFramesAvailable;
    ScriptingMethodPtr audioSampleProvider_InvokeSampleFramesOverflow;
    ScriptingClassPtr webCamDevice;
};
static_assert(sizeof(AudioScriptingClasses) == 11 * sizeof(void*), "one pointer per entry");
const AudioScriptingClasses& GetAudioScriptingClasses();
void BuildAudioScriptingClasses();
void DestroyAudioScriptingClasses();

// "NuvroEngine.DirectorModule.dll"
struct DirectorScriptingClasses
{
    ScriptingClassPtr playableDirector;
    ScriptingMethodPtr playableDirector_SendOnPlayableDirectorPause;
    ScriptingMethodPtr playableDirector_SendOnPlayableDirectorPlay;
    ScriptingMethodPtr playableDirector_SendOnPlayableDirectorStop;
};
static_assert(sizeof(DirectorScriptingClasses) == 4 * sizeof(void*), "one pointer per entry");
const DirectorScriptingClasses& GetDirectorScriptingClasses();
void BuildDirectorScriptingClasses();
void DestroyDirectorScriptingClasses();

// "NuvroEngine.TilemapModule.dll"
struct TilemapScriptingClasses
{
    ScriptingClassPtr iTilemap;
    ScriptingMethodPtr iTilemap_CreateInstance;
    ScriptingClassPtr tile;
    ScriptingClassPtr tileAnimationData;
    ScriptingClassPtr tileBase;
    ScriptingMethodPtr tileBase_GetTileAnimationData;
    ScriptingMethodPtr tileBase_StartUp;
    ScriptingMethodPtr tileBase_GetTileData;
    ScriptingMethodPtr tileBase_RefreshTile;
    ScriptingClassPtr tileData;
};
static_assert(sizeof(TilemapScriptingClasses) == 10 * sizeof(void*), "one pointer per entry");
const TilemapScriptingClasses& GetTilemapScriptingClasses();
void BuildTilemapScriptingClasses();
void DestroyTilemapScriptingClasses();

// "NuvroEngine.UIModule.dll"
struct UIScriptingClasses
{
    ScriptingMethodPtr canvas_SendWillRenderCanvases;
};
static_assert(sizeof(UIScriptingClasses) == 1 * sizeof(void*), "one pointer per entry");
const UIScriptingClasses& GetUIScriptingClasses();
void BuildUIScriptingClasses();
void DestroyUIScriptingClasses();

// "NuvroEngine.VRModule.dll"
struct VRScriptingClasses
{
    ScriptingClassPtr worldAnchor;
    ScriptingMethodPtr worldAnchor_Internal_TriggerEventOnTrackingLost;
    ScriptingMethodPtr xrDevice_InvokeDeviceLoaded;
};
static_assert(sizeof(VRScriptingClasses) == 3 * sizeof(void*), "one pointer per entry");
const VRScriptingClasses& GetVRScriptingClasses();
void BuildVRScriptingClasses();
void DestroyVRScriptingClasses();

// "NuvroEngine.IMGUIModule.dll"
struct IMGUIScriptingClasses
{
    ScriptingMethodPtr event_Internal_MakeMasterEventCurrent;
    ScriptingMethodPtr gui_CallWindowDelegate;
    ScriptingClassPtr guiContent;
    ScriptingClassPtr guiSkin;
    ScriptingClassPtr guiStyle;
    ScriptingMethodPtr guiTargetAttribute_GetGUITargetAttrValue;
    ScriptingMethodPtr guiUtility_EndContainerGUIFromException;
    ScriptingMethodPtr guiUtility_EndGUIFromException;
    ScriptingMethodPtr guiUtility_ProcessEvent;
    ScriptingMethodPtr guiUtility_BeginGUI;
    ScriptingMethodPtr guiUtility_EndGUI;
    ScriptingMethodPtr guiUtility_MarkGUIChanged;
    ScriptingMethodPtr guiUtility_RemoveCapture;
    ScriptingMethodPtr guiUtility_TakeCapture;
};
static_assert(sizeof(IMGUIScriptingClasses) == 14 * sizeof(void*), "one pointer per entry");
const IMGUIScriptingClasses& GetIMGUIScriptingClasses();
void BuildIMGUIScriptingClasses();
void DestroyIMGUIScriptingClasses();

// "NuvroEngine.PhysicsModule.dll"
struct PhysicsScriptingClasses
{
    ScriptingClassPtr boxCollider;
    ScriptingClassPtr capsuleCollider;
    ScriptingClassPtr collider;
    ScriptingClassPtr collision;
    ScriptingClassPtr contactPoint;
    ScriptingClassPtr controllerColliderHit;
    ScriptingClassPtr meshCollider;
    ScriptingClassPtr raycastHit;
    ScriptingClassPtr sphereCollider;
};
static_assert(sizeof(PhysicsScriptingClasses) == 9 * sizeof(void*), "one pointer per entry");
const PhysicsScriptingClasses& GetPhysicsScriptingClasses();
void BuildPhysicsScriptingClasses();
void DestroyPhysicsScriptingClasses();

// "NuvroEngine.TextRenderingModule.dll"
struct TextRenderingScriptingClasses
{
    ScriptingClassPtr characterInfo;
    ScriptingMethodPtr font_InvokeTextureRebuilt_Internal;
    ScriptingClassPtr textGenerator;
    ScriptingClassPtr uiCharInfo;
    ScriptingClassPtr uiLineInfo;
    ScriptingClassPtr uiVertex;
};
static_assert(sizeof(TextRenderingScriptingClasses) == 6 * sizeof(void*), "one pointer per entry");
const TextRenderingScriptingClasses& GetTextRenderingScriptingClasses();
void BuildTextRenderingScriptingClasses();
void DestroyTextRenderingScriptingClasses();

// "NuvroEngine.NuvroWebRequestModule.dll"
struct NuvroWebRequestScriptingClasses
{
    ScriptingMethodPtr certificateHandler_ValidateCertificateNative;
    ScriptingMethodPtr downloadHandler_ReceiveData;
    ScriptingMethodPtr downloadHandler_GetProgress;
    ScriptingMethodPtr downloadHandler_CompleteContent;
    ScriptingMethodPtr downloadHandler_ReceiveContentLength;
    ScriptingClassPtr nuvroWebRequestAsyncOperation;
    ScriptingMethodPtr webRequestUtils_RedirectTo;
};
static_assert(sizeof(NuvroWebRequestScriptingClasses) == 7 * sizeof(void*), "one pointer per entry");
const NuvroWebRequestScriptingClasses& GetNuvroWebRequestScriptingClasses();
void BuildNuvroWebRequestScriptingClasses();
void DestroyNuvroWebRequestScriptingClasses();

// "NuvroEngine.VFXModule.dll"
struct VFXScriptingClasses
{
    ScriptingClassPtr vfxEventAttribute;
    ScriptingClassPtr vfxExpressionValues;
    ScriptingMethodPtr vfxExpressionValues_CreateExpressionValuesWrapper;
    ScriptingClassPtr vfxManager;
    ScriptingMethodPtr vfxManager_RegisterPerCameraCallback;
    ScriptingMethodPtr vfxManager_UnregisterPerCameraCallback;
    ScriptingClassPtr vfxSpawnerCallbacks;
    ScriptingClassPtr vfxSpawnerState;
    ScriptingMethodPtr vfxSpawnerState_SetWrapValue;
    ScriptingMethodPtr vfxSpawnerState_CreateSpawnerStateWrapper;
    ScriptingClassPtr visualEffectAsset;
};
static_assert(sizeof(VFXScriptingClasses) == 11 * sizeof(void*), "one pointer per entry");
const VFXScriptingClasses& GetVFXScriptingClasses();
void BuildVFXScriptingClasses();
void DestroyVFXScriptingClasses();

// "NuvroEngine.AIModule.dll"
struct AIScriptingClasses
{
    ScriptingMethodPtr navMesh_Internal_CallOnNavMeshPreUpdate;
    ScriptingClassPtr navMeshBuildSource;
    ScriptingClassPtr navMeshTriangulation;
};
static_assert(sizeof(AIScriptingClasses) == 3 * sizeof(void*), "one pointer per entry");
const AIScriptingClasses& GetAIScriptingClasses();
void BuildAIScriptingClasses();
void DestroyAIScriptingClasses();

// "NuvroEngine.InputModule.dll"
struct InputScriptingClasses
{
    ScriptingMethodPtr nativeInputSystem_NotifyBeforeUpdate;
    ScriptingMethodPtr nativeInputSystem_NotifyDeviceDiscovered;
    ScriptingMethodPtr nativeInputSystem_NotifyUpdate;
};
static_assert(sizeof(InputScriptingClasses) == 3 * sizeof(void*), "one pointer per entry");
const InputScriptingClasses& GetInputScriptingClasses();
void BuildInputScriptingClasses();
void DestroyInputScriptingClasses();

// "NuvroEngine.NuvroAnalyticsModule.dll"
struct NuvroAnalyticsScriptingClasses
{
    ScriptingClassPtr analyticsSessionInfo;
    ScriptingMethodPtr analyticsSessionInfo_CallSessionStateChanged;
    ScriptingClassPtr analyticsSessionState;
    ScriptingClassPtr continuousEvent;
    ScriptingMethodPtr remoteConfigSettings_RemoteConfigSettingsUpdated;
    ScriptingMethodPtr remoteSettings_RemoteSettingsBeforeFetchFromServer;
    ScriptingMethodPtr remoteSettings_RemoteSettingsUpdateCompleted;
    ScriptingMethodPtr remoteSettings_RemoteSettingsUpdated;
};
static_assert(sizeof(NuvroAnalyticsScriptingClasses) == 8 * sizeof(void*), "one pointer per entry");
const NuvroAnalyticsScriptingClasses& GetNuvroAnalyticsScriptingClasses();
void BuildNuvroAnalyticsScriptingClasses();
void DestroyNuvroAnalyticsScriptingClasses();

// "NuvroEngine.VideoModule.dll"
struct VideoScriptingClasses
{
    ScriptingClassPtr videoClipPlayable;
    ScriptingClassPtr video3DLayout;
    ScriptingClassPtr videoAspectRatio;
    ScriptingClassPtr videoAudioOutputMode;
    ScriptingClassPtr videoClip;
    ScriptingClassPtr videoPlayer;
    ScriptingMethodPtr videoPlayer_InvokeClockResyncOccurredCallback_Internal;
    ScriptingMethodPtr videoPlayer_InvokeErrorReceivedCallback_Internal;
    ScriptingMethodPtr videoPlayer_InvokeFrameDroppedCallback_Internal;
    ScriptingMethodPtr videoPlayer_InvokeFrameReadyCallback_Internal;
    ScriptingMethodPtr videoPlayer_InvokeLoopPointReachedCallback_Internal;
    ScriptingMethodPtr videoPlayer_InvokePrepareCompletedCallback_Internal;
    ScriptingMethodPtr videoPlayer_InvokeSeekCompletedCallback_Internal;
    ScriptingMethodPtr videoPlayer_InvokeStartedCallback_Internal;
    ScriptingClassPtr videoRenderMode;
    ScriptingClassPtr videoSource;
    ScriptingClassPtr videoTimeReference;
    ScriptingClassPtr videoTimeSource;
    ScriptingClassPtr videoError;
    ScriptingClassPtr videoPixelFormat;
    ScriptingClassPtr videoPlayback;
    ScriptingClassPtr videoPlaybackMgr;
};
static_assert(sizeof(VideoScriptingClasses) == 22 * sizeof(void*), "one pointer per entry");
const VideoScriptingClasses& GetVideoScriptingClasses();
void BuildVideoScriptingClasses();
void DestroyVideoScriptingClasses();

// "NuvroEngine.AnimationModule.dll"
struct AnimationScriptingClasses
{
    ScriptingClassPtr animationEvent;
    ScriptingClassPtr aimConstraint;
    ScriptingClassPtr animationClipPlayable;
    ScriptingClassPtr animationLayerMixerPlayable;
    ScriptingClassPtr animationMixerPlayable;
    ScriptingClassPtr animationMotionXToDeltaPlayable;
    ScriptingClassPtr animationOffsetPlayable;
    ScriptingClassPtr animationPlayableOutput;
    ScriptingClassPtr animationPosePlayable;
    ScriptingClassPtr animationRemoveScalePlayable;
    ScriptingClassPtr animatorControllerPlayable;
    ScriptingClassPtr constraintSource;
    ScriptingClassPtr lookAtConstraint;
    ScriptingClassPtr parentConstraint;
    ScriptingClassPtr positionConstraint;
    ScriptingClassPtr rotationConstraint;
    ScriptingClassPtr scaleConstraint;
    ScriptingClassPtr animationState;
    ScriptingClassPtr animator;
    ScriptingClassPtr animatorClipInfo;
    ScriptingClassPtr animatorControllerParameter;
    ScriptingClassPtr animatorOverrideController;
    ScriptingMethodPtr animatorOverrideController_OnInvalidateOverrideController;
    ScriptingClassPtr animatorStateInfo;
    ScriptingClassPtr animatorTransitionInfo;
    ScriptingClassPtr avatar;
    ScriptingClassPtr avatarMask;
    ScriptingClassPtr animationHumanStream;
    ScriptingClassPtr animationScriptPlayable;
    ScriptingClassPtr animationStream;
    ScriptingClassPtr humanBone;
    ScriptingClassPtr runtimeAnimatorController;
    ScriptingClassPtr sharedBetweenAnimatorsAttribute;
    ScriptingClassPtr skeletonBone;
    ScriptingClassPtr stateMachineBehaviour;
};
static_assert(sizeof(AnimationScriptingClasses) == 35 * sizeof(void*), "one pointer per entry");
const AnimationScriptingClasses& GetAnimationScriptingClasses();
void BuildAnimationScriptingClasses();
void DestroyAnimationScriptingClasses();

// "NuvroEngine.XRModule.dll"
struct XRScriptingClasses
{
    ScriptingClassPtr integratedSubsystem;
    ScriptingClassPtr integratedSubsystem_1;
    ScriptingClassPtr integratedSubsystemDescriptor;
    ScriptingClassPtr integratedSubsystemDescriptor_1;
    ScriptingMethodPtr internal_SubsystemDescriptors_Internal_AddDescriptor;
    ScriptingMethodPtr internal_SubsystemDescriptors_Internal_ClearManagedDescriptors;
    ScriptingMethodPtr internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor;
    ScriptingMethodPtr internal_SubsystemInstances_Internal_ClearManagedInstances;
    ScriptingMethodPtr internal_SubsystemInstances_Internal_InitializeManagedInstance;
    ScriptingMethodPtr internal_SubsystemInstances_Internal_RemoveInstanceByPtr;
    ScriptingClassPtr boundedPlane;
    ScriptingClassPtr meshChangeState;
    ScriptingClassPtr meshGenerationResult;
    ScriptingClassPtr meshGenerationStatus;
    ScriptingClassPtr meshInfo;
    ScriptingClassPtr meshVertexAttributes;
    ScriptingClassPtr planeAlignment;
    ScriptingClassPtr referencePoint;
    ScriptingClassPtr trackableId;
    ScriptingClassPtr trackableType;
    ScriptingClassPtr trackingState;
    ScriptingClassPtr xrCameraSubsystem;
    ScriptingMethodPtr xrCameraSubsystem_InvokeFrameReceivedEvent;
    ScriptingClassPtr xrCameraSubsystemDescriptor;
    ScriptingClassPtr xrDepthSubsystem;
    ScriptingMethodPtr xrDepthSubsystem_InvokePointCloudUpdatedEvent;
    ScriptingClassPtr xrDepthSubsystemDescriptor;
    ScriptingClassPtr xrDisplaySubsystem;
    ScriptingClassPtr xrDisplaySubsystemDescriptor;
    ScriptingClassPtr xrExampleSubsystem;
    ScriptingClassPtr xrExampleSubsystemDescriptor;
    ScriptingClassPtr xrInputSubsystem;
    ScriptingClassPtr xrInputSubsystemDescriptor;
    ScriptingClassPtr xrMeshSubsystem;
    ScriptingMethodPtr xrMeshSubsystem_InvokeMeshReadyDelegate;
    ScriptingClassPtr xrMeshSubsystemDescriptor;
    ScriptingClassPtr xrPlaneSubsystem;
    ScriptingMethodPtr xrPlaneSubsystem_InvokePlaneAddedEvent;
    ScriptingMethodPtr xrPlaneSubsystem_InvokePlaneRemovedEvent;
    ScriptingMethodPtr xrPlaneSubsystem_InvokePlaneUpdatedEvent;
    ScriptingClassPtr xrPlaneSubsystemDescriptor;
    ScriptingClassPtr xrRaycastHit;
    ScriptingClassPtr xrRaycastSubsystem;
    ScriptingClassPtr xrRaycastSubsystemDescriptor;
    ScriptingClassPtr xrReferencePointSubsystem;
    ScriptingMethodPtr xrReferencePointSubsystem_InvokeReferencePointUpdatedEvent;
    ScriptingClassPtr xrReferencePointSubsystemDescriptor;
    ScriptingClassPtr xrSessionSubsystem;
    ScriptingMethodPtr xrSessionSubsystem_InvokeTrackingStateChangedEvent;
    ScriptingClassPtr xrSessionSubsystemDescriptor;
    ScriptingClassPtr inputDevice;
    ScriptingClassPtr inputTracking;
    ScriptingMethodPtr inputTracking_InvokeTrackingEvent;
    ScriptingClassPtr xrNodeState;
};
static_assert(sizeof(XRScriptingClasses) == 54 * sizeof(void*), "one pointer per entry");
const XRScriptingClasses& GetXRScriptingClasses();
void BuildXRScriptingClasses();
void DestroyXRScriptingClasses();
