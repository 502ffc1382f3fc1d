/*
 * Gives each phase of the player loop, and each system nested in one, its name on the script side:
 * assembly, namespace and type name. The seven phases come in turn, each followed by its own
 * systems, 124 registrations in all, and they match the structs of the header one for one. No
 * entry lists a field, as the structs are empty. The name "Phase/System" repeats the C++ scope as
 * text, so the two must be changed together. Nothing here runs a system or sets when it runs.
 */
#include "ScriptApi/CoreModule/PlayerLoopTypes.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

using NuvroEngine::Experimental::PlayerLoop::EarlyUpdate;
using NuvroEngine::Experimental::PlayerLoop::FixedUpdate;
using NuvroEngine::Experimental::PlayerLoop::Initialization;
using NuvroEngine::Experimental::PlayerLoop::PostLateUpdate;
using NuvroEngine::Experimental::PlayerLoop::PreLateUpdate;
using NuvroEngine::Experimental::PlayerLoop::PreUpdate;
using NuvroEngine::Experimental::PlayerLoop::Update;

// Each phase before the systems nested in it.
NUVRO_SCRIPT_STRUCT(Initialization, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Initialization") {}
// A nested type keeps its phase's namespace; the nesting goes into the name, with a slash between
// the outer and the inner type. "Initialization/AsyncUploadTimeSlicedUpdate" is thus the struct
// AsyncUploadTimeSlicedUpdate inside Initialization, and the part before the slash must be a
// phase's own name exactly as registered. A dot or a C++ double colon in its place would spell a
// different name.
NUVRO_SCRIPT_STRUCT(Initialization::AsyncUploadTimeSlicedUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Initialization/AsyncUploadTimeSlicedUpdate") {}
// The first argument is a type that the C++ compiler checks, while the last is plain text. A
// misspelt type stops the build, but a misspelt string is still a valid string, so compare the two
// by eye when adding or renaming a system.
NUVRO_SCRIPT_STRUCT(Initialization::PlayerUpdateTime, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Initialization/PlayerUpdateTime") {}
NUVRO_SCRIPT_STRUCT(Initialization::SynchronizeInputs, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Initialization/SynchronizeInputs") {}
NUVRO_SCRIPT_STRUCT(Initialization::SynchronizeState, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Initialization/SynchronizeState") {}
// Belongs to Initialization in spite of the "EarlyUpdate" in its name. The scope and the prefix
// before the slash decide the phase, not the words after it; the EarlyUpdate phase has a separate
// XRUpdate.
NUVRO_SCRIPT_STRUCT(Initialization::XREarlyUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Initialization/XREarlyUpdate") {}
// A phase's name has no slash, which sets it apart from its systems. The 33 entries after it, down
// to XRUpdate, are nested in EarlyUpdate.
NUVRO_SCRIPT_STRUCT(EarlyUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::AnalyticsCoreStatsUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/AnalyticsCoreStatsUpdate") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::ClearIntermediateRenderers, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/ClearIntermediateRenderers") {}
// FixedUpdate has a ClearLines too. The two are unrelated C++ types, so the phase must be written
// out in front: ClearLines alone names nothing in this scope, as the using lines bring in just the
// phases.
NUVRO_SCRIPT_STRUCT(EarlyUpdate::ClearLines, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/ClearLines") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::DeliverIosPlatformEvents, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/DeliverIosPlatformEvents") {}
// The fixed step has a type of its own for this, FixedUpdate::DirectorFixedSampleTime, so finding
// one of the two does not find the other.
NUVRO_SCRIPT_STRUCT(EarlyUpdate::DirectorSampleTime, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/DirectorSampleTime") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::DispatchEventQueueEvents, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/DispatchEventQueueEvents") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::ExecuteMainThreadJobs, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/ExecuteMainThreadJobs") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::GpuTimestamp, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/GpuTimestamp") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::PerformanceAnalyticsUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/PerformanceAnalyticsUpdate") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::PhysicsResetInterpolatedTransformPosition, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/PhysicsResetInterpolatedTransformPosition") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::PlayerCleanupCachedData, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/PlayerCleanupCachedData") {}
// Two polling systems stand side by side, this one and PollPlayerConnection. Neither is an alias
// of the other: code that removes or replaces one by type leaves the other in place.
NUVRO_SCRIPT_STRUCT(EarlyUpdate::PollHtcsPlayerConnection, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/PollHtcsPlayerConnection") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::PollPlayerConnection, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/PollPlayerConnection") {}
// Not to be confused with PostLateUpdate::PresentAfterDraw: the two are separate types in separate
// phases, and each has to be looked up under its own phase.
NUVRO_SCRIPT_STRUCT(EarlyUpdate::PresentBeforeUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/PresentBeforeUpdate") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::ProcessMouseInWindow, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/ProcessMouseInWindow") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::ProcessRemoteInput, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/ProcessRemoteInput") {}
// Stands in the middle of its phase because the entries run nearly by alphabet. The place of a
// line in this list therefore says nothing about when the system runs in a frame.
NUVRO_SCRIPT_STRUCT(EarlyUpdate::ProfilerStartFrame, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/ProfilerStartFrame") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::RendererNotifyInvisible, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/RendererNotifyInvisible") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::ResetFrameStatsAfterPresent, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/ResetFrameStatsAfterPresent") {}
// The ScriptRunDelayed names are spread over four phases: StartupFrame here, FixedFrameRate in
// FixedUpdate, DynamicFrameRate and Tasks in Update, and DynamicFrameRate once more in
// PostLateUpdate. Code that has to catch each of them must look in all four.
NUVRO_SCRIPT_STRUCT(EarlyUpdate::ScriptRunDelayedStartupFrame, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/ScriptRunDelayedStartupFrame") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::SpriteAtlasManagerUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/SpriteAtlasManagerUpdate") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::TangoUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/TangoUpdate") {}
// Out of alphabetical order, between TangoUpdate and the Update names, just as in the header.
// Keeping the two lists in the same order lets them be compared line by line.
NUVRO_SCRIPT_STRUCT(EarlyUpdate::NuvroWebRequestUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/NuvroWebRequestUpdate") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::UpdateAllNuvroWebStreams, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateAllNuvroWebStreams") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::UpdateAsyncReadbackManager, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateAsyncReadbackManager") {}
// PostLateUpdate holds a system of the same short name. The full names differ in the part before
// the slash alone, "EarlyUpdate/" against "PostLateUpdate/".
NUVRO_SCRIPT_STRUCT(EarlyUpdate::UpdateCanvasRectTransform, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateCanvasRectTransform") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::UpdateInputManager, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateInputManager") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::UpdateKinect, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateKinect") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::UpdateMainGameViewRect, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateMainGameViewRect") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::UpdatePreloading, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdatePreloading") {}
// UpdateStreamingManager and UpdateTextureStreamingManager, next to it, are two systems; a search
// for "StreamingManager" finds both.
NUVRO_SCRIPT_STRUCT(EarlyUpdate::UpdateStreamingManager, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateStreamingManager") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::UpdateTextureStreamingManager, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateTextureStreamingManager") {}
NUVRO_SCRIPT_STRUCT(EarlyUpdate::XRUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "EarlyUpdate/XRUpdate") {}
// "FixedUpdate" is a phase and also the ending of several system names:
// "FixedUpdate/AudioFixedUpdate" has it twice. Compare whole names or, better, types; a search for
// the word inside a name would take systems for the phase. Twelve systems follow.
NUVRO_SCRIPT_STRUCT(FixedUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate") {}
NUVRO_SCRIPT_STRUCT(FixedUpdate::AudioFixedUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/AudioFixedUpdate") {}
// The second ClearLines. Assembly and namespace are the same as for the one in EarlyUpdate, so the
// prefix in the name is what keeps the two registrations apart; without it both would claim one
// name.
NUVRO_SCRIPT_STRUCT(FixedUpdate::ClearLines, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/ClearLines") {}
NUVRO_SCRIPT_STRUCT(FixedUpdate::DirectorFixedSampleTime, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedSampleTime") {}
NUVRO_SCRIPT_STRUCT(FixedUpdate::DirectorFixedUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedUpdate") {}
// Listed ahead of the two physics systems although its name puts it after physics, which shows
// again that this is a list of names and not a schedule.
NUVRO_SCRIPT_STRUCT(FixedUpdate::DirectorFixedUpdatePostPhysics, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedUpdatePostPhysics") {}
NUVRO_SCRIPT_STRUCT(FixedUpdate::LegacyFixedAnimationUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/LegacyFixedAnimationUpdate") {}
NUVRO_SCRIPT_STRUCT(FixedUpdate::NewInputFixedUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/NewInputFixedUpdate") {}
// 2D physics and PhysicsFixedUpdate are registered separately, here and again in PreUpdate with
// Physics2DUpdate and PhysicsUpdate. That makes four types, and a change meant for both kinds of
// physics in both phases has to name each.
NUVRO_SCRIPT_STRUCT(FixedUpdate::Physics2DFixedUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/Physics2DFixedUpdate") {}
NUVRO_SCRIPT_STRUCT(FixedUpdate::PhysicsFixedUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/PhysicsFixedUpdate") {}
// One of three ScriptRunBehaviour types, each in a different phase: this one,
// Update/ScriptRunBehaviourUpdate and PreLateUpdate/ScriptRunBehaviourLateUpdate.
NUVRO_SCRIPT_STRUCT(FixedUpdate::ScriptRunBehaviourFixedUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/ScriptRunBehaviourFixedUpdate") {}
NUVRO_SCRIPT_STRUCT(FixedUpdate::ScriptRunDelayedFixedFrameRate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/ScriptRunDelayedFixedFrameRate") {}
NUVRO_SCRIPT_STRUCT(FixedUpdate::XRFixedUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "FixedUpdate/XRFixedUpdate") {}
// Nine systems follow, down to WindUpdate. The phase is a type apart from Update, not a part of
// it: "PreUpdate" and "Update" are both names without a slash.
NUVRO_SCRIPT_STRUCT(PreUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreUpdate") {}
// Has a partner in a later group, PreLateUpdate::AIUpdatePostScript, with a type and a name of its
// own.
NUVRO_SCRIPT_STRUCT(PreUpdate::AIUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreUpdate/AIUpdate") {}
NUVRO_SCRIPT_STRUCT(PreUpdate::CheckTexFieldInput, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreUpdate/CheckTexFieldInput") {}
NUVRO_SCRIPT_STRUCT(PreUpdate::IMGUISendQueuedEvents, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreUpdate/IMGUISendQueuedEvents") {}
// Partner of FixedUpdate::NewInputFixedUpdate. The fixed one has "Fixed" in its name as well as in
// its phase, so these two differ even by short name, unlike the two ClearLines.
NUVRO_SCRIPT_STRUCT(PreUpdate::NewInputUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreUpdate/NewInputUpdate") {}
NUVRO_SCRIPT_STRUCT(PreUpdate::Physics2DUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreUpdate/Physics2DUpdate") {}
NUVRO_SCRIPT_STRUCT(PreUpdate::PhysicsUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreUpdate/PhysicsUpdate") {}
NUVRO_SCRIPT_STRUCT(PreUpdate::SendMouseEvents, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreUpdate/SendMouseEvents") {}
// PostLateUpdate has an UpdateVideo as well, and beside it an UpdateVideoTextures. Three types are
// thus close in name, and just the full name picks out one.
NUVRO_SCRIPT_STRUCT(PreUpdate::UpdateVideo, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreUpdate/UpdateVideo") {}
NUVRO_SCRIPT_STRUCT(PreUpdate::WindUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreUpdate/WindUpdate") {}
// The smallest group but one, with four systems. As "Update" also ends or begins many other names,
// match it whole: "Update/DirectorUpdate" is a system, "Update" the phase.
NUVRO_SCRIPT_STRUCT(Update, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Update") {}
NUVRO_SCRIPT_STRUCT(Update::DirectorUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Update/DirectorUpdate") {}
NUVRO_SCRIPT_STRUCT(Update::ScriptRunBehaviourUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Update/ScriptRunBehaviourUpdate") {}
// Shares its short name with a system of PostLateUpdate. They are different types, so taking this
// one out of a loop by type does not touch the other.
NUVRO_SCRIPT_STRUCT(Update::ScriptRunDelayedDynamicFrameRate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Update/ScriptRunDelayedDynamicFrameRate") {}
NUVRO_SCRIPT_STRUCT(Update::ScriptRunDelayedTasks, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "Update/ScriptRunDelayedTasks") {}
// There is no phase named LateUpdate: what surrounds it is split into PreLateUpdate, with the
// twelve systems below, and PostLateUpdate.
NUVRO_SCRIPT_STRUCT(PreLateUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate") {}
NUVRO_SCRIPT_STRUCT(PreLateUpdate::AIUpdatePostScript, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/AIUpdatePostScript") {}
NUVRO_SCRIPT_STRUCT(PreLateUpdate::ConstraintManagerUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/ConstraintManagerUpdate") {}
NUVRO_SCRIPT_STRUCT(PreLateUpdate::DirectorDeferredEvaluate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorDeferredEvaluate") {}
// Begin and End are two registrations in one phase. They are separate types, so code that moves or
// removes one has to deal with the other by name as well.
NUVRO_SCRIPT_STRUCT(PreLateUpdate::DirectorUpdateAnimationBegin, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorUpdateAnimationBegin") {}
NUVRO_SCRIPT_STRUCT(PreLateUpdate::DirectorUpdateAnimationEnd, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorUpdateAnimationEnd") {}
// Differs by one word from PostLateUpdate::EndGraphicsJobsAfterScriptLateUpdate. The prefix
// follows suit: the AfterScriptUpdate one is here, the AfterScriptLateUpdate one in the next
// phase.
NUVRO_SCRIPT_STRUCT(PreLateUpdate::EndGraphicsJobsAfterScriptUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/EndGraphicsJobsAfterScriptUpdate") {}
NUVRO_SCRIPT_STRUCT(PreLateUpdate::LegacyAnimationUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/LegacyAnimationUpdate") {}
// Its counterpart, ParticleSystemEndUpdateAll, is in PostLateUpdate, so this pair crosses a phase
// boundary, unlike the animation pair above.
NUVRO_SCRIPT_STRUCT(PreLateUpdate::ParticleSystemBeginUpdateAll, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/ParticleSystemBeginUpdateAll") {}
// The late script update is found here, in PreLateUpdate, and not in PostLateUpdate as its name
// might suggest.
NUVRO_SCRIPT_STRUCT(PreLateUpdate::ScriptRunBehaviourLateUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/ScriptRunBehaviourLateUpdate") {}
// The second entry out of alphabetical order, again at the same place as in the header.
NUVRO_SCRIPT_STRUCT(PreLateUpdate::NNetUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/NNetUpdate") {}
NUVRO_SCRIPT_STRUCT(PreLateUpdate::UpdateMasterServerInterface, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/UpdateMasterServerInterface") {}
NUVRO_SCRIPT_STRUCT(PreLateUpdate::UpdateNetworkManager, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PreLateUpdate/UpdateNetworkManager") {}
// The largest group, with 42 systems down to the end.
NUVRO_SCRIPT_STRUCT(PostLateUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::BatchModeUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/BatchModeUpdate") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::ClearImmediateRenderers, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/ClearImmediateRenderers") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::DirectorLateUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/DirectorLateUpdate") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::DirectorRenderImage, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/DirectorRenderImage") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::EndGraphicsJobsAfterScriptLateUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::EnlightenRuntimeUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/EnlightenRuntimeUpdate") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::ExecuteGameCenterCallbacks, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/ExecuteGameCenterCallbacks") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::FinishFrameRendering, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/FinishFrameRendering") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::GUIClearEvents, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/GUIClearEvents") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::InputEndFrame, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/InputEndFrame") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::MemoryFrameMaintenance, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/MemoryFrameMaintenance") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::ParticleSystemEndUpdateAll, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/ParticleSystemEndUpdateAll") {}
// Begin and Finish, not Begin and End as in the animation and particle pairs, so a lookup built on
// the word "End" would miss the next entry.
NUVRO_SCRIPT_STRUCT(PostLateUpdate::PhysicsSkinnedClothBeginUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/PhysicsSkinnedClothBeginUpdate") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::PhysicsSkinnedClothFinishUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/PhysicsSkinnedClothFinishUpdate") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::PlayerEmitCanvasGeometry, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerEmitCanvasGeometry") {}
// The three PlayerSendFrame systems stand by alphabet as Complete, PostPresent, Started; a frame
// that followed this list would be complete before it had started.
NUVRO_SCRIPT_STRUCT(PostLateUpdate::PlayerSendFrameComplete, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFrameComplete") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::PlayerSendFramePostPresent, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFramePostPresent") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::PlayerSendFrameStarted, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFrameStarted") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::PlayerUpdateCanvases, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerUpdateCanvases") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::PresentAfterDraw, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/PresentAfterDraw") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::ProcessWebSendMessages, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/ProcessWebSendMessages") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::ProfilerEndFrame, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/ProfilerEndFrame") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::ProfilerSynchronizeStats, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/ProfilerSynchronizeStats") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::ResetInputAxis, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/ResetInputAxis") {}
// The PostLateUpdate type of this short name; the one in Update is registered under
// "Update/ScriptRunDelayedDynamicFrameRate".
NUVRO_SCRIPT_STRUCT(PostLateUpdate::ScriptRunDelayedDynamicFrameRate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/ScriptRunDelayedDynamicFrameRate") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::ShaderHandleErrors, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/ShaderHandleErrors") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::SortingGroupsUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/SortingGroupsUpdate") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::ThreadedLoadingDebug, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/ThreadedLoadingDebug") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::TriggerEndOfFrameCallbacks, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/TriggerEndOfFrameCallbacks") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::UpdateAllRenderers, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAllRenderers") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::UpdateAllSkinnedMeshes, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAllSkinnedMeshes") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::UpdateAudio, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAudio") {}
// This and UpdateRectTransform below are two systems in the same phase, and EarlyUpdate has a
// third type, again called UpdateCanvasRectTransform.
NUVRO_SCRIPT_STRUCT(PostLateUpdate::UpdateCanvasRectTransform, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCanvasRectTransform") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::UpdateCaptureScreenshot, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCaptureScreenshot") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::UpdateCustomRenderTextures, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCustomRenderTextures") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::UpdateRectTransform, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateRectTransform") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::UpdateResolution, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateResolution") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::UpdateSubstance, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateSubstance") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::UpdateVideo, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateVideo") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::UpdateVideoTextures, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateVideoTextures") {}
NUVRO_SCRIPT_STRUCT(PostLateUpdate::VFXUpdate, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/VFXUpdate") {}
// A new system needs a struct inside its phase in the header and a line here, with the phase
// written in both the scope and the string.
NUVRO_SCRIPT_STRUCT(PostLateUpdate::XRPostPresent, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.PlayerLoop", "PostLateUpdate/XRPostPresent") {}
