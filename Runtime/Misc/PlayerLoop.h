#pragma once
// The engine's frame: a flat, depth-first array of NativePlayerLoopSystem nodes that
// PlayerLoop walks once per display tick. A node's numSubSystems counts its whole
// subtree, so the next sibling of node N sits numSubSystems(N) + 1 places after it.
// Native systems call through their slot of PlayerLoopCallbackSlots, read when the
// system's turn comes; the FixedUpdate phase repeats while its loop condition answers
// true. An installed loop's nodes are not edited: a change posts a replacement.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NativePlayerLoopSystem
{
    NativePlayerLoopSystem();
    ~NativePlayerLoopSystem();
    NativePlayerLoopSystem(const NativePlayerLoopSystem& other);
    NativePlayerLoopSystem& operator=(const NativePlayerLoopSystem& other);

    // What a walk of the loop reads of every node comes first, in one part of the node.
    const PlayerLoopCallback* updateFunction = nullptr;
    ScriptingMethodPtr updateMethod = nullptr;
    uint64_t numSubSystems = 0;
    bool (*loopConditionFunction)() = nullptr;
    ScriptingClassPtr type = nullptr;
    ScriptObjectHandle updateDelegate;
    core::string name;
};

// Node indices of the default loop.
inline constexpr int kPlayerLoopDefaultNodeCount = 120;
inline constexpr int kPlayerLoopPhaseNodeIndices[kPlayerLoopPhaseCount] = {1, 7, 40, 53, 63, 68, 79};

void PlayerLoop();
void BuildDefaultPlayerLoop();
// Runs the loop of a description that is not installed; its nodes are read before the
// first system runs.
void ExecutePlayerLoop(const NativePlayerLoopSystem* node);
void ResetPlayerLoopToDefault();
void CleanupPlayerLoop();
bool FixedUpdateLoopCondition();

const dynamic_array<NativePlayerLoopSystem>& GetDefaultPlayerLoop();
const NativePlayerLoopSystem* GetCurrentPlayerLoop();
const NativePlayerLoopSystem* GetPendingPlayerLoop();
// Copies a description into the replacement buffer not in use and posts it; it
// replaces the running loop at the start of the next frame.
void PostReplacementPlayerLoop(const NativePlayerLoopSystem* nodes, size_t count);

// Runs a script-provided system: the scripting layer installs it; without it such
// systems are skipped.
typedef void (*PlayerLoopScriptInvoker)(ScriptingObjectPtr target, ScriptingMethodPtr method);
void SetPlayerLoopScriptInvoker(PlayerLoopScriptInvoker invoker);

// The loop condition of the FixedUpdate phase; TimeManager::StepFixedTime unless a
// test replaces it (null restores it).
void SetFixedUpdateLoopConditionOverride(bool (*condition)());

// Frame-wide values (main thread only). Several callbacks of every frame read them, so
// they are read in place rather than through a call each.
struct PlayerLoopFrameValues
{
    bool playModeActiveThisFrame = false;
    bool renderingEnabled = true;
    bool presentPending = true;
    bool frameRendered = true;
    int targetFrameRate = -1;
    int pauseState = 0;
};
namespace player_loop_detail
{
inline constinit PlayerLoopFrameValues s_FrameValues;
}
inline bool IsPlayModeActiveThisFrame() { return player_loop_detail::s_FrameValues.playModeActiveThisFrame; }
inline void SetPlayModeActiveThisFrame(bool value) { player_loop_detail::s_FrameValues.playModeActiveThisFrame = value; }
inline bool IsPlayerRenderingEnabled() { return player_loop_detail::s_FrameValues.renderingEnabled; }
inline void SetPlayerRenderingEnabled(bool value) { player_loop_detail::s_FrameValues.renderingEnabled = value; }
inline bool IsPresentPending() { return player_loop_detail::s_FrameValues.presentPending; }
inline void SetPresentPending(bool value) { player_loop_detail::s_FrameValues.presentPending = value; }
inline bool IsFrameRendered() { return player_loop_detail::s_FrameValues.frameRendered; }
inline void SetFrameRendered(bool value) { player_loop_detail::s_FrameValues.frameRendered = value; }
inline int GetTargetFrameRateValue() { return player_loop_detail::s_FrameValues.targetFrameRate; }
inline void SetTargetFrameRateValue(int value) { player_loop_detail::s_FrameValues.targetFrameRate = value; }
inline int GetPlayerPauseState() { return player_loop_detail::s_FrameValues.pauseState; }
inline void SetPlayerPauseState(int value) { player_loop_detail::s_FrameValues.pauseState = value; }
// Restores every frame-wide value to its initial state (tests).
void ResetPlayerLoopFrameValues();

namespace EndOfFrameCallbacks
{
void Register(EndOfFrameCallback* callback, bool nextQueue);
void Trigger();
// Triggers both queues and frees them (engine shutdown and tests).
void Destroy();
} // namespace EndOfFrameCallbacks
