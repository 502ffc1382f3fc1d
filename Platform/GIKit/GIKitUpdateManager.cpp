/*
 * Keeps systems, probe sets, lights and environments, and turns them into irradiance textures,
 * direction textures and probe coefficients. Changes are wrapped in commands and put on one queue
 * together with step requests, so a change made before a step is seen by that step. The queue is
 * emptied by the update thread, or each entry runs at once on the caller when there is no such
 * thread. A step lights the input points of the chosen systems, solves their textures from that
 * lighting, then fills the probe sets, sharing the items of each phase among the workers.
 */
#include "Platform/GIKit/GIKitUpdateManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include <pthread.h>

#include "Platform/Base/RGB9e5.h"
#include "Platform/GIKit/GIKitBase.h"

namespace Enlighten
{
namespace
{
constexpr int32_t kMaxEnvironmentResolution = 256;

// A command made of a function, for the manager's own queued changes.
class FunctionCommand : public Command
{
public:
    explicit FunctionCommand(std::function<void(BaseUpdateManager&)> function) : m_Function(std::move(function)) {}
    void Execute(BaseUpdateManager& manager) override { m_Function(manager); }

private:
    std::function<void(BaseUpdateManager&)> m_Function;
};

// Clamps to 0..1 and rounds to the nearest byte, with halves going up: 0.5 * 255 = 127.5 gives
// 128.
uint8_t ToByte(float value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Stores colour / (multiplier * kRGBMRange) in the first three bytes and the multiplier in the
// fourth. For a largest channel of 1.5 the multiplier is 0.3, or 76.5 steps of 255, raised to 77;
// the channel becomes 1.5 / (77 / 255 * 5) = 0.9935, byte 253, which decodes to about 1.498.
// Channels above kRGBMRange saturate.
uint32_t EncodeRGBM(const float colour[3])
{
    float largest = std::max(colour[0], std::max(colour[1], colour[2]));
    // The lower bound of one step keeps the multiplier above zero, so the division for scale stays
    // finite for black.
    float multiplier = std::clamp(largest / kRGBMRange, 1.0f / 255.0f, 1.0f);
    // Rounding up, not to nearest, keeps the stored multiplier at or above the exact one, so the
    // largest channel does not scale past 1 and get clipped.
    multiplier = std::ceil(multiplier * 255.0f) / 255.0f;
    const float scale = 1.0f / (multiplier * kRGBMRange);
    uint8_t bytes[4] = {ToByte(colour[0] * scale), ToByte(colour[1] * scale), ToByte(colour[2] * scale), ToByte(multiplier)};
    uint32_t texel;
    std::memcpy(&texel, bytes, 4);
    return texel;
}

// The texel memory and pitch of a texture, or null when it cannot take width texels a row.
uint8_t* TexelsOf(IGpuTexture* texture, int32_t width, int32_t& pitch)
{
    IGpuTextureUpdater* updater = texture != nullptr ? texture->GetTextureUpdater() : nullptr;
    if (updater == nullptr)
        return nullptr;
    pitch = updater->GetRowPitch();
    uint8_t* data = static_cast<uint8_t*>(updater->GetTextureData(0));
    // The pitch is in bytes and a texel takes 4, so a width of 8 needs a pitch of at least 32. A
    // larger pitch is accepted, which is why callers step rows by pitch and not by width.
    return data != nullptr && pitch >= width * 4 ? data : nullptr;
}

// Checks that block 0 holds one 4-byte entry per output texel. Solve reads that block by texel
// index without testing its length again, so a solution space must not be made for a core that
// fails here.
bool CoreFits(const RadSystemCore* core)
{
    int32_t width = 0, height = 0;
    if (!GetTextureSize(core, 0, width, height))
        return false;
    return uint64_t(core->m_Blocks[0].m_Length) >= uint64_t(width) * uint64_t(height) * 4 && core->m_Blocks[0].m_Data != nullptr;
}

// Output 0 is irradiance, whose format follows the solution space; output 1 is directionality,
// which is 8-bit RGBA whichever irradiance format was chosen.
int32_t ExpectedFormat(int32_t output, int32_t irradianceOutputFormat)
{
    if (output == 0 && irradianceOutputFormat == kIrradianceOutputRGB9E5)
        return kGpuTextureFormatRGB9E5;
    return kGpuTextureFormatRGBA8;
}
}

// Entry i stands for the distance i / 15 of the radius. Entry 0 is 1 and entry 15 is 0, because
// the window term vanishes at r = 1. For i = 3, r is 0.2, the window is 0.9984 and the result is
// 0.9968 / 2, about 0.498.
void GetDefaultLightFalloffTable(float table[16])
{
    // Inverse-square falloff that reaches zero at the light's radius.
    for (int i = 0; i < 16; ++i)
    {
        const float r = float(i) / 15.0f;
        const float window = 1.0f - r * r * r * r;
        table[i] = window * window / (1.0f + 25.0f * r * r);
    }
}

// Checks the core, the format and both textures before allocating, so a refusal leaves nothing to
// free. The core and texture pointers are stored as given and used again by Solve and Commit, so
// they have to stay valid as long as systems are solved into this space.
SolutionSpace* SolutionSpace::Allocate(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directionality, int32_t irradianceOutputFormat)
{
    if (!CoreFits(core) || (irradianceOutputFormat != kIrradianceOutputRGB9E5 && irradianceOutputFormat != kIrradianceOutputRGBM))
        return nullptr;
    int32_t pitch = 0;
    if (TexelsOf(irradiance, core->m_OutputWidth, pitch) == nullptr || TexelsOf(directionality, core->m_OutputWidth, pitch) == nullptr)
        return nullptr;
    void* memory = Geo::GeoAlloc(sizeof(SolutionSpace), alignof(SolutionSpace), "SolutionSpace");
    if (memory == nullptr)
        return nullptr;
    SolutionSpace* space = new (memory) SolutionSpace();
    space->m_Core = core;
    space->m_Textures[0] = irradiance;
    space->m_Textures[1] = directionality;
    space->m_OutputFormat = irradianceOutputFormat;
    return space;
}

SolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directionality, int32_t irradianceOutputFormat)
{
    return SolutionSpace::Allocate(core, irradiance, directionality, irradianceOutputFormat);
}

// The object was built by placement new in GeoAlloc memory, so its destructor is called by hand
// and the memory goes back through GeoFree.
void SolutionSpace::Release()
{
    this->~SolutionSpace();
    Geo::GeoFree(this, "SolutionSpace");
}

// Swaps one output texture after checking its format and row pitch; on refusal the old texture
// stays in place. The row check uses the core's output width, the same width Solve writes.
bool SolutionSpace::SetGpuTexture(int32_t output, IGpuTexture* texture)
{
    if (output < 0 || output > 1)
        return false;
    IGpuTextureUpdater* updater = texture != nullptr ? texture->GetTextureUpdater() : nullptr;
    if (updater == nullptr || !updater->IsFormat(ExpectedFormat(output, m_OutputFormat)))
    {
        Geo::GeoPrintf(Geo::eSeverityError, "SetGpuTexture: incompatible texture format");
        return false;
    }
    int32_t pitch = 0;
    if (TexelsOf(texture, m_Core->m_OutputWidth, pitch) == nullptr)
        return false;
    m_Textures[output] = texture;
    // The new texture holds no solved output yet. Solve sets the flag again once it has written
    // both textures.
    m_Valid.store(false, std::memory_order_release);
    return true;
}

void SolutionSpace::Commit()
{
    m_Fresh.store(false, std::memory_order_release);
    for (IGpuTexture* texture : m_Textures)
        if (IGpuTextureUpdater* updater = texture->GetTextureUpdater())
            updater->OnOutputCommitted();
}

BaseSystem::BaseSystem(const Geo::GeoGuid& id, const InputWorkspace* workspace, const void* visibility)
    : m_Id(id), m_Workspace(workspace), m_Visibility(visibility)
{
}

// Hands out the items of the current phase one at a time to whichever thread asks.
class BaseUpdateManager::PhaseWorker : public CpuWorker
{
public:
    explicit PhaseWorker(BaseUpdateManager& manager) : m_Manager(manager) {}

    void Begin(Phase phase, size_t count)
    {
        m_Phase = phase;
        m_Count = count;
        m_Next.store(0, std::memory_order_relaxed);
    }

    bool ExecuteTaskStep(int32_t /*threadIndex*/) override
    {
        // The counter may run past m_Count when several threads ask at the end, hence the bounds
        // test. With 3 items, the thread that takes index 2 does it and returns false; another
        // that then takes index 3 does nothing and also returns false.
        const size_t index = m_Next.fetch_add(1, std::memory_order_relaxed);
        if (index >= m_Count)
            return false;
        switch (m_Phase)
        {
            case kPhaseInputLighting: m_Manager.ComputeInputLighting(*m_Manager.m_StepSystems[index]); break;
            case kPhaseSolvers: m_Manager.Solve(*m_Manager.m_StepSystems[index]); break;
            case kPhaseProbes: m_Manager.InterpolateProbes(*m_Manager.m_ProbeSets[index]); break;
        }
        return index + 1 < m_Count;
    }

private:
    BaseUpdateManager& m_Manager;
    Phase m_Phase = kPhaseInputLighting;
    size_t m_Count = 0;
    std::atomic<size_t> m_Next{0};
};

// The worker is made before the thread starts, because steps run on that thread use it. The thread
// group is taken over here and released in the destructor.
BaseUpdateManager::BaseUpdateManager(const UpdateManagerProperties& properties)
    : m_Properties(properties), m_ThreadGroup(properties.m_ThreadGroup)
{
    m_Worker = new PhaseWorker(*this);
    if (properties.m_UseUpdateThread)
    {
        m_UpdateThread = new std::thread(&BaseUpdateManager::UpdateThreadMain, this);
    }
}

BaseUpdateManager::~BaseUpdateManager()
{
    // The update thread has to be joined first: it still runs queued commands and calls
    // StopThreads on the group, and its steps use the worker. Systems and probe sets are not freed
    // here; that is done by ReleaseSystem and ReleaseProbeSet.
    Stop();
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->Release();
    delete m_Worker;
}

void BaseUpdateManager::UpdateThreadMain(BaseUpdateManager* manager)
{
    // Linux limits a thread name to 15 characters plus the terminator, and this one has exactly
    // 15; a longer name would be refused.
    pthread_setname_np(pthread_self(), "EnlightenUpdate");
    manager->UpdateThreadLoop();
}

void BaseUpdateManager::UpdateThreadLoop()
{
    // The thread group's workers live exactly as long as this thread.
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->StartThreads();
    while (true)
    {
        Command* command = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_QueueMutex);
            m_QueueChanged.wait(lock, [this] { return !m_Queue.empty() || m_Quit; });
            // The wait ends on work or on quit, so an empty queue here means quit. Entries queued
            // before Stop are therefore still run before the loop ends.
            if (m_Queue.empty())
                break;
            command = m_Queue.front();
            m_Queue.pop_front();
            // Set under the same lock as the pop. Otherwise FlushCommands could see an empty queue
            // while the last entry was still being executed.
            m_Running = true;
        }
        if (command != nullptr)
        {
            command->Execute(*this);
            Geo::GeoDelete(command, "Command");
        }
        else
        {
            RunStep();
            m_PendingSteps.fetch_sub(1, std::memory_order_acq_rel);
        }
        // The lock is taken again only after the entry has run, so commands and steps may
        // themselves queue more work without deadlock.
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Running = false;
        if (m_Queue.empty())
            m_QueueDrained.notify_all();
    }
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->StopThreads();
}

// Takes ownership of the command and deletes it after it has run. Without an update thread it runs
// before this call returns.
void BaseUpdateManager::EnqueueCommand(Command* command)
{
    // A null entry in the queue stands for a step request, so a null command must not get into it.
    if (command == nullptr)
        return;
    if (m_UpdateThread == nullptr)
    {
        command->Execute(*this);
        Geo::GeoDelete(command, "Command");
        return;
    }
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Queue.push_back(command);
    m_QueueChanged.notify_one();
}

void BaseUpdateManager::RequestStep()
{
    // Counted from the request until the step has finished, not just until it leaves the queue, so
    // the counter also covers a step in progress.
    m_PendingSteps.fetch_add(1, std::memory_order_acq_rel);
    if (m_UpdateThread == nullptr)
    {
        RunStep();
        m_PendingSteps.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Queue.push_back(nullptr);
    m_QueueChanged.notify_one();
}

// Waits until the queue is empty and nothing is running; without an update thread there is never
// anything to wait for. It must not be called from inside a command on the update thread, since
// m_Running stays true until that command returns and the wait would not end.
void BaseUpdateManager::FlushCommands()
{
    if (m_UpdateThread == nullptr)
        return;
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    m_QueueDrained.wait(lock, [this] { return m_Queue.empty() && !m_Running; });
}

// Lets the update thread finish its queue, then joins it. A second call finds no thread and
// returns. Work queued after this point runs directly on the caller.
void BaseUpdateManager::Stop()
{
    if (m_UpdateThread == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Quit = true;
        m_QueueChanged.notify_one();
    }
    m_UpdateThread->join();
    delete m_UpdateThread;
    m_UpdateThread = nullptr;
}

// Keeps two views of what is added: the id list changes at once on the caller's side, while the
// item list used by steps changes when the command runs. No lock guards the id lists, so calls
// that add, remove or look up items have to come from one thread. An id already present is
// refused, even if its command has not run yet.
template<typename Item>
bool BaseUpdateManager::AddItem(std::vector<Geo::GeoGuid>& added, std::vector<Item*> BaseUpdateManager::*list, Item* item)
{
    if (std::find(added.begin(), added.end(), item->GetId()) != added.end())
        return false;
    added.push_back(item->GetId());
    EnqueueCommand(Geo::GeoNew<FunctionCommand>("Command", [list, item](BaseUpdateManager& manager) {
        item->m_Added = true;
        OnAdded(*item);
        (manager.*list).push_back(item);
    }));
    return true;
}

// Drops the id at once and the item later, when the command runs. The same id can be added again
// straight after, because the queue keeps the removal ahead of the new addition. An id that is not
// listed returns false and queues nothing.
template<typename Item>
bool BaseUpdateManager::RemoveItem(std::vector<Geo::GeoGuid>& added, std::vector<Item*> BaseUpdateManager::*list, const Geo::GeoGuid& id)
{
    auto found = std::find(added.begin(), added.end(), id);
    if (found == added.end())
        return false;
    added.erase(found);
    EnqueueCommand(Geo::GeoNew<FunctionCommand>("Command", [list, id](BaseUpdateManager& manager) {
        std::vector<Item*>& items = manager.*list;
        auto it = std::find_if(items.begin(), items.end(), [&](Item* item) { return item->GetId() == id; });
        if (it != items.end())
        {
            (*it)->m_Added = false;
            items.erase(it);
        }
    }));
    return true;
}

void BaseUpdateManager::OnAdded(BaseSystem& system)
{
    // A system must be dirty on arrival, or it would get no output until some light or setting
    // changed.
    system.m_Dirty.store(true, std::memory_order_release);
}

// Probe sets need no dirty mark, as RunStep fills all of them on every step.
void BaseUpdateManager::OnAdded(ProbeSet& /*probeSet*/)
{
}

BaseSystem* BaseUpdateManager::AllocateSystem(const InputWorkspace* workspace, const void* visibility)
{
    // A negative count means the workspace was refused, which covers null and damaged blocks. The
    // test has to come before m_SystemId is read; a workspace with zero points is let through.
    if (GetNumberOfPointsInInputWorkspace(workspace) < 0)
        return nullptr;
    return CreateSystem(workspace->m_SystemId, workspace, visibility);
}

// A solution space is required beforehand, because Solve uses it without a null check.
bool BaseUpdateManager::AddSystem(BaseSystem* system)
{
    if (system == nullptr || system->m_SolutionSpace == nullptr)
        return false;
    return AddItem(m_AddedSystems, &BaseUpdateManager::m_Systems, system);
}

bool BaseUpdateManager::RemoveSystem(const Geo::GeoGuid& id)
{
    return RemoveItem(m_AddedSystems, &BaseUpdateManager::m_Systems, id);
}

// Answers from the caller's list, so it is true as soon as AddSystem has returned, even if the
// update thread has not taken the system in yet.
bool BaseUpdateManager::HasSystem(const Geo::GeoGuid& id) const
{
    return std::find(m_AddedSystems.begin(), m_AddedSystems.end(), id) != m_AddedSystems.end();
}

void BaseUpdateManager::ReleaseSystem(BaseSystem* system)
{
    if (system == nullptr)
        return;
    auto found = std::find(m_AddedSystems.begin(), m_AddedSystems.end(), system->GetId());
    if (found != m_AddedSystems.end())
        RemoveSystem(system->GetId());
    // Deletion goes through the queue too. It comes after the removal queued above and after steps
    // requested earlier, so none of those touches freed memory. The solution space goes with the
    // system, and the caller must use neither afterwards.
    EnqueueCommand(Geo::GeoNew<FunctionCommand>("Command", [system](BaseUpdateManager&) {
        if (system->m_SolutionSpace != nullptr)
            system->m_SolutionSpace->Release();
        Geo::GeoDelete(system, "System");
    }));
}

void BaseUpdateManager::SetSystemEnvironment(const Geo::GeoGuid& system, const Geo::GeoGuid& environment)
{
    EnqueueCommand(Geo::GeoNew<SetParameterCommand<Geo::GeoGuid>>("Command", system, &BaseUpdateManager::SetSystemEnvironmentNow, environment));
}

// Only the pointer is passed on, and later solves read through it, so the buffer has to outlive
// its use by the system. Passing the same buffer again after changing its contents marks the
// system dirty.
void BaseUpdateManager::SetSystemAlbedo(const Geo::GeoGuid& system, const AlbedoBuffer* albedo)
{
    EnqueueCommand(Geo::GeoNew<SetParameterCommand<const AlbedoBuffer*>>("Command", system, &BaseUpdateManager::SetSystemAlbedoNow, albedo));
}

void BaseUpdateManager::SetSystemEmission(const Geo::GeoGuid& system, const EmissiveBuffer* emission)
{
    EnqueueCommand(Geo::GeoNew<SetParameterCommand<const EmissiveBuffer*>>("Command", system, &BaseUpdateManager::SetSystemEmissionNow, emission));
}

// The output must have room for kCoefficientsPerProbe floats for each probe of the core;
// InterpolateProbes writes into it directly on every step while the set is added. The core is kept
// by pointer as well.
ProbeSet* BaseUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, const void* /*positions*/, float* output)
{
    if (core == nullptr || output == nullptr)
        return nullptr;
    void* memory = Geo::GeoAlloc(sizeof(ProbeSet), alignof(ProbeSet), "ProbeSet");
    if (memory == nullptr)
        return nullptr;
    ProbeSet* probeSet = new (memory) ProbeSet();
    probeSet->m_Id = core->m_ProbeSetId;
    probeSet->m_Core = core;
    probeSet->m_NumProbes = core->m_NumProbes;
    probeSet->m_Output = output;
    return probeSet;
}

bool BaseUpdateManager::AddProbeSet(ProbeSet* probeSet)
{
    return probeSet != nullptr && AddItem(m_AddedProbeSets, &BaseUpdateManager::m_ProbeSets, probeSet);
}

bool BaseUpdateManager::RemoveProbeSet(const Geo::GeoGuid& id)
{
    return RemoveItem(m_AddedProbeSets, &BaseUpdateManager::m_ProbeSets, id);
}

bool BaseUpdateManager::HasProbeSet(const Geo::GeoGuid& id) const
{
    return std::find(m_AddedProbeSets.begin(), m_AddedProbeSets.end(), id) != m_AddedProbeSets.end();
}

void BaseUpdateManager::ReleaseProbeSet(ProbeSet* probeSet)
{
    if (probeSet == nullptr)
        return;
    if (HasProbeSet(probeSet->GetId()))
        RemoveProbeSet(probeSet->GetId());
    // Queued behind the removal, so a step that is still using the probe set finishes before it is
    // freed.
    EnqueueCommand(Geo::GeoNew<FunctionCommand>("Command", [probeSet](BaseUpdateManager&) {
        probeSet->~ProbeSet();
        Geo::GeoFree(probeSet, "ProbeSet");
    }));
}

void BaseUpdateManager::SetProbeSetEnvironment(const Geo::GeoGuid& probeSet, const Geo::GeoGuid& environment)
{
    EnqueueCommand(Geo::GeoNew<SetParameterCommand<Geo::GeoGuid>>("Command", probeSet, &BaseUpdateManager::SetProbeSetEnvironmentNow, environment));
}

void BaseUpdateManager::SetWorkerProperties(float indirectOutputScale, float bounceScale)
{
    // Both scales change in one command, so no step runs with one new and one old value.
    EnqueueCommand(Geo::GeoNew<FunctionCommand>("Command", [indirectOutputScale, bounceScale](BaseUpdateManager& manager) {
        manager.m_IndirectOutputScale = indirectOutputScale;
        manager.m_BounceScale = bounceScale;
        manager.MarkAllDirty();
    }));
}

// A negative count lifts the limit and 0 stops systems from being updated at all. Nothing is
// marked dirty, since systems held back by the limit keep their mark.
void BaseUpdateManager::SetMaxSystemsPerStep(int32_t count)
{
    EnqueueCommand(Geo::GeoNew<FunctionCommand>("Command", [count](BaseUpdateManager& manager) { manager.m_MaxSystemsPerStep = count; }));
}

// Reduces a cube map of 6 faces with 4 floats per texel to one average colour, ignoring the fourth
// float. The averaging is done on the caller before anything is queued, so cubeTexels is not
// needed after the call returns.
void BaseUpdateManager::UpdateEnvironment(const Geo::GeoGuid& environment, int32_t resolution, const float* cubeTexels)
{
    if (resolution < 1 || resolution > kMaxEnvironmentResolution || cubeTexels == nullptr)
    {
        Geo::GeoPrintf(Geo::eSeverityError, "UpdateEnvironment: invalid resolution %d", resolution);
        return;
    }
    const size_t texels = size_t(resolution) * size_t(resolution) * 6;
    // Summed in double because a 256-sided cube adds up 393216 texels per channel, where a float
    // sum would lose small values.
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < texels; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += cubeTexels[i * 4 + size_t(c)];
    Environment entry;
    entry.guid = environment;
    for (int c = 0; c < 3; ++c)
        entry.colour[c] = float(sum[c] / double(texels));
    EnqueueCommand(Geo::GeoNew<FunctionCommand>("Command", [entry](BaseUpdateManager& manager) {
        auto& list = manager.m_Environments;
        auto it = std::find_if(list.begin(), list.end(), [&](const Environment& e) { return e.guid == entry.guid; });
        if (it != list.end())
            *it = entry;
        else
            list.push_back(entry);
        manager.MarkAllDirty();
    }));
}

// Systems and probe sets may go on naming the cleared environment; the lookup then gives null and
// they get no ambient light until it is updated again.
void BaseUpdateManager::ClearEnvironment(const Geo::GeoGuid& environment)
{
    EnqueueCommand(Geo::GeoNew<FunctionCommand>("Command", [environment](BaseUpdateManager& manager) {
        auto& list = manager.m_Environments;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Environment& e) { return e.guid == environment; }), list.end());
        manager.MarkAllDirty();
    }));
}

// The caller does not say which kind of light it is, so all three lists are searched. An unknown
// id removes nothing but still marks the systems dirty.
void BaseUpdateManager::RemoveLight(const Geo::GeoGuid& light)
{
    EnqueueCommand(Geo::GeoNew<FunctionCommand>("Command", [light](BaseUpdateManager& manager) {
        auto matches = [&](const auto& l) { return l.m_Guid == light; };
        std::erase_if(manager.m_DirectionalLights, matches);
        std::erase_if(manager.m_PointLights, matches);
        std::erase_if(manager.m_Spotlights, matches);
        manager.MarkAllDirty();
    }));
}

void BaseUpdateManager::Refresh()
{
    EnqueueCommand(Geo::GeoNew<FunctionCommand>("Command", [](BaseUpdateManager& manager) { manager.MarkAllDirty(); }));
}

// Searches the update side's list, so it must be used from commands or steps, not directly by
// callers.
BaseSystem* BaseUpdateManager::FindAdded(const Geo::GeoGuid& id)
{
    for (BaseSystem* system : m_Systems)
        if (system->GetId() == id)
            return system;
    return nullptr;
}

// A system that is not in the list when this runs is skipped, and the value is not kept for later.
// Settings therefore have to be sent after AddSystem. The same holds for the albedo, emission and
// probe set versions below.
void BaseUpdateManager::SetSystemEnvironmentNow(const Geo::GeoGuid& system, const Geo::GeoGuid& environment)
{
    if (BaseSystem* found = FindAdded(system))
    {
        found->m_Environment = environment;
        found->m_Dirty.store(true, std::memory_order_release);
    }
}

void BaseUpdateManager::SetSystemAlbedoNow(const Geo::GeoGuid& system, const AlbedoBuffer* const& albedo)
{
    if (BaseSystem* found = FindAdded(system))
    {
        found->m_Albedo = albedo;
        found->m_Dirty.store(true, std::memory_order_release);
    }
}

void BaseUpdateManager::SetSystemEmissionNow(const Geo::GeoGuid& system, const EmissiveBuffer* const& emission)
{
    if (BaseSystem* found = FindAdded(system))
    {
        found->m_Emission = emission;
        found->m_Dirty.store(true, std::memory_order_release);
    }
}

void BaseUpdateManager::SetProbeSetEnvironmentNow(const Geo::GeoGuid& probeSet, const Geo::GeoGuid& environment)
{
    for (ProbeSet* set : m_ProbeSets)
        if (set->GetId() == probeSet)
            set->m_Environment = environment;
}

namespace
{
// A light that is already known is overwritten in place and keeps its position. For directional
// lights that matters, since Solve takes the first of several equally strong lights as the
// dominant one.
template<typename Light>
void Replace(std::vector<Light>& lights, const Light& light)
{
    auto it = std::find_if(lights.begin(), lights.end(), [&](const Light& l) { return l.m_Guid == light.m_Guid; });
    if (it != lights.end())
        *it = light;
    else
        lights.push_back(light);
}
}

void BaseUpdateManager::UpdateLightNow(const DirectionalLight& light)
{
    Replace(m_DirectionalLights, light);
    MarkAllDirty();
}

void BaseUpdateManager::UpdateLightNow(const PointLight& light)
{
    Replace(m_PointLights, light);
    MarkAllDirty();
}

void BaseUpdateManager::UpdateLightNow(const Spotlight& light)
{
    Replace(m_Spotlights, light);
    MarkAllDirty();
}

// Copies at most m_FloatCount floats, fewer if the system has fewer points. The lighting is that
// of the last step that lit the system, and a system that is not added leaves the destination
// untouched.
void BaseUpdateManager::CopyInputLightingNow(const CopyInputLightingBufferInfo& info)
{
    if (BaseSystem* found = FindAdded(info.m_System))
    {
        size_t count = std::min(info.m_FloatCount, found->m_InputLighting.size());
        if (info.m_Destination != nullptr && count > 0)
            std::memcpy(info.m_Destination, found->m_InputLighting.data(), count * sizeof(float));
    }
    // Set even when nothing was copied, so a waiting caller is not left hanging. The release store
    // comes after the copy, so a thread that reads true with acquire also sees the floats.
    if (info.m_Done != nullptr)
        info.m_Done->store(true, std::memory_order_release);
}

void BaseUpdateManager::MarkAllDirty()
{
    for (BaseSystem* system : m_Systems)
        system->m_Dirty.store(true, std::memory_order_release);
}

// The result points into m_Environments and is good only until a command changes that list. The
// phases can hold it because no command runs during a step.
const float* BaseUpdateManager::EnvironmentColour(const Geo::GeoGuid& id) const
{
    for (const Environment& environment : m_Environments)
        if (environment.guid == id)
            return environment.colour;
    return nullptr;
}

// Takes systems that are dirty or set to update every frame, in the order they were added. Probe
// sets come last and are all filled, whether or not any system was chosen.
void BaseUpdateManager::RunStep()
{
    m_StepSystems.clear();
    for (BaseSystem* system : m_Systems)
        if (system->m_UpdateEveryFrame.load(std::memory_order_acquire) || system->m_Dirty.load(std::memory_order_acquire))
            m_StepSystems.push_back(system);
    // Systems cut off here keep their dirty mark and are considered again on the next step.
    if (m_MaxSystemsPerStep >= 0 && m_StepSystems.size() > size_t(m_MaxSystemsPerStep))
        m_StepSystems.resize(size_t(m_MaxSystemsPerStep));
    // Lighting has to come before solving, because Solve reads the m_InputLighting that the first
    // phase fills.
    RunPhase(kPhaseInputLighting, "Enlighten Input Lighting", m_StepSystems.size());
    RunPhase(kPhaseSolvers, "Enlighten Solvers", m_StepSystems.size());
    for (BaseSystem* system : m_StepSystems)
    {
        system->m_Dirty.store(false, std::memory_order_release);
        int32_t pending = system->m_PendingUpdateCount.load(std::memory_order_acquire);
        // Lowers the count by one but never below zero. When another thread changes it in between,
        // the failed exchange reloads pending and the test against zero is made again.
        while (pending > 0 && !system->m_PendingUpdateCount.compare_exchange_weak(pending, pending - 1, std::memory_order_acq_rel))
        {
        }
        system->OnOutputWritten();
    }
    RunPhase(kPhaseProbes, "Enlighten Dynamic Object Interpolation", m_ProbeSets.size());
}

void BaseUpdateManager::RunPhase(Phase phase, const char* name, size_t itemCount)
{
    m_Worker->Begin(phase, itemCount);
    // The group's threads are started by the update thread's loop, so without that thread they are
    // not running and the caller works through the items itself in the loop below.
    const int32_t threads = m_ThreadGroup != nullptr && m_UpdateThread != nullptr ? m_ThreadGroup->GetNumThreads() : 0;
    if (threads > 0)
    {
        m_TaskProcessors.assign(size_t(threads), TaskProcessor());
        for (int32_t i = 0; i < threads; ++i)
        {
            m_TaskProcessors[size_t(i)].m_Worker = m_Worker;
            m_TaskProcessors[size_t(i)].m_ThreadIndex = i;
        }
        m_ThreadGroup->ExecuteTaskProcessors(m_TaskProcessors.data(), name);
        return;
    }
    while (m_Worker->ExecuteTaskStep(0))
    {
    }
}

void BaseUpdateManager::ComputeInputLighting(BaseSystem& system)
{
    uint32_t count = 0;
    const InputPoint* points = GetInputPoints(system.m_Workspace, count);
    // Resets every value to zero as well as setting the size, as the lights below add to it and
    // would otherwise pile up from step to step.
    system.m_InputLighting.assign(size_t(count) * 3, 0.0f);
    const float* ambient = EnvironmentColour(system.m_Environment);
    for (uint32_t i = 0; i < count; ++i)
    {
        float* lighting = system.m_InputLighting.data() + size_t(i) * 3;
        const float* n = points[i].m_Normal;
        for (const DirectionalLight& light : m_DirectionalLights)
        {
            // m_Direction points the way the light travels, hence the minus. A normal of (0, 1, 0)
            // under a light going (0, -1, 0) gives 1; a surface turned away gives 0 instead of
            // negative light.
            const float facing = std::max(0.0f, -(n[0] * light.m_Direction[0] + n[1] * light.m_Direction[1] + n[2] * light.m_Direction[2]));
            for (int c = 0; c < 3; ++c)
                lighting[c] += light.m_Colour[c] * facing;
        }
        for (const PointLight& light : m_PointLights)
            for (int c = 0; c < 3; ++c)
                lighting[c] += light.m_Colour[c] * 0.25f;
        for (const Spotlight& light : m_Spotlights)
            for (int c = 0; c < 3; ++c)
                lighting[c] += light.m_Colour[c] * 0.25f;
        if (ambient != nullptr)
            for (int c = 0; c < 3; ++c)
                lighting[c] += ambient[c];
    }
}

// One mutex for the whole process, created on first use. Solve holds it from start to end, so
// systems are solved one at a time however many workers there are; code that holds it keeps solves
// out meanwhile.
std::mutex& GetSystemBufferMutex()
{
    static std::mutex mutex;
    return mutex;
}

void BaseUpdateManager::Solve(BaseSystem& system)
{
    std::lock_guard<std::mutex> bufferLock(GetSystemBufferMutex());
    SolutionSpace* space = system.m_SolutionSpace;
    const RadSystemCore* core = space->m_Core;
    int32_t width = 0, height = 0;
    if (!GetTextureSize(core, 0, width, height))
        return;
    int32_t irradiancePitch = 0, directionPitch = 0;
    uint8_t* irradiance = TexelsOf(space->m_Textures[0], width, irradiancePitch);
    uint8_t* direction = TexelsOf(space->m_Textures[1], width, directionPitch);
    if (irradiance == nullptr || direction == nullptr)
        return;

    const size_t texels = size_t(width) * size_t(height);
    const uint32_t* gather = static_cast<const uint32_t*>(core->m_Blocks[0].m_Data);
    const Geo::GeoDataBlock& bounceBlock = core->m_Blocks[2];
    // Bounce weights are optional: if the block is missing or too short for one float per texel, a
    // weight of 1 is used throughout.
    const float* bounce = bounceBlock.m_Data != nullptr && uint64_t(bounceBlock.m_Length) >= texels * 4 ? static_cast<const float*>(bounceBlock.m_Data) : nullptr;
    const size_t points = system.m_InputLighting.size() / 3;
    // Albedo and emission are used only when their point count equals that of the lighting, since
    // they are indexed by the same point number. A mismatched buffer is treated as absent.
    const AlbedoBuffer* albedo = system.m_Albedo != nullptr && system.m_Albedo->m_NumPoints == points ? system.m_Albedo : nullptr;
    const EmissiveBuffer* emission = system.m_Emission != nullptr && system.m_Emission->m_NumPoints == points ? system.m_Emission : nullptr;

    // The strongest directional light gives the dominant direction.
    float dominant[3] = {0.0f, 0.0f, 0.0f};
    // Starting below zero lets even a black light with power 0 be chosen. With no directional
    // light it stays at -1 and the fourth direction byte becomes 0.
    float strongest = -1.0f;
    for (const DirectionalLight& light : m_DirectionalLights)
    {
        const float power = light.m_Colour[0] + light.m_Colour[1] + light.m_Colour[2];
        if (power > strongest)
        {
            strongest = power;
            for (int c = 0; c < 3; ++c)
                dominant[c] = -light.m_Direction[c];
        }
    }
    // Maps each component from -1..1 to a byte. A light going (0, -1, 0) has the dominant
    // direction (0, 1, 0) and gives 128, 255, 128, 255. The texel is the same for the whole
    // texture.
    const uint8_t directionTexel[4] = {ToByte(0.5f + 0.5f * dominant[0]), ToByte(0.5f + 0.5f * dominant[1]), ToByte(0.5f + 0.5f * dominant[2]),
                                       uint8_t(strongest >= 0.0f ? 255 : 0)};

    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t t = size_t(y) * size_t(width) + size_t(x);
            float colour[3] = {0.0f, 0.0f, 0.0f};
            const uint32_t p = gather[t];
            // Block 0 names the input point of each texel; a number outside the points leaves the
            // texel black.
            if (p < points)
            {
                const float weight = bounce != nullptr ? bounce[t] : 1.0f;
                for (int c = 0; c < 3; ++c)
                {
                    const float surface = albedo != nullptr ? albedo->Values()[size_t(p) * 4 + size_t(c)] / 255.0f : 0.0f;
                    // With lighting 1, bounce scale 1, surface 0.5, weight 0.5 and output scale 1
                    // the result is 1.25. Without albedo the surface is 0 and no bounce is added.
                    // Emission is added afterwards, so the output scale does not affect it.
                    colour[c] = system.m_InputLighting[size_t(p) * 3 + size_t(c)] * (1.0f + m_BounceScale * surface * weight) * m_IndirectOutputScale;
                    if (emission != nullptr)
                        colour[c] += emission->Values()[size_t(p) * 4 + size_t(c)];
                }
            }
            const uint32_t encoded = space->m_OutputFormat == kIrradianceOutputRGB9E5 ? EncodeRGB9e5(colour[0], colour[1], colour[2]) : EncodeRGBM(colour);
            std::memcpy(irradiance + size_t(y) * size_t(irradiancePitch) + size_t(x) * 4, &encoded, 4);
            std::memcpy(direction + size_t(y) * size_t(directionPitch) + size_t(x) * 4, directionTexel, 4);
        }
    }
    // The flags are raised only after all texels are written, so a thread that reads them with
    // acquire sees finished output. An early return above leaves them as they were.
    space->m_Valid.store(true, std::memory_order_release);
    space->m_Fresh.store(true, std::memory_order_release);
    for (IGpuTexture* texture : space->m_Textures)
        texture->GetTextureUpdater()->OnOutputWritten();
}

// Builds one set of coefficients from the ambient colour and the directional lights, then writes
// it to each probe scaled by that probe's weight. The layout is nine coefficients per colour
// channel, one channel after another. Missing or short weights count as 1.
void BaseUpdateManager::InterpolateProbes(ProbeSet& probeSet)
{
    const Geo::GeoDataBlock& weights = probeSet.m_Core->m_Blocks[0];
    const bool hasWeights = weights.m_Data != nullptr && uint64_t(weights.m_Length) >= uint64_t(probeSet.m_NumProbes) * 4;
    const float* ambient = EnvironmentColour(probeSet.m_Environment);
    float sh[ProbeSet::kCoefficientsPerProbe] = {};
    // Ambient light has no direction, so it goes only into the first coefficient of each channel,
    // at 0, 9 and 18.
    if (ambient != nullptr)
        for (int c = 0; c < 3; ++c)
            sh[c * 9] += ambient[c];
    for (const DirectionalLight& light : m_DirectionalLights)
    {
        // The vector points towards the light. The basis is the first three bands of spherical
        // harmonics, scaled term by term by factors. For a light going (0, -1, 0), y is 1 and term
        // 1 is -0.4886 * -0.3257 * 2.9568, about 0.47 per unit of colour.
        const float x = -light.m_Direction[0], y = -light.m_Direction[1], z = -light.m_Direction[2];
        const float basis[9] = {0.2820948f, -0.48860252f * y, 0.48860252f * z, -0.48860252f * x, 1.0925485f * x * y, -1.0925485f * y * z,
                                0.9461747f * (z * z - 1.0f / 3.0f), -1.0925485f * x * z, 0.54627424f * (x * x - y * y)};
        const float factors[9] = {0.2820948f, -0.325735f, 0.325735f, -0.325735f, 0.2731371f, -0.2731371f, 0.0788479f, -0.2731371f, 0.1365685f};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 9; ++k)
                sh[c * 9 + k] += light.m_Colour[c] * 2.956793f * basis[k] * factors[k];
    }
    for (uint32_t i = 0; i < probeSet.m_NumProbes; ++i)
    {
        const float weight = hasWeights ? static_cast<const float*>(weights.m_Data)[i] : 1.0f;
        float* out = probeSet.m_Output + size_t(i) * ProbeSet::kCoefficientsPerProbe;
        for (int k = 0; k < ProbeSet::kCoefficientsPerProbe; ++k)
            out[k] = sh[k] * weight;
    }
    // Raised after the coefficients are written, so a reader that acquires the new number also
    // sees the values of this pass.
    probeSet.m_OutputVersion.fetch_add(1, std::memory_order_acq_rel);
}

// Each call asks for one full step. With an update thread it returns at once and calls made faster
// than steps finish pile up in the queue; without one the step is done on return.
void CpuUpdateManager::Update()
{
    RequestStep();
}

// Called by AllocateSystem once the workspace has passed its check, so the workspace is not tested
// again here.
BaseSystem* CpuUpdateManager::CreateSystem(const Geo::GeoGuid& id, const InputWorkspace* workspace, const void* visibility)
{
    return Geo::GeoNew<CpuSystem>("CpuSystem", id, workspace, visibility, GetInputLightingPrecisionHint());
}

void CpuUpdateManager::Release()
{
    Geo::GeoDelete(this, "CpuUpdateManager");
}

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : CpuUpdateManager(properties)
{
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager() = default;

// Overridden so that GeoDelete gets this class as its type, with the tag to match, rather than the
// base class.
void MultithreadCpuUpdateManager::Release()
{
    Geo::GeoDelete(this, "MultithreadCpuUpdateManager");
}
}
