// Script audio filters on a real script host: behaviours whose scripts have
// OnAudioFilterRead, their DSPs in the manager's kit, pumped or mixed on the kit's thread.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/SoundKit/SoundKitHooks.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Scripting/Scripting.h"

namespace AudioFilterTestClasses
{
// The fields are atomics because the script callback may write them on the kit's mixer thread
// while the test thread reads them.
struct FilterRecord
{
    std::atomic<int> calls{0};
    std::atomic<int> length{0};
    std::atomic<int> channels{0};
    std::atomic<bool> raise{false};
    // The slow filter: entered, allowed on by the test, finished.
    std::atomic<bool> entered{false};
    std::atomic<bool> goOn{false};
    std::atomic<bool> finished{false};
};
// Both scripts and every test share this one record, so SetUp has to put each field back before a
// test starts.
inline FilterRecord s_Record;

// Halves the samples in place, so an input of 1.0 must come out as 0.5 when the script's array is
// what reaches the mix.
class HalvingFilter : public NovaTestClasses::NovaBehaviourScript
{
public:
    void OnAudioFilterRead(ScriptRuntime::Ref<ScriptRuntime::Array<float>> data, int32_t channels)
    {
        s_Record.calls.fetch_add(1);
        s_Record.length.store(data->Length());
        s_Record.channels.store(channels);
        for (int32_t i = 0; i < data->Length(); ++i)
            (*data)[i] *= 0.5f;
        // The throw comes after the samples were halved. A block that still comes out at 1.0
        // therefore proves that the changed array was not copied back.
        if (s_Record.raise.load())
            ScriptRuntime::ThrowNullReferenceException();
    }
};

// Holds the mixer thread inside its callback until the test lets it go on.
class SlowFilter : public NovaTestClasses::NovaBehaviourScript
{
public:
    void OnAudioFilterRead(ScriptRuntime::Ref<ScriptRuntime::Array<float>> data, int32_t)
    {
        // Blocks after the first finished one return at once, so the mixer thread is held up only
        // once.
        if (s_Record.finished.load())
            return;
        s_Record.entered.store(true);
        // The wait is bounded, so a test that fails before setting goOn does not leave the mixer
        // thread here for good.
        for (int i = 0; i < 1000000 && !s_Record.goOn.load(); ++i)
            std::this_thread::yield();
        // Long enough for a destroy that did not wait to finish meanwhile.
        for (int i = 0; i < 20000; ++i)
            std::this_thread::yield();
        // This write goes to the script object itself, so the object must still exist after the
        // wait. The finished flag is set last, to show that the whole body ran.
        m_Touched += data->Length();
        s_Record.finished.store(true);
    }
    int32_t m_Touched = 0;
};
} // namespace AudioFilterTestClasses

NUVRO_SCRIPT_CLASS(AudioFilterTestClasses::HalvingFilter, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game",
                   "HalvingFilter")
{
    // The script method's name is what gives a behaviour its audio filter, so it must stay exactly
    // this.
    c.Method("OnAudioFilterRead", &AudioFilterTestClasses::HalvingFilter::OnAudioFilterRead);
}
NUVRO_SCRIPT_CLASS(AudioFilterTestClasses::SlowFilter, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game",
                   "SlowFilter")
{
    c.Field("m_Touched", &AudioFilterTestClasses::SlowFilter::m_Touched);
    c.Method("OnAudioFilterRead", &AudioFilterTestClasses::SlowFilter::OnAudioFilterRead);
}

namespace
{
using AudioFilterTestClasses::s_Record;

// Runs an AudioManager on top of the script fixture. The fixture owns the manager and the game
// objects the tests add, and tears them down in dependency order.
class AudioCustomFilterTest : public NovaBehaviourTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base's classes are registered as well, since the scripts here derive from one of
        // them. The manager's class is needed by StartAudio.
        NovaBehaviourTest::RegisterMoreTestClasses();
        RegisterAudioManagerClass();
    }
    void SetUp() override
    {
        SoundKit::ResetHooks();
        s_Record.calls = 0;
        s_Record.length = 0;
        s_Record.channels = 0;
        s_Record.raise = false;
        s_Record.entered = false;
        s_Record.goOn = false;
        s_Record.finished = false;
        NovaBehaviourTest::SetUp();
        AudioModule::Initialize();
    }
    void TearDown() override
    {
        // The game objects go first, while the manager and its kit still run, because their
        // filters own DSPs of that kit. The manager follows, then the module, then the hooks and
        // the base fixture.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        // Null when StartAudio has not run in this test.
        if (m_Audio != nullptr)
            Object::DestroyPersistentAware(m_Audio);
        m_Audio = nullptr;
        AudioModule::Cleanup();
        SoundKit::ResetHooks();
        NovaBehaviourTest::TearDown();
    }
    // Hooks that shape the kit, such as SetMixerThread, have to be set before this call. Output
    // capture is switched on last, through the system the manager holds once it is loaded.
    AudioManager& StartAudio()
    {
        m_Audio = NewObject<AudioManager>();
        SetManagerInContext(kAudioManager, m_Audio);
        m_Audio->OnLoaded(0);
        m_Audio->GetFMODSystem()->setOutputCapture(true);
        return *m_Audio;
    }
    // Adds only the object and its script. The tests ask for the filter's DSP themselves and put
    // it into a channel group where they need it mixed.
    template<typename Script>
    NovaBehaviour* AddFilter(const char* name)
    {
        GameObject* gameObject = MakeActiveGameObject(name);
        m_Objects.push_back(gameObject);
        NovaBehaviour* behaviour = AddScript<Script>(gameObject);
        return behaviour;
    }
    // A constant signal through "FX_IgnoreVol", where listeners put their filters.
    void PlayConstant(float value) { PlayConstantSound(m_Audio->GetFMODSystem(), value, 48000, m_Audio->GetChannelGroup_FX_IgnoreVolume()); }
    // Mixes 1024 frames on the calling thread and returns them interleaved: two channels give 2048
    // floats, with the last sample at index 2047.
    std::vector<float> PumpBlock()
    {
        m_Audio->GetFMODSystem()->Pump(1024);
        std::vector<float> out;
        m_Audio->GetFMODSystem()->takeCapturedOutput(out);
        return out;
    }

    AudioManager* m_Audio = nullptr;
    // Objects that TearDown destroys. A test that destroys one itself must take it out of the list
    // first.
    std::vector<GameObject*> m_Objects;
};

TEST_F(AudioCustomFilterTest, TheScriptGetsEachBlockAndItsResultIsMixed)
{
    AudioManager& audio = StartAudio();
    NovaBehaviour* behaviour = AddFilter<AudioFilterTestClasses::HalvingFilter>("filtered");
    FMOD::DSP* dsp = behaviour->GetOrCreateAudioFilterDSP();
    ASSERT_NE(nullptr, dsp);
    bool bypass = true;
    dsp->getBypass(&bypass);
    EXPECT_FALSE(bypass) << "an enabled behaviour's filter is not bypassed";
    // No listener or source is on the object to insert the DSP into a chain, so the test places it
    // in the group that PlayConstant plays through.
    audio.GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
    PlayConstant(1.0f);

    std::vector<float> out = PumpBlock();
    EXPECT_EQ(1, s_Record.calls.load());
    EXPECT_EQ(2048, s_Record.length.load()) << "1024 frames of 2 channels";
    EXPECT_EQ(2, s_Record.channels.load());
    ASSERT_EQ(2048u, out.size());
    EXPECT_FLOAT_EQ(0.5f, out[0]);
    EXPECT_FLOAT_EQ(0.5f, out[2047]);

    // An exception leaves the block as the kit handed it; the next block is filtered again.
    s_Record.raise = true;
    {
        LogCapture log;
        out = PumpBlock();
        EXPECT_TRUE(log.Contains("NullReferenceException"));
    }
    EXPECT_FLOAT_EQ(1.0f, out[0]);
    s_Record.raise = false;
    out = PumpBlock();
    EXPECT_FLOAT_EQ(0.5f, out[0]);

    // Disabled: bypassed by the kit, and a callback pulled anyway writes nothing.
    behaviour->SetEnabled(false);
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    // The count is kept so that both the bypassed pump and the direct call below can be shown to
    // leave the script uncalled.
    int calls = s_Record.calls.load();
    out = PumpBlock();
    EXPECT_FLOAT_EQ(1.0f, out[0]);
    EXPECT_EQ(calls, s_Record.calls.load());
    // The kit does not call a bypassed DSP, so the callback is called by hand with a state naming
    // the DSP. The output starts at -7, which neither copying nor halving the 0.25 input could
    // produce.
    FMOD::DSP_STATE state{dsp, nullptr};
    std::vector<float> in(2048, 0.25f), untouched(2048, -7.0f);
    EXPECT_EQ(FMOD::OK, AudioCustomFilter::ReadCallback(&state, in.data(), untouched.data(), 1024, 2, 2));
    EXPECT_EQ(std::vector<float>(2048, -7.0f), untouched);
    EXPECT_EQ(calls, s_Record.calls.load());
}

TEST_F(AudioCustomFilterTest, BlocksBeyondTheArrayOrTheOutputAreBounded)
{
    StartAudio();
    NovaBehaviour* behaviour = AddFilter<AudioFilterTestClasses::HalvingFilter>("bounded");
    FMOD::DSP* dsp = behaviour->GetOrCreateAudioFilterDSP();
    ASSERT_NE(nullptr, dsp);
    FMOD::DSP_STATE state{dsp, nullptr};
    // The array holds 1024 frames of 8 channels (the widest input the kit takes).
    std::vector<float> in(1024 * 9, 1.0f), out(1024 * 9, -1.0f);
    // 1024 frames of 9 channels are 9216 floats, more than the 8192 the array holds. The callback
    // still returns OK and leaves the output at -1.
    EXPECT_EQ(FMOD::OK, AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), 1024, 9, 9));
    EXPECT_EQ(0, s_Record.calls.load()) << "a block larger than the array is not handed to the script";
    EXPECT_EQ(-1.0f, out[0]);

    // Four channels in, two out: the script sees all four, the output gets two per frame.
    std::vector<float> narrow(1024 * 2, -1.0f), sentinel(16, -3.0f);
    // Sixteen marker values follow the 2048 floats of real output, so a write past the end changes
    // narrow[2048] instead of running off the vector.
    narrow.insert(narrow.end(), sentinel.begin(), sentinel.end());
    // The script gets 1024 * 4 = 4096 floats, while only 1024 * 2 = 2048 may be written out.
    EXPECT_EQ(FMOD::OK, AudioCustomFilter::ReadCallback(&state, in.data(), narrow.data(), 1024, 4, 2));
    EXPECT_EQ(4096, s_Record.length.load());
    EXPECT_FLOAT_EQ(0.5f, narrow[0]);
    EXPECT_FLOAT_EQ(0.5f, narrow[2047]);
    EXPECT_EQ(-3.0f, narrow[2048]) << "nothing past the output's frames";
}

TEST_F(AudioCustomFilterTest, ClipReadsGetAnArrayOfTheirSize)
{
    ScriptFilterBuffers* buffers = StartAudio().GetScriptFilterBuffers();
    ASSERT_NE(nullptr, buffers);
    // The clip array is shared by the whole engine, so its mutex is held for as long as the
    // returned arrays are in use.
    Mutex::AutoLock lock(buffers->GetClipMutex());
    // 1024 bytes read as 256 floats; then requests past the 4096 floats of the first array.
    struct Case
    {
        int32_t count;
        bool given;
    } cases[] = {{256, true}, {4096, true}, {5000, true}, {70000, true}, {1024, true}, {-1, false}};
    // The order matters: 5000 and 70000 ask for more than the first capacity, and 1024 then checks
    // that a short length is given again after the large ones. The negative count must yield null.
    for (const Case& c : cases)
    {
        ScriptingArrayPtr array = buffers->GetClipArray(c.count);
        ASSERT_EQ(c.given, array != nullptr) << c.count;
        if (array == nullptr)
            continue;
        EXPECT_EQ(c.count, static_cast<int32_t>(Scripting::GetArrayLengthUnchecked(array))) << c.count;
        float* data = static_cast<float*>(Scripting::GetArrayElementAddress(array, 0, sizeof(float)));
        // Writing the first and last elements checks that the storage really spans the count,
        // beyond the reported length.
        data[0] = 1.0f;
        data[c.count - 1] = 2.0f;
    }
}

TEST_F(AudioCustomFilterTest, NewFiltersAreBypassedAndResetsKeepTheBypass)
{
    StartAudio();
    NovaBehaviour* behaviour = AddFilter<AudioFilterTestClasses::HalvingFilter>("made");
    // The filter is made directly through the audio interface, so it starts bypassed even though
    // its behaviour is active.
    AudioCustomFilter* filter = GetIAudio()->CreateAudioCustomFilter(*behaviour);
    ASSERT_NE(nullptr, filter->GetDSP());
    bool bypass = false;
    filter->GetDSP()->getBypass(&bypass);
    EXPECT_TRUE(bypass) << "silent until its behaviour is enabled";

    // Bypass is turned off because a new DSP starts with it on. Finding it off after the reset
    // shows that the saved state was restored, not the default.
    SetScriptFilterBypass(*filter->GetDSP(), false);
    m_Audio->ResetSoundSystem();
    ASSERT_NE(nullptr, filter->GetDSP()) << "a filter that had a DSP gets one again";
    // The DSP is fetched from the filter again, since the reset let the earlier one go.
    filter->GetDSP()->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    GetIAudio()->DestroyAudioCustomFilter(filter);
}

TEST_F(AudioCustomFilterTest, DestroyWaitsForTheMixerThreadsCallback)
{
    // Must come before StartAudio, so that the kit starts with its own mixer thread and the
    // callback runs concurrently with the test.
    SoundKit::SetMixerThread(true, false);
    AudioManager& audio = StartAudio();
    ASSERT_TRUE(audio.GetFMODSystem()->hasMixerThread());
    NovaBehaviour* behaviour = AddFilter<AudioFilterTestClasses::SlowFilter>("slow");
    FMOD::DSP* dsp = behaviour->GetOrCreateAudioFilterDSP();
    ASSERT_NE(nullptr, dsp);
    audio.GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
    int budget = 10000000;
    while (!s_Record.entered.load() && --budget > 0)
        std::this_thread::yield();
    ASSERT_TRUE(s_Record.entered.load()) << "the mixer thread reached the filter";
    // Let the callback go on before the destroy starts. Otherwise the destroy would wait for a
    // callback that is itself waiting for this flag.
    s_Record.goOn = true;
    GameObject* gameObject = m_Objects.back();
    // Taken off the list so that TearDown does not destroy the object a second time.
    m_Objects.pop_back();
    DestroyObjectImmediate(gameObject);
    EXPECT_TRUE(s_Record.finished.load()) << "the destroy returned only after the callback";
}
} // namespace
