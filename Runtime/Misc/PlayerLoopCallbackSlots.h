#pragma once
// The table through which engine modules take part in the frame: per system of the
// default player loop one script type handle and one native callback slot. A module
// writes its function into its slot when it starts and null when it stops; the loop
// reads the slot when the system's turn comes, and a null slot does nothing.

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Misc/CallbackList.h"

typedef void (*PlayerLoopCallback)();

inline constexpr int kPlayerLoopSystemCount = 112;
inline constexpr int kPlayerLoopPhaseCount = 7;

// System indices, in execution order.
enum PlayerLoopSystem : int
{
    kPlayerLoopInitializationPlayerUpdateTime = 0,
    kPlayerLoopInitializationAsyncUploadTimeSlicedUpdate = 1,
    kPlayerLoopInitializationSynchronizeInputs = 2,
    kPlayerLoopInitializationSynchronizeState = 3,
    kPlayerLoopInitializationXREarlyUpdate = 4,
    kPlayerLoopEarlyUpdatePollPlayerConnection = 5,
    kPlayerLoopEarlyUpdateProfilerStartFrame = 6,
    kPlayerLoopEarlyUpdateGpuTimestamp = 7,
    kPlayerLoopEarlyUpdateAnalyticsCoreStatsUpdate = 8,
    kPlayerLoopEarlyUpdateNuvroWebRequestUpdate = 9,
    kPlayerLoopEarlyUpdateExecuteMainThreadJobs = 10,
    kPlayerLoopEarlyUpdateProcessMouseInWindow = 11,
    kPlayerLoopEarlyUpdateClearIntermediateRenderers = 12,
    kPlayerLoopEarlyUpdateClearLines = 13,
    kPlayerLoopEarlyUpdatePresentBeforeUpdate = 14,
    kPlayerLoopEarlyUpdateResetFrameStatsAfterPresent = 15,
    kPlayerLoopEarlyUpdateUpdateAllNuvroWebStreams = 16,
    kPlayerLoopEarlyUpdateUpdateAsyncReadbackManager = 17,
    kPlayerLoopEarlyUpdateUpdateStreamingManager = 18,
    kPlayerLoopEarlyUpdateUpdateTextureStreamingManager = 19,
    kPlayerLoopEarlyUpdateUpdatePreloading = 20,
    kPlayerLoopEarlyUpdateRendererNotifyInvisible = 21,
    kPlayerLoopEarlyUpdatePlayerCleanupCachedData = 22,
    kPlayerLoopEarlyUpdateUpdateMainGameViewRect = 23,
    kPlayerLoopEarlyUpdateUpdateCanvasRectTransform = 24,
    kPlayerLoopEarlyUpdateXRUpdate = 25,
    kPlayerLoopEarlyUpdateUpdateInputManager = 26,
    kPlayerLoopEarlyUpdateProcessRemoteInput = 27,
    kPlayerLoopEarlyUpdateScriptRunDelayedStartupFrame = 28,
    kPlayerLoopEarlyUpdateUpdateKinect = 29,
    kPlayerLoopEarlyUpdateDeliverIosPlatformEvents = 30,
    kPlayerLoopEarlyUpdateTangoUpdate = 31,
    kPlayerLoopEarlyUpdateDispatchEventQueueEvents = 32,
    kPlayerLoopEarlyUpdateDirectorSampleTime = 33,
    kPlayerLoopEarlyUpdatePhysicsResetInterpolatedTransformPosition = 34,
    kPlayerLoopEarlyUpdateSpriteAtlasManagerUpdate = 35,
    kPlayerLoopEarlyUpdatePerformanceAnalyticsUpdate = 36,
    kPlayerLoopFixedUpdateClearLines = 37,
    kPlayerLoopFixedUpdateNewInputFixedUpdate = 38,
    kPlayerLoopFixedUpdateDirectorFixedSampleTime = 39,
    kPlayerLoopFixedUpdateAudioFixedUpdate = 40,
    kPlayerLoopFixedUpdateScriptRunBehaviourFixedUpdate = 41,
    kPlayerLoopFixedUpdateDirectorFixedUpdate = 42,
    kPlayerLoopFixedUpdateLegacyFixedAnimationUpdate = 43,
    kPlayerLoopFixedUpdateXRFixedUpdate = 44,
    kPlayerLoopFixedUpdatePhysicsFixedUpdate = 45,
    kPlayerLoopFixedUpdatePhysics2DFixedUpdate = 46,
    kPlayerLoopFixedUpdateDirectorFixedUpdatePostPhysics = 47,
    kPlayerLoopFixedUpdateScriptRunDelayedFixedFrameRate = 48,
    kPlayerLoopPreUpdatePhysicsUpdate = 49,
    kPlayerLoopPreUpdatePhysics2DUpdate = 50,
    kPlayerLoopPreUpdateCheckTexFieldInput = 51,
    kPlayerLoopPreUpdateIMGUISendQueuedEvents = 52,
    kPlayerLoopPreUpdateNewInputUpdate = 53,
    kPlayerLoopPreUpdateSendMouseEvents = 54,
    kPlayerLoopPreUpdateAIUpdate = 55,
    kPlayerLoopPreUpdateWindUpdate = 56,
    kPlayerLoopPreUpdateUpdateVideo = 57,
    kPlayerLoopUpdateScriptRunBehaviourUpdate = 58,
    kPlayerLoopUpdateScriptRunDelayedDynamicFrameRate = 59,
    kPlayerLoopUpdateScriptRunDelayedTasks = 60,
    kPlayerLoopUpdateDirectorUpdate = 61,
    kPlayerLoopPreLateUpdateAIUpdatePostScript = 62,
    kPlayerLoopPreLateUpdateDirectorUpdateAnimationBegin = 63,
    kPlayerLoopPreLateUpdateLegacyAnimationUpdate = 64,
    kPlayerLoopPreLateUpdateDirectorUpdateAnimationEnd = 65,
    kPlayerLoopPreLateUpdateDirectorDeferredEvaluate = 66,
    kPlayerLoopPreLateUpdateNNetUpdate = 67,
    kPlayerLoopPreLateUpdateEndGraphicsJobsAfterScriptUpdate = 68,
    kPlayerLoopPreLateUpdateParticleSystemBeginUpdateAll = 69,
    kPlayerLoopPreLateUpdateScriptRunBehaviourLateUpdate = 70,
    kPlayerLoopPreLateUpdateConstraintManagerUpdate = 71,
    kPlayerLoopPostLateUpdatePlayerSendFrameStarted = 72,
    kPlayerLoopPostLateUpdateDirectorLateUpdate = 73,
    kPlayerLoopPostLateUpdateScriptRunDelayedDynamicFrameRate = 74,
    kPlayerLoopPostLateUpdatePhysicsSkinnedClothBeginUpdate = 75,
    kPlayerLoopPostLateUpdateUpdateRectTransform = 76,
    kPlayerLoopPostLateUpdateUpdateCanvasRectTransform = 77,
    kPlayerLoopPostLateUpdatePlayerUpdateCanvases = 78,
    kPlayerLoopPostLateUpdateUpdateAudio = 79,
    kPlayerLoopPostLateUpdateVFXUpdate = 80,
    kPlayerLoopPostLateUpdateParticleSystemEndUpdateAll = 81,
    kPlayerLoopPostLateUpdateEndGraphicsJobsAfterScriptLateUpdate = 82,
    kPlayerLoopPostLateUpdateUpdateCustomRenderTextures = 83,
    kPlayerLoopPostLateUpdateUpdateAllRenderers = 84,
    kPlayerLoopPostLateUpdateEnlightenRuntimeUpdate = 85,
    kPlayerLoopPostLateUpdateUpdateAllSkinnedMeshes = 86,
    kPlayerLoopPostLateUpdateProcessWebSendMessages = 87,
    kPlayerLoopPostLateUpdateSortingGroupsUpdate = 88,
    kPlayerLoopPostLateUpdateUpdateVideoTextures = 89,
    kPlayerLoopPostLateUpdateUpdateVideo = 90,
    kPlayerLoopPostLateUpdateDirectorRenderImage = 91,
    kPlayerLoopPostLateUpdatePlayerEmitCanvasGeometry = 92,
    kPlayerLoopPostLateUpdatePhysicsSkinnedClothFinishUpdate = 93,
    kPlayerLoopPostLateUpdateFinishFrameRendering = 94,
    kPlayerLoopPostLateUpdateBatchModeUpdate = 95,
    kPlayerLoopPostLateUpdatePlayerSendFrameComplete = 96,
    kPlayerLoopPostLateUpdateUpdateCaptureScreenshot = 97,
    kPlayerLoopPostLateUpdatePresentAfterDraw = 98,
    kPlayerLoopPostLateUpdateClearImmediateRenderers = 99,
    kPlayerLoopPostLateUpdatePlayerSendFramePostPresent = 100,
    kPlayerLoopPostLateUpdateUpdateResolution = 101,
    kPlayerLoopPostLateUpdateInputEndFrame = 102,
    kPlayerLoopPostLateUpdateTriggerEndOfFrameCallbacks = 103,
    kPlayerLoopPostLateUpdateGUIClearEvents = 104,
    kPlayerLoopPostLateUpdateShaderHandleErrors = 105,
    kPlayerLoopPostLateUpdateResetInputAxis = 106,
    kPlayerLoopPostLateUpdateThreadedLoadingDebug = 107,
    kPlayerLoopPostLateUpdateProfilerSynchronizeStats = 108,
    kPlayerLoopPostLateUpdateMemoryFrameMaintenance = 109,
    kPlayerLoopPostLateUpdateExecuteGameCenterCallbacks = 110,
    kPlayerLoopPostLateUpdateProfilerEndFrame = 111,
};

struct PlayerLoopCallbackSlots
{
    ScriptingClassPtr types[kPlayerLoopSystemCount];
    PlayerLoopCallback callbacks[kPlayerLoopSystemCount];
};

// The slots change only through the writers below, which keep the loop's record of
// the filled ones, so that a frame goes straight from one filled slot to the next.
const PlayerLoopCallbackSlots& GetPlayerLoopCallbackSlots();
// Writes the native callback of one system; null removes it.
void SetPlayerLoopCallback(PlayerLoopSystem system, PlayerLoopCallback callback);
// Empties every callback slot and type handle (engine shutdown and tests).
void ClearPlayerLoopCallbackSlots();
// Puts back every slot and type handle of a table saved from GetPlayerLoopCallbackSlots
// (tests that must leave the engine's loop as they found it).
void RestorePlayerLoopCallbackSlots(const PlayerLoopCallbackSlots& slots);

// Hooks that modules add when they must act as a frame's rendering starts; the body of
// "PostLateUpdate/PlayerSendFrameStarted" runs them in order, then its script method.
// Hooks run as a rendered frame completes (after the body of
// "PostLateUpdate/PlayerSendFrameComplete") and after it was presented (by
// "PostLateUpdate/PlayerSendFramePostPresent"); neither runs for a frame the shell does
// not render. The lists are reached without a call, as the frame asks for them each time.
namespace player_loop_detail
{
inline constinit CallbackList<> s_FrameStartedHooks;
inline constinit CallbackList<> s_FrameCompletedHooks;
inline constinit CallbackList<> s_FramePostPresentHooks;
}
inline CallbackList<>& GetFrameStartedHooks() { return player_loop_detail::s_FrameStartedHooks; }
inline CallbackList<>& GetFrameCompletedHooks() { return player_loop_detail::s_FrameCompletedHooks; }
inline CallbackList<>& GetFramePostPresentHooks() { return player_loop_detail::s_FramePostPresentHooks; }

extern const char* const kPlayerLoopSystemNames[kPlayerLoopSystemCount];
extern const char* const kPlayerLoopPhaseNames[kPlayerLoopPhaseCount];
extern const int kPlayerLoopPhaseSystemCounts[kPlayerLoopPhaseCount];

// The script-side types of the phases and systems come from the core script module's
// class table, which the scripting layer installs here; without it every handle is null.
struct PlayerLoopScriptTypes
{
    ScriptingClassPtr (*phaseType)(int phase) = nullptr;
    ScriptingClassPtr (*systemType)(int system) = nullptr;
};
void SetPlayerLoopScriptTypes(const PlayerLoopScriptTypes& types);
const PlayerLoopScriptTypes& GetPlayerLoopScriptTypes();
