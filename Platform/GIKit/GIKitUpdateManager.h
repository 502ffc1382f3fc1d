#pragma once
// The kit's update manager: the systems and probe sets it solves, the lights and
// environments that light them, and the command queue through which the engine changes
// any of it. With an update thread (the multithreaded manager) commands and update steps
// run there, in order, and each step's three work phases are handed to the engine's
// thread group; without one they run at once on the caller.
//
// What a step computes (our own model, deterministic):
//   input lighting: per input point, the sum over directional lights of colour x
//     max(0, n . -direction), plus a quarter of each point and spot light's colour, plus
//     the environment's mean colour;
//   solver: per output texel, the lighting of the point it gathers (RadSystemCore block 0)
//     times (1 + bounce scale x albedo x the texel's bounce weight from block 2), times the
//     indirect output scale, plus the point's emission; written as 4-byte texels to the
//     irradiance texture (shared exponent for output format 5, RGBM for 6) and the
//     strongest directional light's direction to the directionality texture;
//   probe interpolation: per probe, SH L2 of the environment's mean colour and the
//     directional lights, times the probe's weight (RadProbeSetCore block 0).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/GIKit/GIKitDataBlocks.h"
#include "Platform/GIKit/GIKitMaterials.h"
#include "Platform/GIKit/GIKitTextures.h"
#include "Platform/GIKit/GIKitThreads.h"

namespace Enlighten
{
struct DirectionalLight
{
    Geo::GeoGuid m_Guid;
    float m_Colour[3];
    float m_Direction[3];
};
struct PointLight
{
    Geo::GeoGuid m_Guid;
    float m_Colour[3];
    float m_Position[3];
    float m_Radius;
};
struct Spotlight
{
    Geo::GeoGuid m_Guid;
    float m_Colour[3];
    float m_Position[3];
    float m_Direction[3];
    float m_Radius;
    float m_CosAngle;
};

class SolutionSpace;

// The kit's workers read a system's albedo and emission buffers and write its output texels
// in place, into the textures the engine uploads from; the engine writes those inputs and
// reads those outputs on its own thread. Each side holds this lock while it does.
std::mutex& GetSystemBufferMutex();
// The solved output of a system with the given core, written through the two textures
// (see SolutionSpace::Allocate); null when they cannot take it.
SolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directionality, int32_t irradianceOutputFormat);

// The 16-entry falloff the kit's point and spot lights use unless given another.
void GetDefaultLightFalloffTable(float table[16]);

// One system's solved output: its texture objects and whether fresh output waits.
class SolutionSpace
{
public:
    // Null when a texture, its updater, its memory or its row pitch cannot take the
    // system's output, or the format is neither 5 nor 6.
    static SolutionSpace* Allocate(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directionality, int32_t irradianceOutputFormat);
    void Release();

    // Replaces an output's texture after the space was made, while the manager is not
    // busy; the texture must hold the format the output is written in (else "SetGpuTexture:
    // incompatible texture format" and the output is left as it was).
    bool SetGpuTexture(int32_t output, IGpuTexture* texture);
    // True after a step wrote output that was not committed yet.
    bool HasFreshOutput() const { return m_Fresh.load(std::memory_order_acquire); }
    // Takes the fresh output and tells the updaters.
    void Commit();
    bool IsOutputValid() const { return m_Valid.load(std::memory_order_acquire); }
    // Our model converges in one solve: the space is converged once it holds valid output.
    bool IsConverged() const { return IsOutputValid(); }
    int32_t GetIrradianceOutputFormat() const { return m_OutputFormat; }

private:
    friend class BaseUpdateManager;
    SolutionSpace() = default;

    const RadSystemCore* m_Core = nullptr;
    IGpuTexture* m_Textures[2] = {nullptr, nullptr};
    int32_t m_OutputFormat = 0;
    std::atomic<bool> m_Fresh{false};
    std::atomic<bool> m_Valid{false};
};

class BaseSystem
{
public:
    BaseSystem(const Geo::GeoGuid& id, const InputWorkspace* workspace, const void* visibility);
    virtual ~BaseSystem() = default;
    BaseSystem(const BaseSystem&) = delete;
    BaseSystem& operator=(const BaseSystem&) = delete;

    const Geo::GeoGuid& GetId() const { return m_Id; }
    const InputWorkspace* GetInputWorkspace() const { return m_Workspace; }
    const void* GetVisibilityData() const { return m_Visibility; }
    void SetSolutionSpace(SolutionSpace* space) { m_SolutionSpace = space; }
    SolutionSpace* GetSolutionSpace() const { return m_SolutionSpace; }
    // Solved every step, or only after something it depends on changed.
    void SetUpdateEveryFrame(bool every) { m_UpdateEveryFrame.store(every, std::memory_order_release); }
    bool HasPendingWork() const { return m_Dirty.load(std::memory_order_acquire); }
    // Solves still asked of the system; each step that solves it lowers the count by one.
    void SetPendingUpdateCount(int32_t count) { m_PendingUpdateCount.store(count, std::memory_order_release); }
    int32_t GetPendingUpdateCount() const { return m_PendingUpdateCount.load(std::memory_order_acquire); }

    // Called on the thread that ran the step, after the system's outputs were written.
    virtual void OnOutputWritten() {}

private:
    friend class BaseUpdateManager;
    std::atomic<int32_t> m_PendingUpdateCount{0};
    Geo::GeoGuid m_Id;
    const InputWorkspace* m_Workspace;
    const void* m_Visibility;
    SolutionSpace* m_SolutionSpace = nullptr;
    Geo::GeoGuid m_Environment;
    const AlbedoBuffer* m_Albedo = nullptr;
    const EmissiveBuffer* m_Emission = nullptr;
    std::vector<float> m_InputLighting;
    std::atomic<bool> m_UpdateEveryFrame{false};
    std::atomic<bool> m_Dirty{true};
    bool m_Added = false;
};

class CpuSystem : public BaseSystem
{
public:
    CpuSystem(const Geo::GeoGuid& id, const InputWorkspace* workspace, const void* visibility, int32_t inputLightingPrecisionHint)
        : BaseSystem(id, workspace, visibility), m_InputLightingPrecisionHint(inputLightingPrecisionHint)
    {
    }
    int32_t GetInputLightingPrecisionHint() const { return m_InputLightingPrecisionHint; }

private:
    int32_t m_InputLightingPrecisionHint;
};

class ProbeSet
{
public:
    const Geo::GeoGuid& GetId() const { return m_Id; }
    // Changes each time a step writes new output.
    uint32_t GetOutputVersion() const { return m_OutputVersion.load(std::memory_order_acquire); }
    static constexpr int kCoefficientsPerProbe = 27;

private:
    friend class BaseUpdateManager;
    ProbeSet() = default;
    Geo::GeoGuid m_Id;
    const RadProbeSetCore* m_Core = nullptr;
    uint32_t m_NumProbes = 0;
    float* m_Output = nullptr;
    Geo::GeoGuid m_Environment;
    std::atomic<uint32_t> m_OutputVersion{0};
    bool m_Added = false;
};

// Copies a system's input lighting (three floats per point) out, for debugging views.
struct CopyInputLightingBufferInfo
{
    Geo::GeoGuid m_System;
    float* m_Destination;
    size_t m_FloatCount;
    std::atomic<bool>* m_Done;
};

class BaseUpdateManager;

// A change the update thread makes between steps.
class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(BaseUpdateManager& manager) = 0;
};

template<typename Value>
class SetParameterCommand : public Command
{
public:
    typedef void (BaseUpdateManager::*Setter)(const Geo::GeoGuid& object, const Value& value);
    SetParameterCommand(const Geo::GeoGuid& object, Setter setter, const Value& value) : m_Object(object), m_Setter(setter), m_Value(value) {}
    void Execute(BaseUpdateManager& manager) override { (manager.*m_Setter)(m_Object, m_Value); }

private:
    Geo::GeoGuid m_Object;
    Setter m_Setter;
    Value m_Value;
};

template<typename Light>
class UpdateLightCommandGeneric : public Command
{
public:
    explicit UpdateLightCommandGeneric(const Light& light) : m_Light(light) {}
    void Execute(BaseUpdateManager& manager) override;

private:
    Light m_Light;
};

template<typename Parameter>
class WorkerFunctionParameterCommand : public Command
{
public:
    explicit WorkerFunctionParameterCommand(const Parameter& parameter) : m_Parameter(parameter) {}
    void Execute(BaseUpdateManager& manager) override;

private:
    Parameter m_Parameter;
};

struct UpdateManagerProperties
{
    // Owned by the manager from construction on; released with its worker.
    IThreadGroup* m_ThreadGroup = nullptr;
    int32_t m_InputLightingPrecisionHint = 0;
    // False: no update thread; commands and steps run on the caller.
    bool m_UseUpdateThread = true;
};

class IUpdateManager : public Geo::IGeoReleasable
{
public:
    // One update step (the engine skips it while IsUpdateBusy).
    virtual void Update() = 0;
    virtual bool IsUpdateBusy() = 0;
    // Returns when every command queued so far, and every step, has run.
    virtual void FlushCommands() = 0;
    // Ends the update thread; later commands run at once.
    virtual void Stop() = 0;
    // The factory of system objects for GUIDs the manager does not hold yet.
    virtual BaseSystem* CreateSystem(const Geo::GeoGuid& id, const InputWorkspace* workspace, const void* visibility) = 0;

protected:
    ~IUpdateManager() override = default;
};

class BaseUpdateManager : public IUpdateManager
{
public:
    explicit BaseUpdateManager(const UpdateManagerProperties& properties);
    ~BaseUpdateManager() override;

    bool IsUpdateBusy() override { return m_PendingSteps.load(std::memory_order_acquire) > 0; }
    void FlushCommands() override;
    void Stop() override;

    // Systems: allocate (null without a usable workspace), attach a space, add, set the
    // environment. Add fails for a system without a usable space or one already in.
    BaseSystem* AllocateSystem(const InputWorkspace* workspace, const void* visibility);
    bool AddSystem(BaseSystem* system);
    bool RemoveSystem(const Geo::GeoGuid& id);
    bool HasSystem(const Geo::GeoGuid& id) const;
    // Removes the system when it is added, then frees it and its solution space, in
    // queue order (the textures stay the engine's).
    void ReleaseSystem(BaseSystem* system);
    void SetSystemEnvironment(const Geo::GeoGuid& system, const Geo::GeoGuid& environment);
    void SetSystemAlbedo(const Geo::GeoGuid& system, const AlbedoBuffer* albedo);
    void SetSystemEmission(const Geo::GeoGuid& system, const EmissiveBuffer* emission);

    // Probe sets: output gets 27 floats per probe.
    ProbeSet* AllocateProbeSet(const RadProbeSetCore* core, const void* positions, float* output);
    bool AddProbeSet(ProbeSet* probeSet);
    bool RemoveProbeSet(const Geo::GeoGuid& id);
    bool HasProbeSet(const Geo::GeoGuid& id) const;
    // Removes the probe set when it is added, then frees it, in queue order.
    void ReleaseProbeSet(ProbeSet* probeSet);
    void SetProbeSetEnvironment(const Geo::GeoGuid& probeSet, const Geo::GeoGuid& environment);

    void SetWorkerProperties(float indirectOutputScale, float bounceScale);
    // Systems solved per step at most; -1 for all.
    void SetMaxSystemsPerStep(int32_t count);
    // resolution x resolution texels of 4 floats on each of the 6 faces.
    void UpdateEnvironment(const Geo::GeoGuid& environment, int32_t resolution, const float* cubeTexels);
    void ClearEnvironment(const Geo::GeoGuid& environment);
    void RemoveLight(const Geo::GeoGuid& light);
    // Every system and probe set is solved again at the next step.
    void Refresh();
    void EnqueueCommand(Command* command);

    // Run on the update thread (or at once) by the commands above.
    void SetSystemEnvironmentNow(const Geo::GeoGuid& system, const Geo::GeoGuid& environment);
    void SetSystemAlbedoNow(const Geo::GeoGuid& system, const AlbedoBuffer* const& albedo);
    void SetSystemEmissionNow(const Geo::GeoGuid& system, const EmissiveBuffer* const& emission);
    void SetProbeSetEnvironmentNow(const Geo::GeoGuid& probeSet, const Geo::GeoGuid& environment);
    void UpdateLightNow(const DirectionalLight& light);
    void UpdateLightNow(const PointLight& light);
    void UpdateLightNow(const Spotlight& light);
    void CopyInputLightingNow(const CopyInputLightingBufferInfo& info);

protected:
    // One step: the three phases over the current systems and probe sets.
    void RunStep();
    void RequestStep();
    bool RunsOnUpdateThread() const { return m_UpdateThread != nullptr; }
    IThreadGroup* GetThreadGroup() const { return m_ThreadGroup; }
    int32_t GetInputLightingPrecisionHint() const { return m_Properties.m_InputLightingPrecisionHint; }

private:
    class PhaseWorker;
    enum Phase : int
    {
        kPhaseInputLighting,
        kPhaseSolvers,
        kPhaseProbes,
    };
    static void UpdateThreadMain(BaseUpdateManager* manager);
    void UpdateThreadLoop();
    void RunPhase(Phase phase, const char* name, size_t itemCount);
    void ComputeInputLighting(BaseSystem& system);
    void Solve(BaseSystem& system);
    void InterpolateProbes(ProbeSet& probeSet);
    void MarkAllDirty();
    // The caller's list of added GUIDs and the update thread's list of items, for systems
    // and probe sets alike; the item joins or leaves its list in queue order.
    template<typename Item>
    bool AddItem(std::vector<Geo::GeoGuid>& added, std::vector<Item*> BaseUpdateManager::*list, Item* item);
    template<typename Item>
    bool RemoveItem(std::vector<Geo::GeoGuid>& added, std::vector<Item*> BaseUpdateManager::*list, const Geo::GeoGuid& id);
    // A newly added system is solved at the next step; probe sets are solved every step.
    static void OnAdded(BaseSystem& system);
    static void OnAdded(ProbeSet& probeSet);
    BaseSystem* FindAdded(const Geo::GeoGuid& id);
    const float* EnvironmentColour(const Geo::GeoGuid& id) const;

    UpdateManagerProperties m_Properties;
    IThreadGroup* m_ThreadGroup;
    std::thread* m_UpdateThread = nullptr;
    PhaseWorker* m_Worker = nullptr;
    std::vector<TaskProcessor> m_TaskProcessors;

    std::mutex m_QueueMutex;
    std::condition_variable m_QueueChanged;
    std::condition_variable m_QueueDrained;
    // Null entries are update steps.
    std::deque<Command*> m_Queue;
    bool m_Running = false;
    bool m_Quit = false;
    std::atomic<int32_t> m_PendingSteps{0};

    // The update thread's state (the caller's without one).
    std::vector<BaseSystem*> m_Systems;
    std::vector<ProbeSet*> m_ProbeSets;
    std::vector<BaseSystem*> m_StepSystems;
    std::vector<DirectionalLight> m_DirectionalLights;
    std::vector<PointLight> m_PointLights;
    std::vector<Spotlight> m_Spotlights;
    struct Environment
    {
        Geo::GeoGuid guid;
        float colour[3];
    };
    std::vector<Environment> m_Environments;
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 1.0f;
    int32_t m_MaxSystemsPerStep = -1;

    // The caller's view of what was added, for the has-queries.
    std::vector<Geo::GeoGuid> m_AddedSystems;
    std::vector<Geo::GeoGuid> m_AddedProbeSets;
};

class CpuUpdateManager : public BaseUpdateManager
{
public:
    explicit CpuUpdateManager(const UpdateManagerProperties& properties) : BaseUpdateManager(properties) {}
    // Queues a step on the update thread, or runs it at once without one.
    void Update() override;
    BaseSystem* CreateSystem(const Geo::GeoGuid& id, const InputWorkspace* workspace, const void* visibility) override;
    void Release() override;
};

// The manager with its update thread: the thread group's workers run its phases.
class MultithreadCpuUpdateManager : public CpuUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    ~MultithreadCpuUpdateManager() override;
    void Release() override;
};

template<typename Light>
void UpdateLightCommandGeneric<Light>::Execute(BaseUpdateManager& manager)
{
    manager.UpdateLightNow(m_Light);
}

template<>
inline void WorkerFunctionParameterCommand<CopyInputLightingBufferInfo>::Execute(BaseUpdateManager& manager)
{
    manager.CopyInputLightingNow(m_Parameter);
}
}
