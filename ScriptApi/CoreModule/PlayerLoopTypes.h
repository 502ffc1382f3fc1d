/*
 * Declares seven phase structs and, inside them, 117 empty system structs whose identity is their
 * whole content. A system is written through its phase, as in Update::DirectorUpdate, so the
 * nesting is part of the type and the same short name can occur in two phases. The matching .cpp
 * registers each struct under a script name that repeats this nesting, so a struct added, moved or
 * renamed here needs the same change there.
 */
#pragma once
// The types that name the player loop's phases and their systems, each system nested in
// its phase ("Update/ScriptRunBehaviourUpdate"). They carry no data: the engine and
// scripts tell phases and systems apart by their type.

namespace NuvroEngine::Experimental::PlayerLoop
{
// A phase is a complete type and not just a scope: it can be registered or compared by itself as
// well as hold its five systems. A namespace could do the second but not the first.
struct Initialization
{
    struct AsyncUploadTimeSlicedUpdate
    {
    };
    struct PlayerUpdateTime
    {
    };
    struct SynchronizeInputs
    {
    };
    struct SynchronizeState
    {
    };
    struct XREarlyUpdate
    {
    };
};
// C++ does not let a nested type bear the name of the struct around it, so no system in here can
// be called EarlyUpdate. XREarlyUpdate, in Initialization, is a different name and is not bound by
// that.
struct EarlyUpdate
{
    struct AnalyticsCoreStatsUpdate
    {
    };
    struct ClearIntermediateRenderers
    {
    };
    // Legal beside FixedUpdate::ClearLines because each phase is a scope of its own. Moving both
    // to namespace level would make them one redefined type.
    struct ClearLines
    {
    };
    struct DeliverIosPlatformEvents
    {
    };
    struct DirectorSampleTime
    {
    };
    struct DispatchEventQueueEvents
    {
    };
    struct ExecuteMainThreadJobs
    {
    };
    struct GpuTimestamp
    {
    };
    struct PerformanceAnalyticsUpdate
    {
    };
    struct PhysicsResetInterpolatedTransformPosition
    {
    };
    struct PlayerCleanupCachedData
    {
    };
    struct PollHtcsPlayerConnection
    {
    };
    struct PollPlayerConnection
    {
    };
    struct PresentBeforeUpdate
    {
    };
    struct ProcessMouseInWindow
    {
    };
    struct ProcessRemoteInput
    {
    };
    struct ProfilerStartFrame
    {
    };
    struct RendererNotifyInvisible
    {
    };
    struct ResetFrameStatsAfterPresent
    {
    };
    struct ScriptRunDelayedStartupFrame
    {
    };
    struct SpriteAtlasManagerUpdate
    {
    };
    struct TangoUpdate
    {
    };
    struct NuvroWebRequestUpdate
    {
    };
    struct UpdateAllNuvroWebStreams
    {
    };
    struct UpdateAsyncReadbackManager
    {
    };
    struct UpdateCanvasRectTransform
    {
    };
    struct UpdateInputManager
    {
    };
    struct UpdateKinect
    {
    };
    struct UpdateMainGameViewRect
    {
    };
    struct UpdatePreloading
    {
    };
    struct UpdateStreamingManager
    {
    };
    struct UpdateTextureStreamingManager
    {
    };
    struct XRUpdate
    {
    };
};
// The nested names mostly repeat "Fixed", but ClearLines does not, so the phase has to be read
// from the scope and not from the system's name.
struct FixedUpdate
{
    struct AudioFixedUpdate
    {
    };
    struct ClearLines
    {
    };
    struct DirectorFixedSampleTime
    {
    };
    struct DirectorFixedUpdate
    {
    };
    struct DirectorFixedUpdatePostPhysics
    {
    };
    struct LegacyFixedAnimationUpdate
    {
    };
    struct NewInputFixedUpdate
    {
    };
    struct Physics2DFixedUpdate
    {
    };
    struct PhysicsFixedUpdate
    {
    };
    struct ScriptRunBehaviourFixedUpdate
    {
    };
    struct ScriptRunDelayedFixedFrameRate
    {
    };
    struct XRFixedUpdate
    {
    };
};
// The systems are members of the phase by scope alone. An object of type PreUpdate contains none
// of them, and making one creates no system.
struct PreUpdate
{
    struct AIUpdate
    {
    };
    struct CheckTexFieldInput
    {
    };
    struct IMGUISendQueuedEvents
    {
    };
    struct NewInputUpdate
    {
    };
    struct Physics2DUpdate
    {
    };
    struct PhysicsUpdate
    {
    };
    struct SendMouseEvents
    {
    };
    struct UpdateVideo
    {
    };
    struct WindUpdate
    {
    };
};
// An empty struct still has a size of at least one byte in C++, so "no data" does not mean a size
// of zero.
struct Update
{
    struct DirectorUpdate
    {
    };
    struct ScriptRunBehaviourUpdate
    {
    };
    struct ScriptRunDelayedDynamicFrameRate
    {
    };
    struct ScriptRunDelayedTasks
    {
    };
};
// Each nested struct is a distinct type even though the bodies are alike: AIUpdatePostScript and
// NNetUpdate do not convert to one another, so a mix-up of two systems fails to compile where the
// type is asked for.
struct PreLateUpdate
{
    struct AIUpdatePostScript
    {
    };
    struct ConstraintManagerUpdate
    {
    };
    struct DirectorDeferredEvaluate
    {
    };
    struct DirectorUpdateAnimationBegin
    {
    };
    struct DirectorUpdateAnimationEnd
    {
    };
    struct EndGraphicsJobsAfterScriptUpdate
    {
    };
    struct LegacyAnimationUpdate
    {
    };
    struct ParticleSystemBeginUpdateAll
    {
    };
    struct ScriptRunBehaviourLateUpdate
    {
    };
    struct NNetUpdate
    {
    };
    struct UpdateMasterServerInterface
    {
    };
    struct UpdateNetworkManager
    {
    };
};
// Four short names below also occur in other phases or close to it:
// ScriptRunDelayedDynamicFrameRate, UpdateCanvasRectTransform and UpdateVideo are exact repeats,
// while DirectorLateUpdate differs from Update::DirectorUpdate by a word.
struct PostLateUpdate
{
    struct BatchModeUpdate
    {
    };
    struct ClearImmediateRenderers
    {
    };
    struct DirectorLateUpdate
    {
    };
    struct DirectorRenderImage
    {
    };
    struct EndGraphicsJobsAfterScriptLateUpdate
    {
    };
    struct EnlightenRuntimeUpdate
    {
    };
    struct ExecuteGameCenterCallbacks
    {
    };
    struct FinishFrameRendering
    {
    };
    struct GUIClearEvents
    {
    };
    struct InputEndFrame
    {
    };
    struct MemoryFrameMaintenance
    {
    };
    struct ParticleSystemEndUpdateAll
    {
    };
    struct PhysicsSkinnedClothBeginUpdate
    {
    };
    struct PhysicsSkinnedClothFinishUpdate
    {
    };
    struct PlayerEmitCanvasGeometry
    {
    };
    struct PlayerSendFrameComplete
    {
    };
    struct PlayerSendFramePostPresent
    {
    };
    struct PlayerSendFrameStarted
    {
    };
    struct PlayerUpdateCanvases
    {
    };
    struct PresentAfterDraw
    {
    };
    struct ProcessWebSendMessages
    {
    };
    struct ProfilerEndFrame
    {
    };
    struct ProfilerSynchronizeStats
    {
    };
    struct ResetInputAxis
    {
    };
    // A using declaration for this type and another for the one in Update would clash in one
    // scope; write the phase in front instead.
    struct ScriptRunDelayedDynamicFrameRate
    {
    };
    struct ShaderHandleErrors
    {
    };
    struct SortingGroupsUpdate
    {
    };
    struct ThreadedLoadingDebug
    {
    };
    struct TriggerEndOfFrameCallbacks
    {
    };
    struct UpdateAllRenderers
    {
    };
    struct UpdateAllSkinnedMeshes
    {
    };
    struct UpdateAudio
    {
    };
    struct UpdateCanvasRectTransform
    {
    };
    struct UpdateCaptureScreenshot
    {
    };
    struct UpdateCustomRenderTextures
    {
    };
    struct UpdateRectTransform
    {
    };
    struct UpdateResolution
    {
    };
    struct UpdateSubstance
    {
    };
    struct UpdateVideo
    {
    };
    struct UpdateVideoTextures
    {
    };
    struct VFXUpdate
    {
    };
    struct XRPostPresent
    {
    };
};
} // namespace NuvroEngine::Experimental::PlayerLoop
