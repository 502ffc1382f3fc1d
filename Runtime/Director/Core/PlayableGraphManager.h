#pragma once
// PlayableGraphManager: the engine-wide owner of all playable graphs. It keeps the
// handle-node and connection-record pools, the command queue through which graph
// state changes take effect, the playing and stopped lists, the per-phase schedule
// of the seven update phases, the director's time records and the script playables'
// callback records.

#include <atomic>
#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Concurrency/AtomicContainers.h"
#include "Runtime/Director/Core/DirectorFrameTime.h"
#include "Runtime/Director/Core/PlayableConnections.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/STLAllocator.h"

enum GraphCommandKind : int32_t
{
    kGraphCommandPlay = 0,
    kGraphCommandStop = 1,
    kGraphCommandDestroy = 2,
    kGraphCommandRecheckJobSafety = 3,
    kGraphCommandClearJobSafety = 4,
    kGraphCommandFlushDestroyed = 5,
};

// The ten callback methods of a script playable's class, in record order.
enum ScriptPlayableCallback : int32_t
{
    kScriptCallbackPrepareData = 0,
    kScriptCallbackPrepareFrame = 1,
    kScriptCallbackProcessFrame = 2,
    kScriptCallbackOnPlayableDestroy = 3,
    kScriptCallbackOnPlayableCreate = 4,
    kScriptCallbackOnBehaviourDelay = 5,
    kScriptCallbackOnBehaviourPlay = 6,
    kScriptCallbackOnBehaviourPause = 7,
    kScriptCallbackOnGraphStart = 8,
    kScriptCallbackOnGraphStop = 9,
    kScriptCallbackCount = 10,
};

struct ScriptPlayableCallbacks
{
    ScriptingMethodPtr methods[kScriptCallbackCount] = {};
};

// What the director samples of the time manager each frame and fixed step.
struct DirectorTimeSample
{
    float timeScale = 1.0f;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0;
};
typedef DirectorTimeSample (*DirectorTimeSource)();

class PlayableGraphManager
{
public:
    struct ScheduleEntry
    {
        DirectorFrameTime time;
        PlayableGraph* graph = nullptr;
    };
    struct ProcessorEntry
    {
        PlayableOutputProcessFunc function = nullptr;
        dynamic_array<PlayableOutput*> outputs;
    };
    struct Phase
    {
        dynamic_array<ScheduleEntry> jobList;
        dynamic_array<ScheduleEntry> mainList;
        dynamic_array<ProcessorEntry> processors;
    };

    PlayableGraphManager();
    ~PlayableGraphManager();
    PlayableGraphManager(const PlayableGraphManager&) = delete;
    PlayableGraphManager& operator=(const PlayableGraphManager&) = delete;

    // Graphs.
    HPlayableGraph CreateGraph(const char* name);
    void DestroyGraph(HPlayableGraph handle);
    void Evaluate(HPlayableGraph handle, double deltaTime);
    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused; }
    void PostCommand(PlayableGraph& graph, GraphCommandKind kind);
    void ProcessCommands();
    // Commands posted since the manager was made (any thread).
    uint32_t GetPostedCommandCount() const { return m_PostedCommands.load(std::memory_order_relaxed); }
    size_t GetPlayingGraphCount() const { return m_Playing.size(); }
    size_t GetStoppedGraphCount() const { return m_Stopped.size(); }

    // Handle nodes and connection records (any thread).
    HandleNode* TakeHandleNode(int kind, void* target);
    void ReleaseHandleNode(int kind, HandleNode* node);
    PlayableConnectionPools& GetConnectionPools() { return m_ConnectionPools; }

    // The player-loop work.
    void SampleFrameTime();
    void SampleFixedTime();
    void RunPhase(int phase);
    void PrepareUpdatePhase(int phase);
    void ProcessUpdatePhase(int phase);
    void DeferredEvaluate();
    void QueueDeferredEvaluation(HPlayableGraph handle);
    void QueueNotificationDelivery(HPlayableGraph handle);
    // Resets both time records; the next frame sample then has zero deltas.
    void ResetTimeForNextFrame();
    const DirectorFrameTime& GetFrameTime() const { return m_FrameTime; }
    const DirectorFrameTime& GetFixedTime() const { return m_FixedTime; }
    const Phase& GetPhase(int phase) const { return m_Phases[phase]; }
    // The delta time and clock position a graph of that mode takes from a record.
    static double GraphDeltaTime(const DirectorFrameTime& record, DirectorUpdateMode mode);
    static uint64_t GraphClockPosition(const DirectorFrameTime& record, DirectorUpdateMode mode);

    // Script playables' callback records.
    int16_t GetScriptCallbacksIndex(ScriptingClassPtr klass);
    const ScriptPlayableCallbacks& GetScriptCallbacks(int16_t index) const;
    void ClearScriptCallbackCache();
    int GetScriptCallbackGeneration() const { return m_CallbackGeneration; }
    size_t GetScriptCallbackRecordCount() const { return m_CallbackRecords.size(); }

    // Injection points: the audio clock the frame record follows, the time source,
    // and whether rendering may run the last phase.
    void SetAudioClock(DirectorAudioClock* clock) { m_AudioClock = clock; }
    void SetTimeSource(DirectorTimeSource source) { m_TimeSource = source; }
    void SetRenderStateQuery(bool (*query)()) { m_RenderStateQuery = query; }
    bool CanRenderImage() const;

    // The script classes the graph reports for playables and outputs without a script
    // object of their own, and the behaviour base whose methods are never callbacks;
    // the script layer installs them (null until then).
    struct ScriptClasses
    {
        ScriptingClassPtr playable = nullptr;
        ScriptingClassPtr playableOutput = nullptr;
        ScriptingClassPtr scriptPlayableOutput = nullptr;
        ScriptingClassPtr playableBehaviour = nullptr;
        ScriptingClassPtr scriptableObject = nullptr;
        ScriptingClassPtr component = nullptr;
    };
    void SetScriptClasses(const ScriptClasses& classes) { m_ScriptClasses = classes; }
    const ScriptClasses& GetScriptClasses() const { return m_ScriptClasses; }
    ScriptingClassPtr GetPlayableScriptClass() const { return m_ScriptClasses.playable; }

private:
    void ExecuteCommand(PlayableGraph& graph, GraphCommandKind kind);
    void RebuildSchedule();
    void RunNotificationPass(PlayableGraph& graph, PlayableEvaluationType type);
    void DestroyGraphObject(PlayableGraph* graph);

    AtomicStack* m_HandlePools[3];
    PlayableConnectionPools m_ConnectionPools;
    AtomicStack* m_Commands;
    List<PlayableGraph> m_Playing;
    List<PlayableGraph> m_Stopped;
    Phase m_Phases[kDirectorPhaseCount];
    DirectorFrameTime m_FrameTime;
    DirectorFrameTime m_FixedTime;
    dynamic_array<HPlayableGraph> m_DeferredEvaluations;
    dynamic_array<HPlayableGraph> m_NotificationDeliveries;
    dynamic_array<ScriptPlayableCallbacks> m_CallbackRecords;
    std::map<ScriptingClassPtr, int16_t, std::less<ScriptingClassPtr>, stl_allocator<std::pair<const ScriptingClassPtr, int16_t>, kMemDirectorId>> m_CallbackIndices;
    ScriptPlayableCallbacks m_EmptyCallbacks;
    int m_CallbackGeneration = 0;
    ScriptClasses m_ScriptClasses;
    DirectorAudioClock* m_AudioClock = nullptr;
    DirectorTimeSource m_TimeSource = nullptr;
    bool (*m_RenderStateQuery)() = nullptr;
    std::atomic<uint32_t> m_PostedCommands{0};
    bool m_ProcessingCommands = false;
    bool m_Paused = false;
    bool m_ZeroDeltaPending = false;
};

enum HandleNodeKind : int32_t
{
    kHandleNodePlayable = 0,
    kHandleNodeGraph = 1,
    kHandleNodeOutput = 2,
};

// The singleton: created on first use or by InitializeDirector, destroyed by
// CleanupDirector.
PlayableGraphManager& GetPlayableGraphManager();
PlayableGraphManager* GetPlayableGraphManagerPtr();
// Creates the manager and installs the director's player-loop systems and hooks.
void InitializeDirector();
// Removes the systems and hooks and destroys the manager with every graph it holds.
void CleanupDirector();
void DestroyPlayableGraphManager();
// Looks the playable script classes up in the core script module (null where missing);
// runs whenever scripts have loaded.
void ResolveDirectorScriptClasses();

// A playable of type T made under the director's label and added to the graph.
template<typename T, typename... Args>
T* CreatePlayable(PlayableGraph& graph, Args&&... args)
{
    T* playable = NuvroNew<T>(kMemDirector, std::forward<Args>(args)...);
    playable->SetWalkSteps(PlayableWalkStepsOf<T>());
    graph.AddPlayable(*playable);
    return playable;
}
