/*
 * Implements the mixer asset and its groups and snapshots: their stored form, the lifetime of the
 * mixer's runtime, and the routing of one mixer into another. Loading puts a validated constant in
 * place, and EnsureRuntime builds the runtime from it on first use, then adds the capture sinks,
 * mute state and output routing. Most public calls pass through EnsureRuntime after checking that
 * audio is enabled, so any of them may be the one that builds it. Teardown runs the other way,
 * sinks before runtime before constant, and destroying a mixer also releases the runtimes of the
 * mixers that feed it.
 */
#include "Modules/Audio/AudioMixer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioMixerUnits.h"
#include "Modules/Audio/AudioPluginEffect.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord AudioMixer::s_Type;
TypeRecord AudioMixerGroup::s_Type;
TypeRecord AudioMixerSnapshot::s_Type;

namespace
{
// Objects made from script code get a fresh identity.
constexpr int kCreatedFromScriptLoadMode = 4;

// Files may store the three mixer classes under a second ID each; such objects load as
// the class itself.
constexpr int32_t kAudioMixerAliasID = 241;
constexpr int32_t kAudioMixerSnapshotAliasID = 245;
constexpr int32_t kAudioMixerGroupAliasID = 243;
// Each attribute keeps the address of its alias constant, so the constants and these arrays need
// static storage; the type records point here after registration.
const TypeAttribute kAudioMixerAttributes[] = {{&kFormerClassIDAttribute, &kAudioMixerAliasID}};
const TypeAttribute kAudioMixerSnapshotAttributes[] = {{&kFormerClassIDAttribute, &kAudioMixerSnapshotAliasID}};
const TypeAttribute kAudioMixerGroupAttributes[] = {{&kFormerClassIDAttribute, &kAudioMixerGroupAliasID}};

// The format must hold exactly one %s, which takes the text. Messages are cut at 511 characters,
// and the instance ID is used for warnings only.
void LogMixerMessage(const char* format, const char* text, bool warning, int instanceID = 0)
{
    char message[512];
    std::snprintf(message, sizeof(message), format, text);
    if (warning)
        WarningStringObject(message, instanceID);
    else
        ErrorString(message);
}

void MixerNotInitialized()
{
    ErrorString("Mixer is not initialized");
}

// A sink's unit, on the kit's mixer thread: as much of the block as the buffer still
// holds is copied there.
int ProcessSink(AudioEffectState* state, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    // The record CreateSinks passed when it made the unit. It must stay at this address until the
    // unit is released.
    MixerSink& sink = *static_cast<MixerSink*>(state->effectdata);
    const int64_t floats = int64_t(length) * inChannels;
    // Room is worked out in 64 bits and never drops below zero. With a capacity of 1000 and 600
    // floats written, a stereo block of 256 frames has 512 floats but only 400 are copied; later
    // blocks then copy nothing while the sound still passes through.
    const int64_t room = std::max<int64_t>(0, int64_t(sink.capacity) - sink.writePosition);
    const int64_t copied = std::min(floats, room);
    if (copied > 0 && sink.buffer != nullptr)
    {
        std::memcpy(sink.buffer + sink.writePosition, in, size_t(copied) * sizeof(float));
        sink.writePosition += static_cast<int32_t>(copied);
    }
    const size_t outFloats = size_t(length) * size_t(std::max(outChannels, 0));
    // With equal channel counts the loop below writes every output sample, so clearing is needed
    // only when muted or when the counts differ. Two channels into six fill the first two and
    // leave four silent; six into two drop the last four.
    if (sink.muteOutput || inChannels != outChannels)
        std::memset(out, 0, outFloats * sizeof(float));
    if (!sink.muteOutput)
    {
        const int channels = std::min(inChannels, outChannels);
        for (unsigned frame = 0; frame < length; ++frame)
            for (int c = 0; c < channels; ++c)
                out[size_t(frame) * size_t(outChannels) + size_t(c)] = in[size_t(frame) * size_t(inChannels) + size_t(c)];
    }
    return 0;
}

// Everything not set here stays zero, which also ends the name, since the copy leaves the last
// byte alone. The process callback is the only one given.
AudioEffectDefinition SinkDefinition()
{
    AudioEffectDefinition definition{};
    definition.structsize = sizeof(AudioEffectDefinition);
    definition.paramstructsize = sizeof(AudioEffectParameterDefinition);
    std::strncpy(definition.name, "Mixer", sizeof(definition.name) - 1);
    definition.process = &ProcessSink;
    return definition;
}
} // namespace

// AudioMixerGroup

template<typename Fields>
void AudioMixerGroup::TransferFields(Fields& fields)
{
    // The field is a PPtr<Object>, so the type name to store is given by hand.
    fields.Reference("m_AudioMixer", m_AudioMixer, "AudioMixer");
    fields.Value("m_GroupID", m_GroupID);
    fields.Array("m_Children", m_Children, [&](PPtr<AudioMixerGroup>& child) { fields.Reference("data", child); });
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioMixerGroup)

void AudioMixerGroup::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Only script-made groups get a new ID. A loaded group keeps its stored one, because the
    // runtime finds the group's channel group by it.
    if ((loadMode & kCreatedFromScriptLoadMode) != 0)
        m_GroupID = CreateGUID();
}

// The reference is untyped, so the object's type is checked before the cast; an unresolved
// reference or an object of another class gives null.
AudioMixer* AudioMixerGroup::GetAudioMixer() const
{
    Object* object = m_AudioMixer.Get();
    return object != nullptr && object->IsDerivedFrom(AudioMixer::GetTypeStatic()) ? static_cast<AudioMixer*>(object) : nullptr;
}

// AudioMixerSnapshot

template<typename Fields>
void AudioMixerSnapshot::TransferFields(Fields& fields)
{
    fields.Reference("m_AudioMixer", m_AudioMixer, "AudioMixer");
    fields.Value("m_SnapshotID", m_SnapshotID);
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioMixerSnapshot)

void AudioMixerSnapshot::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Snapshot lookup in AudioMixer goes by name hash, so a fresh ID does not change which stored
    // snapshot is found.
    if ((loadMode & kCreatedFromScriptLoadMode) != 0)
        m_SnapshotID = CreateGUID();
}

// AudioMixer

AudioMixer::AudioMixer(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}

// The kit's side is released earlier, in CleanupBeforeDestroy, where the manager and the other
// mixers can still be reached.
AudioMixer::~AudioMixer() = default;

// One body serves reading and writing. The names, their order and the aligns are the stored
// format, so moving a line changes how existing data is read.
template<typename Fields>
void AudioMixer::TransferFields(Fields& fields)
{
    fields.Reference("m_OutputGroup", m_OutputGroup);
    fields.Reference("m_MasterGroup", m_MasterGroup);
    fields.Array("m_Snapshots", m_Snapshots, [&](PPtr<AudioMixerSnapshot>& snapshot) { fields.Reference("data", snapshot); });
    fields.Align();
    fields.Reference("m_StartSnapshot", m_StartSnapshot);
    fields.Basic("m_SuspendThreshold", m_SuspendThreshold);
    fields.Basic("m_EnableSuspend", m_EnableSuspend);
    fields.Align();
    fields.Basic("m_UpdateMode", m_UpdateMode);
    fields.Align();
    if constexpr (Fields::kReading)
    {
        // The constant is moved out, filled and handed back through SetConstant, so loaded data is
        // validated before any runtime can be built from it.
        std::unique_ptr<AudioMixerConstant> constant = m_Constant != nullptr ? std::move(m_Constant) : std::make_unique<AudioMixerConstant>();
        fields.Record("m_MixerConstant", "AudioMixerConstant", constant.get(), [&] { constant->Transfer(fields); });
        SetConstant(std::move(constant));
    }
    else
    {
        // A mixer without a constant still writes an empty one, which keeps the layout whole; only
        // the stream writer reports it as an error.
        AudioMixerConstant empty;
        AudioMixerConstant* constant = m_Constant != nullptr ? m_Constant.get() : &empty;
        if constexpr (std::is_same_v<Fields, StreamWriteFields>)
            if (m_Constant == nullptr)
                LogMixerMessage("Unable to generate valid runtime data for serialization of AudioMixer: %s.", GetName(), false);
        fields.Record("m_MixerConstant", "AudioMixerConstant", constant, [&] { constant->Transfer(fields); });
    }
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioMixer)

bool AudioMixer::SetConstant(std::unique_ptr<AudioMixerConstant> constant)
{
    // The runtime was built from the old constant, and ApplyMuteSolo applies the constant's group
    // indices to it, so the two must be replaced together. A null constant just clears the mixer
    // and returns false without an error.
    ReleaseRuntime();
    m_Constant.reset();
    if (constant == nullptr)
        return false;
    std::string error;
    if (!constant->Validate(error))
    {
        char message[512];
        std::snprintf(message, sizeof(message), "AudioMixer %s has invalid runtime data and cannot be used: %s.", GetName(), error.c_str());
        ErrorString(message);
        return false;
    }
    m_Constant = std::move(constant);
    return true;
}

// Without a manager the node is unlinked directly, so that no list keeps a link to a destroyed
// mixer.
void AudioMixer::CleanupBeforeDestroy()
{
    Cleanup();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveMixer(*this);
    else
        m_MixerNode.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void AudioMixer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        // Removing first keeps a mixer that is loaded again from being listed twice.
        manager->RemoveMixer(*this);
        manager->AddMixer(*this);
    }
}

void AudioMixer::CheckConsistency()
{
    Super::CheckConsistency();
    // An unresolved start snapshot falls back to the first one listed. With none listed it stays
    // null, which FindSnapshotIndex turns into index 0.
    if (m_StartSnapshot.Get() == nullptr)
        m_StartSnapshot = m_Snapshots.empty() ? PPtr<AudioMixerSnapshot>() : m_Snapshots.front();
}

void AudioMixer::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_SuspendThreshold = -80.0f;
    m_EnableSuspend = true;
}

// Returns true when a runtime exists or could be built. It is cheap once built, and false means
// audio is disabled, there is no constant, or creation failed; it logs nothing itself, so callers
// report the failure.
bool AudioMixer::EnsureRuntime()
{
    if (IsAudioDisabled())
        return false;
    if (m_Runtime != nullptr)
        return true;
    // The player cannot build a constant: without a stored one there is no runtime.
    if (m_Constant == nullptr)
        return false;
    m_Runtime = AudioMixerRuntime::Create(*m_Constant, GetFMODSystem(), GetStartSnapshotIndex(), m_EnableSuspend);
    if (m_Runtime == nullptr)
        return false;
    // These steps call EnsureRuntime again, directly or through routing, so m_Runtime must already
    // be set or they would recurse without end. ApplyMuteSolo finishes with ApplyRouting, which is
    // what connects the new runtime to its output.
    CreateSinks();
    ApplyMuteSolo();
    m_Runtime->ApplyBypass();
    return true;
}

void AudioMixer::CreateSinks()
{
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return;
    }
    // The index moves on only past a sink that is kept. With A lacking a buffer in the list A, B,
    // C, C takes A's place and is checked next, leaving C, B.
    for (size_t index = 0; index < m_Sinks.size();)
    {
        MixerSink& sink = *m_Sinks[index];
        if (sink.buffer == nullptr)
        {
            if (sink.dsp != nullptr)
                FMOD_CHECKED(sink.dsp->release());
            // The last sink moves into this place and is looked at next.
            m_Sinks[index] = std::move(m_Sinks.back());
            // When the dropped sink is itself the last, the move is onto itself and this call
            // frees it. The reference to the record must not be used after this point.
            m_Sinks.pop_back();
            continue;
        }
        if (sink.dsp == nullptr)
        {
            AudioPluginEffect* effect = AudioPluginEffect::Create(SinkDefinition());
            // The unit gets the record's address. The list holds pointers, so growing it or moving
            // entries about does not move the record.
            sink.dsp = effect->CreateDSP(GetFMODSystem(), &sink, nullptr, nullptr, nullptr);
            effect->Release();
            // Without a resolvable group the unit is made but attached nowhere, so it receives no
            // blocks from a group.
            AudioMixerGroup* group = sink.group.Get();
            FMOD::ChannelGroup* outputGroup = group != nullptr ? GetGroupChannelGroup(group->m_GroupID) : nullptr;
            if (sink.dsp != nullptr && outputGroup != nullptr)
                FMOD_CHECKED(outputGroup->addDSP(sink.dsp, nullptr));
        }
        ++index;
    }
}

// Units are released before the list is cleared, because the mixer thread reads the records
// through them.
void AudioMixer::ReleaseSinks()
{
    for (const std::unique_ptr<MixerSink>& sink : m_Sinks)
        if (sink->dsp != nullptr)
            FMOD_CHECKED(sink->dsp->release());
    m_Sinks.clear();
}

void AudioMixer::ReleaseRuntime()
{
    // Sinks listed before the first use survive this early return and get their units when a
    // runtime is built.
    if (m_Runtime == nullptr)
        return;
    // The sink units sit in the runtime's channel groups, so they go before the runtime is
    // destroyed.
    ReleaseSinks();
    m_Runtime->Destroy(GetFMODSystem());
    m_Runtime.reset();
}

void AudioMixer::Cleanup()
{
    ReleaseRuntime();
    m_Constant.reset();
    // Mixers that output into this one (and those that output into them) lose their
    // runtime, since their output is gone; they keep their constant and can run again.
    dynamic_array<Object*> all;
    Object::FindAllDerivedObjects(AudioMixer::GetTypeStatic(), all, false);
    // A worklist over all mixers, with this set marking those already handled. If C outputs into B
    // and B into this one, B is released first and C when B is taken from the list; this mixer is
    // marked from the start.
    std::unordered_set<const AudioMixer*> released{this};
    std::vector<const AudioMixer*> pending{this};
    while (!pending.empty())
    {
        const AudioMixer* output = pending.back();
        pending.pop_back();
        for (Object* object : all)
        {
            // By instance ID: a mixer being destroyed no longer resolves.
            AudioMixer* other = static_cast<AudioMixer*>(object);
            AudioMixerGroup* group = other->m_OutputGroup.Get();
            // The insert comes last in the condition, so only mixers that do output into this one
            // are marked, and each is released once.
            if (group != nullptr && group->m_AudioMixer.GetInstanceID() == output->GetInstanceID() && released.insert(other).second)
            {
                other->ReleaseRuntime();
                pending.push_back(other);
            }
        }
    }
}

void AudioMixer::Update(float deltaTime)
{
    if (IsAudioDisabled())
        return;
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return;
    }
    // Turns decibels into a linear power value, close to 10^(dB / 10): the default -80 gives an
    // exponent of about -26.6 and a threshold of about 1e-8. Zero is passed when suspending is
    // switched off.
    const float threshold = m_EnableSuspend ? FastPow2(3.3229959f * 0.1f * m_SuspendThreshold) : 0.0f;
    m_Runtime->Update(deltaTime, threshold);
}

// Matches by the hash of the name, and the first match wins. Index 0 is also the answer for a null
// snapshot, a missing constant or an unknown name, so callers cannot tell these from the first
// snapshot; only the unknown name is logged.
int AudioMixer::FindSnapshotIndex(const AudioMixerSnapshot* snapshot)
{
    if (m_Constant == nullptr || snapshot == nullptr)
        return 0;
    const uint32_t hash = MixerNameHash(snapshot->GetName());
    for (size_t i = 0; i < m_Constant->snapshots.size(); ++i)
        if (m_Constant->snapshots[i].nameHash == hash)
            return static_cast<int>(i);
    LogMixerMessage("Snapshot name does not exist: %s", snapshot->GetName(), false);
    return 0;
}

int AudioMixer::GetStartSnapshotIndex()
{
    return FindSnapshotIndex(m_StartSnapshot.Get());
}

// A null or unknown snapshot selects index 0 and does not leave the current one in place.
void AudioMixer::SetCurrentSnapshot(AudioMixerSnapshot* snapshot)
{
    if (IsAudioDisabled())
        return;
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return;
    }
    m_Runtime->TransitionToSnapshot(FindSnapshotIndex(snapshot), 0);
}

bool AudioMixer::SetFloat(const char* name, float value)
{
    if (IsAudioDisabled())
        return false;
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return false;
    }
    // A negative index means the constant exposes no such name; the warning carries this mixer's
    // instance ID.
    const int index = m_Runtime->FindExposedParameter(name);
    if (index < 0)
    {
        LogMixerMessage("Exposed name does not exist: %s", name, true, GetInstanceID());
        return false;
    }
    m_Runtime->SetExposedOverride(index, value);
    return true;
}

bool AudioMixer::ClearFloat(const char* name)
{
    if (IsAudioDisabled())
        return false;
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return false;
    }
    const int index = m_Runtime->FindExposedParameter(name);
    if (index < 0)
    {
        LogMixerMessage("Exposed name does not exist: %s", name, true, GetInstanceID());
        return false;
    }
    m_Runtime->ClearExposedOverride(index);
    return true;
}

void AudioMixer::ClearAllFloats()
{
    // Does not build a runtime: without one there are no overrides to clear.
    if (!IsAudioDisabled() && m_Runtime != nullptr)
        m_Runtime->ClearAllExposedOverrides();
}

void AudioMixer::ResetToStartState()
{
    if (IsAudioDisabled())
        return;
    // Overrides are cleared before the snapshot is selected, and the update with zero time then
    // runs at once, without waiting for the manager's next frame.
    ClearAllFloats();
    SetCurrentSnapshot(m_StartSnapshot.Get());
    Update(0);
}

// May build the runtime. Since RouteOutput calls this on the output mixer, routing one mixer also
// brings up the mixers further along its chain.
FMOD::ChannelGroup* AudioMixer::GetGroupChannelGroup(const GUID& group)
{
    if (IsAudioDisabled())
        return nullptr;
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return nullptr;
    }
    return m_Runtime->GetGroupChannelGroup(group);
}

AudioMixer* AudioMixer::GetOutputMixer() const
{
    AudioMixerGroup* group = m_OutputGroup.Get();
    return group != nullptr ? group->GetAudioMixer() : nullptr;
}

bool AudioMixer::SetOutputGroup(AudioMixerGroup* group)
{
    AudioMixer* next = group != nullptr ? group->GetAudioMixer() : nullptr;
    // Walks the chain the new group would lead into and refuses if it meets this mixer. If A
    // outputs into B, giving B a group of A goes from A to B and is refused; a group of the
    // mixer's own is caught at the first step. The check precedes the assignment, so a refusal
    // changes nothing.
    std::unordered_set<const AudioMixer*> seen;
    for (AudioMixer* at = next; at != nullptr && seen.insert(at).second; at = at->GetOutputMixer())
        if (at == this)
        {
            LogMixerMessage("The output group of AudioMixer %s would route the mixer into itself; the output is left as it was.", GetName(), false);
            return false;
        }
    m_OutputGroup = PPtr<AudioMixerGroup>(group);
    // Without a runtime there is nothing to attach yet; EnsureRuntime will route when it builds
    // one.
    if (m_Runtime != nullptr)
        ApplyRouting();
    return true;
}

void AudioMixer::WakeOutputChain()
{
    if (IsAudioDisabled())
        return;
    std::unordered_set<const AudioMixer*> seen;
    // Wakes this mixer and each one it feeds, since its sound passes through all of them. A mixer
    // that cannot get a runtime ends the walk, with those before it already awake.
    for (AudioMixer* mixer = this; mixer != nullptr && seen.insert(mixer).second; mixer = mixer->GetOutputMixer())
    {
        if (!mixer->EnsureRuntime())
        {
            MixerNotInitialized();
            return;
        }
        mixer->m_Runtime->SetSuspended(false);
    }
}

// Needs a runtime, which both callers check first. The target starts as the manager's own group
// and is replaced only when the output group yields a channel group, so a broken link is logged
// and the mixer stays audible through the device output.
void AudioMixer::RouteOutput()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::ChannelGroup* target = manager != nullptr ? manager->GetChannelGroup_FX_UseVolume() : nullptr;
    if (AudioMixerGroup* group = m_OutputGroup.Get())
    {
        AudioMixer* mixer = group->GetAudioMixer();
        FMOD::ChannelGroup* output = mixer != nullptr ? mixer->GetGroupChannelGroup(group->m_GroupID) : nullptr;
        if (output != nullptr)
            target = output;
        else
            LogMixerMessage("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", GetName(), false);
    }
    m_Runtime->AttachToOutput(target);
}

void AudioMixer::ApplyRouting()
{
    if (IsAudioDisabled())
        return;
    if (!EnsureRuntime())
    {
        MixerNotInitialized();
        return;
    }
    RouteOutput();
    // Sources and mixers that feed this one are attached again after its own output is settled.
    RerouteMixerDependents(this);
}

void AudioMixer::RerouteIfOutputTo(const AudioMixerEntry* mixer)
{
    if (m_Runtime == nullptr)
        return;
    // Null stands for any mixer. The cast is needed because the entry is a second base class and
    // its address can differ from the mixer's. RouteOutput is called directly, since ApplyRouting
    // would start another pass over the dependents.
    if (mixer == nullptr || GetOutputMixer() == static_cast<const AudioMixer*>(mixer))
        RouteOutput();
}

// Once any group is soloed, mute flags are ignored and a group sounds only if it or a group above
// it is soloed. With Music soloed, its child Drums sounds and a separate Voice is muted. With no
// solo, a mute on a group silences everything below it.
void AudioMixer::ApplyMuteSolo()
{
    if (m_Runtime == nullptr || m_Constant == nullptr)
        return;
    const std::vector<GroupConstant>& groups = m_Constant->groups;
    bool anySolo = false;
    for (const GroupConstant& group : groups)
        anySolo = anySolo || group.solo;
    for (size_t j = 0; j < groups.size(); ++j)
    {
        bool muted = anySolo;
        // The walk is bounded by the group count; a valid constant's tree reaches the master.
        size_t steps = 0;
        for (int32_t at = static_cast<int32_t>(j); at >= 0 && steps++ <= groups.size(); at = groups[static_cast<size_t>(at)].parentConstantIndex)
        {
            if (anySolo && groups[static_cast<size_t>(at)].solo)
                muted = false;
            if (!anySolo && groups[static_cast<size_t>(at)].mute)
                muted = true;
        }
        // The index is the group's place in the constant, which the runtime shares.
        m_Runtime->SetGroupMuted(static_cast<int>(j), muted);
    }
    // The output mixer goes first, so its runtime exists and is routed before this mixer attaches
    // to it.
    if (AudioMixer* output = GetOutputMixer(); output != nullptr && output != this)
        output->ApplyRouting();
    ApplyRouting();
}

void RerouteMixerDependents(const AudioMixer* mixer)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RerouteMixerDependents(mixer);
}

void RegisterAudioMixerClasses()
{
    RegisterObjectClass({&AudioMixer::s_Type, NamedObject::GetTypeStatic(), "AudioMixer", "", "Audio", 240, sizeof(AudioMixer),
                         &ProduceObjectOfType<AudioMixer>});
    RegisterObjectClass({&AudioMixerSnapshot::s_Type, NamedObject::GetTypeStatic(), "AudioMixerSnapshot", "", "Audio", 272,
                         sizeof(AudioMixerSnapshot), &ProduceObjectOfType<AudioMixerSnapshot>});
    RegisterObjectClass({&AudioMixerGroup::s_Type, NamedObject::GetTypeStatic(), "AudioMixerGroup", "", "Audio", 273, sizeof(AudioMixerGroup),
                         &ProduceObjectOfType<AudioMixerGroup>});
    // Each count must match the length of its attribute array, which holds one entry.
    AudioMixer::s_Type.attributes = kAudioMixerAttributes;
    AudioMixer::s_Type.attributeCount = 1;
    AudioMixerSnapshot::s_Type.attributes = kAudioMixerSnapshotAttributes;
    AudioMixerSnapshot::s_Type.attributeCount = 1;
    AudioMixerGroup::s_Type.attributes = kAudioMixerGroupAttributes;
    AudioMixerGroup::s_Type.attributeCount = 1;
}
