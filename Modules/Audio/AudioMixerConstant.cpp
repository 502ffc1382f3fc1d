/*
 * Describes the stored layout of a mixer constant and decides whether its contents are consistent
 * enough to build a runtime from. One templated Transfer states the layout, and the Fields type
 * passed in decides whether it is read, written, remapped or described as a type tree. Validate
 * belongs between a read and AudioMixerRuntime::Create, which uses many indices without testing
 * them again. Both Validate and the runtime find plug-in effects by names taken from the packed
 * name buffers.
 */
#include "Modules/Audio/AudioMixerConstant.h"

#include <cstdio>

#include "Modules/Audio/AudioPluginEffect.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/CRC32.h"

// Lookups compare this hash with the ones stored in the constant, so another algorithm would make
// the snapshots and exposed parameters of existing data impossible to find.
uint32_t MixerNameHash(const char* name)
{
    return CRC32::ComputeText(name);
}

namespace
{
template<typename Fields>
void TransferGUIDs(Fields& fields, const char* name, std::vector<GUID>& guids)
{
    fields.Array(name, guids, [&](GUID& guid) { fields.Value("data", guid); });
}

template<typename Fields, typename T>
void TransferWords(Fields& fields, const char* name, std::vector<T>& words)
{
    fields.Array(name, words, [&](T& word) { fields.Basic("data", word); });
}

template<typename Fields>
void TransferNames(Fields& fields, const char* name, std::vector<char>& buffer)
{
    fields.Array(name, buffer, [&](char& c) { fields.Basic("data", c); });
    // The elements are single bytes, so the buffer can end off a boundary; the padding keeps the
    // next field where the stored form expects it.
    fields.Align();
}

// Returns false so that a check can set the message and leave Validate in one statement.
// Placeholders must be %u to match the arguments; surplus arguments are ignored, and text past 159
// characters is cut off.
bool Fail(std::string& error, const char* format, unsigned a = 0, unsigned b = 0)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, a, b);
    error = text;
    return false;
}

// For links that may be absent. kMixerNoIndex is the largest 32-bit value, so without its own test
// it would fail the range check.
bool IndexOrNone(uint32_t index, size_t count)
{
    return index == kMixerNoIndex || index < count;
}
} // namespace

// The order of the calls is the stored layout: moving, adding or renaming a field here changes it
// for the readers, the writer and the type tree alike.
template<typename Fields>
void AudioMixerConstant::Transfer(Fields& fields)
{
    fields.Array("groups", groups, [&](GroupConstant& group) {
        fields.Record("data", "GroupConstant", &group, [&] {
            fields.Basic("parentConstantIndex", group.parentConstantIndex);
            fields.Basic("volumeIndex", group.volumeIndex);
            fields.Basic("pitchIndex", group.pitchIndex);
            fields.Basic("mute", group.mute);
            fields.Basic("solo", group.solo);
            fields.Basic("bypassEffects", group.bypassEffects);
            fields.Align();
        });
    });
    TransferGUIDs(fields, "groupGUIDs", groupGUIDs);
    fields.Array("effects", effects, [&](EffectConstant& effect) {
        fields.Record("data", "EffectConstant", &effect, [&] {
            fields.Basic("type", effect.type);
            fields.Basic("groupConstantIndex", effect.groupConstantIndex);
            fields.Basic("sendTargetEffectIndex", effect.sendTargetEffectIndex);
            fields.Basic("wetMixLevelIndex", effect.wetMixLevelIndex);
            fields.Basic("prevEffectIndex", effect.prevEffectIndex);
            fields.Basic("bypass", effect.bypass);
            // The padding comes before parameterIndices because the vector would otherwise start
            // right after the single bypass flag.
            fields.Align();
            TransferWords(fields, "parameterIndices", effect.parameterIndices);
        });
    });
    TransferGUIDs(fields, "effectGUIDs", effectGUIDs);
    fields.Basic("numSideChainBuffers", numSideChainBuffers);
    fields.Array("snapshots", snapshots, [&](SnapshotConstant& snapshot) {
        fields.Record("data", "SnapshotConstant", &snapshot, [&] {
            fields.Basic("nameHash", snapshot.nameHash);
            TransferWords(fields, "values", snapshot.values);
            TransferWords(fields, "transitionTypes", snapshot.transitionTypes);
            TransferWords(fields, "transitionIndices", snapshot.transitionIndices);
        });
        // The stored form lacks this field, so a read sets it, which also clears what a reused
        // object held. Passes that do not read leave the snapshot unchanged.
        if constexpr (Fields::kReading)
            snapshot.defaultTransitionType = 0;
    });
    TransferGUIDs(fields, "snapshotGUIDs", snapshotGUIDs);
    TransferNames(fields, "groupNameBuffer", groupNameBuffer);
    TransferNames(fields, "snapshotNameBuffer", snapshotNameBuffer);
    TransferNames(fields, "pluginEffectNameBuffer", pluginEffectNameBuffer);
    TransferWords(fields, "exposedParameterNames", exposedParameterNames);
    TransferWords(fields, "exposedParameterIndices", exposedParameterIndices);
}

// The template body is visible in this source file alone, so a Fields type used elsewhere needs an
// instantiation here or the program does not link.
template void AudioMixerConstant::Transfer(TypeTreeFields&);
template void AudioMixerConstant::Transfer(StreamWriteFields&);
template void AudioMixerConstant::Transfer(StreamReadFields&);
template void AudioMixerConstant::Transfer(CheckedReadFields&);
template void AudioMixerConstant::Transfer(RemapFields&);

// Skips index terminators, then takes the bytes up to the next one. With "Master", 0, "Music", 0
// in the buffer and index 1, the skip stops at 6, position becomes 7, end becomes 12 and the
// result is "Music". Index 2 leaves position at 13, the buffer's size, and gives an empty name. A
// last name without a terminator runs to the end of the buffer.
std::string AudioMixerConstant::NameAt(const std::vector<char>& buffer, uint32_t index)
{
    size_t position = 0;
    for (uint32_t skipped = 0; skipped < index; ++skipped)
    {
        while (position < buffer.size() && buffer[position] != 0)
            ++position;
        if (position >= buffer.size())
            return std::string();
        ++position;
    }
    size_t end = position;
    while (end < buffer.size() && buffer[end] != 0)
        ++end;
    return std::string(buffer.data() + position, end - position);
}

// Type 1002 means name 2 of the buffer. The test against the base also keeps the subtraction from
// going negative, which the cast would turn into a huge index.
std::string AudioMixerConstant::GetPluginEffectName(int32_t type) const
{
    return type >= kMixerEffectPluginBase ? NameAt(pluginEffectNameBuffer, static_cast<uint32_t>(type - kMixerEffectPluginBase)) : std::string();
}

// List sizes are checked before single indices, so the later checks can rely on groups[0] and
// snapshots[0]. On success error is left as it was.
bool AudioMixerConstant::Validate(std::string& error) const
{
    const size_t groupCount = groups.size();
    if (groupCount == 0)
        return Fail(error, "The mixer has no groups");
    if (snapshots.empty())
        return Fail(error, "The mixer has no snapshots");
    if (groupGUIDs.size() != groupCount)
        return Fail(error, "The mixer has %u group GUIDs for %u groups", static_cast<unsigned>(groupGUIDs.size()), static_cast<unsigned>(groupCount));
    if (effectGUIDs.size() != effects.size())
        return Fail(error, "The mixer has %u effect GUIDs for %u effects", static_cast<unsigned>(effectGUIDs.size()), static_cast<unsigned>(effects.size()));
    if (snapshotGUIDs.size() != snapshots.size())
        return Fail(error, "The mixer has %u snapshot GUIDs for %u snapshots", static_cast<unsigned>(snapshotGUIDs.size()),
                    static_cast<unsigned>(snapshots.size()));
    if (exposedParameterIndices.size() != exposedParameterNames.size())
        return Fail(error, "The mixer has %u exposed indices for %u exposed names", static_cast<unsigned>(exposedParameterIndices.size()),
                    static_cast<unsigned>(exposedParameterNames.size()));
    if (groups[0].parentConstantIndex != -1)
        return Fail(error, "The mixer's group 0 is not its master group");
    // Snapshot 0 sets the number of values for the whole mixer. The runtime sizes its value arrays
    // from it, so the value indices below are measured against it.
    const size_t valueCount = snapshots[0].values.size();
    for (size_t i = 0; i < groupCount; ++i)
    {
        const GroupConstant& group = groups[i];
        if (i > 0 && (group.parentConstantIndex < 0 || static_cast<size_t>(group.parentConstantIndex) >= groupCount))
            return Fail(error, "The mixer's group %u has no parent group", static_cast<unsigned>(i));
        // Each step up must reach the master within as many steps as there are groups.
        size_t steps = 0;
        for (int32_t at = static_cast<int32_t>(i); at > 0; at = groups[static_cast<size_t>(at)].parentConstantIndex)
            if (++steps > groupCount)
                return Fail(error, "The mixer's group %u does not lead to the master group", static_cast<unsigned>(i));
        // A group needs both a volume and a pitch value: kMixerNoIndex is not let through here.
        if (group.volumeIndex >= valueCount || group.pitchIndex >= valueCount)
            return Fail(error, "The mixer's group %u refers to a value past %u", static_cast<unsigned>(i), static_cast<unsigned>(valueCount));
    }
    unsigned sideChainTargets = 0;
    for (size_t k = 0; k < effects.size(); ++k)
    {
        const EffectConstant& effect = effects[k];
        if (effect.groupConstantIndex >= groupCount)
            return Fail(error, "The mixer's effect %u has no group", static_cast<unsigned>(k));
        if (!IndexOrNone(effect.sendTargetEffectIndex, effects.size()) || !IndexOrNone(effect.prevEffectIndex, effects.size()))
            return Fail(error, "The mixer's effect %u refers to an effect past %u", static_cast<unsigned>(k), static_cast<unsigned>(effects.size()));
        if (!IndexOrNone(effect.wetMixLevelIndex, valueCount))
            return Fail(error, "The mixer's effect %u refers to a value past %u", static_cast<unsigned>(k), static_cast<unsigned>(valueCount));
        for (uint32_t index : effect.parameterIndices)
            if (index >= valueCount)
                return Fail(error, "The mixer's effect %u refers to a value past %u", static_cast<unsigned>(k), static_cast<unsigned>(valueCount));
        // IsSideChainTarget in the runtime hands out the buffers, so a new kind of target must be
        // added in both places. For plug-in effects the count depends on the adapters registered
        // at the time of the call; an unknown plug-in adds nothing and is no error here.
        if (effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive)
            ++sideChainTargets;
        else if (effect.type == 0 || effect.type >= kMixerEffectPluginBase)
        {
            // A plug-in effect is a side-chain target when its definition says so.
            const std::string name = GetPluginEffectName(effect.type);
            int count = 0;
            AudioPluginEffect** adapters = GetAudioPluginEffects(count);
            for (int i = 0; i < count; ++i)
                if (adapters[i] != nullptr && name == adapters[i]->GetDefinition().name &&
                    (adapters[i]->GetDefinition().flags & kAudioEffectDefinitionFlagSideChainTarget) != 0)
                {
                    ++sideChainTargets;
                    // One effect needs one buffer, even if two adapters share its name.
                    break;
                }
        }
    }
    // Each buffer belongs to one side-chain target: more than there are effects is no
    // description of a mixer, and would size an allocation from the stored count alone.
    if (numSideChainBuffers > effects.size())
        return Fail(error, "The mixer has %u side-chain buffers for %u effects", numSideChainBuffers, static_cast<unsigned>(effects.size()));
    // Too few buffers would leave a target without one in Create. Spare ones pass: 3 buffers for 2
    // targets are accepted, 1 for 2 is not.
    if (numSideChainBuffers < sideChainTargets)
        return Fail(error, "The mixer has %u side-chain buffers for %u side-chain targets", numSideChainBuffers, sideChainTargets);
    for (size_t s = 0; s < snapshots.size(); ++s)
    {
        const SnapshotConstant& snapshot = snapshots[s];
        if (snapshot.values.size() < valueCount)
            return Fail(error, "The mixer's snapshot %u holds fewer values than snapshot 0", static_cast<unsigned>(s));
        // Entry t of one list belongs to entry t of the other. The type numbers need no check,
        // because TransitionCurve answers an unknown one with the end value.
        if (snapshot.transitionTypes.size() != snapshot.transitionIndices.size())
            return Fail(error, "The mixer's snapshot %u has unpaired transitions", static_cast<unsigned>(s));
        for (uint32_t index : snapshot.transitionIndices)
            if (index >= valueCount)
                return Fail(error, "The mixer's snapshot %u refers to a value past %u", static_cast<unsigned>(s), static_cast<unsigned>(valueCount));
    }
    for (uint32_t index : exposedParameterIndices)
        if (index >= valueCount)
            return Fail(error, "The mixer exposes a value past %u", static_cast<unsigned>(valueCount));
    return true;
}
