/*
 * Checks the audio filter components against the DSPs they drive, mostly by setting fields, having
 * them pushed and reading the DSP's parameters back. The push is a separate step: changed fields
 * reach the DSP through Update or enabling, while the low-pass cutoff goes through
 * SetCutoffParameter or the listener's Update. Other tests cover the DSP's lifetime, the limits on
 * stored values, the byte order of the stream form and the conversion of old curves. Two tests run
 * sound through the mixer, one of them comparing an output file with what sox makes of the same
 * input.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Modules/Audio/AudioFilter.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Modules/Audio/SoxTestSupport.h"
#include "Platform/SoundKit/SoundKitFormats.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
class AudioFilterTest : public AudioComponentTest
{
protected:
    // Sources and listeners are registered beside the filters because some tests need one on the
    // filter's own game object.
    void RegisterAudioComponentClasses() override
    {
        RegisterAudioFilterClasses();
        RegisterAudioSourceClass();
        RegisterAudioListenerClasses();
    }

public:
    // The component is added while the object is still inactive, so activation is what enables it.
    // Fields that a caller sets afterwards belong to a live filter and need a push to reach the
    // DSP.
    template<typename T>
    T* MakeFilter()
    {
        GameObject* gameObject = MakeGameObject("Filtered");
        T* filter = Add<T>(gameObject);
        gameObject->Activate();
        return filter;
    }
};

float ParameterOf(FMOD::DSP* dsp, int index)
{
    // NAN compares equal to nothing, so a call that leaves the value unwritten cannot satisfy a
    // later comparison by chance.
    float value = NAN;
    EXPECT_EQ(FMOD::OK, dsp->getParameter(index, &value, nullptr, 0));
    return value;
}

bool BypassOf(FMOD::DSP* dsp)
{
    bool bypass = false;
    EXPECT_EQ(FMOD::OK, dsp->getBypass(&bypass));
    return bypass;
}

std::string KitNameOf(FMOD::DSP* dsp)
{
    // Zeroed, so a failed call leaves an empty string and the name comparison fails as well.
    char name[33] = {};
    EXPECT_EQ(FMOD::OK, dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr));
    return name;
}

// Each case builds a live filter and changes its fields; the loop then makes the DSP, calls Update
// and reads the parameters back by number.
TEST_F(AudioFilterTest, EachFilterPushesItsValuesToItsKitParameters)
{
    struct Case
    {
        const char* kitName;
        std::function<AudioFilter*(AudioFilterTest&)> make;
        std::vector<std::pair<int, float>> pushed;  // kit parameter, value
        std::vector<std::pair<int, float>> untouched;  // kit parameter, the kit's default
    };
    const Case cases[] = {
        {"FMOD Lowpass",
         [](AudioFilterTest& t) {
             auto* f = t.MakeFilter<AudioLowPassFilter>();
             f->m_LowpassResonanceQ = 3;
             // Changes the level curve only. Update pushes the resonance and not the cutoff, so
             // parameter 0 is expected to stay at 5000.
             f->SetCutoffFrequency(1000);
             return f;
         },
         {{1, 3.0f}},
         {{0, 5000.0f}}},
        {"FMOD Highpass",
         [](AudioFilterTest& t) {
             auto* f = t.MakeFilter<AudioHighPassFilter>();
             f->m_CutoffFrequency = 700;
             f->m_HighpassResonanceQ = 2;
             return f;
         },
         {{0, 700.0f}, {1, 2.0f}},
         {}},
        {"FMOD Echo",
         [](AudioFilterTest& t) {
             auto* f = t.MakeFilter<AudioEchoFilter>();
             f->m_Delay = 250;
             f->m_DecayRatio = 0.25f;
             // The mixes go to parameters 3 and 4, since 2 is not set by the filter. Dry 0.75 and
             // wet 0.125 differ, so a swap would fail.
             f->m_DryMix = 0.75f;
             f->m_WetMix = 0.125f;
             return f;
         },
         {{0, 250.0f}, {1, 0.25f}, {3, 0.75f}, {4, 0.125f}},
         {{2, 0.0f}}},
        {"FMOD Distortion",
         [](AudioFilterTest& t) {
             auto* f = t.MakeFilter<AudioDistortionFilter>();
             f->m_DistortionLevel = 0.9f;
             return f;
         },
         {{0, 0.9f}},
         {}},
        {"FMOD Chorus",
         [](AudioFilterTest& t) {
             auto* f = t.MakeFilter<AudioChorusFilter>();
             // Seven different values, so two fields sent to each other's parameter would be
             // caught.
             f->m_DryMix = 0.1f;
             f->m_WetMix1 = 0.2f;
             f->m_WetMix2 = 0.3f;
             f->m_WetMix3 = 0.4f;
             f->m_Delay = 50;
             f->m_Rate = 2;
             f->m_Depth = 0.5f;
             return f;
         },
         {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {3, 0.4f}, {4, 50.0f}, {5, 2.0f}, {6, 0.5f}},
         {{7, 0.0f}}},
        {"SFX Reverb",
         [](AudioFilterTest& t) {
             auto* f = t.MakeFilter<AudioReverbFilter>();
             // The preset stays at its default 27, the user's values, so the push keeps these
             // fields instead of taking a table row. Decay time 1, reflections level -10000 and
             // reverb delay 0.04 in the expected list are the struct's defaults.
             f->m_Parameters.dryLevel = -100;
             f->m_Parameters.reflectionsDelay = 0.05f;
             f->m_Parameters.lfReference = 300;
             return f;
         },
         {{0, -100.0f}, {3, 1.0f}, {5, -10000.0f}, {6, 0.05f}, {8, 0.04f}, {11, 5000.0f}, {13, 300.0f}},
         {}},
    };
    for (const Case& c : cases)
    {
        AudioFilter* filter = c.make(*this);
        FMOD::DSP* dsp = filter->GetOrCreateDSP();
        ASSERT_NE(nullptr, dsp) << c.kitName;
        // One side is a std::string, so the text is compared and not the pointers.
        EXPECT_EQ(c.kitName, KitNameOf(dsp));
        filter->Update();
        for (const auto& [index, value] : c.pushed)
            EXPECT_FLOAT_EQ(value, ParameterOf(dsp, index)) << c.kitName << " parameter " << index;
        for (const auto& [index, value] : c.untouched)
            EXPECT_FLOAT_EQ(value, ParameterOf(dsp, index)) << c.kitName << " parameter " << index << " is never set";
        // The filter must hand back the DSP it already holds, because a chain that it was put into
        // refers to that one.
        EXPECT_EQ(dsp, filter->GetOrCreateDSP()) << "one DSP per filter";
    }
}

// Enabling and disabling work on the bypass flag and not on the DSP graph: pointer and connection
// have to survive the round trip.
TEST_F(AudioFilterTest, DisablingBypassesTheDSPInPlaceAndEnablingPushesFirst)
{
    AudioHighPassFilter* filter = MakeFilter<AudioHighPassFilter>();
    FMOD::DSP* dsp = filter->GetOrCreateDSP();
    ASSERT_NE(nullptr, dsp);
    EXPECT_FALSE(BypassOf(dsp));
    // Put into a group by hand, which gives the DSP the one output that is counted after the
    // disable.
    ASSERT_EQ(FMOD::OK, m_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr));

    filter->SetEnabled(false);
    EXPECT_TRUE(BypassOf(dsp));
    int outputs = 0;
    dsp->getNumOutputs(&outputs);
    EXPECT_EQ(1, outputs) << "a disabled filter stays in its owner's chain";

    // Written while the filter is off; parameter 0 keeps reading 5000 until enabling pushes the
    // field.
    filter->m_CutoffFrequency = 1234;
    EXPECT_FLOAT_EQ(5000.0f, ParameterOf(dsp, 0)) << "field changes wait for the next push";
    filter->SetEnabled(true);
    EXPECT_FALSE(BypassOf(dsp));
    EXPECT_FLOAT_EQ(1234.0f, ParameterOf(dsp, 0));
    EXPECT_EQ(dsp, filter->GetDSP());
}

TEST_F(AudioFilterTest, AFilterMadeWhileDisabledStartsBypassedAndAReleasedOneIsMadeAnew)
{
    GameObject* gameObject = MakeGameObject("Filtered");
    AudioEchoFilter* filter = Add<AudioEchoFilter>(gameObject);
    // Disabled before activation, so the DSP made below has to take its bypass from the filter's
    // state and not from a later SetEnabled call.
    filter->SetEnabled(false);
    gameObject->Activate();
    FMOD::DSP* dsp = filter->GetOrCreateDSP();
    ASSERT_NE(nullptr, dsp);
    EXPECT_TRUE(BypassOf(dsp));
    filter->ReleaseDSP();
    // The null is the evidence of the release. The new DSP is not compared with the old pointer,
    // because a freed address can be handed out again.
    EXPECT_EQ(nullptr, filter->GetDSP());
    ASSERT_NE(nullptr, filter->GetOrCreateDSP());
    EXPECT_TRUE(BypassOf(filter->GetDSP()));
}

TEST_F(AudioFilterTest, WithAudioDisabledOrAFailingKitNoDSPIsMade)
{
    // Has to be set before MakeFilter, since the activation inside it makes the first attempt. The
    // request after that must succeed, so a failed creation may not be remembered as final.
    SoundKit::FailCall("System::createDSPByType", FMOD::ERR_MEMORY);
    AudioDistortionFilter* filter = MakeFilter<AudioDistortionFilter>();
    EXPECT_EQ(nullptr, filter->GetDSP()) << "enabling made none";
    EXPECT_NE(nullptr, filter->GetOrCreateDSP()) << "the next request tries again";

    m_Manager->m_DisableAudio = true;
    AudioDistortionFilter* silent = MakeFilter<AudioDistortionFilter>();
    EXPECT_EQ(nullptr, silent->GetOrCreateDSP());
    // With no DSP to act on, disabling, enabling and Update all have to cope with a null one and
    // must not create one.
    silent->SetEnabled(false);
    silent->SetEnabled(true);
    silent->Update();
    EXPECT_EQ(nullptr, silent->GetDSP());
    // The checks since the flag was set are EXPECTs, which do not leave the function, so this line
    // is reached and the manager gets its audio back.
    m_Manager->m_DisableAudio = false;
}

TEST_F(AudioFilterTest, ReverbPresetsOverwriteTheirValuesButKeepDryLevelAndReflectionsDelay)
{
    struct Case
    {
        const char* name;
        int32_t preset;
        float expectedRoom, expectedDecay, expectedReflections;
    };
    // Presets 27 and -4 expect the numbers that the loop stores: room 0, decay time 7 and
    // reflections level -500.
    const Case cases[] = {
        {"preset 1", 1, -1000.0f, 1.49f, -2602.0f},
        {"preset 0", 0, -10000.0f, 1.0f, -2602.0f},
        {"the user's values", 27, 0.0f, 7.0f, -500.0f},
        {"a negative preset acts as the user's", -4, 0.0f, 7.0f, -500.0f},
    };
    for (const Case& c : cases)
    {
        // A new filter for each case, because a push with a table preset overwrites the fields
        // that the next case starts from.
        AudioReverbFilter* filter = MakeFilter<AudioReverbFilter>();
        ReverbFilterParameters& p = filter->m_Parameters;
        p.room = 0;
        p.decayTime = 7;
        p.reflectionsLevel = -500;
        p.dryLevel = -300;
        p.reflectionsDelay = 0.2f;
        p.preset = c.preset;
        FMOD::DSP* dsp = filter->GetOrCreateDSP();
        filter->Update();
        EXPECT_FLOAT_EQ(c.expectedRoom, ParameterOf(dsp, 1)) << c.name;
        EXPECT_FLOAT_EQ(c.expectedDecay, ParameterOf(dsp, 3)) << c.name;
        EXPECT_FLOAT_EQ(c.expectedReflections, ParameterOf(dsp, 5)) << c.name;
        // p refers to the filter's own parameters, so this shows that the row was copied into the
        // fields too: with preset 1 the stored room 0 is gone and -1000 has taken its place.
        EXPECT_FLOAT_EQ(c.expectedRoom, p.room) << c.name << ": the fields take the row";
        EXPECT_FLOAT_EQ(-300.0f, ParameterOf(dsp, 0)) << c.name;
        EXPECT_FLOAT_EQ(0.2f, ParameterOf(dsp, 6)) << c.name;
    }
    AudioReverbFilter* filter = MakeFilter<AudioReverbFilter>();
    // The DSP exists before the preset is set and no Update follows, so reading 10.05, the decay
    // time of row 11, shows that SetReverbPreset pushes at once.
    filter->GetOrCreateDSP();
    filter->SetReverbPreset(11);
    EXPECT_FLOAT_EQ(10.05f, ParameterOf(filter->GetDSP(), 3));
    EXPECT_EQ(11, filter->m_Parameters.preset);
}

TEST_F(AudioFilterTest, CheckingBringsStoredValuesIntoRange)
{
    struct Case
    {
        const char* name;
        std::function<void(AudioFilterTest&)> run;
    };
    const Case cases[] = {
        {"echo delay 3 rises to 10, 9000 falls to 5000, a wrapped negative rises to 10",
         [](AudioFilterTest& t) {
             // 0xFFFFFFF0 is 4294967280 unsigned and -16 as a signed number. It has to end at 10
             // and not at 5000, so the limit must treat it as negative.
             for (auto [stored, expected] : {std::pair<uint32_t, uint32_t>{3, 10}, {9000, 5000}, {0xFFFFFFF0u, 10}, {700, 700}})
             {
                 // A bare object is enough here: the check works on the fields and needs neither a
                 // game object nor a DSP.
                 auto* f = NewObject<AudioEchoFilter>();
                 f->m_Delay = stored;
                 f->CheckConsistency();
                 EXPECT_EQ(expected, f->m_Delay) << stored;
                 (void)t;
             }
         }},
        {"reverb LF reference 5000 is kept; 20000 falls to 10000; the room is capped at 0",
         [](AudioFilterTest&) {
             auto* f = NewObject<AudioReverbFilter>();
             // Lies below the upper limit of 10000, so the check must leave it alone, while the
             // same call brings the room from 10 down to 0.
             f->m_Parameters.lfReference = 5000;
             f->m_Parameters.room = 10;
             f->CheckConsistency();
             EXPECT_FLOAT_EQ(5000.0f, f->m_Parameters.lfReference);
             EXPECT_FLOAT_EQ(0.0f, f->m_Parameters.room);
             f->m_Parameters.lfReference = 20000;
             f->CheckConsistency();
             EXPECT_FLOAT_EQ(10000.0f, f->m_Parameters.lfReference);
         }},
        {"chorus delay and high-pass cutoff and resonance",
         [](AudioFilterTest&) {
             auto* chorus = NewObject<AudioChorusFilter>();
             // Delay 0 is under its lower limit of 0.1 and rate 50 over its upper limit of 20, so
             // one call tests both directions.
             chorus->m_Delay = 0;
             chorus->m_Rate = 50;
             chorus->CheckConsistency();
             EXPECT_FLOAT_EQ(0.1f, chorus->m_Delay);
             EXPECT_FLOAT_EQ(20.0f, chorus->m_Rate);
             auto* highPass = NewObject<AudioHighPassFilter>();
             // One value too low and one too high, both ending at 10: the lower limit of the
             // cutoff and the upper limit of the resonance.
             highPass->m_CutoffFrequency = 1;
             highPass->m_HighpassResonanceQ = 11;
             highPass->CheckConsistency();
             EXPECT_FLOAT_EQ(10.0f, highPass->m_CutoffFrequency);
             EXPECT_FLOAT_EQ(10.0f, highPass->m_HighpassResonanceQ);
         }},
        {"a low-pass curve without keys gets the default curve",
         [](AudioFilterTest&) {
             auto* f = NewObject<AudioLowPassFilter>();
             EXPECT_EQ(0, f->m_LowpassLevelCustomCurve.GetKeyCount()) << "constructed without keys";
             f->CheckConsistency();
             // Asserted before GetKey(0), which needs a key to be there.
             ASSERT_EQ(1, f->m_LowpassLevelCustomCurve.GetKeyCount());
             EXPECT_FLOAT_EQ(kDefaultLowPassCurveLevel, f->m_LowpassLevelCustomCurve.GetKey(0).value);
         }},
    };
    for (const Case& c : cases)
    {
        // The checks inside the lambdas do not print the case's name, so the trace adds it to
        // their failures. An ASSERT in a lambda leaves just that lambda, and the loop goes on to
        // the next case.
        SCOPED_TRACE(c.name);
        c.run(*this);
    }
}

// A cutoff is stored as the level (Hz - 10) / 21990, held between 0 and 1, and reading it maps the
// level back. 5 Hz therefore reads back as 10 Hz and 30000 Hz as 22000 Hz, while 11005 Hz survives
// as level 0.5.
TEST_F(AudioFilterTest, TheLowPassCutoffIsKeptAsTheLevelOfOneKey)
{
    struct Case
    {
        float set;
        float expectedLevel, expectedCutoff;
    };
    const Case cases[] = {
        {5.0f, 0.0f, 10.0f},
        {30000.0f, 1.0f, 22000.0f},
        {21990.0f * 0.5f + 10.0f, 0.5f, 21990.0f * 0.5f + 10.0f},
    };
    for (const Case& c : cases)
    {
        auto* f = NewObject<AudioLowPassFilter>();
        f->ResetToDefaults();
        // Must replace the curve's keys and not add to them: a single key at time 0 is expected
        // afterwards.
        f->SetCutoffFrequency(c.set);
        ASSERT_EQ(1, f->m_LowpassLevelCustomCurve.GetKeyCount()) << c.set;
        EXPECT_FLOAT_EQ(0.0f, f->m_LowpassLevelCustomCurve.GetKey(0).time) << c.set;
        EXPECT_FLOAT_EQ(c.expectedLevel, f->m_LowpassLevelCustomCurve.GetKey(0).value) << c.set;
        EXPECT_FLOAT_EQ(c.expectedCutoff, f->GetCutoffFrequency()) << c.set;
    }
    auto* defaults = NewObject<AudioLowPassFilter>();
    defaults->ResetToDefaults();
    // 10 + 21990 x 0.22727273 is about 5007.73 Hz.
    EXPECT_NEAR(5007.73f, defaults->GetCutoffFrequency(), 0.01f);

    // A NaN cutoff leaves no key; the cutoff then reads as the default curve's.
    auto* broken = NewObject<AudioLowPassFilter>();
    broken->ResetToDefaults();
    broken->SetCutoffFrequency(NAN);
    EXPECT_EQ(0, broken->m_LowpassLevelCustomCurve.GetKeyCount());
    EXPECT_NEAR(5007.73f, broken->GetCutoffFrequency(), 0.01f);

    AudioLowPassFilter* live = MakeFilter<AudioLowPassFilter>();
    live->SetCutoffFrequency(800);
    FMOD::DSP* dsp = live->GetOrCreateDSP();
    EXPECT_FLOAT_EQ(5000.0f, ParameterOf(dsp, 0)) << "setting the cutoff does not touch the DSP";
    // Passing the cutoff on takes two steps: read it from the curve, then set it on the DSP. The
    // tolerance covers the rounding on the way from 800 Hz to a level and back.
    live->SetCutoffParameter(live->GetCutoffFrequency());
    EXPECT_NEAR(800.0f, ParameterOf(dsp, 0), 0.01f);
}

TEST_F(AudioFilterTest, OldLowPassCurvesAreNormalizedByTheSourcesMaxDistance)
{
    struct Case
    {
        const char* name;
        uint16_t version;
        bool withSource;
        float expectedTime, expectedSlope;
    };
    // Version 2 curves have their times in units of distance. Dividing by the max distance 500
    // turns time 100 into 0.2, and the slope, a rise per unit of time, grows by the same factor
    // from 0.5 to 250, which keeps the curve's shape. Without a source there is no distance to
    // divide by, and the keys stay as stored.
    const Case cases[] = {
        {"version 2 beside a source", 2, true, 100.0f / 500.0f, 0.5f * 500.0f},
        {"version 2 without a source", 2, false, 100.0f, 0.5f},
        {"version 3 beside a source", 3, true, 100.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        // Written from a filter of the same game object, so that the stored game object
        // is the reader's own.
        GameObject* gameObject = MakeGameObject("Old");
        // Added before the reading filter loads, since the conversion takes its max distance from
        // this source.
        if (c.withSource)
            Add<AudioSource>(gameObject)->m_MaxDistance = 500;
        AudioLowPassFilter* written = Add<AudioLowPassFilter>(gameObject);
        Keyframe key(100.0f, 0.5f);
        key.inSlope = key.outSlope = 0.5f;
        written->m_LowpassLevelCustomCurve.AssignKeys(&key, &key + 1);
        StreamWriteTransfer writer;
        written->WriteToStream(writer);
        TypeTree tree;
        BuildTypeTreeForObject(*written, tree, 0);
        // The curve is written alike in all three cases; the version in the type tree is what
        // tells the reader whether the times are still distances.
        tree.GetNode(tree.Root()).m_Version = c.version;

        AudioLowPassFilter* read = Add<AudioLowPassFilter>(gameObject);
        dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        ASSERT_TRUE(ReadObjectChecked(*read, tree, bytes)) << c.name;
        // The keys are checked after this call, so both the read and the step that follows loading
        // have run by then.
        read->OnLoaded(0);
        ASSERT_EQ(1, read->m_LowpassLevelCustomCurve.GetKeyCount()) << c.name;
        EXPECT_FLOAT_EQ(c.expectedTime, read->m_LowpassLevelCustomCurve.GetKey(0).time) << c.name;
        EXPECT_FLOAT_EQ(c.expectedSlope, read->m_LowpassLevelCustomCurve.GetKey(0).outSlope) << c.name;
        EXPECT_FLOAT_EQ(c.expectedSlope, read->m_LowpassLevelCustomCurve.GetKey(0).inSlope) << c.name;
    }
}

TEST_F(AudioFilterTest, StreamFormsFollowTheStoredFieldOrder)
{
    // The echo writes its wet mix before its dry mix; the reverb its reflections delay
    // after its LF reference, then the preset.
    auto* echo = NewObject<AudioEchoFilter>();
    // Four different values, so swapped fields show up. 0.25, 0.5 and 0.75 are exact in binary,
    // which lets the checks use plain equality.
    echo->m_Delay = 77;
    echo->m_DecayRatio = 0.25f;
    echo->m_WetMix = 0.5f;
    echo->m_DryMix = 0.75f;
    StreamWriteTransfer echoWriter;
    echo->WriteToStream(echoWriter);
    const auto& echoBytes = echoWriter.GetData();
    // Guards the subtraction below, which would point before the buffer if fewer than 16 bytes had
    // been written.
    ASSERT_GE(echoBytes.size(), 16u);
    // Counted from the end, so whatever is written ahead of these fields does not matter: 4 bytes
    // of delay, then 12 bytes with the decay ratio, the wet mix and the dry mix.
    const uint8_t* tail = echoBytes.data() + echoBytes.size() - 16;
    uint32_t delay;
    float values[3];
    // Copied with memcpy because a position in a byte buffer need not be aligned for a uint32_t or
    // a float.
    std::memcpy(&delay, tail, 4);
    std::memcpy(values, tail + 4, 12);
    EXPECT_EQ(77u, delay);
    EXPECT_EQ(0.25f, values[0]);
    EXPECT_EQ(0.5f, values[1]);
    EXPECT_EQ(0.75f, values[2]);

    auto* reverb = NewObject<AudioReverbFilter>();
    reverb->m_Parameters.lfReference = 333;
    reverb->m_Parameters.reflectionsDelay = 0.125f;
    // Preset 5 has a table row, and applying it would set the LF reference to 250. The bytes are
    // expected to hold 333, so writing stores the fields as they are and does not apply the
    // preset.
    reverb->m_Parameters.preset = 5;
    StreamWriteTransfer reverbWriter;
    reverb->WriteToStream(reverbWriter);
    const auto& reverbBytes = reverbWriter.GetData();
    ASSERT_GE(reverbBytes.size(), 12u);
    const uint8_t* end = reverbBytes.data() + reverbBytes.size();
    float lf, reflectionsDelay;
    int32_t preset;
    std::memcpy(&lf, end - 12, 4);
    std::memcpy(&reflectionsDelay, end - 8, 4);
    std::memcpy(&preset, end - 4, 4);
    EXPECT_EQ(333.0f, lf);
    EXPECT_EQ(0.125f, reflectionsDelay);
    EXPECT_EQ(5, preset);

    // A keyless low-pass curve: count 0, then the three wrap and rotation values.
    auto* lowPass = NewObject<AudioLowPassFilter>();
    StreamWriteTransfer lowPassWriter;
    lowPass->WriteToStream(lowPassWriter);
    const auto& lowPassBytes = lowPassWriter.GetData();
    ASSERT_GE(lowPassBytes.size(), 20u);
    // Five 4-byte words, the first of them a float: it is copied as an int32_t and turned back
    // with bit_cast, which keeps the bits.
    int32_t curve[5];
    std::memcpy(curve, lowPassBytes.data() + lowPassBytes.size() - 20, 20);
    EXPECT_EQ(1.0f, std::bit_cast<float>(curve[0])) << "the resonance comes first";
    EXPECT_EQ(0, curve[1]);
    EXPECT_EQ(2, curve[2]);
    EXPECT_EQ(2, curve[3]);
    EXPECT_EQ(4, curve[4]);

    // Read back through the fast stream path.
    auto* readEcho = NewObject<AudioEchoFilter>();
    dynamic_array<uint8_t> bytes(echoBytes.begin(), echoBytes.end());
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    // Wet 0.5 and dry 0.75 landing in the right fields shows that reading follows the same order
    // as writing.
    readEcho->ReadFromStream(reader);
    EXPECT_EQ(77u, readEcho->m_Delay);
    EXPECT_EQ(0.5f, readEcho->m_WetMix);
    EXPECT_EQ(0.75f, readEcho->m_DryMix);
}

TEST_F(AudioFilterTest, TheKitsPassFiltersShapeWhatTheyMix)
{
    // A constant signal is all below any cutoff: the low-pass keeps it, the high-pass
    // takes it away once the filter has settled.
    struct Case
    {
        FMOD::DSP_TYPE type;
        float expected;
    };
    const Case cases[] = {{FMOD::DSP_TYPE_LOWPASS, 0.5f}, {FMOD::DSP_TYPE_HIGHPASS, 0.0f}};
    for (const Case& c : cases)
    {
        FMOD::System* system = m_Manager->GetFMODSystem();
        FMOD::DSP* dsp = nullptr;
        // Made straight from the system and not through a filter component, so the test has to
        // release it itself.
        ASSERT_EQ(FMOD::OK, system->createDSPByType(c.type, &dsp));
        // The DSP and the channel go into the same group, which is what puts the filter in the
        // sound's path.
        ASSERT_EQ(FMOD::OK, m_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr));
        FMOD::Channel* channel = PlayConstantSound(system, 0.5f, 48000, m_Manager->GetChannelGroup_FX_IgnoreVolume());
        ASSERT_NE(nullptr, channel);
        system->setOutputCapture(true);
        system->Pump(9600);
        std::vector<float> out;
        system->takeCapturedOutput(out);
        ASSERT_GT(out.size(), 2u);
        // Takes a sample from the end of the capture, when the high-pass has had time to fall to
        // 0. The size check above keeps the index in range.
        EXPECT_NEAR(c.expected, out[out.size() - 2], 0.001f) << c.type;
        // Both cases use the same group; a sound or a low-pass left in it would still take part in
        // the high-pass case.
        channel->stop();
        dsp->release();
        system->setOutputCapture(false);
    }
}
TEST_F(AudioFilterTest, AFilterAddedBesideTheListenerJoinsItsGroupAndTakesTheCutoffOfItsFirstKey)
{
    GameObject* gameObject = MakeGameObject("Ears");
    AudioListener* listener = Add<AudioListener>(gameObject);
    gameObject->Activate();
    // Added as the engine adds a component at run time: appended, then announced.
    AudioLowPassFilter* lowPass = Add<AudioLowPassFilter>(gameObject);
    gameObject->SendMessageToComponents(GetDidAddComponentMessage(), lowPass);
    // GetDSP hands out what exists and creates nothing, so a result here proves that the DSP was
    // made by an earlier step.
    FMOD::DSP* dsp = lowPass->GetDSP();
    ASSERT_NE(nullptr, dsp) << "the listener asked for the DSP when the filter was added";
    int outputs = 0;
    dsp->getNumOutputs(&outputs);
    EXPECT_EQ(1, outputs) << "the filter's DSP was put into the listener's group";

    // Changes the curve's key only; the DSP follows in the listener's Update, which brings the
    // first key's cutoff to parameter 0.
    lowPass->SetCutoffFrequency(1000);
    listener->Update();
    EXPECT_NEAR(1000.0f, ParameterOf(dsp, 0), 0.01f);

    // The filter has to forget the DSP as well, or its next push would use a released one.
    listener->ReleaseFilters();
    EXPECT_EQ(nullptr, lowPass->GetDSP());
}

// The listener's low-pass in the engine's file output, measured by sox: its level is
// the level of sox's own biquad of the same cutoff and Q over the same input.
TEST_F(AudioFilterTest, TheFileOutputOfALowPassMeasuresAsSoxsLowPassOfItsInput)
{
    // An empty version text is taken to mean that sox cannot be run, and the test is then skipped
    // and not failed.
    if (RunSox("--version").empty())
        GTEST_SKIP() << "sox cannot run here (the Debian package sox): the filtered output is not measured";
    const std::string folder = ::testing::TempDir();
    const std::string inputPath = folder + "AudioFilterTest_input.wav";
    const std::string outputPath = folder + "AudioFilterTest_lowpass.wav";
    // Two seconds of a 4 kHz sine at half scale, mono 48 kHz.
    const size_t frames = 96000;
    std::vector<float> sine(frames);
    // 4000 Hz at 48000 samples a second makes 12 samples a period. The phase is worked out in
    // double and narrowed at the end, since a float phase would lose precision at late samples.
    for (size_t i = 0; i < frames; ++i)
        sine[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 4000.0 * static_cast<double>(i) / 48000.0));
    const std::vector<uint8_t> wav = SoundKit::WriteWav(sine.data(), frames, 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before sox opens it.
    std::ofstream(inputPath, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));

    // The file is named before the reset because the output is chosen while the system starts. The
    // output type is asserted below, so the test stops if the system came up with another output.
    AudioManager::SetOutputFile(outputPath.c_str());
    m_Manager->ResetSoundSystem();
    // Fetched after the reset, since a pointer from before it would belong to the closed system.
    FMOD::System* system = m_Manager->GetFMODSystem();
    ASSERT_NE(nullptr, system);
    FMOD::OUTPUTTYPE output = FMOD::OUTPUTTYPE_AUTODETECT;
    system->getOutput(&output);
    ASSERT_EQ(FMOD::OUTPUTTYPE_WAVWRITER, output);

    GameObject* gameObject = MakeGameObject("Ears");
    AudioListener* listener = Add<AudioListener>(gameObject);
    gameObject->Activate();
    AudioLowPassFilter* lowPass = Add<AudioLowPassFilter>(gameObject);
    gameObject->SendMessageToComponents(GetDidAddComponentMessage(), lowPass);
    // Cutoff 1000 and Q 1 match the "lowpass 1000 1q" given to sox further down, so the two places
    // have to change together.
    lowPass->SetCutoffFrequency(1000);
    lowPass->m_LowpassResonanceQ = 1.0f;
    // Brings the cutoff to the DSP before anything is mixed, so the whole file is filtered alike.
    listener->Update();

    FMOD::CREATESOUNDEXINFO info{};
    // The sound is opened from memory, where a pointer alone does not tell the size, so the length
    // has to be given. cbsize tells the kit the size of the struct it was handed.
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(wav.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD::OK, system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD::MODE_OPENMEMORY, &info, &sound));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD::OK, system->playSound(-1, sound, false, &channel));
    // The low-pass sits with the listener, so the sound must play in a group whose mix passes
    // through it.
    channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
    // The measured window ends at 1.5 seconds and the sound at 2, so 1.9 covers the window without
    // running into the silence after the sound.
    m_Manager->MixOutputFile(1.9);
    // The file is complete once the kit closes; the device output comes back after.
    AudioManager::SetOutputFile("");
    m_Manager->ResetSoundSystem();

    // The middle second: past the filter's settling and before the sound's end.
    const double input = SoxRmsLevel(inputPath, "trim 0.5 1");
    // The filter comes before the trim, so sox's own filter also settles within the half second
    // that is then cut away.
    const double expected = SoxRmsLevel(inputPath, "lowpass 1000 1q trim 0.5 1");
    const double measured = SoxRmsLevel(outputPath, "trim 0.5 1");
    ASSERT_FALSE(std::isnan(input) || std::isnan(expected) || std::isnan(measured)) << "sox gave no RMS level";
    // A sine with peak 0.5 has an RMS of 0.5 / sqrt(2), about 0.354, which is -9.03 dB.
    EXPECT_NEAR(-9.03, input, 0.05) << "a half-scale sine";
    EXPECT_NEAR(expected, measured, 0.2) << "the kit's low-pass against sox's";
    // A second-order low-pass falls by about 12 dB an octave, so some 24 dB are expected at 4 kHz.
    // An output that bypassed the filter would sit near the input level and fail here.
    EXPECT_LT(measured, input - 20.0) << "two octaves above the cutoff";
    std::remove(inputPath.c_str());
    std::remove(outputPath.c_str());
}

// A filter beside neither a source nor a listener still names no effect once the kit has
// closed, so a push after the kit starts again makes a new one instead of touching the
// freed one.
TEST_F(AudioFilterTest, ClosingTheKitReleasesTheEffectOfAFilterNoSourceOrListenerHolds)
{
    AudioEchoFilter* filter = MakeFilter<AudioEchoFilter>();
    ASSERT_NE(nullptr, filter->GetOrCreateDSP());
    // The test does not release the DSP itself: closing has to clear the filter's pointer, because
    // the DSP goes away with the system that made it.
    m_Manager->CloseFMOD();
    EXPECT_EQ(nullptr, filter->GetDSP());
    ASSERT_TRUE(m_Manager->InitFMOD(0));
    FMOD::DSP* dsp = filter->GetOrCreateDSP();
    ASSERT_NE(nullptr, dsp);
    // The filter stayed enabled across the restart, so its new DSP must start without bypass.
    EXPECT_FALSE(BypassOf(dsp));
}
} // namespace
