// The entries of the feature modules' class caches, in record order.

#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"

#include "Runtime/ScriptBindings/ScriptingClassCache.h"

namespace
{
// Each row names a namespace, a class and, where the third field is not null, a method of that
// class. Row order is the order of the record's members, so a row added, removed or moved here
// needs the same change in the record. Counting from 0, row 4 is the class Terrain and row 5 its
// method CreateTerrainGameObject; swapping them would put a method where a class is expected.
const ScriptingClassCacheEntry kTerrainScriptingClassesEntries[] = {
    {"NuvroEngine", "DetailPrototype", nullptr, false},
    {"NuvroEngine.Experimental.TerrainAPI", "TerrainUtility", "AutoConnect", true},
    {"NuvroEngine", "PatchExtents", nullptr, false},
    {"NuvroEngine", "SplatPrototype", nullptr, false},
    {"NuvroEngine", "Terrain", nullptr, false},
    {"NuvroEngine", "Terrain", "CreateTerrainGameObject", false},
    {"NuvroEngine", "TerrainData", nullptr, false},
    {"NuvroEngine", "TerrainData", "GetAlphamapResolutionInternal", true},
    {"NuvroEngine", "TerrainLayer", nullptr, false},
    {"NuvroEngine", "TreeInstance", nullptr, false},
    {"NuvroEngine", "TreePrototype", nullptr, false},
};
// One record per module, kept apart from its constant table. It has static storage, so it is
// zeroed before any dynamic initialisation runs.
ScriptingClassCacheRecord s_TerrainScriptingClasses;
}
// The unnamed namespace ends just above, so it does not confine what this macro defines to this
// file, while the table and the record stay private. The assembly name, the table and the record
// must belong to the same module.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(TerrainScriptingClasses, "NuvroEngine.TerrainModule.dll", kTerrainScriptingClassesEntries, s_TerrainScriptingClasses)

namespace
{
// The classes AudioClip, AudioSettings and AudioSampleProvider appear here through their methods
// alone, in rows 3 to 9, and have no row of their own. WebCamDevice, the last of the 11 rows, is
// the one entry whose flag is false.
const ScriptingClassCacheEntry kAudioScriptingClassesEntries[] = {
    {"NuvroEngine.Audio", "AudioClipPlayable", nullptr, true},
    {"NuvroEngine.Audio", "AudioMixerPlayable", nullptr, true},
    {"NuvroEngine.Audio", "AudioPlayableOutput", nullptr, true},
    {"NuvroEngine", "AudioClip", "InvokePCMReaderCallback_Internal", true},
    {"NuvroEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal", true},
    {"NuvroEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged", true},
    {"NuvroEngine", "AudioSettings", "InvokeOnAudioManagerUpdate", true},
    {"NuvroEngine", "AudioSettings", "InvokeOnAudioSourcePlay", true},
    {"NuvroEngine.Experimental.Audio", "AudioSampleProvider", "InvokeSampleFramesAvailable", true},
    {"NuvroEngine.Experimental.Audio", "AudioSampleProvider", "InvokeSampleFramesOverflow", true},
    {"NuvroEngine", "WebCamDevice", nullptr, false},
};
// Separate from the terrain record, so the modules' results do not share storage.
ScriptingClassCacheRecord s_AudioScriptingClasses;
}
// The assembly is named once for the whole table, so every row above is meant to be found in the
// audio module, whatever its namespace.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(AudioScriptingClasses, "NuvroEngine.AudioModule.dll", kAudioScriptingClassesEntries, s_AudioScriptingClasses)

namespace
{
// Row 0 is the class itself and rows 1 to 3 are three of its methods. The class name is repeated
// in every row because a row stands on its own and inherits nothing from the one before.
const ScriptingClassCacheEntry kDirectorScriptingClassesEntries[] = {
    {"NuvroEngine.Playables", "PlayableDirector", nullptr, true},
    {"NuvroEngine.Playables", "PlayableDirector", "SendOnPlayableDirectorPause", true},
    {"NuvroEngine.Playables", "PlayableDirector", "SendOnPlayableDirectorPlay", true},
    {"NuvroEngine.Playables", "PlayableDirector", "SendOnPlayableDirectorStop", true},
};
ScriptingClassCacheRecord s_DirectorScriptingClasses;
}
// Table and record are passed by name. Both are plain identifiers of this file, so a mix-up with
// another module's table would still compile.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(DirectorScriptingClasses, "NuvroEngine.DirectorModule.dll", kDirectorScriptingClassesEntries, s_DirectorScriptingClasses)

namespace
{
// The rows are not in alphabetical order: after the class TileBase in row 4 come
// GetTileAnimationData, StartUp, GetTileData and RefreshTile in rows 5 to 8. Sorting them would
// shift the methods against the record, so the order has to stay as it is.
const ScriptingClassCacheEntry kTilemapScriptingClassesEntries[] = {
    {"NuvroEngine.Tilemaps", "ITilemap", nullptr, true},
    {"NuvroEngine.Tilemaps", "ITilemap", "CreateInstance", true},
    {"NuvroEngine.Tilemaps", "Tile", nullptr, true},
    {"NuvroEngine.Tilemaps", "TileAnimationData", nullptr, true},
    {"NuvroEngine.Tilemaps", "TileBase", nullptr, true},
    {"NuvroEngine.Tilemaps", "TileBase", "GetTileAnimationData", true},
    {"NuvroEngine.Tilemaps", "TileBase", "StartUp", true},
    {"NuvroEngine.Tilemaps", "TileBase", "GetTileData", true},
    {"NuvroEngine.Tilemaps", "TileBase", "RefreshTile", true},
    {"NuvroEngine.Tilemaps", "TileData", nullptr, true},
};
// Has to offer a place for each of the ten rows above, five classes and five methods.
ScriptingClassCacheRecord s_TilemapScriptingClasses;
}
// The table is handed over as an array, so its length can be taken from its type, and no row count
// is written here.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(TilemapScriptingClasses, "NuvroEngine.TilemapModule.dll", kTilemapScriptingClassesEntries, s_TilemapScriptingClasses)

namespace
{
// A table of a single method row. Canvas as a class has no entry, so code that needs the class
// itself would need a new row here and a matching member in the record.
const ScriptingClassCacheEntry kUIScriptingClassesEntries[] = {
    {"NuvroEngine", "Canvas", "SendWillRenderCanvases", true},
};
ScriptingClassCacheRecord s_UIScriptingClasses;
}
// Even one row goes through the same definition as the larger modules, with its own assembly name
// and record.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(UIScriptingClasses, "NuvroEngine.UIModule.dll", kUIScriptingClassesEntries, s_UIScriptingClasses)

namespace
{
// Two namespaces meet in this table: WorldAnchor is in NuvroEngine.XR.WSA and XRDevice in
// NuvroEngine.XR. The flag belongs to the row and not to the class, as WorldAnchor shows: false
// for the class in row 0 and true for its method in row 1.
const ScriptingClassCacheEntry kVRScriptingClassesEntries[] = {
    {"NuvroEngine.XR.WSA", "WorldAnchor", nullptr, false},
    {"NuvroEngine.XR.WSA", "WorldAnchor", "Internal_TriggerEventOnTrackingLost", true},
    {"NuvroEngine.XR", "XRDevice", "InvokeDeviceLoaded", true},
};
ScriptingClassCacheRecord s_VRScriptingClasses;
}
// This assembly is distinct from the XR module's further down, although both tables use the
// NuvroEngine.XR namespace. A row put in the wrong table would be looked up in the wrong assembly.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(VRScriptingClasses, "NuvroEngine.VRModule.dll", kVRScriptingClassesEntries, s_VRScriptingClasses)

namespace
{
// Rows 6 to 13 are eight methods of GUIUtility, which has no class row. Their order is again not
// alphabetical: BeginGUI in row 9 follows ProcessEvent in row 8. GUIContent in row 2 is the one
// entry whose flag is false.
const ScriptingClassCacheEntry kIMGUIScriptingClassesEntries[] = {
    {"NuvroEngine", "Event", "Internal_MakeMasterEventCurrent", true},
    {"NuvroEngine", "GUI", "CallWindowDelegate", true},
    {"NuvroEngine", "GUIContent", nullptr, false},
    {"NuvroEngine", "GUISkin", nullptr, true},
    {"NuvroEngine", "GUIStyle", nullptr, true},
    {"NuvroEngine", "GUITargetAttribute", "GetGUITargetAttrValue", true},
    {"NuvroEngine", "GUIUtility", "EndContainerGUIFromException", true},
    {"NuvroEngine", "GUIUtility", "EndGUIFromException", true},
    {"NuvroEngine", "GUIUtility", "ProcessEvent", true},
    {"NuvroEngine", "GUIUtility", "BeginGUI", true},
    {"NuvroEngine", "GUIUtility", "EndGUI", true},
    {"NuvroEngine", "GUIUtility", "MarkGUIChanged", true},
    {"NuvroEngine", "GUIUtility", "RemoveCapture", true},
    {"NuvroEngine", "GUIUtility", "TakeCapture", true},
};
// Its members must follow the 14 rows above one for one.
ScriptingClassCacheRecord s_IMGUIScriptingClasses;
}
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(IMGUIScriptingClasses, "NuvroEngine.IMGUIModule.dll", kIMGUIScriptingClassesEntries, s_IMGUIScriptingClasses)

namespace
{
// Nine classes and no methods, so the third field is null throughout. The flag is false for
// ContactPoint and RaycastHit, rows 4 and 7, and true for the other seven.
const ScriptingClassCacheEntry kPhysicsScriptingClassesEntries[] = {
    {"NuvroEngine", "BoxCollider", nullptr, true},
    {"NuvroEngine", "CapsuleCollider", nullptr, true},
    {"NuvroEngine", "Collider", nullptr, true},
    {"NuvroEngine", "Collision", nullptr, true},
    {"NuvroEngine", "ContactPoint", nullptr, false},
    {"NuvroEngine", "ControllerColliderHit", nullptr, true},
    {"NuvroEngine", "MeshCollider", nullptr, true},
    {"NuvroEngine", "RaycastHit", nullptr, false},
    {"NuvroEngine", "SphereCollider", nullptr, true},
};
ScriptingClassCacheRecord s_PhysicsScriptingClasses;
}
// A physics class that is missing from the table above is not covered by this cache, even if it
// lives in the same assembly.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(PhysicsScriptingClasses, "NuvroEngine.PhysicsModule.dll", kPhysicsScriptingClassesEntries, s_PhysicsScriptingClasses)

namespace
{
// Font is present through one method in row 1, and that row alone has a true flag. The other five
// rows name classes, with a false flag.
const ScriptingClassCacheEntry kTextRenderingScriptingClassesEntries[] = {
    {"NuvroEngine", "CharacterInfo", nullptr, false},
    {"NuvroEngine", "Font", "InvokeTextureRebuilt_Internal", true},
    {"NuvroEngine", "TextGenerator", nullptr, false},
    {"NuvroEngine", "UICharInfo", nullptr, false},
    {"NuvroEngine", "UILineInfo", nullptr, false},
    {"NuvroEngine", "UIVertex", nullptr, false},
};
ScriptingClassCacheRecord s_TextRenderingScriptingClasses;
}
// The names in the table are plain text, so the C++ compiler does not check them against the
// assembly. A class renamed on the script side has to be renamed above by hand.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(TextRenderingScriptingClasses, "NuvroEngine.TextRenderingModule.dll", kTextRenderingScriptingClassesEntries, s_TextRenderingScriptingClasses)

namespace
{
// Rows 1 to 4 are methods whose flag is false, which is unusual in this file, so a method row does
// not imply a true flag. The last row leaves the NuvroEngine namespaces for NuvroEngineInternal,
// yet it belongs to the same assembly.
const ScriptingClassCacheEntry kNuvroWebRequestScriptingClassesEntries[] = {
    {"NuvroEngine.Networking", "CertificateHandler", "ValidateCertificateNative", true},
    {"NuvroEngine.Networking", "DownloadHandler", "ReceiveData", false},
    {"NuvroEngine.Networking", "DownloadHandler", "GetProgress", false},
    {"NuvroEngine.Networking", "DownloadHandler", "CompleteContent", false},
    {"NuvroEngine.Networking", "DownloadHandler", "ReceiveContentLength", false},
    {"NuvroEngine.Networking", "NuvroWebRequestAsyncOperation", nullptr, false},
    {"NuvroEngineInternal", "WebRequestUtils", "RedirectTo", true},
};
// Sized by the seven rows above, six of them methods, with one class in row 5.
ScriptingClassCacheRecord s_NuvroWebRequestScriptingClasses;
}
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(NuvroWebRequestScriptingClasses, "NuvroEngine.NuvroWebRequestModule.dll", kNuvroWebRequestScriptingClassesEntries, s_NuvroWebRequestScriptingClasses)

namespace
{
// Classes are followed directly by their own methods: VFXSpawnerState is row 7, SetWrapValue row 8
// and CreateSpawnerStateWrapper row 9. The class rows do not make the class name in the method
// rows redundant. VisualEffectAsset at the end is the one row with a false flag.
const ScriptingClassCacheEntry kVFXScriptingClassesEntries[] = {
    {"NuvroEngine.Experimental.VFX", "VFXEventAttribute", nullptr, true},
    {"NuvroEngine.Experimental.VFX", "VFXExpressionValues", nullptr, true},
    {"NuvroEngine.Experimental.VFX", "VFXExpressionValues", "CreateExpressionValuesWrapper", true},
    {"NuvroEngine.Experimental.VFX", "VFXManager", nullptr, true},
    {"NuvroEngine.Experimental.VFX", "VFXManager", "RegisterPerCameraCallback", true},
    {"NuvroEngine.Experimental.VFX", "VFXManager", "UnregisterPerCameraCallback", true},
    {"NuvroEngine.Experimental.VFX", "VFXSpawnerCallbacks", nullptr, true},
    {"NuvroEngine.Experimental.VFX", "VFXSpawnerState", nullptr, true},
    {"NuvroEngine.Experimental.VFX", "VFXSpawnerState", "SetWrapValue", true},
    {"NuvroEngine.Experimental.VFX", "VFXSpawnerState", "CreateSpawnerStateWrapper", true},
    {"NuvroEngine.Experimental.VFX", "VisualEffectAsset", nullptr, false},
};
ScriptingClassCacheRecord s_VFXScriptingClasses;
}
// The namespace says Experimental.VFX while the assembly does not, so the two strings cannot be
// derived from each other.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(VFXScriptingClasses, "NuvroEngine.VFXModule.dll", kVFXScriptingClassesEntries, s_VFXScriptingClasses)

namespace
{
// One method row, then two class rows. NavMesh is named for its method alone, and the true flag is
// on that row.
const ScriptingClassCacheEntry kAIScriptingClassesEntries[] = {
    {"NuvroEngine.AI", "NavMesh", "Internal_CallOnNavMeshPreUpdate", true},
    {"NuvroEngine.AI", "NavMeshBuildSource", nullptr, false},
    {"NuvroEngine.AI", "NavMeshTriangulation", nullptr, false},
};
ScriptingClassCacheRecord s_AIScriptingClasses;
}
// The three rows share the namespace NuvroEngine.AI, but it is still spelled out in each, as the
// macro receives just the assembly name.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(AIScriptingClasses, "NuvroEngine.AIModule.dll", kAIScriptingClassesEntries, s_AIScriptingClasses)

namespace
{
// Three methods of a single class in the internal input namespace. The class has no row of its
// own, so the record has members for the methods alone.
const ScriptingClassCacheEntry kInputScriptingClassesEntries[] = {
    {"NuvroEngineInternal.Input", "NativeInputSystem", "NotifyBeforeUpdate", true},
    {"NuvroEngineInternal.Input", "NativeInputSystem", "NotifyDeviceDiscovered", true},
    {"NuvroEngineInternal.Input", "NativeInputSystem", "NotifyUpdate", true},
};
ScriptingClassCacheRecord s_InputScriptingClasses;
}
// The assembly name starts with NuvroEngine although the rows use NuvroEngineInternal.Input.
// Namespace and assembly are independent here.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(InputScriptingClasses, "NuvroEngine.InputModule.dll", kInputScriptingClassesEntries, s_InputScriptingClasses)

namespace
{
// The four method rows at the end belong to two classes with similar names: row 4 is
// RemoteConfigSettings, rows 5 to 7 are RemoteSettings. They are in the plain NuvroEngine
// namespace, unlike the four Analytics rows before them.
const ScriptingClassCacheEntry kNuvroAnalyticsScriptingClassesEntries[] = {
    {"NuvroEngine.Analytics", "AnalyticsSessionInfo", nullptr, true},
    {"NuvroEngine.Analytics", "AnalyticsSessionInfo", "CallSessionStateChanged", true},
    {"NuvroEngine.Analytics", "AnalyticsSessionState", nullptr, true},
    {"NuvroEngine.Analytics", "ContinuousEvent", nullptr, true},
    {"NuvroEngine", "RemoteConfigSettings", "RemoteConfigSettingsUpdated", true},
    {"NuvroEngine", "RemoteSettings", "RemoteSettingsBeforeFetchFromServer", true},
    {"NuvroEngine", "RemoteSettings", "RemoteSettingsUpdateCompleted", true},
    {"NuvroEngine", "RemoteSettings", "RemoteSettingsUpdated", true},
};
ScriptingClassCacheRecord s_NuvroAnalyticsScriptingClasses;
}
// Both namespaces used above are looked up in this one assembly.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(NuvroAnalyticsScriptingClasses, "NuvroEngine.NuvroAnalyticsModule.dll", kNuvroAnalyticsScriptingClassesEntries, s_NuvroAnalyticsScriptingClasses)

namespace
{
// Row 5 is the class VideoPlayer and rows 6 to 13 are its eight callback methods, so a new
// callback added among them moves every later row by one, starting with VideoRenderMode, now row
// 14. The last four rows, 18 to 21, come from the internal video namespace and have a false flag;
// all earlier rows have a true one.
const ScriptingClassCacheEntry kVideoScriptingClassesEntries[] = {
    {"NuvroEngine.Experimental.Video", "VideoClipPlayable", nullptr, true},
    {"NuvroEngine.Video", "Video3DLayout", nullptr, true},
    {"NuvroEngine.Video", "VideoAspectRatio", nullptr, true},
    {"NuvroEngine.Video", "VideoAudioOutputMode", nullptr, true},
    {"NuvroEngine.Video", "VideoClip", nullptr, true},
    {"NuvroEngine.Video", "VideoPlayer", nullptr, true},
    {"NuvroEngine.Video", "VideoPlayer", "InvokeClockResyncOccurredCallback_Internal", true},
    {"NuvroEngine.Video", "VideoPlayer", "InvokeErrorReceivedCallback_Internal", true},
    {"NuvroEngine.Video", "VideoPlayer", "InvokeFrameDroppedCallback_Internal", true},
    {"NuvroEngine.Video", "VideoPlayer", "InvokeFrameReadyCallback_Internal", true},
    {"NuvroEngine.Video", "VideoPlayer", "InvokeLoopPointReachedCallback_Internal", true},
    {"NuvroEngine.Video", "VideoPlayer", "InvokePrepareCompletedCallback_Internal", true},
    {"NuvroEngine.Video", "VideoPlayer", "InvokeSeekCompletedCallback_Internal", true},
    {"NuvroEngine.Video", "VideoPlayer", "InvokeStartedCallback_Internal", true},
    {"NuvroEngine.Video", "VideoRenderMode", nullptr, true},
    {"NuvroEngine.Video", "VideoSource", nullptr, true},
    {"NuvroEngine.Video", "VideoTimeReference", nullptr, true},
    {"NuvroEngine.Video", "VideoTimeSource", nullptr, true},
    {"NuvroEngineInternal.Video", "VideoError", nullptr, false},
    {"NuvroEngineInternal.Video", "VideoPixelFormat", nullptr, false},
    {"NuvroEngineInternal.Video", "VideoPlayback", nullptr, false},
    {"NuvroEngineInternal.Video", "VideoPlaybackMgr", nullptr, false},
};
// Follows the 22 rows above. An added callback therefore needs its member at the same position,
// not at the end.
ScriptingClassCacheRecord s_VideoScriptingClasses;
}
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(VideoScriptingClasses, "NuvroEngine.VideoModule.dll", kVideoScriptingClassesEntries, s_VideoScriptingClasses)

namespace
{
// Of the 35 rows a single one is a method: OnInvalidateOverrideController in row 22, straight
// after its class in row 21. Three namespaces alternate, and the groups are not kept together:
// NuvroEngine opens the table, gives way to NuvroEngine.Animations in row 1 and returns in row 17.
// The position in the list therefore says nothing about the namespace, so read it from the row.
const ScriptingClassCacheEntry kAnimationScriptingClassesEntries[] = {
    {"NuvroEngine", "AnimationEvent", nullptr, true},
    {"NuvroEngine.Animations", "AimConstraint", nullptr, false},
    {"NuvroEngine.Animations", "AnimationClipPlayable", nullptr, true},
    {"NuvroEngine.Animations", "AnimationLayerMixerPlayable", nullptr, true},
    {"NuvroEngine.Animations", "AnimationMixerPlayable", nullptr, true},
    {"NuvroEngine.Animations", "AnimationMotionXToDeltaPlayable", nullptr, true},
    {"NuvroEngine.Animations", "AnimationOffsetPlayable", nullptr, true},
    {"NuvroEngine.Animations", "AnimationPlayableOutput", nullptr, true},
    {"NuvroEngine.Animations", "AnimationPosePlayable", nullptr, true},
    {"NuvroEngine.Animations", "AnimationRemoveScalePlayable", nullptr, true},
    {"NuvroEngine.Animations", "AnimatorControllerPlayable", nullptr, true},
    {"NuvroEngine.Animations", "ConstraintSource", nullptr, false},
    {"NuvroEngine.Animations", "LookAtConstraint", nullptr, false},
    {"NuvroEngine.Animations", "ParentConstraint", nullptr, false},
    {"NuvroEngine.Animations", "PositionConstraint", nullptr, false},
    {"NuvroEngine.Animations", "RotationConstraint", nullptr, false},
    {"NuvroEngine.Animations", "ScaleConstraint", nullptr, false},
    {"NuvroEngine", "AnimationState", nullptr, false},
    {"NuvroEngine", "Animator", nullptr, false},
    {"NuvroEngine", "AnimatorClipInfo", nullptr, false},
    {"NuvroEngine", "AnimatorControllerParameter", nullptr, false},
    {"NuvroEngine", "AnimatorOverrideController", nullptr, false},
    {"NuvroEngine", "AnimatorOverrideController", "OnInvalidateOverrideController", true},
    {"NuvroEngine", "AnimatorStateInfo", nullptr, true},
    {"NuvroEngine", "AnimatorTransitionInfo", nullptr, true},
    {"NuvroEngine", "Avatar", nullptr, false},
    {"NuvroEngine", "AvatarMask", nullptr, false},
    {"NuvroEngine.Experimental.Animations", "AnimationHumanStream", nullptr, true},
    {"NuvroEngine.Experimental.Animations", "AnimationScriptPlayable", nullptr, true},
    {"NuvroEngine.Experimental.Animations", "AnimationStream", nullptr, true},
    {"NuvroEngine", "HumanBone", nullptr, true},
    {"NuvroEngine", "RuntimeAnimatorController", nullptr, false},
    {"NuvroEngine", "SharedBetweenAnimatorsAttribute", nullptr, true},
    {"NuvroEngine", "SkeletonBone", nullptr, true},
    {"NuvroEngine", "StateMachineBehaviour", nullptr, true},
};
ScriptingClassCacheRecord s_AnimationScriptingClasses;
}
// AnimationClipPlayable and the like are listed here and not with the director module, since a row
// has to stand in the table of the assembly that is searched.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(AnimationScriptingClasses, "NuvroEngine.AnimationModule.dll", kAnimationScriptingClassesEntries, s_AnimationScriptingClasses)

namespace
{
// The names ending in `1 are generic classes with one type parameter, as .NET metadata spells
// them, and are different classes from those without the suffix. Both forms are listed, in rows 0
// to 3, and dropping the suffix would name the wrong class. All 15 method rows have a true flag;
// of the class rows just MeshGenerationResult, MeshGenerationStatus and InputTracking do.
const ScriptingClassCacheEntry kXRScriptingClassesEntries[] = {
    {"NuvroEngine.Experimental", "IntegratedSubsystem", nullptr, false},
    {"NuvroEngine.Experimental", "IntegratedSubsystem`1", nullptr, false},
    {"NuvroEngine.Experimental", "IntegratedSubsystemDescriptor", nullptr, false},
    {"NuvroEngine.Experimental", "IntegratedSubsystemDescriptor`1", nullptr, false},
    {"NuvroEngine.Experimental", "Internal_SubsystemDescriptors", "Internal_AddDescriptor", true},
    {"NuvroEngine.Experimental", "Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors", true},
    {"NuvroEngine.Experimental", "Internal_SubsystemDescriptors", "Internal_InitializeManagedDescriptor", true},
    {"NuvroEngine.Experimental", "Internal_SubsystemInstances", "Internal_ClearManagedInstances", true},
    {"NuvroEngine.Experimental", "Internal_SubsystemInstances", "Internal_InitializeManagedInstance", true},
    {"NuvroEngine.Experimental", "Internal_SubsystemInstances", "Internal_RemoveInstanceByPtr", true},
    {"NuvroEngine.Experimental.XR", "BoundedPlane", nullptr, false},
    {"NuvroEngine.Experimental.XR", "MeshChangeState", nullptr, false},
    {"NuvroEngine.Experimental.XR", "MeshGenerationResult", nullptr, true},
    {"NuvroEngine.Experimental.XR", "MeshGenerationStatus", nullptr, true},
    {"NuvroEngine.Experimental.XR", "MeshInfo", nullptr, false},
    {"NuvroEngine.Experimental.XR", "MeshVertexAttributes", nullptr, false},
    {"NuvroEngine.Experimental.XR", "PlaneAlignment", nullptr, false},
    {"NuvroEngine.Experimental.XR", "ReferencePoint", nullptr, false},
    {"NuvroEngine.Experimental.XR", "TrackableId", nullptr, false},
    {"NuvroEngine.Experimental.XR", "TrackableType", nullptr, false},
    {"NuvroEngine.Experimental.XR", "TrackingState", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRCameraSubsystem", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRCameraSubsystem", "InvokeFrameReceivedEvent", true},
    {"NuvroEngine.Experimental.XR", "XRCameraSubsystemDescriptor", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRDepthSubsystem", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRDepthSubsystem", "InvokePointCloudUpdatedEvent", true},
    {"NuvroEngine.Experimental.XR", "XRDepthSubsystemDescriptor", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRDisplaySubsystem", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRDisplaySubsystemDescriptor", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRExampleSubsystem", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRExampleSubsystemDescriptor", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRInputSubsystem", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRInputSubsystemDescriptor", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRMeshSubsystem", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRMeshSubsystem", "InvokeMeshReadyDelegate", true},
    {"NuvroEngine.Experimental.XR", "XRMeshSubsystemDescriptor", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRPlaneSubsystem", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRPlaneSubsystem", "InvokePlaneAddedEvent", true},
    {"NuvroEngine.Experimental.XR", "XRPlaneSubsystem", "InvokePlaneRemovedEvent", true},
    {"NuvroEngine.Experimental.XR", "XRPlaneSubsystem", "InvokePlaneUpdatedEvent", true},
    {"NuvroEngine.Experimental.XR", "XRPlaneSubsystemDescriptor", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRRaycastHit", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRRaycastSubsystem", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRRaycastSubsystemDescriptor", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRReferencePointSubsystem", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRReferencePointSubsystem", "InvokeReferencePointUpdatedEvent", true},
    {"NuvroEngine.Experimental.XR", "XRReferencePointSubsystemDescriptor", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRSessionSubsystem", nullptr, false},
    {"NuvroEngine.Experimental.XR", "XRSessionSubsystem", "InvokeTrackingStateChangedEvent", true},
    {"NuvroEngine.Experimental.XR", "XRSessionSubsystemDescriptor", nullptr, false},
    {"NuvroEngine.XR", "InputDevice", nullptr, false},
    {"NuvroEngine.XR", "InputTracking", nullptr, true},
    {"NuvroEngine.XR", "InputTracking", "InvokeTrackingEvent", true},
    {"NuvroEngine.XR", "XRNodeState", nullptr, false},
};
// The largest record, for 54 rows. Most subsystems come as a class, then its event methods, then
// its descriptor: XRPlaneSubsystem is row 36, its three methods are rows 37 to 39 and its
// descriptor is row 40.
ScriptingClassCacheRecord s_XRScriptingClasses;
}
// A further module follows the same pattern as this one: a table and a record inside the unnamed
// namespace, then this definition outside it.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(XRScriptingClasses, "NuvroEngine.XRModule.dll", kXRScriptingClassesEntries, s_XRScriptingClasses)
