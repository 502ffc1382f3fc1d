/*
 * Exercises the audio manager against a sound kit whose calls can be made to fail on request, from
 * field clamping and serialization to start-up, fallbacks and error logging. Passing true to
 * CreateManager yields a manager that has already tried to start FMOD, while passing false lets a
 * test set fields first and start through OnLoaded or InitFMOD, or not start at all. Failures are
 * queued with SoundKit::FailCall before the start, and a LogCapture opened beforehand holds the
 * messages to compare. Tests that start several managers in a loop reset the hooks and destroy the
 * manager in each round.
 */
#include "Modules/Audio/AudioManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Platform/SoundKit/SoundKitHooks.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Adds nothing to AudioTest; the derived type gives these tests a suite name of their own while
// they share its helpers.
class AudioManagerTest : public AudioTest
{
};

TEST_F(AudioManagerTest, DefaultsAndClamps)
{
    // Defaults and clamping concern plain fields, so the sound system is not started here.
    AudioManager& manager = CreateManager(false);
    EXPECT_EQ(512, manager.m_VirtualVoiceCount);
    EXPECT_EQ(32, manager.m_RealVoiceCount);
    EXPECT_EQ(2, manager.m_DefaultSpeakerMode);
    EXPECT_TRUE(manager.m_VirtualizeEffects);
    struct Case
    {
        // A pointer to member lets one loop drive different integer fields through the same steps.
        int32_t AudioManager::*field;
        int32_t stored;
        int32_t clamped;
    };
    // The rows probe values outside a field's range on either side: a virtual voice count of 0
    // rises to 1 and 5000 drops to 4095, while a sample rate of -5 becomes 0, which is itself a
    // legal value.
    const Case cases[] = {
        {&AudioManager::m_VirtualVoiceCount, 0, 1},         {&AudioManager::m_VirtualVoiceCount, 5000, 4095},
        {&AudioManager::m_RealVoiceCount, 0, 1},            {&AudioManager::m_RealVoiceCount, 300, 255},
        {&AudioManager::m_DefaultSpeakerMode, 0, 1},        {&AudioManager::m_DefaultSpeakerMode, 9, 7},
        {&AudioManager::m_SampleRate, -5, 0},               {&AudioManager::m_SampleRate, 200000, 96000},
        {&AudioManager::m_DSPBufferSize, 9000, 8192},       {&AudioManager::m_RequestedDSPBufferSize, -1, 0},
    };
    for (const Case& c : cases)
    {
        // Starting from defaults in each round keeps the previous row's value from influencing
        // this one.
        manager.ResetToDefaults();
        manager.*c.field = c.stored;
        manager.CheckConsistency();
        EXPECT_EQ(c.clamped, manager.*c.field) << c.stored;
    }
    // The three floats are independent of one another, so a single consistency pass can check them
    // together: 1.5 is cut to 1, -1 is raised to 0 and 11 is cut to 10.
    manager.m_Volume = 1.5f;
    manager.m_DopplerFactor = -1.0f;
    manager.m_RolloffScale = 11.0f;
    manager.CheckConsistency();
    EXPECT_EQ(1.0f, manager.m_Volume);
    EXPECT_EQ(0.0f, manager.m_DopplerFactor);
    EXPECT_EQ(10.0f, manager.m_RolloffScale);
}

TEST_F(AudioManagerTest, StreamRoundTripAndVersionOneBufferSize)
{
    AudioManager& manager = CreateManager(false);
    manager.m_Volume = 0.5f;
    // A seven-letter name makes the string end off a four-byte boundary, so the size check below
    // also covers the padding.
    manager.m_SpatializerPlugin = "Spatial";
    manager.m_DisableAudio = true;
    manager.m_RequestedDSPBufferSize = 256;
    StreamWriteTransfer writer;
    manager.WriteToStream(writer);
    // 8 numbers, "Spatial" (4 + 7, padded to 12), "" (4), two bools padded to 4, one int.
    EXPECT_EQ(32u + 12u + 4u + 4u + 4u, writer.GetData().size());

    // Reading into a second object proves that the values come from the stream and not from fields
    // that were already set.
    AudioManager* copy = NewObject<AudioManager>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_EQ(0.5f, copy->m_Volume);
    EXPECT_EQ("Spatial", std::string(copy->m_SpatializerPlugin.c_str()));
    EXPECT_TRUE(copy->m_DisableAudio);
    EXPECT_EQ(256, copy->m_RequestedDSPBufferSize);
    Object::DestroyPersistentAware(copy);

    // Version 1 data: the requested length is the stored buffer length.
    TypeTree tree;
    {
        // The inner scope ends the builder's life before the tree is used for reading.
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "AudioManager", nullptr, 0);
        build.SetVersion(1);
        build.TransferBasic("m_DSPBufferSize", "int", nullptr, 4);
        build.EndField();
    }
    dynamic_array<uint8_t> bytes;
    // Four bytes match the single int field the tree declares; a different length would not
    // describe the same data.
    bytes.resize_uninitialized(4);
    const int32_t stored = 512;
    std::memcpy(bytes.data(), &stored, 4);
    // The field still holds 256 from the first half, so it is cleared to make sure that the 512
    // expected below was produced by this read.
    manager.m_RequestedDSPBufferSize = 0;
    EXPECT_TRUE(ReadObjectChecked(manager, tree, bytes));
    EXPECT_EQ(512, manager.m_RequestedDSPBufferSize);
}

TEST_F(AudioManagerTest, StartUpBuildsTheGroupTreeAndTheMasterDSP)
{
    AudioManager& manager = CreateManager(true);
    ASSERT_NE(nullptr, manager.GetFMODSystem());
    FMOD::ChannelGroup* master = manager.GetMasterChannelGroup();
    ASSERT_NE(nullptr, master);
    struct Expected
    {
        FMOD::ChannelGroup* group;
        const char* name;
        FMOD::ChannelGroup* parent;
    };
    // Two branches hang off the master group, and in both the volume-carrying group is the child
    // of the one that ignores volume. A volume set on the child therefore leaves sounds played
    // directly in its parent alone.
    const Expected expected[] = {
        {manager.GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", master},
        {manager.GetChannelGroup_FX_UseVolume(), "FX_UseVol", manager.GetChannelGroup_FX_IgnoreVolume()},
        {manager.GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", master},
        {manager.GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", manager.GetChannelGroup_NoFX_IgnoreVolume()},
    };
    for (const Expected& e : expected)
    {
        // This check must abort the test, because the group is dereferenced right after it.
        ASSERT_NE(nullptr, e.group);
        char name[32];
        e.group->getName(name, sizeof(name));
        EXPECT_STREQ(e.name, name);
        FMOD::ChannelGroup* parent = nullptr;
        e.group->getParentGroup(&parent);
        EXPECT_EQ(e.parent, parent) << e.name;
    }
    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    // The master DSP has to sit at the head of the master group, where the whole mix passes
    // through it.
    EXPECT_EQ(manager.GetMasterDSP(), head);
    char name[32];
    head->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ("MasterDSP", name);
    EXPECT_EQ(48000u, manager.GetDSPClockRecord().sampleRate.load());
    EXPECT_EQ(1024, manager.m_DSPBufferSize);

    // The master DSP counts what the kit mixes, and the volume groups carry the volume.
    manager.m_Volume = 0.25f;
    // Loading again on a running manager pushes the changed volume into the groups. 0.25 is exact
    // in binary floating point, so plain equality is enough.
    manager.OnLoaded(0);
    float volume = 0;
    manager.GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(0.25f, volume);
    manager.GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(0.25f, volume);
    // The clock is compared as a difference because its starting value is not fixed by the test.
    // Pumping 4096 samples, four buffers of 1024, must move it by exactly 4096.
    uint64_t before = manager.GetDSPClockRecord().dspClock.load();
    manager.GetFMODSystem()->Pump(4096);
    EXPECT_EQ(before + 4096, manager.GetDSPClockRecord().dspClock.load());
    EXPECT_EQ(manager.GetDSPClock(), manager.GetDSPClockRecord().dspClock.load());
}

TEST_F(AudioManagerTest, OutputFallbackChain)
{
    struct Case
    {
        const char* name;
        int initFailures;       // System::init refusals before one succeeds (-1: all)
        bool emulated;
        bool disabled;
    };
    // The number of refusals picks the step that succeeds: with 0 the first attempt works, with 1
    // the second, with 2 the third, which is the silent emulated output. With -1 nothing succeeds,
    // so audio is disabled and no system remains.
    const Case cases[] = {
        {"first output works", 0, false, false},
        {"driver rate works", 1, false, false},
        {"no-sound output", 2, true, false},
        {"nothing works", -1, false, true},
    };
    for (const Case& c : cases)
    {
        // Clears a failure count left from the previous row; the -1 row in particular would
        // otherwise refuse for good.
        SoundKit::ResetHooks();
        if (c.initFailures != 0)
            SoundKit::FailCall("System::init", FMOD::ERR_OUTPUT_INIT, c.initFailures);
        LogCapture log;
        AudioManager& manager = CreateManager(true);
        EXPECT_EQ(c.emulated, manager.m_EmulatedOutput) << c.name;
        EXPECT_EQ(c.disabled, manager.m_DisableAudio) << c.name;
        EXPECT_EQ(c.disabled, manager.GetFMODSystem() == nullptr) << c.name;
        // Both sides are reduced to 0 or 1, so the row checks whether the message appeared, not
        // how many attempts logged it.
        EXPECT_EQ(c.initFailures == 0 ? 0 : 1, log.Count("FMOD failed to initialize the output device.") > 0 ? 1 : 0) << c.name;
        EXPECT_EQ(c.disabled, log.Contains("Unable to initalize any audio device (even FMOD nosound device), please check your audio drivers "
                                           "and/or hardware for malfunction"))
            << c.name;
        EXPECT_EQ(c.emulated, log.ConsoleText().find("running on emulated software output with no sound") != std::string::npos) << c.name;
        DestroyManager();
    }
}

TEST_F(AudioManagerTest, SampleRateFallbackWarnings)
{
    struct Case
    {
        int sampleRate;
        int formatFailures;
        std::vector<std::string> warnings;
    };
    // One refusal moves 44100 to the software fallback of 48000 with one warning. Two refusals
    // also use up that fallback, so the driver's rate is taken and two further warnings follow. A
    // rate of 0 asks for nothing special and stays silent.
    const Case cases[] = {
        {0, 0, {}},
        {44100, 1, {"FMOD failed to set the software format to the custom sample rate 44100, trying software fallback rate 48000"}},
        {44100,
         2,
         {"FMOD failed to set the software format to the custom sample rate 44100, trying software fallback rate 48000",
          "FMOD failed to set the software format to the previously acquired software sample rate 48000, trying device driver's system output rate "
          "48000",
          "Forced to initialize FMOD to to the device driver's system output rate 48000, this may impact performance and/or give inconsistent "
          "experiences compared to selected sample rate 44100"}},
    };
    for (const Case& c : cases)
    {
        SoundKit::ResetHooks();
        if (c.formatFailures > 0)
            SoundKit::FailCall("System::setSoftwareFormat", FMOD::ERR_INVALID_PARAM, c.formatFailures);
        LogCapture log;
        AudioManager& manager = CreateManager(false);
        // The rate must be set before OnLoaded, since that call starts the system and chooses the
        // format.
        manager.m_SampleRate = c.sampleRate;
        manager.OnLoaded(0);
        ASSERT_NE(nullptr, manager.GetFMODSystem());
        std::vector<std::string> warnings;
        // Other log types are filtered out, and comparing whole vectors then checks the text, the
        // number and the order of the warnings.
        for (const CapturedLog& record : log.Records())
            if (record.type == kLogTypeWarning)
                warnings.push_back(record.message);
        EXPECT_EQ(c.warnings, warnings) << c.sampleRate << " " << c.formatFailures;
        DestroyManager();
    }
}

TEST_F(AudioManagerTest, FailedCallsUseTheCommonLogForm)
{
    LogCapture log;
    EXPECT_FALSE(CheckFMODCall(FMOD::ERR_CHANNEL_ALLOC, "Sound.cpp", 12, "system->playSound()"));
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ(std::string("Sound.cpp(12) : Error executing system->playSound() (") + FMOD::ResultText(FMOD::ERR_CHANNEL_ALLOC) + ")",
              log.Records()[0].message);
    EXPECT_EQ(kLogTypeError, log.Records()[0].type);
    // A successful result returns true and adds no record, so the count below stays at 1.
    EXPECT_TRUE(CheckFMODCall(FMOD::OK, "Sound.cpp", 13, "ok()"));
    EXPECT_EQ(1u, log.Records().size());
}

TEST_F(AudioManagerTest, DebugLevelAndFailedSteps)
{
    {
        LogCapture log;
        CreateManager(true);
        EXPECT_EQ(0, log.CountOfType(kLogTypeError));
        unsigned level = 0;
        FMOD::Debug_GetLevel(&level);
        EXPECT_EQ(0x09000000u, level);
    }
    // The first half proves that an undisturbed start logs no errors; its manager goes away before
    // failures are queued for the second half.
    DestroyManager();
    SoundKit::FailCall("Debug_GetLevel", FMOD::ERR_UNSUPPORTED);
    SoundKit::FailCall("System::createChannelGroup", FMOD::ERR_MEMORY);
    LogCapture log;
    AudioManager& manager = CreateManager(false);
    // The two queued failures differ in weight: a missing debug level is reported and start-up
    // goes on, as the channel group message shows, while failing to create a group makes InitFMOD
    // return false and leaves its result as the last error code.
    EXPECT_FALSE(manager.InitFMOD(0));
    EXPECT_TRUE(log.Contains("This version of FMOD does not support debug output. Please rebuild Nuvro with the Debug (-D postfixed) version of "
                             "the FMOD libraries, or turn off the FMOD logging switches."));
    EXPECT_TRUE(log.Contains(std::string("FMOD failed to setup channel groups ... : \"") + FMOD::ResultText(FMOD::ERR_MEMORY) + "\" (43)"));
    EXPECT_EQ(FMOD::ERR_MEMORY, manager.GetLastErrorCode());
    EXPECT_EQ(nullptr, manager.GetChannelGroup_FX_IgnoreVolume());
}

TEST(AudioMemoryLabels, KitMemoryTypesMapToLabels)
{
    struct Case
    {
        unsigned type;
        MemLabelId label;
    };
    // A single low bit selects a specific label, with 1 and 2 sharing one. Combinations such as 3
    // (1 and 2) or 5 (1 and 4) fall back to the general label, as does 0. The high bit in 0x10004
    // is ignored, so that value is treated like 4.
    const Case cases[] = {{1, kMemFMODStream}, {2, kMemFMODStream}, {4, kMemFMODSample}, {8, kMemFMODExtraDSP},
                          {3, kMemFMOD},       {5, kMemFMOD},       {0, kMemFMOD},       {0x10004, kMemFMODSample}};
    for (const Case& c : cases)
        EXPECT_EQ(c.label.identifier, GetFMODMemoryLabel(c.type).identifier) << c.type;
}
} // namespace
