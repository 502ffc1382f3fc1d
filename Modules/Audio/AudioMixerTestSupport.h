/*
 * Builds the same valid mixer constant on every call, small enough that a test can trace its
 * values by hand. The enums name the value and effect indices the builder uses, so a test can
 * change or break one field of its own copy and know which one it hit. The builder fills parallel
 * lists, objects beside GUIDs and names, in one order, and that order ties index, GUID and name
 * together.
 */
#pragma once
// Test support of the mixer: a constant built in code. Groups "Master", "Music" (a
// ducker keyed by the send of "SFX") and "SFX"; two snapshots, "Snapshot" (everything at
// 0 dB) and "Quiet" (music and the send at -80 dB); one exposed parameter,
// "MusicVolume". Value indices: 0/1 master volume and pitch, 2/3 music, 4/5 sfx, 6-12
// the ducker's parameters, 13 the send's wet level, 14 the receive's wet level.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Modules/Audio/AudioMixerConstant.h"

// The terminating zero is copied too, since it separates the names: "Master", "Music" and "SFX"
// take 7 + 6 + 4 = 17 bytes.
inline void AppendMixerName(std::vector<char>& buffer, const char* name)
{
    buffer.insert(buffer.end(), name, name + std::strlen(name) + 1);
}

enum TestMixerValue : uint32_t
{
    kTestMasterVolume = 0,
    kTestMasterPitch = 1,
    kTestMusicVolume = 2,
    kTestMusicPitch = 3,
    kTestSfxVolume = 4,
    kTestSfxPitch = 5,
    kTestDuckParameters = 6,
    kTestSendLevel = 13,
    kTestReceiveLevel = 14,
    kTestValueCount = 15,
};

enum TestMixerEffect : uint32_t
{
    kTestDuckEffect = 0,
    kTestSendEffect = 1,
    kTestReceiveEffect = 2,
};

inline std::unique_ptr<AudioMixerConstant> MakeTestMixerConstant()
{
    auto constant = std::make_unique<AudioMixerConstant>();
    const char* groupNames[] = {"Master", "Music", "SFX"};
    for (uint32_t g = 0; g < 3; ++g)
    {
        GroupConstant group;
        group.parentConstantIndex = g == 0 ? -1 : 0;
        // Has to agree with TestMixerValue: group 2 gets volume 4 and pitch 5, which are
        // kTestSfxVolume and kTestSfxPitch.
        group.volumeIndex = 2 * g;
        group.pitchIndex = 2 * g + 1;
        constant->groups.push_back(group);
        constant->groupGUIDs.push_back(GUID(g + 1, 0x10, 0x20, 0x30));
        AppendMixerName(constant->groupNameBuffer, groupNames[g]);
    }
    EffectConstant duck;
    duck.type = kMixerEffectDuckVolume;
    duck.groupConstantIndex = 1;
    for (uint32_t p = 0; p < 7; ++p)
        duck.parameterIndices.push_back(kTestDuckParameters + p);
    EffectConstant send;
    send.type = kMixerEffectSend;
    send.groupConstantIndex = 2;
    // An index into the effects, not the groups, so the ducker has to stay the first effect in the
    // list below.
    send.sendTargetEffectIndex = kTestDuckEffect;
    send.wetMixLevelIndex = kTestSendLevel;
    EffectConstant receive;
    receive.type = kMixerEffectReceive;
    receive.groupConstantIndex = 0;
    receive.wetMixLevelIndex = kTestReceiveLevel;
    constant->effects = {duck, send, receive};
    for (uint32_t k = 0; k < 3; ++k)
        constant->effectGUIDs.push_back(GUID(0x100 + k, 1, 2, 3));
    constant->numSideChainBuffers = 2;

    const float duckDefaults[] = {-10, 2, 0.1f, 0.3f, 0, 10, 1};
    const char* snapshotNames[] = {"Snapshot", "Quiet"};
    for (int s = 0; s < 2; ++s)
    {
        SnapshotConstant snapshot;
        snapshot.nameHash = MixerNameHash(snapshotNames[s]);
        // Zero already means 0 dB for the levels, so after this the pitches, which rest at 1, and
        // the ducker's values still have to be set.
        snapshot.values.assign(kTestValueCount, 0.0f);
        snapshot.values[kTestMasterPitch] = snapshot.values[kTestMusicPitch] = snapshot.values[kTestSfxPitch] = 1.0f;
        for (uint32_t p = 0; p < 7; ++p)
            snapshot.values[kTestDuckParameters + p] = duckDefaults[p];
        if (s == 1)
            snapshot.values[kTestMusicVolume] = snapshot.values[kTestSendLevel] = -80.0f;
        constant->snapshots.push_back(snapshot);
        constant->snapshotGUIDs.push_back(GUID(0x200 + static_cast<uint32_t>(s), 0, 0, 0));
        AppendMixerName(constant->snapshotNameBuffer, snapshotNames[s]);
    }
    // The hash and the value index at the same position of these two lists form one exposed
    // parameter.
    constant->exposedParameterNames.push_back(MixerNameHash("MusicVolume"));
    constant->exposedParameterIndices.push_back(kTestMusicVolume);
    return constant;
}
