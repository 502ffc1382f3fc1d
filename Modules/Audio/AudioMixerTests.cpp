/*
 * Exercises the mixer from its stored constant up to the sound that leaves the kit. The first
 * tests need no audio system: they check the name hash, the stored form, the validation and the
 * transition curves on plain constants. The others run on a fixture that builds mixers with their
 * group and snapshot objects, lets EnsureRuntime create the kit side, then moves time on with
 * Update or renders samples with Pump. Log captures are mostly opened after the set-up, so that
 * their counts cover just the calls under test.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "Modules/Audio/AudioMixer.h"
#include "Modules/Audio/AudioMixerTestSupport.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/RenderingPlugins.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/SerializedFile.h"

namespace
{
// Both counters are static and keep their values from one test to the next, so a test that
// compares the call count has to reset it before it builds its mixer.
int s_CounterParameterCalls = 0;
uint32_t s_CounterLastFlags = 0;
// The flags are recorded here and not while processing, so a change of the muted flag is seen at
// the next parameter that gets sent.
int CountParameter(AudioEffectState* state, int, float)
{
    s_CounterLastFlags = state->flags;
    ++s_CounterParameterCalls;
    return 0;
}
// The length counts frames, so the number of floats is length times channels: 1024 frames of two
// channels copy 2048 floats.
int PassThrough(AudioEffectState*, float* in, float* out, unsigned length, int channels, int)
{
    std::memcpy(out, in, static_cast<size_t>(length) * channels * sizeof(float));
    return 0;
}

AudioEffectDefinition CounterDefinition()
{
    // Static because the returned definition keeps a pointer to it; a local would be gone by the
    // time the kit side reads the parameter.
    static AudioEffectParameterDefinition parameter{};
    std::strcpy(parameter.name, "Level");
    parameter.min = -100;
    parameter.max = 100;
    // The empty braces set the callbacks that are not assigned below to null.
    AudioEffectDefinition definition{};
    definition.structsize = sizeof(AudioEffectDefinition);
    definition.paramstructsize = sizeof(AudioEffectParameterDefinition);
    std::strcpy(definition.name, "Counter");
    definition.numparameters = 1;
    definition.paramdefs = &parameter;
    definition.process = &PassThrough;
    definition.setfloatparameter = &CountParameter;
    return definition;
}

// An independent reference for the hash. The stored names are compared by hash, so a different
// polynomial or start value in MixerNameHash would make lookups in existing data miss.
uint32_t ZlibHash(const char* text)
{
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(std::strlen(text))));
}

TEST(MixerConstant, NameHashesAreTheStandardCRC32)
{
    for (const char* name : {"", "Snapshot", "MusicVolume", "Master group with a longer name"})
        EXPECT_EQ(ZlibHash(name), MixerNameHash(name)) << name;
}

// Writes one constant to a stream and reads the same bytes into the other. The caller passes the
// object to read into, so it can fill that object beforehand and see whether reading replaces old
// contents.
template<typename Write, typename Read>
void RoundTrip(AudioMixerConstant& written, AudioMixerConstant& read, Write&&, Read&&)
{
    StreamWriteTransfer writer;
    StreamWriteFields writeFields(writer);
    written.Transfer(writeFields);
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    StreamReadFields readFields(reader);
    read.Transfer(readFields);
    EXPECT_FALSE(reader.HasFailed());
}

TEST(MixerConstant, WritingThenReadingReproducesEveryField)
{
    // The changes below move fields away from their defaults; a field that was skipped by the
    // transfer would otherwise compare equal by accident.
    std::unique_ptr<AudioMixerConstant> written = MakeTestMixerConstant();
    written->snapshots[1].transitionTypes = {3};
    written->snapshots[1].transitionIndices = {kTestMusicVolume};
    written->snapshots[1].defaultTransitionType = 4;
    written->effects[kTestSendEffect].bypass = true;
    written->groups[2].solo = true;
    AudioMixerConstant read;
    RoundTrip(*written, read, 0, 0);
    ASSERT_EQ(3u, read.groups.size());
    EXPECT_EQ(-1, read.groups[0].parentConstantIndex);
    EXPECT_EQ(4u, read.groups[2].volumeIndex);
    EXPECT_TRUE(read.groups[2].solo);
    EXPECT_EQ(written->groupGUIDs[1], read.groupGUIDs[1]);
    ASSERT_EQ(3u, read.effects.size());
    EXPECT_EQ(kMixerEffectSend, read.effects[1].type);
    EXPECT_EQ(kTestDuckEffect, read.effects[1].sendTargetEffectIndex);
    EXPECT_TRUE(read.effects[1].bypass);
    EXPECT_EQ(written->effects[0].parameterIndices, read.effects[0].parameterIndices);
    EXPECT_EQ(written->effectGUIDs[2], read.effectGUIDs[2]);
    EXPECT_EQ(2u, read.numSideChainBuffers);
    ASSERT_EQ(2u, read.snapshots.size());
    EXPECT_EQ(written->snapshots[1].values, read.snapshots[1].values);
    EXPECT_EQ(written->snapshots[1].nameHash, read.snapshots[1].nameHash);
    EXPECT_EQ(std::vector<uint32_t>{3}, read.snapshots[1].transitionTypes);
    EXPECT_EQ(0u, read.snapshots[1].defaultTransitionType) << "not stored: linear after reading";
    EXPECT_EQ(written->groupNameBuffer, read.groupNameBuffer);
    EXPECT_EQ(written->snapshotNameBuffer, read.snapshotNameBuffer);
    EXPECT_TRUE(read.pluginEffectNameBuffer.empty());
    EXPECT_EQ(written->exposedParameterNames, read.exposedParameterNames);
    EXPECT_EQ(written->exposedParameterIndices, read.exposedParameterIndices);
    // Index 2 has to step over two terminating zeros to find its name, and index 3, one past the
    // last group, gives an empty name instead of reading beyond the buffer.
    EXPECT_EQ("SFX", read.GetGroupName(2));
    EXPECT_EQ("", read.GetGroupName(3));

    // An empty constant writes counts of zero and reads back empty.
    AudioMixerConstant empty, emptyRead;
    // Filled beforehand so that a count of zero has something to remove: reading has to clear the
    // two groups, not just add nothing.
    emptyRead.groups.resize(2);
    RoundTrip(empty, emptyRead, 0, 0);
    EXPECT_TRUE(emptyRead.groups.empty() && emptyRead.groupGUIDs.empty() && emptyRead.groupNameBuffer.empty());
}

TEST(MixerConstant, ABrokenConstantIsRefused)
{
    struct Case
    {
        const char* name;
        void (*breakIt)(AudioMixerConstant&);
    };
    // Each entry makes one break. The two that empty a list clear its GUIDs as well, so a mismatch
    // between the counts is not what gets them refused.
    const Case cases[] = {
        {"no groups", [](AudioMixerConstant& c) { c.groups.clear(), c.groupGUIDs.clear(); }},
        {"no snapshots", [](AudioMixerConstant& c) { c.snapshots.clear(), c.snapshotGUIDs.clear(); }},
        {"group 0 has a parent", [](AudioMixerConstant& c) { c.groups[0].parentConstantIndex = 1; }},
        {"a parent past the groups", [](AudioMixerConstant& c) { c.groups[2].parentConstantIndex = 7; }},
        {"a parent chain that loops", [](AudioMixerConstant& c) { c.groups[1].parentConstantIndex = 2, c.groups[2].parentConstantIndex = 1; }},
        {"a volume past the values", [](AudioMixerConstant& c) { c.groups[1].volumeIndex = kTestValueCount; }},
        {"an effect without a group", [](AudioMixerConstant& c) { c.effects[0].groupConstantIndex = 3; }},
        {"a send target past the effects", [](AudioMixerConstant& c) { c.effects[1].sendTargetEffectIndex = 3; }},
        {"a wet level past the values", [](AudioMixerConstant& c) { c.effects[1].wetMixLevelIndex = 99; }},
        {"a parameter past the values", [](AudioMixerConstant& c) { c.effects[0].parameterIndices[6] = 99; }},
        {"a snapshot shorter than snapshot 0", [](AudioMixerConstant& c) { c.snapshots[1].values.pop_back(); }},
        {"a transition past the values", [](AudioMixerConstant& c) { c.snapshots[0].transitionTypes = {0}, c.snapshots[0].transitionIndices = {99}; }},
        {"an exposed value past the values", [](AudioMixerConstant& c) { c.exposedParameterIndices[0] = 99; }},
        {"too few side-chain buffers", [](AudioMixerConstant& c) { c.numSideChainBuffers = 1; }},
        {"more side-chain buffers than effects", [](AudioMixerConstant& c) { c.numSideChainBuffers = 0x5a000; }},
        {"GUIDs that do not match the groups", [](AudioMixerConstant& c) { c.groupGUIDs.pop_back(); }},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<AudioMixerConstant> constant = MakeTestMixerConstant();
        // Declared inside the loop, so that a message left by an earlier case can't satisfy the
        // check for a reason at the end.
        std::string error;
        // Proves that the untouched constant passes, so the refusal that follows comes from the
        // break alone.
        ASSERT_TRUE(constant->Validate(error)) << error;
        c.breakIt(*constant);
        EXPECT_FALSE(constant->Validate(error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(MixerRuntimeCurves, EachTransitionTypeAtHalfWay)
{
    struct Case
    {
        uint32_t type;
        float expected;
    };
    // Running from 0 to 1 makes the result the shape of the curve itself: at weight 0.5 type 2
    // gives 0.5 * 0.5 = 0.25 and type 3 gives about 0.707. An unknown type such as 99 yields the
    // end value.
    const Case cases[] = {{0, 0.5f}, {1, 0.5f}, {2, 0.25f}, {3, std::sqrt(0.5f)}, {4, 1}, {5, 0}, {6, 1}, {99, 1}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, AudioMixerRuntime::TransitionCurve(c.type, 0, 1, 0.5f)) << c.type;
    // The two switches differ in where they jump. Type 4 holds the start at weight 0 and has
    // already reached the end at 0.5; type 5 still holds the start at 0.5 and jumps at 1.
    EXPECT_EQ(0.0f, AudioMixerRuntime::TransitionCurve(4, 0, 1, 0)) << "the start switch waits for any weight";
    EXPECT_EQ(1.0f, AudioMixerRuntime::TransitionCurve(5, 0, 1, 1)) << "the end switch lands at 1";
}

// Owns what the tests create. Mixers are kept apart from groups and snapshots because a test may
// destroy a mixer itself, while the other objects stay until teardown. Mixers from MakeMixer are
// recorded without further work; an object a test makes directly with NewObject has to be added to
// m_Objects.
class AudioMixerTest : public AudioComponentTest
{
protected:
    void RegisterAudioComponentClasses() override
    {
        RegisterAudioClipClasses();
        RegisterAudioSourceClass();
        RegisterAudioMixerClasses();
    }
    void TearDown() override
    {
        // A test may have destroyed the mixer already, so its pointer must not be followed to ask
        // for an ID. The ID saved at creation is looked up instead, and the mixer is destroyed
        // just when that still leads to the same pointer.
        for (size_t i = 0; i < m_Mixers.size(); ++i)
            if (Object::IDToPointer(m_MixerIDs[i]) == m_Mixers[i])
                Object::DestroyPersistentAware(m_Mixers[i]);
        for (Object* object : m_Objects)
            Object::DestroyPersistentAware(object);
        AudioComponentTest::TearDown();
        // The plug-in list outlives a single test, so it is emptied here to keep the "Counter"
        // effect from reaching the next one.
        ClearRenderingPlugins();
    }
    // Makes a mixer with the three groups and two snapshots that match MakeTestMixerConstant. With
    // a null constant the mixer has its objects but can build no runtime, which is how the tests
    // reach the "Mixer is not initialized" paths.
    AudioMixer* MakeMixer(const char* name, std::unique_ptr<AudioMixerConstant> constant)
    {
        AudioMixer* mixer = NewObject<AudioMixer>();
        mixer->SetName(name);
        if (constant != nullptr)
        {
            EXPECT_TRUE(mixer->SetConstant(std::move(constant)));
        }
        for (uint32_t g = 0; g < 3; ++g)
        {
            AudioMixerGroup* group = NewObject<AudioMixerGroup>();
            group->m_AudioMixer = PPtr<Object>(mixer);
            // The same formula as the group GUIDs of the test constant; this match is what lets a
            // group object find its channel group in the runtime.
            group->m_GroupID = GUID(g + 1, 0x10, 0x20, 0x30);
            m_Groups[mixer].push_back(group);
            m_Objects.push_back(group);
        }
        const char* snapshotNames[] = {"Snapshot", "Quiet"};
        for (const char* snapshotName : snapshotNames)
        {
            AudioMixerSnapshot* snapshot = NewObject<AudioMixerSnapshot>();
            snapshot->SetName(snapshotName);
            snapshot->m_AudioMixer = PPtr<Object>(mixer);
            mixer->m_Snapshots.push_back(PPtr<AudioMixerSnapshot>(snapshot));
            m_Objects.push_back(snapshot);
        }
        mixer->m_StartSnapshot = mixer->m_Snapshots[0];
        mixer->m_MasterGroup = PPtr<AudioMixerGroup>(m_Groups[mixer][0]);
        // Comes after the groups, snapshots and start snapshot are in place. It also puts the
        // mixer on the manager's list, so a manager update reaches it.
        mixer->OnLoaded(0);
        m_Mixers.push_back(mixer);
        m_MixerIDs.push_back(mixer->GetInstanceID());
        return mixer;
    }
    AudioMixerGroup* Group(AudioMixer* mixer, int index) { return m_Groups[mixer][static_cast<size_t>(index)]; }
    AudioMixerSnapshot* Snapshot(AudioMixer* mixer, int index) { return mixer->m_Snapshots[static_cast<size_t>(index)].Get(); }
    FMOD::ChannelGroup* ParentOf(FMOD::ChannelGroup* group)
    {
        FMOD::ChannelGroup* parent = nullptr;
        group->getParentGroup(&parent);
        return parent;
    }
    // The caller receives pointers to the list and the definition, so both are static and remain
    // valid after the return. The result is the number of entries in the list.
    static int CounterPluginDefinitions(void*** definitions)
    {
        static AudioEffectDefinition definition = CounterDefinition();
        static void* list[] = {&definition};
        *definitions = list;
        return 1;
    }
    // Empties the list first, so "Counter" is the one plug-in registered. The test calls it before
    // it makes its mixer, because building the runtime creates the effect units.
    void AddCounterPlugin()
    {
        ClearRenderingPlugins();
        RenderingPlugin plugin;
        plugin.getAudioEffectDefinitions = &CounterPluginDefinitions;
        AddRenderingPlugin(plugin);
    }

    std::vector<AudioMixer*> m_Mixers;
    std::vector<int32_t> m_MixerIDs;
    std::vector<Object*> m_Objects;
    std::map<AudioMixer*, std::vector<AudioMixerGroup*>> m_Groups;
};

TEST_F(AudioMixerTest, TheRuntimeBuildsTheGroupTreeUnderTheMutedHoldingGroup)
{
    AudioMixer* mixer = MakeMixer("Main", MakeTestMixerConstant());
    ASSERT_TRUE(mixer->EnsureRuntime());
    AudioMixerRuntime& runtime = *mixer->GetRuntime();
    char name[32] = {};
    runtime.GetChannelGroup(1)->getName(name, sizeof(name));
    EXPECT_STREQ("Music", name);
    // The parent is stored as an index in the constant; here it has become a real kit link, with
    // "SFX" hanging under "Master".
    EXPECT_EQ(runtime.GetChannelGroup(0), ParentOf(runtime.GetChannelGroup(2)));
    bool muted = false;
    runtime.GetMutedHoldingGroup()->getMute(&muted);
    EXPECT_TRUE(muted);
    // Routing moves the master under the manager's "FX_UseVol".
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_UseVolume(), ParentOf(runtime.GetChannelGroup(0)));
    // The constant has no embedded fader, so each of the three groups needs a "VUFader" for its
    // gain stage.
    for (int g = 0; g < 3; ++g)
        EXPECT_NE(nullptr, runtime.GetVUFader(g)) << g;
    EXPECT_NE(nullptr, runtime.GetEffect(kTestSendEffect).unit);
    // A send writes into the buffer its target reads, so the two have to hold the same pointer.
    // The receive has no part in that pair and gets the second buffer.
    EXPECT_EQ(runtime.GetEffect(kTestDuckEffect).sideChainBuffer, runtime.GetEffect(kTestSendEffect).sideChainBuffer);
    EXPECT_NE(runtime.GetEffect(kTestDuckEffect).sideChainBuffer, runtime.GetEffect(kTestReceiveEffect).sideChainBuffer);
    EXPECT_EQ(1.0f, runtime.GetGroupFader(1).targetGain.load()) << "0 dB";
}

TEST_F(AudioMixerTest, SnapshotTransitionsBlendOverTheirTime)
{
    AudioMixer* mixer = MakeMixer("Main", MakeTestMixerConstant());
    ASSERT_TRUE(mixer->EnsureRuntime());
    AudioMixerRuntime& runtime = *mixer->GetRuntime();
    runtime.TransitionToSnapshot(1, 0);
    runtime.Update(0, 0);
    EXPECT_EQ(-80.0f, runtime.GetCurrentValues()[kTestMusicVolume]) << "time 0 lands on the next update";
    EXPECT_EQ(0.0f, runtime.GetGroupFader(1).targetGain.load()) << "-80 dB silences the gain stage exactly";

    // The blend starts from the current -80 dB toward 0 dB. After 0.5 of 2 seconds the weight is
    // 0.5 / 2 = 0.25 and the value -80 + 0.25 * 80 = -60; the next 1.5 seconds bring the weight to
    // 1.
    runtime.TransitionToSnapshot(0, 2.0f);
    runtime.Update(0.5f, 0);
    EXPECT_FLOAT_EQ(0.25f, runtime.GetTransitionWeight());
    EXPECT_FLOAT_EQ(-60.0f, runtime.GetCurrentValues()[kTestMusicVolume]);
    runtime.Update(1.5f, 0);
    EXPECT_EQ(1.0f, runtime.GetTransitionWeight());
    EXPECT_EQ(0.0f, runtime.GetCurrentValues()[kTestMusicVolume]);
    runtime.Update(1.0f, 0);
    EXPECT_EQ(1.0f, runtime.GetTransitionWeight()) << "stays exactly 1";

    // A request for the current target only changes the time.
    runtime.TransitionToSnapshot(0, 5.0f);
    // If the request restarted the blend, the weight would drop back to 0 here.
    EXPECT_EQ(1.0f, runtime.GetTransitionWeight());
}

TEST_F(AudioMixerTest, AnOverrideWinsUntilItIsCleared)
{
    AudioMixer* mixer = MakeMixer("Main", MakeTestMixerConstant());
    // The test makes no EnsureRuntime call of its own; the runtime it reads below comes from these
    // calls on the mixer.
    EXPECT_TRUE(mixer->SetFloat("MusicVolume", -12));
    mixer->SetCurrentSnapshot(Snapshot(mixer, 1));
    mixer->Update(0);
    EXPECT_EQ(-12.0f, mixer->GetRuntime()->GetCurrentValues()[kTestMusicVolume]);
    EXPECT_TRUE(mixer->ClearFloat("MusicVolume"));
    mixer->Update(0);
    // The result is -80 and not 0, since the snapshot change made while the override held was kept
    // and shows as soon as the override goes.
    EXPECT_EQ(-80.0f, mixer->GetRuntime()->GetCurrentValues()[kTestMusicVolume]);

    // Opened after the successful calls, so record 0 belongs to the first unknown name. Both calls
    // return false and warn, and the record carries the mixer's instance ID.
    LogCapture log;
    EXPECT_FALSE(mixer->SetFloat("Missing", 3));
    EXPECT_FALSE(mixer->ClearFloat("Missing"));
    EXPECT_EQ(2, log.Count("Exposed name does not exist: Missing"));
    EXPECT_EQ(kLogTypeWarning, log.Records()[0].type);
    EXPECT_EQ(mixer->GetInstanceID(), log.Records()[0].instanceID);
    mixer->Update(0);
    EXPECT_EQ(-80.0f, mixer->GetRuntime()->GetCurrentValues()[kTestMusicVolume]) << "values kept";
}

TEST_F(AudioMixerTest, OnlyChangedValuesReachTheKit)
{
    AddCounterPlugin();
    std::unique_ptr<AudioMixerConstant> constant = MakeTestMixerConstant();
    EffectConstant counter;
    counter.type = kMixerEffectPluginBase;
    counter.groupConstantIndex = 2;
    // The effect sits on "SFX" but listens to the music volume: a parameter is tied to a value
    // index, not to the group of its effect. This lets the exposed "MusicVolume" drive the
    // counter.
    counter.parameterIndices = {kTestMusicVolume};
    constant->effects.push_back(counter);
    // Kept in step with the effect just added, as the validation compares the lengths of such
    // lists.
    constant->effectGUIDs.push_back(GUID(9, 9, 9, 9));
    AppendMixerName(constant->pluginEffectNameBuffer, "Counter");
    s_CounterParameterCalls = 0;
    AudioMixer* mixer = MakeMixer("Main", std::move(constant));
    ASSERT_TRUE(mixer->EnsureRuntime());
    EXPECT_EQ(1, s_CounterParameterCalls) << "the first update sets every parameter";
    mixer->Update(0.1f);
    mixer->Update(0.1f);
    EXPECT_EQ(1, s_CounterParameterCalls) << "unchanged values are not sent again";
    mixer->SetFloat("MusicVolume", -3);
    mixer->Update(0.1f);
    EXPECT_EQ(2, s_CounterParameterCalls);

    // A muted group's plug-in effects see the muted flag.
    mixer->GetRuntime()->SetGroupMuted(2, true);
    // A new value is needed after the muting. Without it no parameter would be sent, the callback
    // would not run and the recorded flags would be the old ones.
    mixer->SetFloat("MusicVolume", -4);
    mixer->Update(0.1f);
    EXPECT_NE(0u, s_CounterLastFlags & kAudioEffectStateFlagMuted);
    EXPECT_EQ(mixer->GetRuntime()->GetMutedHoldingGroup(), mixer->GetGroupChannelGroup(Group(mixer, 2)->m_GroupID));
}

TEST_F(AudioMixerTest, AnEmbeddedFaderTakesTheGroupsGainStage)
{
    std::unique_ptr<AudioMixerConstant> constant = MakeTestMixerConstant();
    for (uint32_t group : {0u, 2u})
    {
        EffectConstant fader;
        fader.type = kMixerEffectEmbeddedFader;
        fader.groupConstantIndex = group;
        constant->effects.push_back(fader);
        constant->effectGUIDs.push_back(GUID(group, 7, 7, 7));
    }
    AudioMixer* mixer = MakeMixer("Main", std::move(constant));
    ASSERT_TRUE(mixer->EnsureRuntime());
    AudioMixerRuntime& runtime = *mixer->GetRuntime();
    EXPECT_EQ(nullptr, runtime.GetVUFader(2)) << "no VUFader beside an embedded fader";
    EXPECT_NE(nullptr, runtime.GetVUFader(0)) << "but the master keeps its meter";
    // One fader of the pair may hold the gain stage. If both held it the group's volume would be
    // applied twice, and if neither did the volume would have no effect.
    EXPECT_EQ(0u, runtime.GetGroupFader(2).flags & FaderState::kGainStage);
    EXPECT_NE(0u, runtime.GetEmbeddedFader(2).flags & FaderState::kGainStage);
}

TEST_F(AudioMixerTest, ASendWithoutATargetBufferMakesNoUnitAndNoMessage)
{
    std::unique_ptr<AudioMixerConstant> constant = MakeTestMixerConstant();
    // The marker for "no target" passes the validation, unlike an index past the effects, so the
    // constant is accepted and the case is left to the runtime.
    constant->effects[kTestSendEffect].sendTargetEffectIndex = kMixerNoIndex;
    AudioMixer* mixer = MakeMixer("Main", std::move(constant));
    LogCapture log;
    ASSERT_TRUE(mixer->EnsureRuntime());
    EXPECT_EQ(nullptr, mixer->GetRuntime()->GetEffect(kTestSendEffect).unit);
    EXPECT_TRUE(log.Records().empty());
    EXPECT_TRUE(log.ConsoleText().empty());
}

TEST_F(AudioMixerTest, KitFailuresArePrintedToTheConsole)
{
    // Set up before the runtime is built, because that is when effects are added to the channel
    // groups. A failed call is reported but doesn't stop the build: EnsureRuntime still returns
    // true.
    SoundKit::FailCall("ChannelGroup::addDSP", FMOD::ERR_MEMORY, 1);
    AudioMixer* mixer = MakeMixer("Main", MakeTestMixerConstant());
    LogCapture log;
    ASSERT_TRUE(mixer->EnsureRuntime());
    EXPECT_NE(std::string::npos, log.ConsoleText().find("FMOD error in "));
    EXPECT_NE(std::string::npos, log.ConsoleText().find(" code=Not enough memory or resources. (43)\n")) << log.ConsoleText();
}

TEST_F(AudioMixerTest, TheMasterSuspendsOnceNothingPlaysAndTheOutputIsQuiet)
{
    AudioMixer* mixer = MakeMixer("Main", MakeTestMixerConstant());
    ASSERT_TRUE(mixer->EnsureRuntime());
    AudioMixerRuntime& runtime = *mixer->GetRuntime();
    FMOD::DSP* head = nullptr;
    runtime.GetChannelGroup(0)->getDSPHead(&head);
    // Starts as the opposite of the expected answer, so a query that leaves it untouched can't
    // pass.
    bool active = true;
    head->getActive(&active);
    EXPECT_FALSE(active) << "a new mixer with nothing playing suspends at once";

    // Played on "Music", not on the master: a sound in a child group has to count as playing for
    // the whole tree.
    FMOD::Channel* channel = PlayConstantSound(m_Manager->GetFMODSystem(), 0.5f, 4800, runtime.GetChannelGroup(1));
    ASSERT_NE(nullptr, channel);
    mixer->Update(0);
    head->getActive(&active);
    EXPECT_TRUE(active);
    EXPECT_EQ(48000, runtime.GetGroupFader(0).suspendCountdown.load()) << "one second of samples";

    channel->stop();
    // Rendering runs the countdown and Update acts on it. Of 48000 samples 24000 are left here, so
    // the master stays active; the next 48000 use up the rest and the following update suspends
    // it.
    m_Manager->GetFMODSystem()->Pump(24000);
    mixer->Update(0);
    head->getActive(&active);
    EXPECT_TRUE(active) << "the countdown has not run out";
    m_Manager->GetFMODSystem()->Pump(48000);
    mixer->Update(0);
    head->getActive(&active);
    EXPECT_FALSE(active);
    EXPECT_EQ(-1, runtime.GetGroupFader(0).suspendCountdown.load());
}

TEST_F(AudioMixerTest, AMixerListedTwiceIsListedOnce)
{
    AudioMixer* first = MakeMixer("First", nullptr);
    MakeMixer("Second", nullptr);
    // MakeMixer has already called this once. Neither mixer has a constant, so each update logs
    // one message; a second entry for the first mixer would make it three.
    first->OnLoaded(0);
    EXPECT_TRUE(m_Manager->IsMixerListed(*first));
    LogCapture log;
    m_Manager->Update();
    EXPECT_EQ(2, log.Count("Mixer is not initialized")) << "one update per listed mixer";
}

TEST_F(AudioMixerTest, TheStartSnapshotFallsBackToTheFirstStored)
{
    AudioMixer* mixer = MakeMixer("Main", MakeTestMixerConstant());
    // An ID that leads to no object, as when a stored reference has lost its snapshot.
    mixer->m_StartSnapshot = PPtr<AudioMixerSnapshot>(123456);
    mixer->CheckConsistency();
    EXPECT_EQ(mixer->m_Snapshots[0].GetInstanceID(), mixer->m_StartSnapshot.GetInstanceID());
    // With no snapshot left to fall back on, the reference has to become null instead of keeping
    // the dead ID. The snapshot objects themselves stay in m_Objects until teardown.
    mixer->m_Snapshots.clear();
    mixer->m_StartSnapshot = PPtr<AudioMixerSnapshot>(123456);
    mixer->CheckConsistency();
    EXPECT_TRUE(mixer->m_StartSnapshot.IsNull());
}

TEST_F(AudioMixerTest, SoloAndMuteDecideWhichGroupsAreHeard)
{
    struct Case
    {
        const char* name;
        bool muteMusic, soloMusic, muteSfx, soloSfx;
        bool masterMuted, musicMuted, sfxMuted;
    };
    // As soon as a group is soloed, the solo flags decide and the mute flags no longer count: a
    // group that is both soloed and muted is heard. A muted master doesn't silence a soloed child,
    // because muting changes the channel group that sources of that group are given, not the tree.
    const Case cases[] = {
        {"nothing set", false, false, false, false, false, false, false},
        {"a muted group", true, false, false, false, false, true, false},
        {"a soloed group: the others are muted", false, true, false, false, true, false, true},
        {"soloed and muted is heard", true, true, false, false, true, false, true},
        {"two soloed branches", false, true, false, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<AudioMixerConstant> constant = MakeTestMixerConstant();
        constant->groups[1].mute = c.muteMusic;
        constant->groups[1].solo = c.soloMusic;
        constant->groups[2].mute = c.muteSfx;
        constant->groups[2].solo = c.soloSfx;
        AudioMixer* mixer = MakeMixer(c.name, std::move(constant));
        ASSERT_TRUE(mixer->EnsureRuntime());
        EXPECT_EQ(c.masterMuted, mixer->GetRuntime()->IsGroupMuted(0)) << c.name;
        EXPECT_EQ(c.musicMuted, mixer->GetRuntime()->IsGroupMuted(1)) << c.name;
        EXPECT_EQ(c.sfxMuted, mixer->GetRuntime()->IsGroupMuted(2)) << c.name;
    }
}

TEST_F(AudioMixerTest, LookupsReportWhatTheyCannotFind)
{
    AudioMixer* bare = MakeMixer("Bare", nullptr);
    {
        LogCapture log;
        EXPECT_EQ(nullptr, bare->GetGroupChannelGroup(GUID(1, 0x10, 0x20, 0x30)));
        bare->Update(0);
        // One message from the lookup and one from the update.
        EXPECT_EQ(2, log.Count("Mixer is not initialized"));
    }
    AudioMixer* mixer = MakeMixer("Main", MakeTestMixerConstant());
    AudioMixerSnapshot* stray = NewObject<AudioMixerSnapshot>();
    stray->SetName("Elsewhere");
    m_Objects.push_back(stray);
    LogCapture log;
    // An unknown snapshot gives index 0, the first snapshot, and not -1, so the message is the
    // sign of a failed lookup. An unknown group gives null.
    EXPECT_EQ(0, mixer->FindSnapshotIndex(stray));
    EXPECT_EQ(1, log.Count("Snapshot name does not exist: Elsewhere"));
    EXPECT_EQ(1, mixer->FindSnapshotIndex(Snapshot(mixer, 1)));
    EXPECT_EQ(nullptr, mixer->GetGroupChannelGroup(GUID(9, 9, 9, 9)));
}

TEST_F(AudioMixerTest, AnOutputWithoutARuntimeRoutesToTheDefaultGroup)
{
    AudioMixer* bare = MakeMixer("Bare", nullptr);
    AudioMixer* mixer = MakeMixer("Child", MakeTestMixerConstant());
    // Written straight to the field, past SetOutputGroup, as loaded data would be. The target
    // mixer has no constant, so there is no channel group to attach to.
    mixer->m_OutputGroup = PPtr<AudioMixerGroup>(Group(bare, 1));
    LogCapture log;
    ASSERT_TRUE(mixer->EnsureRuntime());
    EXPECT_EQ(1, log.Count("Invalid AudioMixerGroup output for mixer: Child, routing directly to device output."));
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_UseVolume(), ParentOf(mixer->GetRuntime()->GetChannelGroup(0)));
}

TEST_F(AudioMixerTest, MixersChainIntoEachOtherButNeverInACircle)
{
    AudioMixer* parent = MakeMixer("Parent", MakeTestMixerConstant());
    AudioMixer* child = MakeMixer("Child", MakeTestMixerConstant());
    EXPECT_TRUE(child->SetOutputGroup(Group(parent, 2)));
    // Builds the parent's runtime too, since the child's master needs a channel group to hang
    // under; the next line uses that runtime without asking for it.
    ASSERT_TRUE(child->EnsureRuntime());
    EXPECT_EQ(parent->GetRuntime()->GetChannelGroup(2), ParentOf(child->GetRuntime()->GetChannelGroup(0)));
    {
        LogCapture log;
        // The child already leads into the parent, so this would close a circle. It is refused
        // with one error, and the parent's output stays as it was.
        EXPECT_FALSE(parent->SetOutputGroup(Group(child, 1)));
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    }
    EXPECT_TRUE(parent->m_OutputGroup.IsNull());
    // Stored data can still close a circle: the walks stop where they began.
    parent->m_OutputGroup = PPtr<AudioMixerGroup>(Group(child, 1));
    // Parent and child now lead to each other. Reaching the next line is the check: a walk that
    // didn't notice its starting point would not return.
    child->WakeOutputChain();

    // Destroying the parent releases the child's runtime and keeps its constant.
    parent->m_OutputGroup = PPtr<AudioMixerGroup>();
    // The child's master hangs under a channel group of the parent, so the child's runtime can't
    // outlive it. The constant doesn't depend on the parent, and a new runtime can be built from
    // it.
    Object::DestroyPersistentAware(parent);
    EXPECT_EQ(nullptr, child->GetRuntime());
    EXPECT_NE(nullptr, child->GetConstant());
}

TEST_F(AudioMixerTest, WithAudioDisabledNothingLogsAndNoRuntimeIsMade)
{
    AudioMixer* mixer = MakeMixer("Main", MakeTestMixerConstant());
    // Set before a runtime exists. The calls below would otherwise build one or warn about the
    // unknown name; now they have to give up silently.
    m_Manager->m_DisableAudio = true;
    LogCapture log;
    mixer->Update(0);
    EXPECT_FALSE(mixer->SetFloat("Missing", 1));
    EXPECT_EQ(nullptr, mixer->GetGroupChannelGroup(GUID(1, 0x10, 0x20, 0x30)));
    mixer->WakeOutputChain();
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(nullptr, mixer->GetRuntime());
    m_Manager->m_DisableAudio = false;
}

TEST_F(AudioMixerTest, ALoadedConstantIsCheckedBeforeUse)
{
    AudioMixer* mixer = MakeMixer("Broken", nullptr);
    std::unique_ptr<AudioMixerConstant> constant = MakeTestMixerConstant();
    // Group 2 as its own parent is the shortest loop of parents.
    constant->groups[2].parentConstantIndex = 2;
    LogCapture log;
    // The constant is moved in, and a refusal discards it: the mixer is left without one, not with
    // the broken data.
    EXPECT_FALSE(mixer->SetConstant(std::move(constant)));
    EXPECT_EQ(nullptr, mixer->GetConstant());
    EXPECT_EQ(1, log.Count("AudioMixer Broken has invalid runtime data and cannot be used"));

    // Through the stored form too.
    AudioMixer* written = MakeMixer("Written", MakeTestMixerConstant());
    StreamWriteTransfer writer;
    written->WriteToStream(writer);
    // Starts without a constant, so the one found after reading can only have come from the
    // stream.
    AudioMixer* read = MakeMixer("Read", nullptr);
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    read->ReadFromStream(reader);
    ASSERT_NE(nullptr, read->GetConstant());
    EXPECT_EQ(3u, read->GetConstant()->groups.size());
    EXPECT_EQ(written->m_Snapshots.size(), read->m_Snapshots.size());
}

TEST_F(AudioMixerTest, ASourceRoutedToAMixerGroupWakesTheMixer)
{
    AudioMixer* mixer = MakeMixer("Main", MakeTestMixerConstant());
    GameObject* gameObject = MakeGameObject("Speaker");
    AudioSource* source = Add<AudioSource>(gameObject);
    // Keeps the source silent, so an active master at the end comes from the attaching and not
    // from a sound being played.
    source->m_PlayOnAwake = false;
    source->m_OutputAudioMixerGroup = PPtr<Object>(Group(mixer, 1));
    gameObject->Activate();
    source->SetupGroups();
    ASSERT_NE(nullptr, mixer->GetRuntime());
    // The wet group of the source hangs directly under the "Music" channel group, so the whole
    // group chain applies to its sound.
    EXPECT_EQ(mixer->GetRuntime()->GetChannelGroup(1), ParentOf(source->GetWetGroup()));
    FMOD::DSP* head = nullptr;
    mixer->GetRuntime()->GetChannelGroup(0)->getDSPHead(&head);
    bool active = false;
    head->getActive(&active);
    EXPECT_TRUE(active) << "a source that attaches wakes the chain";
}

TEST_F(AudioMixerTest, CaptureSinksTapTheirGroupWhileTheRuntimeLives)
{
    AudioMixer* mixer = MakeMixer("Main", MakeTestMixerConstant());
    // Filled with -1, which the positive test sound never produces, so a float that was not
    // written stands out. The sinks keep bare pointers into these vectors, which must not be
    // resized while the units run.
    std::vector<float> small(1000, -1.0f), large(8192, -1.0f);
    auto addSink = [&](float* buffer, int32_t capacity, bool mute) {
        auto sink = std::make_unique<MixerSink>();
        sink->group = PPtr<AudioMixerGroup>(Group(mixer, 1));
        sink->buffer = buffer;
        sink->capacity = capacity;
        sink->muteOutput = mute;
        mixer->GetSinks().push_back(std::move(sink));
    };
    addSink(small.data(), 1000, false);
    addSink(nullptr, 0, false);
    addSink(large.data(), 8192, true);
    ASSERT_TRUE(mixer->EnsureRuntime());
    std::vector<std::unique_ptr<MixerSink>>& sinks = mixer->GetSinks();
    // Dropping moves the last sink into the gap, so the order of the list is not kept: the third
    // sink is now at index 1.
    ASSERT_EQ(2u, sinks.size()) << "the sink without a buffer is dropped";
    EXPECT_EQ(small.data(), sinks[0]->buffer);
    EXPECT_EQ(large.data(), sinks[1]->buffer) << "the last sink took the dropped one's place";
    ASSERT_NE(nullptr, sinks[0]->dsp);
    ASSERT_NE(nullptr, sinks[1]->dsp);

    FMOD::System* system = m_Manager->GetFMODSystem();
    FMOD::Channel* channel = PlayConstantSound(system, 0.5f, 48000, mixer->GetRuntime()->GetChannelGroup(1));
    ASSERT_NE(nullptr, channel);
    system->setOutputCapture(true);
    // With two channels, 4096 frames are 8192 floats, which fill the large buffer exactly. The
    // small one stops at 1000, in the middle of a block.
    system->Pump(4096);
    std::vector<float> out;
    system->takeCapturedOutput(out);
    EXPECT_EQ(1000, sinks[0]->writePosition);
    EXPECT_EQ(8192, sinks[1]->writePosition) << "a full buffer takes no more";
    EXPECT_GT(large[8191], 0.0f) << "the group's sound was captured";
    EXPECT_TRUE(std::equal(small.begin(), small.end(), large.begin())) << "both taps see the same blocks";
    ASSERT_FALSE(out.empty());
    // The tap still captured the sound, so muting acts on what it passes on and not on what it
    // records.
    EXPECT_EQ(0.0f, *std::max_element(out.begin(), out.end())) << "the muted tap silences the group's output";

    // Read while rendering: the change is heard at the next Pump, without building the unit again.
    sinks[1]->muteOutput = false;
    system->Pump(1024);
    system->takeCapturedOutput(out);
    ASSERT_FALSE(out.empty());
    EXPECT_GT(out[out.size() / 2], 0.0f) << "unmuted, the tap passes its input on";
    channel->stop();
    system->setOutputCapture(false);

    mixer->ReleaseRuntime();
    EXPECT_TRUE(mixer->GetSinks().empty()) << "released with the runtime";

    m_Manager->m_DisableAudio = true;
    LogCapture log;
    // There is no runtime to attach to after the release, and disabling audio keeps a new one from
    // being made, so the call reports this.
    mixer->CreateSinks();
    EXPECT_TRUE(log.Contains("Mixer is not initialized"));
    m_Manager->m_DisableAudio = false;
}

// A unit names its sink's record: sinks added later, which grow the list, leave the
// record where the unit finds it.
TEST_F(AudioMixerTest, ASinksUnitKeepsFindingItsRecordWhenTheListGrows)
{
    AudioMixer* mixer = MakeMixer("Main", MakeTestMixerConstant());
    std::vector<float> first(4096, 0.0f);
    auto sink = std::make_unique<MixerSink>();
    sink->group = PPtr<AudioMixerGroup>(Group(mixer, 1));
    sink->buffer = first.data();
    sink->capacity = 4096;
    mixer->GetSinks().push_back(std::move(sink));
    ASSERT_TRUE(mixer->EnsureRuntime());
    // 64 more entries make the list of sinks move to new storage. The records are held by pointer
    // and stay where they are, which is what the first sink's unit relies on.
    std::vector<std::vector<float>> buffers(64, std::vector<float>(16, 0.0f));
    for (std::vector<float>& buffer : buffers)
    {
        auto more = std::make_unique<MixerSink>();
        more->group = PPtr<AudioMixerGroup>(Group(mixer, 2));
        more->buffer = buffer.data();
        more->capacity = 16;
        mixer->GetSinks().push_back(std::move(more));
    }
    // A second call, with the first sink already attached; it has to give units to the new sinks
    // and leave that one working.
    mixer->CreateSinks();
    FMOD::System* system = m_Manager->GetFMODSystem();
    FMOD::Channel* channel = PlayConstantSound(system, 0.5f, 48000, mixer->GetRuntime()->GetChannelGroup(1));
    ASSERT_NE(nullptr, channel);
    system->Pump(1024);
    // The sound plays on "Music", the group of the first sink, so a position above zero shows that
    // its unit still reaches the record.
    EXPECT_GT(mixer->GetSinks()[0]->writePosition, 0);
    EXPECT_EQ(first.data(), mixer->GetSinks()[0]->buffer);
    channel->stop();
}

TEST_F(AudioMixerTest, TheClassesAreRegisteredUnderTheirIDs)
{
    // Stored objects are recognised by these numbers, so changing one would make existing data
    // load as something else or not at all.
    EXPECT_EQ(240, AudioMixer::GetTypeStatic()->persistentTypeID);
    EXPECT_EQ(272, AudioMixerSnapshot::GetTypeStatic()->persistentTypeID);
    EXPECT_EQ(273, AudioMixerGroup::GetTypeStatic()->persistentTypeID);
}

TEST_F(AudioMixerTest, ObjectsStoredUnderTheSecondIDsLoadAsTheMixerClasses)
{
    InitializeClassIDRemapping();
    // Each pair is the second ID followed by the ID of the class it leads to.
    const int32_t aliases[][2] = {{241, 240}, {245, 272}, {243, 273}};
    for (const auto& alias : aliases)
        EXPECT_EQ(alias[1], FindRemappedClassID(alias[0])) << alias[0];
    // A result of -1 means there is no remapping, so the caller goes on with the ID it has.
    EXPECT_EQ(-1, FindRemappedClassID(240)) << "the class's own ID stays its own";
    CleanupClassIDRemapping();
}
} // namespace
