/*
 * Runs a spawner's blocks in order over one output event, whose data is the owner's CPU buffer
 * rather than a copy. The first word of element 0 is the spawn count, which the blocks add to
 * through VFXSpawnerState. Init wires up buffers, copy lists and blocks; Update then handles play
 * inputs, runs the blocks and handles stop inputs. Callbacks may retire the system, so IsRetired
 * is checked after they run and before state is used again.
 */
#include "Modules/VFX/Public/VFXSpawnerSystem.h"

#include <cmath>
#include <cstring>

#include "Modules/VFX/Public/VFXFrameData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/Word.h"

// Takes word 0 as the float count without looking up the name; Validate is what requires
// spawnCount to sit there. With no attribute, data or element the count reads as 0, and
// SetSpawnCount does nothing.
float VFXSpawnerState::GetSpawnCount() const
{
    const uint32_t* words = m_EventAttribute != nullptr && m_EventAttribute->GetData() != nullptr ? m_EventAttribute->GetData()->GetElement(0) : nullptr;
    if (words == nullptr)
        return 0.0f;
    float count;
    std::memcpy(&count, words, 4);
    return count;
}

void VFXSpawnerState::SetSpawnCount(float count)
{
    uint32_t* words = m_EventAttribute != nullptr && m_EventAttribute->GetData() != nullptr ? m_EventAttribute->GetData()->GetElement(0) : nullptr;
    if (words != nullptr)
        std::memcpy(words, &count, 4);
}

// Also clears the count, so blocks start adding from 0. Anything to be kept from the previous
// frame has to be read before this call.
void VFXSpawnerState::SetDeltaTime(float deltaTime)
{
    m_DeltaTime = deltaTime;
    SetSpawnCount(0.0f);
}

// Drops the copy lists too, so it has to come before the AddCopyList calls in Init. The event
// attribute is left in place.
void VFXSpawnerState::Reset()
{
    m_Playing = false;
    m_TotalTime = 0.0f;
    m_DeltaTime = 0.0f;
    m_CopyLists.clear();
    m_CopyListIndex.clear();
}

// Each call adds one entry to m_CopyListIndex, but a list is stored only if no equal one exists.
// Three sources where the third has the same list as the first give the indices 0, 1, 0 and two
// stored lists. With no output data an empty list is recorded, so the numbering still moves on.
void VFXSpawnerState::AddCopyList(const VFXEventAttributeData& source)
{
    VFXEventCopyList list;
    if (m_EventAttribute != nullptr && m_EventAttribute->GetData() != nullptr)
        VFXEventAttributeData::BuildEventCopyList(source, *m_EventAttribute->GetData(), list);
    for (size_t i = 0; i < m_CopyLists.size(); ++i)
    {
        const VFXEventCopyList& stored = m_CopyLists[i];
        // Sizes are compared first, so memcmp never reads past the shorter list.
        if (stored.size() == list.size() && std::memcmp(stored.data(), list.data(), list.size() * sizeof(VFXEventCopyRange)) == 0)
        {
            m_CopyListIndex.push_back(int32_t(i));
            return;
        }
    }
    m_CopyListIndex.push_back(int32_t(m_CopyLists.size()));
    m_CopyLists.push_back(std::move(list));
}

// k counts AddCopyList calls, not stored lists. The source should have the layout that the k-th
// call was given, because the ranges were built from it. A k out of range copies nothing.
void VFXSpawnerState::CopyFrom(const VFXEventAttributeData& source, uint32_t k)
{
    if (k >= m_CopyListIndex.size() || m_EventAttribute == nullptr || m_EventAttribute->GetData() == nullptr)
        return;
    VFXEventAttributeData::ApplyEventCopyList(m_CopyLists[m_CopyListIndex[k]], source, 0, *m_EventAttribute->GetData(), 0);
}

namespace
{
enum SpawnerBufferKind
{
    kSpawnerBufferOnPlay,
    kSpawnerBufferOnStop,
    kSpawnerBufferOutput,
    kSpawnerBufferUnknown,
};

// Compares the text of the name, and does so exactly; any other spelling becomes the unknown kind,
// which makes Validate fail.
SpawnerBufferKind KindOfSpawnerBuffer(int32_t nameId)
{
    const char* name = FastPropertyName::GetName(nameId);
    if (std::strcmp(name, "spawner_input_OnPlay") == 0)
        return kSpawnerBufferOnPlay;
    if (std::strcmp(name, "spawner_input_OnStop") == 0)
        return kSpawnerBufferOnStop;
    if (std::strcmp(name, "spawner_output") == 0)
        return kSpawnerBufferOutput;
    return kSpawnerBufferUnknown;
}

float ReadSpawnCount(const VFXEventAttributeData* data)
{
    const uint32_t* words = data != nullptr ? data->GetElement(0) : nullptr;
    if (words == nullptr)
        return 0.0f;
    float count;
    std::memcpy(&count, words, 4);
    return count;
}
} // namespace

VFXSpawnerSystem::VFXSpawnerSystem(IVFXSystemOwner& owner, uint32_t systemIndex) : VFXSystem(owner, systemIndex), m_Label(owner.GetMemLabel()) {}

VFXSpawnerSystem::~VFXSpawnerSystem()
{
    ReleaseState();
}

// Checks what the rest of the class relies on: spawner tasks only, known buffer names, indices in
// range, a float spawnCount at the start of each mapped buffer, and at least one output. The first
// problem found is logged and ends the check.
bool VFXSpawnerSystem::Validate(const VFXSystemDesc& desc, IVFXSystemOwner& owner)
{
    if (desc.type != kVFXSystemSpawner)
    {
        ErrorString("Unexpected base type for VFXSpawnerSystem");
        return false;
    }
    for (size_t i = 0; i < desc.tasks.size(); ++i)
    {
        if ((desc.tasks[i].type & kVFXTaskSpawnerKind) == 0)
        {
            ErrorString(FormatString("Unexpected task in spawner at : %i", int(i)).c_str());
            return false;
        }
    }
    bool hasOutput = false;
    const int32_t spawnCount = GetPropertyNameID("spawnCount");
    const dynamic_array<VFXCPUBufferDesc>& cpuBuffers = owner.GetAsset().GetInfos().m_CPUBuffers;
    for (const VFXMapping& mapping : desc.buffers)
    {
        const SpawnerBufferKind kind = KindOfSpawnerBuffer(mapping.nameId);
        if (kind == kSpawnerBufferUnknown)
        {
            ErrorString(FormatString("Unexpected buffer output : %s", FastPropertyName::GetName(mapping.nameId)).c_str());
            return false;
        }
        // The index is used both on the descriptors here and on the owner's buffers later, so the
        // smaller of the two counts is the limit.
        const size_t count = std::min(owner.GetCPUBufferCount(), cpuBuffers.size());
        if (mapping.index < 0 || size_t(mapping.index) >= count)
        {
            ErrorString(FormatString("BufferMapping is out of range : %i (max %i)", mapping.index, int(count)).c_str());
            return false;
        }
        bool spawnCountFirst = false;
        for (const VFXLayoutElementDesc& element : cpuBuffers[mapping.index].layout)
            if (element.name == spawnCount && element.type == VFXValueType::kFloat && element.offset.element == 0)
                spawnCountFirst = true;
        // A zero stride or capacity would leave no element 0 to hold the count.
        if (!spawnCountFirst || cpuBuffers[mapping.index].stride == 0 || cpuBuffers[mapping.index].capacity == 0)
        {
            ErrorString("VFXCPUBuffer except a spawnCount in the layout");
            return false;
        }
        hasOutput |= kind == kSpawnerBufferOutput;
    }
    if (!hasOutput)
    {
        ErrorString("Unable to retrieve expected spawner_output");
        return false;
    }
    return true;
}

// Used by both the destructor and Init, and harmless to repeat because every list is emptied and
// the pointer is reset. Blocks get Release before delete, and the state lets go of the attribute
// before it is destroyed.
void VFXSpawnerSystem::ReleaseState()
{
    for (VFXSpawnerTask* task : m_Tasks)
    {
        task->Release();
        delete task;
    }
    m_Tasks.clear();
    m_OnPlayInputs.clear();
    m_OnStopInputs.clear();
    m_Outputs.clear();
    m_State.SetEventAttribute(nullptr);
    if (m_EventAttribute != nullptr)
    {
        // The data is the owner's CPU buffer: detach it before the attribute goes.
        m_EventAttribute->SetData(nullptr);
        VFXEventAttribute::Destroy(m_EventAttribute, m_Label);
        m_EventAttribute = nullptr;
    }
}

// Can be run again, as it starts by dropping everything from the previous run. The order matters:
// reset the state, attach the output, add copy lists, then create the blocks.
void VFXSpawnerSystem::Init()
{
    ReleaseState();
    const VFXSystemDesc& desc = GetDesc();
    for (const VFXMapping& mapping : desc.buffers)
    {
        switch (KindOfSpawnerBuffer(mapping.nameId))
        {
            case kSpawnerBufferOnPlay: m_OnPlayInputs.push_back(uint32_t(mapping.index)); break;
            case kSpawnerBufferOnStop: m_OnStopInputs.push_back(uint32_t(mapping.index)); break;
            case kSpawnerBufferOutput: m_Outputs.push_back(uint32_t(mapping.index)); break;
            default: ErrorString(FormatString("Invalid bufferMapping: %s", FastPropertyName::GetName(mapping.nameId)).c_str()); break;
        }
    }
    m_State.Reset();
    // Only the first output mapping is written to. Without its buffer no attribute is made, and
    // the spawn count reads as 0.
    VFXEventAttributeData* output = m_Outputs.empty() ? nullptr : m_Owner.GetCPUBuffer(m_Outputs[0]);
    if (output != nullptr)
    {
        m_EventAttribute = VFXEventAttribute::Create(m_Label);
        // The data that came with the new attribute is remembered before the swap, so it can be
        // deleted once the attribute points at the owner's buffer.
        VFXEventAttributeData* own = m_EventAttribute->GetData();
        m_EventAttribute->SetData(output);
        delete own;
        m_State.SetEventAttribute(m_EventAttribute);
        // The order of these calls sets the copy list numbers: the template first, then play
        // inputs, then stop inputs. With two play inputs and one stop input, all with buffers,
        // they are 0 for the template, 1 and 2 for play, and 3 for stop, matching what Update
        // passes.
        m_State.AddCopyList(m_Owner.GetAsset().GetEventAttributeTemplate());
        for (uint32_t input : m_OnPlayInputs)
            if (const VFXEventAttributeData* source = m_Owner.GetCPUBuffer(input))
                m_State.AddCopyList(*source);
        for (uint32_t input : m_OnStopInputs)
            if (const VFXEventAttributeData* source = m_Owner.GetCPUBuffer(input))
                m_State.AddCopyList(*source);
    }
    for (const VFXTaskDesc& task : desc.tasks)
    {
        VFXSpawnerTask* block = CreateVFXSpawnerTask(task.type);
        if (block == nullptr)
        {
            // A custom callback block may be unavailable, so it is skipped without a message; for
            // other types a null block is reported.
            if (task.type != kVFXSpawnerCustomCallback)
                ErrorString("Failed to create spawner task");
            continue;
        }
        // Has to follow SetEventAttribute, because SetAttribute looks up its target in the state's
        // event data here.
        block->Initialize(m_Owner, task, m_State);
        m_Tasks.push_back(block);
    }
}

// The event's attributes are copied before the blocks run, so OnPlay sees them in the state. The
// copy can also overwrite the spawn count, which is why Update saves and restores it around this
// call.
void VFXSpawnerSystem::Play(const VFXFrameData& frame, const VFXEventAttributeData& source, uint32_t copyList)
{
    m_State.SetPlaying(true);
    m_State.ResetTime();
    m_State.CopyFrom(source, copyList);
    // A callback may retire the system, and the array of blocks with it.
    for (size_t i = 0; i < m_Tasks.size() && !IsRetired(); ++i)
        m_Tasks[i]->OnPlay(m_Owner.GetValues(), m_State, frame.randomState, m_Owner);
}

// Unlike Play, leaves the time alone, so blocks can still see how long the spawner has run.
void VFXSpawnerSystem::Stop(const VFXFrameData& frame, const VFXEventAttributeData& source, uint32_t copyList)
{
    m_State.SetPlaying(false);
    m_State.CopyFrom(source, copyList);
    for (size_t i = 0; i < m_Tasks.size() && !IsRetired(); ++i)
        m_Tasks[i]->OnStop(m_Owner.GetValues(), m_State, frame.randomState, m_Owner);
}

void VFXSpawnerSystem::Update(const VFXFrameData& frame, VFXCommandList&, VFXCommandList&)
{
    for (size_t i = 0; i < m_OnPlayInputs.size(); ++i)
    {
        const VFXEventAttributeData* input = m_Owner.GetCPUBuffer(m_OnPlayInputs[i]);
        // The count in an input buffer acts as a trigger: 0.5 does nothing, while 1 and 5 both
        // cause a single Play.
        if (input != nullptr && ReadSpawnCount(input) >= 1.0f)
        {
            const float saved = m_State.GetSpawnCount();
            Play(frame, *input, uint32_t(1 + i));
            if (IsRetired())
                return;
            m_State.SetSpawnCount(saved);
        }
    }
    const float count = m_State.GetSpawnCount();
    // Keeps the part of a particle left from the last frame. A count of 2.75 leaves 0.75; if the
    // blocks then add 1.5, the new count is 2.25. It must be read before SetDeltaTime clears the
    // count.
    const float fraction = count - std::trunc(count);
    m_State.SetDeltaTime(frame.deltaTime);
    for (size_t i = 0; i < m_Tasks.size(); ++i)
    {
        m_Tasks[i]->OnUpdate(m_Owner.GetValues(), m_State, frame.randomState, m_Owner);
        if (IsRetired())
            return;
    }
    // Time moves on after the blocks, so they compare their delays and periods with the time at
    // the start of the frame.
    m_State.AdvanceTime();
    m_State.SetSpawnCount(fraction + m_State.GetSpawnCount());
    // Stop inputs come after the blocks, so what was spawned in this frame still counts. Saving
    // and restoring the count keeps that result when the event's attributes are copied over the
    // output.
    for (size_t i = 0; i < m_OnStopInputs.size(); ++i)
    {
        const VFXEventAttributeData* input = m_Owner.GetCPUBuffer(m_OnStopInputs[i]);
        if (input != nullptr && ReadSpawnCount(input) >= 1.0f)
        {
            const float saved = m_State.GetSpawnCount();
            Stop(frame, *input, uint32_t(1 + m_OnPlayInputs.size() + i));
            if (IsRetired())
                return;
            m_State.SetSpawnCount(saved);
        }
    }
}
