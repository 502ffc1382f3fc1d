/*
 * Runs effect definitions made by the tests through the adapter that turns them into kit DSPs, and
 * checks what their callbacks see. The callbacks write into one file-wide record, and two
 * registered plug-ins offer definition lists that a test edits between scans. The fixture resets
 * the record and registers both plug-ins first; a test then fills the lists, creates the manager,
 * makes a DSP, attaches it to a channel group, pumps blocks of 1024 frames and reads the record.
 * Definitions are locals of a test, so the lists point at them only while its body runs.
 */
#include "Modules/Audio/AudioPluginEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/Audio/AudioTestFixture.h"
#include "Runtime/Misc/RenderingPlugins.h"

namespace
{
// The first four fields are copied in the create callback, so they show the state as it was then.
// sideChainAtEntry gains one value for each process call that has a side-chain buffer: the
// buffer's first sample before the callback writes output.
struct EffectRecord
{
    uint32_t structsize = 0;
    uint32_t version = 0;
    uint32_t samplerate = 0;
    uint32_t flags = 0;
    int processCalls = 0;
    std::vector<float> sideChainAtEntry;
    int releases = 0;
};
// The callbacks are plain function pointers with no link to the running test, so the record has to
// be global; SetUp replaces it to keep counts from leaking between tests.
EffectRecord s_Effect;

int RecordCreate(AudioEffectState* state)
{
    s_Effect.structsize = state->structsize;
    s_Effect.version = state->hostapiversion;
    s_Effect.samplerate = state->samplerate;
    s_Effect.flags = state->flags;
    return 0;
}

int RecordRelease(AudioEffectState*)
{
    ++s_Effect.releases;
    return 0;
}

// Tripling makes a processed block easy to tell from one passed through: 0.5 comes out as 1.5.
// Samples are interleaved, so 1024 frames of two channels take 2048 steps of the loop.
int RecordProcess(AudioEffectState* state, float* in, float* out, unsigned length, int inchannels, int)
{
    ++s_Effect.processCalls;
    if (state->sidechainbuffer != nullptr)
        s_Effect.sideChainAtEntry.push_back(state->sidechainbuffer[0]);
    for (unsigned i = 0; i < length * static_cast<unsigned>(inchannels); ++i)
        out[i] = in[i] * 3.0f;
    return 0;
}

// A nonzero result means refusal; the adapter turns it into a kit error.
int RefuseParameter(AudioEffectState*, int, float)
{
    return 1;
}

// Zero initialization leaves the parameter count at 0 and the reset, position and parameter
// callbacks null, so a test adds just what it checks. Names must stay under 32 characters, or
// strncpy leaves no terminator.
AudioEffectDefinition MakeDefinition(const char* name, uint64_t flags = 0)
{
    AudioEffectDefinition definition{};
    definition.structsize = sizeof(AudioEffectDefinition);
    definition.paramstructsize = sizeof(AudioEffectParameterDefinition);
    std::strncpy(definition.name, name, sizeof(definition.name));
    definition.flags = flags;
    definition.create = &RecordCreate;
    definition.release = &RecordRelease;
    definition.process = &RecordProcess;
    return definition;
}

// Two plug-ins' definition lists, which tests change between scans.
std::vector<AudioEffectDefinition*> s_PluginA;
std::vector<AudioEffectDefinition*> s_PluginB;
// Reads data() and size() afresh on each call, which is how an edit of the list reaches the next
// scan. The pointer handed out lasts only until the vector is next changed.
int PluginADefinitions(void*** definitions)
{
    *definitions = reinterpret_cast<void**>(s_PluginA.data());
    return static_cast<int>(s_PluginA.size());
}
int PluginBDefinitions(void*** definitions)
{
    *definitions = reinterpret_cast<void**>(s_PluginB.data());
    return static_cast<int>(s_PluginB.size());
}

class AudioPluginEffectTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        s_Effect = EffectRecord();
        // Starts from an empty registry, so a scan finds these two plug-ins alone. They are
        // registered before any manager exists.
        ClearRenderingPlugins();
        RenderingPlugin a, b;
        a.getAudioEffectDefinitions = &PluginADefinitions;
        b.getAudioEffectDefinitions = &PluginBDefinitions;
        AddRenderingPlugin(a);
        AddRenderingPlugin(b);
    }
    void TearDown() override
    {
        AudioTest::TearDown();
        ClearRenderingPlugins();
        // The lists outlive the test, and without this the next test would start with pointers to
        // locals that are gone.
        s_PluginA.clear();
        s_PluginB.clear();
    }
    // Each call asks for the effects again and so makes a new scan; the result is the list at that
    // moment, in the manager's order.
    static std::vector<std::string> Names()
    {
        int count = 0;
        AudioPluginEffect** effects = GetAudioPluginEffects(count);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(effects[i]->GetDefinition().name);
        return names;
    }
};

TEST_F(AudioPluginEffectTest, ScansMergeNamesAndDropWhatIsNoLongerOffered)
{
    // Flag value 2 is the spatializer flag. Both plug-ins offer an "Echo", so three definitions
    // must give two adapters.
    AudioEffectDefinition echo = MakeDefinition("Echo"), echoAgain = MakeDefinition("Echo"), spatial = MakeDefinition("Spatial", 2);
    s_PluginA = {&echo, &spatial};
    s_PluginB = {&echoAgain};
    // The manager has not been created yet, so the count stays 0 and the name loop does not run.
    EXPECT_TRUE(Names().empty()) << "no kit, no effects";

    AudioManager& manager = CreateManager(true);
    EXPECT_EQ((std::vector<std::string>{"Echo", "Spatial"}), Names());
    dynamic_array<AudioPluginEffect*> spatializers;
    GetAudioPluginEffectsWithFlags(spatializers, kAudioEffectDefinitionFlagSpatializer);
    ASSERT_EQ(1u, spatializers.size());
    EXPECT_STREQ("Spatial", spatializers[0]->GetDefinition().name);

    // A DSP made from an adapter keeps running after its plug-in stops offering it.
    int count = 0;
    // Index 0 is Echo, by the order checked above.
    AudioPluginEffect* echoAdapter = GetAudioPluginEffects(count)[0];
    FMOD::DSP* dsp = echoAdapter->CreateDSP(manager.GetFMODSystem(), nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, dsp);
    // Echo has to leave both lists, since the second plug-in's copy alone would keep the name on
    // offer.
    s_PluginA = {&spatial};
    s_PluginB.clear();
    EXPECT_EQ((std::vector<std::string>{"Spatial"}), Names());
    manager.GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
    Pump(1024);
    // One pump of 1024 frames is one block, hence exactly one process call.
    EXPECT_EQ(1, s_Effect.processCalls);
    EXPECT_EQ(FMOD::OK, dsp->release());
    EXPECT_EQ(1, s_Effect.releases);
}

TEST_F(AudioPluginEffectTest, StateRecordAndCallbackResults)
{
    AudioManager& manager = CreateManager(true);
    AudioEffectDefinition definition = MakeDefinition("Probe", kAudioEffectDefinitionFlagSideChainTarget);
    AudioEffectParameterDefinition parameter{};
    std::strcpy(parameter.name, "Gain");
    parameter.min = 0;
    parameter.max = 2;
    parameter.defaultval = 1;
    parameter.description = "Output gain";
    definition.numparameters = 1;
    definition.paramdefs = &parameter;
    definition.setfloatparameter = &RefuseParameter;
    AudioPluginEffect* adapter = AudioPluginEffect::Create(definition);
    // 2048 floats hold one block of 1024 frames with two channels. The DSP's state keeps the bare
    // pointer, so the vector must outlive the DSP, which is released at the end of the test.
    std::vector<float> sideChain(2048, 0.0f);
    FMOD::DSP* dsp = adapter->CreateDSP(manager.GetFMODSystem(), nullptr, sideChain.data(), nullptr, nullptr);
    // Create returns the adapter with its count at 1, and this gives that reference back.
    // Everything below therefore also shows that the DSP works without the creator's reference.
    adapter->Release();
    ASSERT_NE(nullptr, dsp);
    // The size reported is the part a plug-in sees, not the 128 bytes of the whole record with the
    // engine's fields at its end.
    EXPECT_EQ(80u, s_Effect.structsize);
    EXPECT_EQ(0x10402u, s_Effect.version);
    EXPECT_EQ(48000u, s_Effect.samplerate);
    EXPECT_EQ(kAudioEffectStateFlagSideChainTarget, s_Effect.flags & kAudioEffectStateFlagSideChainTarget);
    // 1.5 lies within the range 0 to 2, so the error comes from the callback's refusal and not
    // from a bounds check.
    EXPECT_EQ(FMOD::ERR_UNSUPPORTED, dsp->setParameter(0, 1.5f)) << "a plug-in's refusal reads as unsupported";
    char text[16];
    float value = 0;
    // The definition has no get callback, and reading the parameter still succeeds.
    EXPECT_EQ(FMOD::OK, dsp->getParameter(0, &value, text, sizeof(text)));

    // The side-chain buffer: filled anew by senders each block, cleared after a gap.
    manager.GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
    // Plays the part of a sender: fills the buffer with ones, then runs one block, whose process
    // call records the first sample.
    auto block = [&] {
        std::fill(sideChain.begin(), sideChain.end(), 1.0f);
        Pump(1024);
    };
    block();
    block();
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f}), s_Effect.sideChainAtEntry);
    EXPECT_EQ(0.0f, sideChain[0]) << "cleared after processing";
    // Bypassed blocks do not reach the process callback, so they add no entries. block() then
    // fills in ones again, yet the third entry is 0, because the buffer is cleared before the
    // first callback that follows the gap.
    dsp->setBypass(true);
    Pump(3 * 1024);
    dsp->setBypass(false);
    block();
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 0.0f}), s_Effect.sideChainAtEntry) << "a three-block gap clears it first";
    dsp->release();
}

TEST_F(AudioPluginEffectTest, WithoutAProcessCallbackTheBlockPassesOn)
{
    AudioManager& manager = CreateManager(true);
    AudioEffectDefinition definition = MakeDefinition("Quiet");
    // The create and release callbacks stay in place, so only the processing step is missing.
    definition.process = nullptr;
    AudioPluginEffect* adapter = AudioPluginEffect::Create(definition);
    FMOD::DSP* dsp = adapter->CreateDSP(manager.GetFMODSystem(), nullptr, nullptr, nullptr, nullptr);
    adapter->Release();
    ASSERT_NE(nullptr, dsp);
    manager.GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
    ASSERT_NE(nullptr, PlayConstantSound(manager.GetFMODSystem(), 0.5f, 4096, manager.GetChannelGroup_FX_IgnoreVolume()));
    manager.GetFMODSystem()->setOutputCapture(true);
    Pump(1024);
    std::vector<float> out;
    manager.GetFMODSystem()->takeCapturedOutput(out);
    ASSERT_FALSE(out.empty());
    // An unchanged 0.5 shows that the input was copied through; the recording callback would have
    // given 1.5, and silence would give 0.
    EXPECT_FLOAT_EQ(0.5f, out[10]);
    EXPECT_EQ(0, s_Effect.processCalls);
    dsp->release();
    EXPECT_EQ(1, s_Effect.releases);
}

TEST_F(AudioPluginEffectTest, SpatializerNamesFromTheSettings)
{
    AudioEffectDefinition spatial = MakeDefinition("Spatial", kAudioEffectDefinitionFlagSpatializer);
    AudioEffectDefinition decoder = MakeDefinition("Decoder", kAudioEffectDefinitionFlagAmbisonicDecoder);
    s_PluginA = {&spatial, &decoder};
    AudioManager& manager = CreateManager(true);
    // The settings are plain fields and each lookup reads them anew, so the test can change them
    // without another scan or a new manager.
    manager.m_SpatializerPlugin = "Missing";
    EXPECT_EQ("", std::string(manager.GetSpatializerPluginName().c_str()));
    EXPECT_EQ(nullptr, manager.FindSpatializerPlugin());
    manager.m_SpatializerPlugin = "Spatial";
    EXPECT_EQ("Spatial", std::string(manager.GetSpatializerPluginName().c_str()));
    ASSERT_NE(nullptr, manager.FindSpatializerPlugin());
    manager.m_AmbisonicDecoderPlugin = "Decoder";
    EXPECT_EQ("Decoder", std::string(manager.GetAmbisonicDecoderPluginName(kAudioEffectDefinitionFlagAmbisonicDecoder).c_str()));
    // The name "Decoder" matches here, but its definition lacks the spatializer flag, so the
    // lookup finds nothing.
    EXPECT_EQ(nullptr, manager.FindAmbisonicDecoderPlugin(kAudioEffectDefinitionFlagSpatializer)) << "the flags must match";
}
} // namespace
