// The audio module's script side against the fake call table: what the source's calls
// hand the engine, the one-shot path, the spectrum checks, the clip's and the settings'
// entries, the sample provider's single release, and the entries the engine finds by name.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/AudioModule/AudioExtensionManager.h"
#include "ScriptApi/AudioModule/AudioListener.h"
#include "ScriptApi/AudioModule/AudioPlayables.h"
#include "ScriptApi/AudioModule/AudioSampleProvider.h"
#include "ScriptApi/AudioModule/AudioSettings.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using NuvroEngine::AudioClip;
using NuvroEngine::AudioSource;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

// Each test gets its own script domain, with m_Fakes as the call table, m_Audio as the engine
// state behind it, and one source and one clip to work on. Script methods under test go through
// the table, so a test can check both the recorded calls and the state that the fakes kept.
class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The domain has to exist before anything else here: the fakes are registered on a started
        // runtime, and the source and clip are script objects.
        ScriptRuntime::InitializeDomain("Audio tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        // The fake log call writes through the pointer to m_Log, so a test empties the vector in
        // place and compares its entries afterwards.
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        NuvroEngine::AddFakePropertyNameCalls(*m_Fakes);
        NuvroEngine::AddFakeScriptableObjectCalls(*m_Fakes);
        // TestAudioCalls does not register this entry, so the fixture adds it; every behaviour
        // then reports itself enabled.
        m_Fakes->Add<bool(Object*)>("NuvroEngine.Behaviour::get_enabled()", [](Object*) { return true; });
        m_Source = NuvroEngine::NewFakeEngineObject<AudioSource>();
        m_Clip = NuvroEngine::NewFakeEngineObject<AudioClip>();
    }
    void TearDown() override
    {
        // The handler list is reached through a static function and belongs to no object of the
        // fixture, so a handler left in it could still be called by a later test.
        NuvroEngine::AudioSettings::OnAudioConfigurationChanged().Clear();
        NuvroEngine::AudioExtensionManager::ResetStatics();
        // m_Audio holds references of its own (a source's clip, the listener), so it goes together
        // with the fixture's references before the runtime shuts down. Between the two resets the
        // table still has lambdas that point into m_Audio, so nothing may call the engine there.
        m_Source = nullptr;
        m_Clip = nullptr;
        m_Audio.reset();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    // What the body raised, "class: message", or "" when it returned.
    static std::string RaisedBy(const std::function<void()>& body)
    {
        // Only script exceptions become text, as in "System.ArgumentException:
        // AudioListener.GetSpectrumData failed; invalid channel". Any other C++ exception passes
        // through and fails the test.
        try
        {
            body();
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            auto* thrown = static_cast<System::Exception*>(exception.GetException());
            return ScriptRuntime::GetObjectClass(thrown)->FullName() + ": " + (System::String::Utf8Of(thrown->m_Message));
        }
        return "";
    }
    // Gives the calls of one entry as text, the entry's name followed by its arguments, as in "...
    // 7 null". The receiver is not part of the text; a test that cares about it compares
    // call.receiver.
    std::vector<std::string> TextsOf(const char* name) const
    {
        std::vector<std::string> texts;
        for (const ScriptRuntime::FakeCallRecord& call : m_Fakes->CallsOf(name))
            texts.push_back(call.Text());
        return texts;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    std::vector<std::string> m_Log;
    Ref<AudioSource> m_Source;
    Ref<AudioClip> m_Clip;
};

TEST_F(AudioTest, SourceCallsPassTheirDefaultsToTheEngine)
{
    // The expected text is the entry's full name and then the arguments: an object shows as its
    // class name, a null reference as "null", an enum as its number. The pause entries show no
    // argument, because their source is the receiver. PlayOneShot without a scale must hand over
    // 1, and PlayDelayed must pass -1 on unchanged, since the clamp to zero is on the engine's
    // side.
    const struct
    {
        const char* what;
        std::function<void(AudioSource&)> call;
        std::string engineCall;
    } cases[] = {
        {"Play()", [](AudioSource& s) { s.Play(); }, "NuvroEngine.AudioSource::Play(System.UInt64) 0"},
        {"Play(44100)", [](AudioSource& s) { s.Play(static_cast<uint64_t>(44100)); }, "NuvroEngine.AudioSource::Play(System.UInt64) 44100"},
        {"PlayDelayed(-1)", [](AudioSource& s) { s.PlayDelayed(-1.0f); }, "NuvroEngine.AudioSource::PlayDelayed(System.Single) -1"},
        {"PlayOneShot(clip)", [this](AudioSource& s) { s.PlayOneShot(m_Clip); },
         "NuvroEngine.AudioSource::PlayOneShotHelper(NuvroEngine.AudioClip,System.Single) NuvroEngine.AudioClip 1"},
        {"PlayOneShot(null)", [](AudioSource& s) { s.PlayOneShot(nullptr); },
         "NuvroEngine.AudioSource::PlayOneShotHelper(NuvroEngine.AudioClip,System.Single) null 1"},
        {"PlayOneShot(clip, 0.5)", [this](AudioSource& s) { s.PlayOneShot(m_Clip, 0.5f); },
         "NuvroEngine.AudioSource::PlayOneShotHelper(NuvroEngine.AudioClip,System.Single) NuvroEngine.AudioClip 0.5"},
        {"Pause", [](AudioSource& s) { s.Pause(); }, "NuvroEngine.AudioSource::INTERNAL_CALL_Pause(NuvroEngine.AudioSource)"},
        {"UnPause", [](AudioSource& s) { s.UnPause(); }, "NuvroEngine.AudioSource::INTERNAL_CALL_UnPause(NuvroEngine.AudioSource)"},
        {"set_priority", [](AudioSource& s) { s.set_priority(128); }, "NuvroEngine.AudioSource::set_priority(System.Int32) 128"},
        {"set_mute", [](AudioSource& s) { s.set_mute(true); }, "NuvroEngine.AudioSource::set_mute(System.Boolean) true"},
        {"set_loop", [](AudioSource& s) { s.set_loop(true); }, "NuvroEngine.AudioSource::set_loop(System.Boolean) true"},
        {"set_clip(null)", [](AudioSource& s) { s.set_clip(nullptr); }, "NuvroEngine.AudioSource::set_clip(NuvroEngine.AudioClip) null"},
        {"set_rolloffMode", [](AudioSource& s) { s.set_rolloffMode(NuvroEngine::AudioRolloffMode::Linear); },
         "NuvroEngine.AudioSource::set_rolloffMode(NuvroEngine.AudioRolloffMode) 1"},
    };
    for (const auto& c : cases)
    {
        // Without this, a call left over from an earlier case could satisfy the search below.
        m_Fakes->ClearCalls();
        c.call(*m_Source);
        // The call is searched for among all recorded ones and not compared with the whole list,
        // because a method may ask the engine other things on its way; PlayOneShot with a clip,
        // for one, first reads the clip's ambisonic flag.
        bool found = false;
        for (const ScriptRuntime::FakeCallRecord& call : m_Fakes->Calls())
            if (call.Text() == c.engineCall)
            {
                found = true;
                // The text would be the same for any source, so the receiver is compared
                // separately.
                EXPECT_EQ(m_Source.Get(), call.receiver) << c.what;
            }
        EXPECT_TRUE(found) << c.what << " gave no " << c.engineCall;
    }
}

// Covers the step that PlayOneShot takes before its helper call: it asks the clip whether it is
// ambisonic and, if so, looks for a decoder extension.
TEST_F(AudioTest, AOneShotOfAnAmbisonicClipStartsTheSourcesDecoderCompanionFirst)
{
    // No definitions: the companion lookup finds nothing and the clip still plays.
    m_Audio->SetAmbisonic(m_Clip.Get(), true);
    m_Source->PlayOneShot(m_Clip);
    ASSERT_EQ(1u, m_Audio->Of(m_Source.Get()).oneShots.size());
    EXPECT_EQ(nullptr, m_Source->m_AmbisonicExtension.Get());
    // The null extension alone would also hold if the ambisonic step were skipped. The single
    // recorded question proves that the step ran, and that it asked once.
    EXPECT_EQ(1u, m_Fakes->CountOf("NuvroEngine.AudioClip::get_ambisonic()"));
    // The count below must start from zero, as the call above already asked once.
    m_Fakes->ClearCalls();
    m_Source->PlayOneShot(nullptr);
    EXPECT_EQ(0u, m_Fakes->CountOf("NuvroEngine.AudioClip::get_ambisonic()")) << "a null clip asks nothing of the clip";
}

// A bad length is logged and the call returns, while a negative channel or a null array raises. In
// all of these cases the engine's helper must not be reached.
TEST_F(AudioTest, SpectrumLengthsAndChannelsAreCheckedBeforeAnythingWritesIntoTheArray)
{
    constexpr const char* kLengthError = "0: AudioListener.GetSpectrumData failed; Length of sample buffer must be a power of two between 64 and 8192.";
    constexpr const char* kHelper = "NuvroEngine.AudioListener::GetSpectrumDataHelper(System.Single[],System.Int32,NuvroEngine.FFTWindow)";
    // The good lengths include both limits, 64 and 8192. Of the bad ones, 100 is in range but no
    // power of two, 63 lies just below the lower limit, and 16384 is a power of two but too large.
    // 0 has its own row because the usual bit test, n & (n - 1) == 0, would accept it.
    const struct
    {
        int32_t length;
        int32_t channel;
        bool filled;
        std::string raised;
        std::string logged;
    } cases[] = {
        {1024, 0, true, "", ""},
        {64, 1, true, "", ""},
        {8192, 0, true, "", ""},
        {100, 0, false, "", kLengthError},
        {63, 0, false, "", kLengthError},
        {16384, 0, false, "", kLengthError},
        {0, 0, false, "", kLengthError},
        {1024, -1, false, "System.ArgumentException: AudioListener.GetSpectrumData failed; invalid channel", ""},
    };
    for (const auto& c : cases)
    {
        // Both records are emptied for each row, since the checks below compare exact counts and
        // the whole log.
        m_Log.clear();
        m_Fakes->ClearCalls();
        auto samples = ScriptRuntime::NewArray<float>(c.length);
        // The fake helper writes 0.5, so a buffer still full of -1 was not touched. For length 0
        // there is nothing to fill or check, and that row rests on the call count and the log.
        for (float& sample : *samples)
            sample = -1.0f;
        EXPECT_EQ(c.raised, RaisedBy([&] { NuvroEngine::AudioListener::GetSpectrumData(samples, c.channel, NuvroEngine::FFTWindow::Hanning); }))
            << c.length << " on " << c.channel;
        EXPECT_EQ(c.filled ? 1u : 0u, m_Fakes->CountOf(kHelper)) << c.length << " on " << c.channel;
        // ASSERT stops at the first wrong sample; EXPECT could report thousands of failures for
        // one long buffer.
        for (float sample : *samples)
            ASSERT_EQ(c.filled ? 0.5f : -1.0f, sample) << c.length << " on " << c.channel;
        // Comparing the whole log also catches a second message, or a message logged beside a
        // raised exception.
        EXPECT_EQ(c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged}, m_Log) << c.length;
    }
    // A null array has no length to check, so it stands outside the table; here only the
    // exception's class is compared.
    EXPECT_EQ("System.ArgumentNullException",
              ScriptRuntime::ScriptExceptionRaisedBy([] { NuvroEngine::AudioListener::GetSpectrumData(nullptr, 0, NuvroEngine::FFTWindow::Hanning); }));
}

// A release is the call that hands the engine the provider's id with a null provider. It may come
// from Dispose or from the collection of a provider that was not disposed, but for one id it must
// come once.
TEST_F(AudioTest, ADisposedSampleProviderIsReleasedOnceWhateverDisposesIt)
{
    constexpr const char* kRelease =
        "NuvroEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr(System.UInt32,NuvroEngine.Experimental.Audio.AudioSampleProvider)";
    // Registered without a body: the table records the call and nothing else happens, which is
    // enough to count releases.
    m_Fakes->Add<void(uint32_t, Object*)>(kRelease);
    using Provider = NuvroEngine::Experimental::Audio::AudioSampleProvider;
    {
        // Each provider lives in a block of its own, so its last reference is gone before the
        // collection below.
        Ref<Provider> provider = ScriptRuntime::New<Provider>();
        provider->set_id(7);
        provider->Dispose();
        provider->Dispose();
        // Dispose sets the id back to 0, and an id of 0 means there is nothing to release; the
        // third provider, which was given no id, shows the same.
        EXPECT_EQ(0u, provider->id());
    }
    {
        // Not disposed, so its release has to come from the collection.
        Ref<Provider> provider = ScriptRuntime::New<Provider>();
        provider->set_id(9);
    }
    {
        Ref<Provider> provider = ScriptRuntime::New<Provider>();
        provider->Dispose();
    }
    // Must come after the blocks: a provider that is still referenced would not be collected, and
    // the release of 9 would be missing.
    ScriptRuntime::CollectGarbage();
    // The order is part of the check: 7 is released at once by the first Dispose, 9 only during
    // the collection.
    EXPECT_EQ((std::vector<std::string>{std::string(kRelease) + " 7 null", std::string(kRelease) + " 9 null"}), TextsOf(kRelease))
        << "disposed twice and then dead: one release; dead without disposal: one; never live: none";
}

TEST_F(AudioTest, EntriesWithoutSubscribersDoNothingAndSubscribersRunInOrder)
{
    // These three calls have no check of their own; the test passes them if nothing is raised with
    // no handler or callback set.
    NuvroEngine::AudioSettings::InvokeOnAudioConfigurationChanged(true);
    m_Clip->InvokePCMReaderCallback_Internal(ScriptRuntime::NewArray<float>(4));
    m_Clip->InvokePCMSetPositionCallback_Internal(3);

    // The handlers are built from plain function pointers and so cannot capture anything; what
    // they hear has to go into a static. It is cleared because it would keep its contents if the
    // test ran again in the same process.
    static std::vector<std::string> s_Heard;
    s_Heard.clear();
    using Handler = NuvroEngine::AudioSettings::ConfigurationChangeHandler;
    // The unary plus turns the lambda without captures into a function pointer, the form the
    // handler is constructed from here.
    const Handler first(+[](bool changed) { s_Heard.push_back(std::string("first ") + (changed ? "changed" : "same")); });
    const Handler second(+[](bool changed) { s_Heard.push_back(std::string("second ") + (changed ? "changed" : "same")); });
    NuvroEngine::AudioSettings::OnAudioConfigurationChanged().Add(first);
    NuvroEngine::AudioSettings::OnAudioConfigurationChanged().Add(second);
    NuvroEngine::AudioSettings::InvokeOnAudioConfigurationChanged(true);
    // Removal takes the handler value itself, so first must equal the one that was added. The call
    // with true is heard by both handlers, the one with false by second alone, which makes three
    // entries.
    NuvroEngine::AudioSettings::OnAudioConfigurationChanged().Remove(first);
    NuvroEngine::AudioSettings::InvokeOnAudioConfigurationChanged(false);
    EXPECT_EQ((std::vector<std::string>{"first changed", "second changed", "second same"}), s_Heard);

    // This is a single callback in a field and not a list of handlers, so assigning it replaces
    // what was there.
    m_Clip->m_PCMSetPositionCallback = AudioClip::PCMSetPositionCallback(+[](int32_t position) { s_Heard.push_back("position " + std::to_string(position)); });
    m_Clip->InvokePCMSetPositionCallback_Internal(12);
    EXPECT_EQ("position 12", s_Heard.back());
}

// One thread raises sample events while the other adds and removes a handler on the same list. The
// handler that stays subscribed must neither miss an event nor hear one twice.
TEST_F(AudioTest, SampleCallbacksMayComeFromTheAudioThreadWhileTheMainThreadSubscribes)
{
    using Provider = NuvroEngine::Experimental::Audio::AudioSampleProvider;
    Ref<Provider> provider = ScriptRuntime::New<Provider>();
    // Atomic because the audio thread writes them, static because the handlers cannot capture;
    // both are set to zero for a repeated run.
    static std::atomic<uint32_t> s_Frames{0};
    static std::atomic<int> s_Reads{0};
    s_Frames = 0;
    s_Reads = 0;
    provider->sampleFramesAvailable().Add(Provider::SampleFramesHandler(+[](Ref<Provider>, uint32_t count) { s_Frames += count; }));
    m_Clip->m_PCMReaderCallback = AudioClip::PCMReaderCallback(+[](Ref<ScriptRuntime::Array<float>> data) { s_Reads += data->Length(); });
    auto samples = ScriptRuntime::NewArray<float>(16);
    // The lambda captures by reference, so the provider, the samples and the fixture must outlive
    // the thread; the join below sees to that.
    std::thread audio([&] {
        for (int i = 0; i < 100; ++i)
        {
            provider->InvokeSampleFramesAvailable(2);
            m_Clip->InvokePCMReaderCallback_Internal(samples);
        }
    });
    // This handler does nothing and so cannot change the totals; it exists to keep the list
    // changing while the other thread walks it.
    const Provider::SampleFramesHandler other(+[](Ref<Provider>, uint32_t) {});
    for (int i = 0; i < 100; ++i)
    {
        provider->sampleFramesAvailable().Add(other);
        provider->sampleFramesAvailable().Remove(other);
    }
    // The totals are final only after the join. 100 rounds of 2 frames give 200, and 100 rounds of
    // a 16 element array give 1600; a smaller sum would mean lost events.
    audio.join();
    EXPECT_EQ(200u, s_Frames.load());
    EXPECT_EQ(1600, s_Reads.load());
    provider->sampleFramesAvailable().Clear();
}

// The engine looks these entries up by image, namespace, class, method name and argument count, so
// renaming one or changing its parameters would not fail the build. This test is where it shows.
TEST_F(AudioTest, TheEngineFindsItsEntriesByNameOnTheirClasses)
{
    // A null method means that only the class has to be found; the argument count of such a row is
    // not used.
    const struct
    {
        const char* image;
        const char* nameSpace;
        const char* className;
        const char* method;
        int arguments;
    } entries[] = {
        {"NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged", 1},
        {"NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioSettings", "InvokeOnAudioManagerUpdate", 0},
        {"NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioSettings", "InvokeOnAudioSourcePlay", 1},
        {"NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioClip", "InvokePCMReaderCallback_Internal", 1},
        {"NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal", 1},
        {"NuvroEngine.AudioModule.dll", "NuvroEngine.Experimental.Audio", "AudioSampleProvider", "InvokeSampleFramesAvailable", 1},
        {"NuvroEngine.AudioModule.dll", "NuvroEngine.Experimental.Audio", "AudioSampleProvider", "InvokeSampleFramesOverflow", 1},
        {"NuvroEngine.AudioModule.dll", "NuvroEngine.Audio", "AudioClipPlayable", nullptr, 0},
        {"NuvroEngine.AudioModule.dll", "NuvroEngine.Audio", "AudioMixerPlayable", nullptr, 0},
    };
    for (const auto& e : entries)
    {
        ScriptRuntime::Class* klass = ScriptRuntime::FindClass(ScriptRuntime::FindImage(e.image), e.nameSpace, e.className);
        // ASSERT, because the method lookup below needs a class to search in.
        ASSERT_NE(nullptr, klass) << e.className;
        if (e.method != nullptr)
        {
            EXPECT_NE(nullptr, ScriptRuntime::FindMethod(klass, e.method, e.arguments)) << e.className << "." << e.method;
        }
    }
}
} // namespace
