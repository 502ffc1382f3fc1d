#pragma once
// The flattened description of one mixer that its runtime is built from: the groups (group
// 0 is the master) and their tree, the effects of every group, the snapshots with one
// value per automatable parameter (value indices number group volumes and pitches,
// effect wet levels and effect parameters; volumes and wet levels are decibels), the
// name buffers (zero-terminated names, one after the other) and the exposed parameters.
// Names are compared by their CRC-32.
//
// Stored form ("AudioMixerConstant"): "groups" (vector of "GroupConstant":
// parentConstantIndex int, volumeIndex, pitchIndex unsigned int, mute, solo,
// bypassEffects bool, align), "groupGUIDs" (vector of GUID), "effects" (vector of
// "EffectConstant": type int, groupConstantIndex, sendTargetEffectIndex,
// wetMixLevelIndex, prevEffectIndex unsigned int, bypass bool, align, parameterIndices
// vector of unsigned int), "effectGUIDs", "numSideChainBuffers" (unsigned int),
// "snapshots" (vector of "SnapshotConstant": nameHash unsigned int, values vector of
// float, transitionTypes and transitionIndices vectors of unsigned int),
// "snapshotGUIDs", the three name buffers (vectors of char, each aligned after), then
// "exposedParameterNames" and "exposedParameterIndices" (vectors of unsigned int).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/GUID.h"

inline constexpr uint32_t kMixerNoIndex = 0xFFFFFFFFu;

struct GroupConstant
{
    int32_t parentConstantIndex = -1;
    uint32_t volumeIndex = 0;
    uint32_t pitchIndex = 0;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;
};

enum MixerEffectType : int32_t
{
    kMixerEffectDuckVolume = -5,
    kMixerEffectReceive = -4,
    kMixerEffectSend = -3,
    kMixerEffectEmbeddedFader = -2,
    kMixerEffectPassThrough = -1,
    kMixerEffectPluginBase = 1000,
};

struct EffectConstant
{
    int32_t type = -1;
    uint32_t groupConstantIndex = kMixerNoIndex;
    uint32_t sendTargetEffectIndex = kMixerNoIndex;
    uint32_t wetMixLevelIndex = kMixerNoIndex;
    uint32_t prevEffectIndex = kMixerNoIndex;
    bool bypass = false;
    std::vector<uint32_t> parameterIndices;
};

struct SnapshotConstant
{
    uint32_t nameHash = 0;
    std::vector<float> values;
    // Not stored: every loaded snapshot blends linearly where no type is listed.
    uint32_t defaultTransitionType = 0;
    std::vector<uint32_t> transitionTypes;
    std::vector<uint32_t> transitionIndices;
};

struct AudioMixerConstant
{
    std::vector<GroupConstant> groups;
    std::vector<GUID> groupGUIDs;
    std::vector<EffectConstant> effects;
    std::vector<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    std::vector<SnapshotConstant> snapshots;
    std::vector<GUID> snapshotGUIDs;
    std::vector<char> groupNameBuffer;
    std::vector<char> snapshotNameBuffer;
    std::vector<char> pluginEffectNameBuffer;
    std::vector<uint32_t> exposedParameterNames;
    std::vector<uint32_t> exposedParameterIndices;

    template<typename Fields>
    void Transfer(Fields& fields);

    // The index-th name of a buffer; empty past its end.
    static std::string NameAt(const std::vector<char>& buffer, uint32_t index);
    std::string GetGroupName(uint32_t group) const { return NameAt(groupNameBuffer, group); }
    std::string GetPluginEffectName(int32_t type) const;

    // Whether the runtime can be built on it: a master group and a tree that reaches it,
    // every index in range, snapshot value and side-chain counts that suffice. On false
    // the first broken rule is in error.
    bool Validate(std::string& error) const;
};

// The name hash of the constant: CRC-32 of the bytes, without the terminator.
uint32_t MixerNameHash(const char* name);
