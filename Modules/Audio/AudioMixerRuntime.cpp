/*
 * Builds an FMOD graph from a mixer constant and drives it. Create makes the channel groups,
 * side-chain buffers, effect units, faders and dry paths, then runs a first Update. Update blends
 * snapshot values into one array, lays the exposed overrides over it and sends on the values that
 * differ from the previous call. Units hold pointers into the fader, effect and side-chain arrays,
 * so these must keep their addresses until Destroy has released the units. The constant must have
 * passed Validate, since Create uses its group indices unchecked.
 */
#include "Modules/Audio/AudioMixerRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/Audio/AudioPluginEffect.h"
#include "Runtime/Logging/LogAssert.h"

// Logs a failure and carries on; the result tells the caller whether the outputs of the FMOD call
// can be used.
bool CheckMixerCall(FMOD::RESULT result, const char* file, int line)
{
    if (result == FMOD::OK)
        return true;
    PrintConsole("FMOD error in %s line %d: code=%s (%d)\n", file, line, FMOD::ResultText(result), static_cast<int>(result));
    return false;
}

#define MIXER_CHECKED(call) CheckMixerCall((call), __FILE__, __LINE__)

namespace
{
// Marks an empty override and a value not yet sent. It differs from any finite number, so the
// first Update sees finite values as changed. It also means that negative infinity cannot be used
// as an override.
constexpr float kNoValue = -std::numeric_limits<float>::infinity();

const AudioEffectDefinition* FindPluginEffectDefinition(const std::string& name)
{
    int count = 0;
    AudioPluginEffect** adapters = GetAudioPluginEffects(count);
    for (int i = 0; i < count; ++i)
        if (adapters[i] != nullptr && name == adapters[i]->GetDefinition().name)
            return &adapters[i]->GetDefinition();
    return nullptr;
}

// The adapter stays with the registered list and the caller does not release it, unlike the one
// that CreateBuiltInUnit makes for itself. The first match wins.
AudioPluginEffect* FindPluginAdapter(const std::string& name)
{
    int count = 0;
    AudioPluginEffect** adapters = GetAudioPluginEffects(count);
    for (int i = 0; i < count; ++i)
        if (adapters[i] != nullptr && name == adapters[i]->GetDefinition().name)
            return adapters[i];
    return nullptr;
}

// A unit of an engine definition; the unit keeps the adapter alive.
FMOD::DSP* CreateBuiltInUnit(FMOD::System* system, const AudioEffectDefinition& definition, void* effectData, float* sideChainBuffer)
{
    AudioPluginEffect* adapter = AudioPluginEffect::Create(definition);
    if (adapter == nullptr)
        return nullptr;
    FMOD::DSP* unit = adapter->CreateDSP(system, effectData, sideChainBuffer, nullptr, nullptr);
    adapter->Release();
    return unit;
}

// Decides who gets a side-chain buffer. Validate counts the targets by similar rules to ensure
// that there are enough buffers. A plug-in without a registered definition gets none.
bool IsSideChainTarget(const AudioMixerConstant& constant, const EffectConstant& effect)
{
    if (effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive)
        return true;
    if (effect.type == 0 || effect.type >= kMixerEffectPluginBase)
    {
        const AudioEffectDefinition* definition = FindPluginEffectDefinition(constant.GetPluginEffectName(effect.type));
        return definition != nullptr && (definition->flags & kAudioEffectDefinitionFlagSideChainTarget) != 0;
    }
    return false;
}
} // namespace

// weight is the elapsed part of the transition. From -80 to 0 at weight 0.25, type 0 gives -60,
// type 1 gives -67.5 (its factor is 3 * 0.0625 - 2 * 0.015625 = 0.15625), type 2 gives -75 and
// type 3 gives -40. Type 4 jumps almost at once, and type 5 holds the start until the transition
// is complete.
float AudioMixerRuntime::TransitionCurve(uint32_t type, float start, float end, float weight)
{
    const float c = std::clamp(weight, 0.0f, 1.0f);
    switch (type)
    {
        case 0:
            return start + weight * (end - start);
        case 1:
            return start + (3 * c * c - 2 * c * c * c) * (end - start);
        case 2:
            return start + weight * weight * (end - start);
        case 3:
            return start + std::sqrt(weight) * (end - start);
        case 4:
            return weight > 1e-9f ? end : start;
        case 5:
            return weight >= 1.0f ? end : start;
        default:
            // An unknown type lands on the target rather than on an arbitrary 0.
            return end;
    }
}

// The order of the steps matters: groups exist before they are linked, buffers before the units
// that take them, and effect units before the group faders. A failed FMOD call is logged and its
// object left out, so a mixer can come back with parts missing. Null is returned for a missing
// system or a constant without groups or snapshots.
std::unique_ptr<AudioMixerRuntime> AudioMixerRuntime::Create(const AudioMixerConstant& constant, FMOD::System* system, int startSnapshotIndex,
                                                             bool suspensionEnabled)
{
    if (system == nullptr || constant.groups.empty() || constant.snapshots.empty())
        return nullptr;
    std::unique_ptr<AudioMixerRuntime> runtime(new AudioMixerRuntime(constant));
    AudioMixerRuntime& r = *runtime;
    r.m_System = system;
    const size_t groupCount = constant.groups.size();
    const size_t effectCount = constant.effects.size();
    // An index out of range is pulled to the nearest snapshot: with 3 snapshots, -1 becomes 0 and
    // 7 becomes 2.
    r.m_Target = std::clamp(startSnapshotIndex, 0, static_cast<int>(constant.snapshots.size()) - 1);
    const size_t valueCount = constant.snapshots[0].values.size();
    r.m_ChannelGroups.assign(groupCount, nullptr);
    r.m_VUFaders.assign(groupCount, nullptr);
    r.m_EmbeddedFaders.reset(new FaderState[groupCount]);
    r.m_GroupFaders.reset(new FaderState[groupCount]);
    r.m_Effects = std::vector<MixerEffectRuntime>(effectCount);
    r.m_Muted.assign(groupCount, 0);

    if (MIXER_CHECKED(system->createChannelGroup("MuteGroup", &r.m_MuteGroup)))
        MIXER_CHECKED(r.m_MuteGroup->setMute(true));

    int sampleRate = 48000, outputChannels = 8;
    MIXER_CHECKED(system->getSoftwareFormat(&sampleRate, nullptr, &outputChannels, nullptr, nullptr, nullptr));
    unsigned blockLength = 0;
    MIXER_CHECKED(system->getDSPBufferSize(&blockLength, nullptr));

    for (size_t i = 0; i < groupCount; ++i)
    {
        if (i == 0)
        {
            r.m_GroupFaders[0].Init(static_cast<float>(sampleRate));
            r.m_GroupFaders[0].flags |= FaderState::kMetering;
        }
        r.m_GroupFaders[i].flags |= FaderState::kGainStage;
        const std::string name = constant.GetGroupName(static_cast<uint32_t>(i));
        if (!MIXER_CHECKED(system->createChannelGroup(name.c_str(), &r.m_ChannelGroups[i])))
            r.m_ChannelGroups[i] = nullptr;
    }
    // Puts the master under the muted group, so the mixer stays silent until AttachToOutput moves
    // it to another parent.
    if (r.m_MuteGroup != nullptr && r.m_ChannelGroups[0] != nullptr)
        MIXER_CHECKED(r.m_MuteGroup->addGroup(r.m_ChannelGroups[0]));
    // Linking is a second pass because a parent may come later in the list than its child.
    for (size_t i = 1; i < groupCount; ++i)
    {
        FMOD::ChannelGroup* parent = r.m_ChannelGroups[static_cast<size_t>(constant.groups[i].parentConstantIndex)];
        if (parent != nullptr && r.m_ChannelGroups[i] != nullptr)
            MIXER_CHECKED(parent->addGroup(r.m_ChannelGroups[i]));
    }

    // One buffer covers a block of samples for each output channel: 1024 samples and 8 channels
    // make 8192 floats, so the second target's buffer starts at 8192. The storage gets its full
    // size before pointers into it are taken, as growing it later could leave them dangling.
    const size_t bufferFloats = static_cast<size_t>(blockLength) * static_cast<size_t>(std::max(outputChannels, 1));
    r.m_SideChainStorage.assign(static_cast<size_t>(constant.numSideChainBuffers) * bufferFloats, 0.0f);
    size_t nextBuffer = 0;
    // Runs over the whole list before a unit is created, so a send may aim at an effect that comes
    // after it.
    for (size_t k = 0; k < effectCount; ++k)
        if (IsSideChainTarget(constant, constant.effects[k]) && nextBuffer < constant.numSideChainBuffers)
            r.m_Effects[k].sideChainBuffer = r.m_SideChainStorage.data() + bufferFloats * nextBuffer++;

    for (size_t k = 0; k < effectCount; ++k)
        r.CreateEffectUnit(system, k);

    for (size_t i = 0; i < groupCount; ++i)
    {
        FaderState& fader = r.m_GroupFaders[i];
        // Must follow the creation of the effects: a group whose gain moved to an embedded fader
        // needs no unit here, except the master, which keeps its kMetering flag.
        if ((fader.flags & (FaderState::kGainStage | FaderState::kMetering)) == 0 || r.m_ChannelGroups[i] == nullptr)
            continue;
        FMOD::DSP* unit = CreateBuiltInUnit(system, GetVUFaderDefinition(), &fader, nullptr);
        if (unit == nullptr)
            continue;
        r.m_VUFaders[i] = unit;
        MIXER_CHECKED(unit->setBypass(true));
        MIXER_CHECKED(r.m_ChannelGroups[i]->addDSP(unit, nullptr));
    }

    for (size_t k = 0; k < effectCount; ++k)
    {
        const EffectConstant& effect = constant.effects[k];
        MixerEffectRuntime& record = r.m_Effects[k];
        record.wetConnection = record.dryConnection = nullptr;
        // Units without a wet level of their own stay at 1, so ApplyBypass does not take them for
        // silent.
        record.levels.wetLevel = record.unit != nullptr ? 1.0f : 0.0f;
        if (record.unit == nullptr || effect.wetMixLevelIndex == kMixerNoIndex || effect.type == kMixerEffectDuckVolume ||
            effect.type == kMixerEffectReceive || effect.type == kMixerEffectSend)
            continue;
        // Lays a second path around the unit. Its existing output connection becomes the wet path,
        // and a new connection from the unit before it to the unit after it becomes the dry path.
        // The chain must be finished by now, since the neighbours are taken from the connections
        // as they stand.
        FMOD::DSP* input = nullptr;
        FMOD::DSP* output = nullptr;
        if (!MIXER_CHECKED(record.unit->getInput(0, &input, nullptr)) ||
            !MIXER_CHECKED(record.unit->getOutput(0, &output, &record.wetConnection)) || input == nullptr || output == nullptr)
            continue;
        MIXER_CHECKED(output->addInput(input, &record.dryConnection));
    }

    r.m_Start = constant.snapshots[0].values;
    r.m_Current.assign(valueCount, 0.0f);
    r.m_Previous.assign(valueCount, kNoValue);
    r.m_Changed.assign(valueCount, 0);
    r.m_WeightedTargets.assign(valueCount, 0.0f);
    r.m_Overrides.assign(constant.exposedParameterNames.size(), kNoValue);

    // Built-in units were bypassed when created and are switched on once the graph is complete.
    for (const MixerEffectRuntime& record : r.m_Effects)
        if (record.unit != nullptr)
            MIXER_CHECKED(record.unit->setBypass(false));
    for (FMOD::DSP* unit : r.m_VUFaders)
        if (unit != nullptr)
            MIXER_CHECKED(unit->setBypass(false));
    if (suspensionEnabled)
        r.m_GroupFaders[0].flags |= FaderState::kSuspendDetection;
    // No time passes, and the threshold is so high that the detector level hardly matters: an idle
    // mixer with suspension enabled can be suspended here if its countdown is 0.
    r.Update(0, 10000);
    return runtime;
}

void AudioMixerRuntime::CreateEffectUnit(FMOD::System* system, size_t k)
{
    const EffectConstant& effect = m_Constant.effects[k];
    MixerEffectRuntime& record = m_Effects[k];
    record.unit = nullptr;
    FMOD::ChannelGroup* group = m_ChannelGroups[effect.groupConstantIndex];
    if (group == nullptr)
        return;
    // Used for the failure message alone: built-in kinds and pass-through report 1, FMOD types
    // their own number and plug-ins 0.
    int askedType = 1;
    switch (effect.type)
    {
        case kMixerEffectDuckVolume:
        case kMixerEffectReceive:
            record.unit = CreateBuiltInUnit(system, effect.type == kMixerEffectDuckVolume ? GetDuckVolumeDefinition() : GetReceiveDefinition(),
                                            &record.levels, record.sideChainBuffer);
            break;
        case kMixerEffectSend:
        {
            // Without a target that has a buffer the send has nowhere to write, so it gets no unit
            // and logs nothing.
            if (effect.sendTargetEffectIndex == kMixerNoIndex || m_Effects[effect.sendTargetEffectIndex].sideChainBuffer == nullptr)
                return;
            // The send writes into its target's buffer and takes none of its own, which is why it
            // is not counted as a side-chain target.
            record.sideChainBuffer = m_Effects[effect.sendTargetEffectIndex].sideChainBuffer;
            record.levels.targetBuffer = record.sideChainBuffer;
            record.unit = CreateBuiltInUnit(system, GetSendDefinition(), &record.levels, record.sideChainBuffer);
            break;
        }
        case kMixerEffectEmbeddedFader:
        {
            const size_t g = effect.groupConstantIndex;
            int rate = 48000;
            MIXER_CHECKED(system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
            m_EmbeddedFaders[g].Init(static_cast<float>(rate));
            // Moves the gain from the group fader to this effect's place in the chain. Setting one
            // flag and clearing the other keeps the volume from being applied twice.
            m_EmbeddedFaders[g].flags |= FaderState::kGainStage;
            m_GroupFaders[g].flags &= ~FaderState::kGainStage;
            record.unit = CreateBuiltInUnit(system, GetEmbeddedFaderDefinition(), &m_EmbeddedFaders[g], nullptr);
            break;
        }
        default:
            if (effect.type >= 1 && effect.type < kMixerEffectPluginBase)
            {
                askedType = effect.type;
                if (!MIXER_CHECKED(system->createDSPByType(static_cast<FMOD::DSP_TYPE>(effect.type), &record.unit)))
                {
                    record.unit = nullptr;
                    ErrorString("Could not initialise internal audio effect");
                }
            }
            else if (effect.type == 0 || effect.type >= kMixerEffectPluginBase)
            {
                askedType = 0;
                const std::string name = m_Constant.GetPluginEffectName(effect.type);
                AudioPluginEffect* adapter = FindPluginAdapter(name);
                const char* missing = "Audio effect %s could not be found. Check that the project contains the correct native audio plugin "
                                      "libraries and that the importer settings are set up correctly.";
                char message[512];
                if (adapter == nullptr)
                {
                    std::snprintf(message, sizeof(message), missing, name.c_str());
                    ErrorString(message);
                    return;
                }
                record.unit = adapter->CreateDSP(system, nullptr, record.sideChainBuffer, nullptr, nullptr);
                if (record.unit == nullptr)
                {
                    std::snprintf(message, sizeof(message), missing, adapter->GetDefinition().name);
                    ErrorString(message);
                }
            }
            else if (!MIXER_CHECKED(system->createDSPByType(FMOD::DSP_TYPE_MIXER, &record.unit)))
                record.unit = nullptr;
            break;
    }
    if (record.unit != nullptr)
    {
        if (effect.type <= kMixerEffectEmbeddedFader && effect.type >= kMixerEffectDuckVolume)
            MIXER_CHECKED(record.unit->setBypass(true));
        MIXER_CHECKED(group->addDSP(record.unit, nullptr));
        return;
    }
    char message[160];
    std::snprintf(message, sizeof(message), "AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to support it.\n",
                  askedType);
    ErrorString(message);
}

// Destroy runs in the destructor's body, while the arrays that the units point into still exist.
// The FMOD system must still be valid here unless Destroy was called before.
AudioMixerRuntime::~AudioMixerRuntime()
{
    if (!m_Destroyed)
        Destroy(m_System);
}

// A second call does nothing, and Update returns at once afterwards. The pointers are set to null
// so that later lookups and loops do not meet released objects.
void AudioMixerRuntime::Destroy(FMOD::System* system)
{
    if (m_Destroyed)
        return;
    m_Destroyed = true;
    for (MixerEffectRuntime& record : m_Effects)
        if (record.unit != nullptr)
        {
            MIXER_CHECKED(record.unit->release());
            record.unit = nullptr;
        }
    for (size_t i = 0; i < m_ChannelGroups.size(); ++i)
    {
        if (m_VUFaders[i] != nullptr)
            MIXER_CHECKED(m_VUFaders[i]->release());
        m_VUFaders[i] = nullptr;
        if (m_ChannelGroups[i] != nullptr)
            MIXER_CHECKED(m_ChannelGroups[i]->release());
        m_ChannelGroups[i] = nullptr;
    }
    if (m_MuteGroup != nullptr)
        MIXER_CHECKED(m_MuteGroup->release());
    m_MuteGroup = nullptr;
    if (system != nullptr)
        MIXER_CHECKED(system->update());
}

// Starts from the values of the last Update, overrides included, so interrupting a transition
// causes no jump. Asking for the current target again keeps the progress and changes the time for
// the rest, unless a weighted blend is running. index must name an existing snapshot, as Update
// uses it unchecked.
void AudioMixerRuntime::TransitionToSnapshot(int index, float time)
{
    if (index != m_Target || m_Weighted)
    {
        m_Start = m_Current;
        m_Weight = 0;
        m_Weighted = false;
        m_Target = index;
    }
    m_TransitionTime = time;
}

void AudioMixerRuntime::ApplyBypassRule(size_t k, float wetLevel)
{
    const EffectConstant& effect = m_Constant.effects[k];
    FMOD::DSP* unit = m_Effects[k].unit;
    if (unit == nullptr)
        return;
    const bool condition = wetLevel == 0 || m_Constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
    // Duck volume, receive, embedded fader and pass-through units keep running whatever the flags
    // say; bypassing an embedded fader, for one, would drop the group's volume. A send is bypassed
    // at wet level 0 alone, and types from 0 up follow all three conditions.
    const bool bypass = condition && (effect.type >= 0 || (effect.type == kMixerEffectSend && wetLevel == 0));
    bool current = false;
    if (MIXER_CHECKED(unit->getBypass(&current)) && current != bypass)
        MIXER_CHECKED(unit->setBypass(bypass));
}

// Update applies the rule to a unit when its wet level changes; this applies it to the whole mixer
// at once, from the stored levels.
void AudioMixerRuntime::ApplyBypass()
{
    for (size_t k = 0; k < m_Effects.size(); ++k)
        ApplyBypassRule(k, m_Effects[k].levels.wetLevel.load(std::memory_order_relaxed));
}

// Advances the weight, blends, applies overrides, compares, sends and then decides on suspension.
// The comparison must come after the overrides, so that setting or clearing one is noticed like
// any other change.
void AudioMixerRuntime::Update(float deltaTime, float suspendThreshold)
{
    if (m_Destroyed)
        return;
    // With a transition time of 0.5 and a deltaTime of 0.02 the weight grows by 0.04, so the blend
    // takes about 25 calls. A time of 0 finishes at once and avoids the division.
    if (m_TransitionTime > 0)
        m_Weight += deltaTime / m_TransitionTime;
    else
        m_Weight = 1.0f;
    m_Weight = std::min(m_Weight, 1.0f);

    const size_t valueCount = m_Current.size();
    if (m_Weighted)
    {
        // Equal ends are copied rather than computed, since subtracting equal infinities would
        // give NaN. Weighted blends are linear and ignore the snapshots' transition types.
        for (size_t i = 0; i < valueCount; ++i)
            m_Current[i] = m_Start[i] == m_WeightedTargets[i] ? m_WeightedTargets[i] : m_Start[i] + m_Weight * (m_WeightedTargets[i] - m_Start[i]);
    }
    else
    {
        const SnapshotConstant& snapshot = m_Constant.snapshots[static_cast<size_t>(m_Target)];
        const size_t count = std::min(valueCount, snapshot.values.size());
        for (size_t i = 0; i < count; ++i)
            m_Current[i] = m_Start[i] == snapshot.values[i] ? snapshot.values[i]
                                                            : TransitionCurve(snapshot.defaultTransitionType, m_Start[i], snapshot.values[i], m_Weight);
        // Overwrites the values that have a curve of their own; if an index is listed twice, the
        // last entry counts.
        const size_t transitions = std::min(snapshot.transitionTypes.size(), snapshot.transitionIndices.size());
        for (size_t t = 0; t < transitions; ++t)
        {
            const uint32_t i = snapshot.transitionIndices[t];
            if (i < count)
                m_Current[i] = TransitionCurve(snapshot.transitionTypes[t], m_Start[i], snapshot.values[i], m_Weight);
        }
    }
    // An override replaces the blended value at once, without a transition. The blend is computed
    // afresh in each call, so a cleared override gives way to it in the next one.
    for (size_t e = 0; e < m_Overrides.size() && e < m_Constant.exposedParameterIndices.size(); ++e)
        if (m_Overrides[e] != kNoValue && m_Constant.exposedParameterIndices[e] < valueCount)
            m_Current[m_Constant.exposedParameterIndices[e]] = m_Overrides[e];
    for (size_t i = 0; i < valueCount; ++i)
        m_Changed[i] = m_Current[i] != m_Previous[i] ? 1 : 0;

    for (size_t g = 0; g < m_ChannelGroups.size(); ++g)
    {
        const GroupConstant& group = m_Constant.groups[g];
        FMOD::ChannelGroup* channelGroup = m_ChannelGroups[g];
        if (group.volumeIndex < valueCount && m_Changed[group.volumeIndex])
        {
            const float gain = MixerDecibelToGain(m_Current[group.volumeIndex]);
            // CreateEffectUnit decides which of the two faders has the gain flag. The gain is
            // applied inside that fader's unit and not through the channel group's volume, so FMOD
            // is told of it separately.
            for (FaderState* fader : {&m_GroupFaders[g], &m_EmbeddedFaders[g]})
                if ((fader->flags & FaderState::kGainStage) != 0)
                {
                    fader->targetGain.store(gain, std::memory_order_relaxed);
                    if (channelGroup != nullptr)
                        MIXER_CHECKED(channelGroup->setAudibilityFactor(gain));
                }
        }
        if (group.pitchIndex < valueCount && m_Changed[group.pitchIndex] && channelGroup != nullptr)
            MIXER_CHECKED(channelGroup->setPitch(m_Current[group.pitchIndex]));
    }

    for (size_t k = 0; k < m_Effects.size(); ++k)
    {
        const EffectConstant& effect = m_Constant.effects[k];
        MixerEffectRuntime& record = m_Effects[k];
        if (record.unit == nullptr)
            continue;
        if (effect.wetMixLevelIndex != kMixerNoIndex && effect.wetMixLevelIndex < valueCount && m_Changed[effect.wetMixLevelIndex])
        {
            const float f = MixerDecibelToGain(m_Current[effect.wetMixLevelIndex]);
            record.levels.wetLevel.store(f, std::memory_order_relaxed);
            if (record.wetConnection != nullptr)
                MIXER_CHECKED(record.wetConnection->setMix(f));
            if (record.dryConnection != nullptr)
            {
                // The dry path takes the previous effect's stored level, already a linear gain.
                float d = 1.0f;
                if (effect.prevEffectIndex != kMixerNoIndex && effect.prevEffectIndex < m_Effects.size() &&
                    m_Effects[effect.prevEffectIndex].dryConnection != nullptr)
                    d = m_Effects[effect.prevEffectIndex].levels.wetLevel.load(std::memory_order_relaxed);
                // With f at 0.25 and a previous level of 0.5, the wet mix is 0.25 and the dry mix
                // is 0.75 * 0.5 = 0.375. The previous level counts because the dry path starts at
                // the output of the unit before this one.
                MIXER_CHECKED(record.dryConnection->setMix((1.0f - f) * d));
            }
            ApplyBypassRule(k, f);
        }
        for (size_t p = 0; p < effect.parameterIndices.size(); ++p)
        {
            const uint32_t i = effect.parameterIndices[p];
            if (i >= valueCount || !m_Changed[i])
                continue;
            // The position in parameterIndices is the unit's parameter number. ERR_INVALID_FLOAT,
            // FMOD's answer to values such as NaN or infinity, is passed over without a message.
            const FMOD::RESULT result = record.unit->setParameter(static_cast<int>(p), m_Current[i]);
            if (result != FMOD::ERR_INVALID_FLOAT)
                MIXER_CHECKED(result);
        }
    }
    m_Previous = m_Current;

    // While something plays, each Update renews the countdown. Suspension needs no playing
    // channel, a detector level under the threshold and a countdown of exactly 0.
    if (IsAnyChannelPlaying(m_ChannelGroups[0]))
        SetSuspended(false);
    else
    {
        FaderState& master = m_GroupFaders[0];
        if ((master.flags & FaderState::kSuspendDetection) != 0 && master.detectorLevel.load(std::memory_order_relaxed) < suspendThreshold &&
            master.suspendCountdown.load(std::memory_order_relaxed) == 0)
        {
            // With -1 stored, the test for 0 fails until SetSuspended(false) sets a new countdown,
            // so suspension is not repeated on each Update.
            master.suspendCountdown.store(-1, std::memory_order_relaxed);
            SetSuspended(true);
        }
    }
}

// Searches depth first and stops at the first playing channel. A failed FMOD query counts as not
// playing and is not logged.
bool AudioMixerRuntime::IsAnyChannelPlaying(FMOD::ChannelGroup* group) const
{
    if (group == nullptr)
        return false;
    int channels = 0;
    if (group->getNumChannels(&channels) == FMOD::OK)
        for (int i = 0; i < channels; ++i)
        {
            FMOD::Channel* channel = nullptr;
            bool playing = false;
            if (group->getChannel(i, &channel) == FMOD::OK && channel != nullptr && channel->isPlaying(&playing) == FMOD::OK && playing)
                return true;
        }
    int children = 0;
    if (group->getNumGroups(&children) == FMOD::OK)
        for (int i = 0; i < children; ++i)
        {
            FMOD::ChannelGroup* child = nullptr;
            if (group->getGroup(i, &child) == FMOD::OK && IsAnyChannelPlaying(child))
                return true;
        }
    return false;
}

void AudioMixerRuntime::SetSuspended(bool suspended)
{
    FMOD::DSP* head = nullptr;
    if (m_ChannelGroups.empty() || m_ChannelGroups[0] == nullptr || !MIXER_CHECKED(m_ChannelGroups[0]->getDSPHead(&head)) || head == nullptr)
        return;
    // Every wake-up restarts the one-second countdown, also one from suspension: a mixer
    // woken by a sound shorter than an update must still be able to suspend again.
    if (!suspended)
    {
        int rate = 0;
        MIXER_CHECKED(m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
        // The sample rate is the start value, so the countdown is in samples: 48000 for one second
        // at 48 kHz.
        m_GroupFaders[0].suspendCountdown.store(rate, std::memory_order_relaxed);
    }
    MIXER_CHECKED(head->setActive(!suspended));
}

// Compares hashes and not text, so the first of two names with the same CRC-32 is returned. The -1
// for no match must not be passed on to TransitionToSnapshot.
int AudioMixerRuntime::FindSnapshotByName(const char* name) const
{
    const uint32_t hash = MixerNameHash(name);
    for (size_t i = 0; i < m_Constant.snapshots.size(); ++i)
        if (m_Constant.snapshots[i].nameHash == hash)
            return static_cast<int>(i);
    return -1;
}

int AudioMixerRuntime::FindExposedParameter(const char* name) const
{
    const uint32_t hash = MixerNameHash(name);
    for (size_t i = 0; i < m_Constant.exposedParameterNames.size(); ++i)
        if (m_Constant.exposedParameterNames[i] == hash)
            return static_cast<int>(i);
    return -1;
}

// Indices out of range are ignored, so the -1 from FindExposedParameter can be passed in. The
// value takes effect in the next Update.
void AudioMixerRuntime::SetExposedOverride(int index, float value)
{
    if (index >= 0 && static_cast<size_t>(index) < m_Overrides.size())
        m_Overrides[static_cast<size_t>(index)] = value;
}

void AudioMixerRuntime::ClearExposedOverride(int index)
{
    SetExposedOverride(index, kNoValue);
}

void AudioMixerRuntime::ClearAllExposedOverrides()
{
    std::fill(m_Overrides.begin(), m_Overrides.end(), kNoValue);
}

// Stops at the shorter list, so a result is also a valid index into m_ChannelGroups and m_Muted.
int AudioMixerRuntime::FindGroupIndex(const GUID& guid) const
{
    for (size_t i = 0; i < m_Constant.groupGUIDs.size() && i < m_ChannelGroups.size(); ++i)
        if (m_Constant.groupGUIDs[i] == guid)
            return static_cast<int>(i);
    return -1;
}

FMOD::ChannelGroup* AudioMixerRuntime::GetGroupChannelGroup(const GUID& guid) const
{
    const int index = FindGroupIndex(guid);
    if (index < 0)
        return nullptr;
    // For a muted group the caller gets the shared muted channel group, so what it places there is
    // silent. A pointer fetched earlier does not follow a later change.
    return m_Muted[static_cast<size_t>(index)] != 0 ? m_MuteGroup : m_ChannelGroups[static_cast<size_t>(index)];
}

void AudioMixerRuntime::AttachToOutput(FMOD::ChannelGroup* parent)
{
    if (parent != nullptr && m_ChannelGroups[0] != nullptr)
        MIXER_CHECKED(parent->addGroup(m_ChannelGroups[0]));
}

// Records the state for later GetGroupChannelGroup calls and flags the group's own effects of type
// 0 and up. It moves no channels and does not touch the groups below this one.
void AudioMixerRuntime::SetGroupMuted(int group, bool muted)
{
    if (group < 0 || static_cast<size_t>(group) >= m_Muted.size())
        return;
    m_Muted[static_cast<size_t>(group)] = muted ? 1 : 0;
    for (size_t k = 0; k < m_Effects.size(); ++k)
    {
        const EffectConstant& effect = m_Constant.effects[k];
        if (effect.groupConstantIndex != static_cast<uint32_t>(group) || effect.type < 0 || m_Effects[k].unit == nullptr)
            continue;
        void* userData = nullptr;
        // Units without user data are skipped. A pointer that is not null must be an
        // AudioEffectState, because the cast below does not test it.
        if (m_Effects[k].unit->getUserData(&userData) != FMOD::OK || userData == nullptr)
            continue;
        AudioEffectState* state = static_cast<AudioEffectState*>(userData);
        if (muted)
            state->flags |= kAudioEffectStateFlagMuted;
        else
            state->flags &= ~kAudioEffectStateFlagMuted;
    }
}
