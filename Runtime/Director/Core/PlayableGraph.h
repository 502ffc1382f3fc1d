#pragma once
// PlayableGraph: owns playables and outputs, plays and stops through the manager's
// command queue, and runs the prepare pass that advances the playables' clocks.

#include <cstdint>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Utilities/CoreString.h"

enum PlayableGraphFlags : uint8_t
{
    kGraphPlaying = 0x1,
    kGraphDeferredEvaluation = 0x2,
    kGraphJobSafe = 0x4,
    kGraphNotificationsPending = 0x10,
};

class PlayableGraph
{
public:
    explicit PlayableGraph(const char* name);
    ~PlayableGraph();
    PlayableGraph(const PlayableGraph&) = delete;
    PlayableGraph& operator=(const PlayableGraph&) = delete;

    HPlayableGraph GetHandle();
    void Play();
    void Stop();
    // The playing flag, unless the player is paused.
    bool IsPlaying() const;
    bool HasPlayingFlag() const { return (m_Flags & kGraphPlaying) != 0; }
    void SetTimeUpdateMode(DirectorUpdateMode mode);
    DirectorUpdateMode GetTimeUpdateMode() const { return m_TimeUpdateMode; }
    // Kept only while the graph is not playing.
    void SetUpdatePhase(int phase);
    int GetUpdatePhase() const { return m_UpdatePhase; }
    void SetResolver(ScriptingObjectPtr resolver);
    ScriptingObjectPtr GetResolver() const { return m_Resolver.Resolve(); }
    void AddPlayable(Playable& playable);
    void AddOutput(PlayableOutput& output) { m_Outputs.push_back(output.m_ListNode); }
    void DemoteFromJobs();
    void RecheckJobSafety();
    // Recomputes the job-safe flag from the playables; true when it changed.
    bool ComputeJobSafety();
    void DestroyPlayable(HPlayable handle);
    void DestroySubgraph(HPlayable handle);
    // Runs the destruction of every playable marked destroyed.
    void FlushDestroyedPlayables();
    // Destroys every playable and output (the graph's own memory is its owner's).
    void DestroyContents();

    // The prepare pass of all outputs' source trees.
    void PrepareFrame(PlayableEvaluationType type, uint64_t clockPosition, uint32_t sampleRate, bool inJob, double deltaTime);
    // Manual evaluation: prepare, rebind, process every output, deliver notifications.
    void Evaluate(uint64_t clockPosition, uint32_t sampleRate, double deltaTime);
    void RebindPendingOutputs();
    void DeliverNotifications();

    uint8_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint8_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint8_t flag, bool on) { m_Flags = on ? uint8_t(m_Flags | flag) : uint8_t(m_Flags & ~flag); }
    bool IsJobSafe() const { return HasFlag(kGraphJobSafe); }
    bool IsEvaluating() const { return m_Evaluating; }
    void SetEvaluating(bool evaluating) { m_Evaluating = evaluating; }
    uint64_t GetFrameCounter() const { return m_FrameCounter; }
    void IncrementFrameCounter() { ++m_FrameCounter; }
    double GetLastDeltaTime() const { return m_LastDeltaTime; }
    int GetPlayableCount() const { return m_PlayableCount; }
    size_t GetPendingDestructionCount() const { return m_PendingDestruction.size(); }
    List<Playable>& GetPlayables() { return m_Playables; }
    List<PlayableOutput>& GetOutputs() { return m_Outputs; }
    const core::string& GetName() const { return m_Name; }
    HandleNode* GetHandleNode() const { return m_HandleNode; }
    void SetHandleNode(HandleNode* node) { m_HandleNode = node; }
    void ReleaseResolver();

    ListNode<PlayableGraph> m_ListNode;

private:
    void MarkDestroyed(Playable& playable);
    void DestroySubgraphRecursive(Playable& playable);

    HandleNode* m_HandleNode = nullptr;
    DirectorUpdateMode m_TimeUpdateMode = kDirectorUpdateDSPClock;
    uint64_t m_FrameCounter = 0xDEADBEEF;
    int32_t m_UpdatePhase = kDirectorPhaseUpdate;
    int32_t m_PlayableCount = 0;
    double m_LastDeltaTime = 0;
    List<Playable> m_Playables;
    dynamic_array<HPlayable> m_PendingDestruction;
    List<PlayableOutput> m_Outputs;
    uint8_t m_Flags = kGraphJobSafe;
    ScriptObjectHandle m_Resolver;
    bool m_Evaluating = false;
    core::string m_Name;
};

// Connects source's output port to destination's input port (-1: the next free one
// on either side). A failure on the input side empties the output port again.
bool ConnectPlayables(Playable* source, Playable* destination, int sourcePort, int destinationPort);
void DisconnectInput(Playable* playable, int port);
void DisconnectAllInputs(Playable& playable);
// Disconnects the first input of every consumer that refers to the playable.
void DisconnectFromConsumers(Playable& playable);
