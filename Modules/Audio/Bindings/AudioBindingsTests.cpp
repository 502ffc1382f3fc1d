/*
 * Runs the audio calls the way a script would: each test finds a native by its full script
 * signature, calls it with a wrapper object and checks the native component, the log or the raised
 * script exception. The fixture starts the script runtime on top of the audio component fixture,
 * registers the calls, and owns the wrappers and clips that the tests make. A small script class
 * stands at the receiving end of the sample provider's overflow calls. The last test goes through
 * the list of signatures and checks that each has a native.
 */
#include "Modules/Audio/Bindings/AudioBindings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioFilter.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioSampleProvider.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

// The property name as the script side declares it (one 32-bit ID), for the calls'
// signatures.
namespace NuvroEngine
{
// Incomplete as in the bindings, so the tests pass the address of an int32_t cast to this type.
struct PropertyName;
// Without enumerators here, the tests make values from plain numbers, such as
// AudioReverbPreset(3).
enum class AudioReverbPreset : int32_t;
enum class FFTWindow : int32_t;
} // namespace NuvroEngine

namespace AudioBindingsTestClasses
{
// The engine object wrapper of the script side: the native pointer comes first.
class AudioObjectWrapper : public ScriptRuntime::Object
{
public:
    // The tests write this directly; null makes a wrapper whose native object is gone. It has to
    // stay the first field, where the runtime expects the pointer.
    void* m_CachedPtr;
};
// A provider's script object: counts the overflows it hears of, with the last count and
// whether the calling thread was attached to the script runtime.
class OverflowListener : public ScriptRuntime::Object
{
public:
    // Runs on whichever thread queued the frames and takes no lock, so a test must join that
    // thread before it reads the fields.
    void InvokeSampleFramesOverflow(uint32_t dropped)
    {
        ++m_Calls;
        m_LastDropped = dropped;
        m_Attached = ScriptRuntime::IsCurrentThreadAttached();
    }
    // None of these fields has an initialiser; the test counts on a new script object starting
    // with zero calls.
    int32_t m_Calls;
    uint32_t m_LastDropped;
    bool m_Attached;
};
} // namespace AudioBindingsTestClasses

using AudioBindingsTestClasses::AudioObjectWrapper;
using AudioBindingsTestClasses::OverflowListener;

// This one class wraps clips, listeners, filters and game objects too. That works because the
// natives go by the type of the native object, not by the script class of its wrapper.
NUVRO_SCRIPT_CLASS(AudioObjectWrapper, ScriptRuntime::Object, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioSource") {}
NUVRO_SCRIPT_CLASS(OverflowListener, ScriptRuntime::Object, "AudioBindingsTests.dll", "Tests", "OverflowListener")
{
    // Binds the method under its script name, so that it can be called on the object from the
    // native side.
    c.Method("InvokeSampleFramesOverflow", &OverflowListener::InvokeSampleFramesOverflow);
}

namespace
{
// Adds a script runtime and the registered audio calls to the component fixture, and keeps what
// the tests create alive until TearDown.
class AudioBindingsTest : public AudioComponentTest
{
protected:
    // Names the classes the tests create: clips, listeners, sources and the filters.
    void RegisterAudioComponentClasses() override
    {
        RegisterAudioClipClasses();
        RegisterAudioListenerClasses();
        RegisterAudioSourceClass();
        RegisterAudioFilterClasses();
    }
    // The order counts: the base fixture comes first, the hooks go in before the domain starts,
    // and the calls are registered last, when there is a runtime to hold them.
    void SetUp() override
    {
        AudioComponentTest::SetUp();
        // The clips are read from WAV files on disk, so a file system has to exist.
        CreateGlobalFileSystem();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Audio Binding Tests");
        RegisterAudioInternalCalls();
    }
    void TearDown() override
    {
        // The references point into the script runtime, so they must be gone before it shuts down.
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        // The clips are the fixture's own and are destroyed while the base fixture is still up.
        for (AudioClip* clip : m_Clips)
            Object::DestroyPersistentAware(clip);
        AudioComponentTest::TearDown();
    }
    // Makes a new wrapper on each call, so one native may have several. The reference in
    // m_Wrappers keeps it alive, which lets a test hold the plain pointer until TearDown. A null
    // native gives the wrapper of a destroyed object.
    AudioObjectWrapper* WrapperOf(::Object* native)
    {
        m_Wrappers.push_back(ScriptRuntime::New<AudioObjectWrapper>());
        m_Wrappers.back()->m_CachedPtr = native;
        return m_Wrappers.back().Get();
    }
    // Lets a test compare a returned wrapper with a native object, with a null wrapper giving null
    // instead of being read.
    static void* NativeOf(ScriptingObjectPtr wrapper) { return wrapper != nullptr ? Scripting::GetCachedPtr(wrapper) : nullptr; }
    // A mono 48 kHz clip of a second of constant sound, read from a WAV file.
    AudioClip* MakeClip()
    {
        // 48000 samples at 48000 Hz make exactly one second.
        std::vector<float> samples(48000, 0.5f);
        std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), samples.size(), 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT);
        // The test's name and the number of clips made so far keep the paths apart: a test's first
        // clip ends in 0.wav, its second in 1.wav.
        const std::string path = ::testing::TempDir() + "AudioBindingsTest_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 std::to_string(m_Clips.size()) + ".wav";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a clip can read it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        AudioClip* clip = NewObject<AudioClip>();
        // The clip's description is filled in by hand here and has to agree with the file just
        // written: its size, its rate, one channel and one second.
        clip->m_Resource.m_Source = path.c_str();
        clip->m_Resource.m_Size = wav.size();
        clip->m_SubsoundIndex = -1;
        clip->m_Frequency = 48000;
        clip->m_Channels = 1;
        clip->m_Length = 1.0f;
        // From here on TearDown destroys the clip, so a test must not do it itself.
        m_Clips.push_back(clip);
        return clip;
    }
    // Makes an active source with the given clip, or with none when the clip is null.
    AudioSource* MakeSource(AudioClip* clip)
    {
        GameObject* gameObject = MakeGameObject("Speaker");
        AudioSource* source = Add<AudioSource>(gameObject);
        // Switched off before the object is activated, so that a source plays only when a test
        // starts it.
        source->m_PlayOnAwake = false;
        source->m_AudioClip = PPtr<AudioClip>(clip);
        gameObject->Activate();
        return source;
    }
    // Activates the listener at once, so the order in which a test makes its listeners is the
    // order in which they register.
    AudioListener* MakeListener(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        AudioListener* listener = Add<AudioListener>(gameObject);
        gameObject->Activate();
        return listener;
    }
    template<typename F>
    static F* Call(const char* name)
    {
        // F is a function type written out by the caller and has to match the native's parameters
        // and return type.
        F* call = ScriptRuntime::ExpectInternalCall<F>(name);
        // Throwing ends the test with the missing call's name; returning null would crash at the
        // call instead.
        if (call == nullptr)
            throw std::runtime_error(name);
        return call;
    }

    // Strong references, so that a wrapper used only through a plain pointer is not collected in
    // the middle of a test.
    std::vector<ScriptRuntime::Ref<AudioObjectWrapper>> m_Wrappers;
    // Clips to destroy in TearDown; the size also numbers the files.
    std::vector<AudioClip*> m_Clips;
};

// These are function types, not pointers, to go with Call, which adds the star. The object in
// front is the script's self; the static call has none.
typedef ScriptingObjectPtr ObjectCall(ScriptingObjectPtr);
typedef bool FlagCall(ScriptingObjectPtr);
typedef void SelfCall(ScriptingObjectPtr);
typedef void FloatSetter(ScriptingObjectPtr, float);
typedef float FloatGetter(ScriptingObjectPtr);
typedef ScriptingObjectPtr StaticObjectCall();

// Checks the getters against the native fields, then what setting a clip does to playback, then
// wrappers that must be refused.
TEST_F(AudioBindingsTest, TheSourceAnswersItsClipItsSpatializerSwitchAndTheClipsAmbisonicFlag)
{
    AudioClip* clip = MakeClip();
    clip->m_Ambisonic = true;
    AudioSource* source = MakeSource(clip);
    source->m_Spatialize = true;
    AudioObjectWrapper* self = WrapperOf(source);
    // Without a scripting manager to make wrappers, the clip's is made here.
    Scripting::ConnectScriptingWrapper(WrapperOf(clip), clip);

    ObjectCall* getClip = Call<ObjectCall>("NuvroEngine.AudioSource::get_clip()");
    FlagCall* spatialize = Call<FlagCall>("NuvroEngine.AudioSource::get_spatializeInternal()");
    FlagCall* ambisonic = Call<FlagCall>("NuvroEngine.AudioClip::get_ambisonic()");
    ScriptingObjectPtr clipWrapper = getClip(self);
    EXPECT_EQ(NativeOf(clipWrapper), clip);
    EXPECT_TRUE(spatialize(self));
    EXPECT_TRUE(ambisonic(clipWrapper));
    // Both flags are flipped on the natives to show that the calls read the present value each
    // time.
    source->m_Spatialize = false;
    clip->m_Ambisonic = false;
    EXPECT_FALSE(spatialize(self));
    EXPECT_FALSE(ambisonic(clipWrapper));

    // Setting the same clip again leaves the source playing; another (or none) stops it.
    typedef void ClipSetter(ScriptingObjectPtr, ScriptingObjectPtr);
    ClipSetter* setClip = Call<ClipSetter>("NuvroEngine.AudioSource::set_clip(NuvroEngine.AudioClip)");
    FlagCall* isPlaying = Call<FlagCall>("NuvroEngine.AudioSource::get_isPlaying()");
    Call<void(ScriptingObjectPtr, uint64_t)>("NuvroEngine.AudioSource::Play(System.UInt64)")(self, 0);
    // The manager is updated after Play and before the source is asked whether it plays.
    m_Manager->Update();
    ASSERT_TRUE(isPlaying(self));
    setClip(self, clipWrapper);
    EXPECT_TRUE(isPlaying(self));
    // Null takes the clip away, so playback ends and get_clip answers null.
    setClip(self, nullptr);
    EXPECT_FALSE(isPlaying(self));
    EXPECT_EQ(getClip(self), nullptr);

    // A wrapper of nothing, or of an object of another kind, raises the null reference.
    for (AudioObjectWrapper* wrong : {WrapperOf(nullptr), WrapperOf(source->GetGameObject())})
    {
        // The game object is a live native of the wrong type, so this also shows that the type is
        // checked and not just the pointer.
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { spatialize(wrong); }), "System.NullReferenceException");
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { ambisonic(wrong); }), "System.NullReferenceException");
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { isPlaying(wrong); }), "System.NullReferenceException");
    }
}

// Stored values are clamped to their ranges, as the script side documents them.
TEST_F(AudioBindingsTest, SettersClampToTheirRanges)
{
    // No clip is needed, as only stored values are looked at.
    AudioSource* source = MakeSource(nullptr);
    AudioObjectWrapper* self = WrapperOf(source);
    FloatSetter* setVolume = Call<FloatSetter>("NuvroEngine.AudioSource::set_volume(System.Single)");
    FloatSetter* setPan = Call<FloatSetter>("NuvroEngine.AudioSource::set_panStereo(System.Single)");
    typedef void IntSetter(ScriptingObjectPtr, int32_t);
    IntSetter* setPriority = Call<IntSetter>("NuvroEngine.AudioSource::set_priority(System.Int32)");
    // One row goes past one end of each range, one past the other end, and one lies inside and
    // must come through unchanged. The pan runs the opposite way to the volume in the first two
    // rows.
    const struct
    {
        float volume, storedVolume, pan, storedPan;
        int32_t priority, storedPriority;
    } cases[] = {
        {1.5f, 1.0f, -3.0f, -1.0f, 300, 256},
        {-0.5f, 0.0f, 3.0f, 1.0f, -1, 0},
        {0.25f, 0.25f, 0.5f, 0.5f, 40, 40},
    };
    for (const auto& c : cases)
    {
        setVolume(self, c.volume);
        setPan(self, c.pan);
        setPriority(self, c.priority);
        // The volume is read back through its getter, which covers both directions; pan and
        // priority are read from the native.
        EXPECT_EQ(Call<FloatGetter>("NuvroEngine.AudioSource::get_volume()")(self), c.storedVolume) << c.volume;
        EXPECT_EQ(source->m_Pan2D, c.storedPan) << c.pan;
        EXPECT_EQ(source->m_Priority, c.storedPriority) << c.priority;
    }
    // The flags have no range. Each is expected in its native field, the loop flag too, although
    // it goes through SetLoop.
    Call<void(ScriptingObjectPtr, bool)>("NuvroEngine.AudioSource::set_mute(System.Boolean)")(self, true);
    Call<void(ScriptingObjectPtr, bool)>("NuvroEngine.AudioSource::set_playOnAwake(System.Boolean)")(self, true);
    Call<void(ScriptingObjectPtr, bool)>("NuvroEngine.AudioSource::set_loop(System.Boolean)")(self, true);
    EXPECT_TRUE(source->m_Mute);
    EXPECT_TRUE(source->m_PlayOnAwake);
    EXPECT_TRUE(source->m_Loop);
    // Set on the native, as only the getter is among the calls tested here.
    source->m_MaxDistance = 42.0f;
    EXPECT_EQ(Call<FloatGetter>("NuvroEngine.AudioSource::get_maxDistance()")(self), 42.0f);
}

// An infinite or NaN pitch is warned about and ignored, without an exception even for a
// destroyed source; a finite one is set.
TEST_F(AudioBindingsTest, APitchThatIsNoNumberIsIgnoredWithAWarning)
{
    // A new source has a pitch of 1, the value that each refused pitch must leave in place.
    AudioSource* source = MakeSource(nullptr);
    FloatSetter* setPitch = Call<FloatSetter>("NuvroEngine.AudioSource::set_pitch(System.Single)");
    // Both infinities share one message, and NaN has its own.
    const struct
    {
        float pitch;
        const char* warning;
    } cases[] = {
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
        {-std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value from script ignored!"},
    };
    // The second wrapper has no native. It must give the same warnings, which proves that the
    // value is checked before the source.
    for (AudioObjectWrapper* self : {WrapperOf(source), WrapperOf(nullptr)})
        for (const auto& c : cases)
        {
            // A new capture for each case keeps an earlier warning from passing for this one.
            LogCapture log;
            EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { setPitch(self, c.pitch); }), "") << c.warning;
            EXPECT_TRUE(log.Contains(c.warning)) << log.ConsoleText();
            EXPECT_EQ(source->m_Pitch, 1.0f);
        }
    // Setter and getter each get a wrapper of their own, and both reach the same source.
    setPitch(WrapperOf(source), 0.5f);
    EXPECT_EQ(Call<FloatGetter>("NuvroEngine.AudioSource::get_pitch()")(WrapperOf(source)), 0.5f);
}

// Play's delay in samples is deprecated: any delay is warned about and waits that long at
// 44.1 kHz; a negative PlayDelayed plays at once; Stop, Pause and UnPause reach the source.
TEST_F(AudioBindingsTest, PlayWarnsOfADelayInSamplesAndTheOtherStartsAndStopsReachTheSource)
{
    // The calls build on each other in order, from a delayed start to a stop, all on this one
    // source.
    AudioSource* source = MakeSource(MakeClip());
    AudioObjectWrapper* self = WrapperOf(source);
    typedef void PlayCall(ScriptingObjectPtr, uint64_t);
    PlayCall* play = Call<PlayCall>("NuvroEngine.AudioSource::Play(System.UInt64)");
    const char* const kDeprecated = "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!";
    {
        LogCapture log;
        // 44100 samples are one second at 44.1 kHz, so after a single update the start is still
        // waiting.
        play(self, 44100);
        EXPECT_TRUE(log.Contains(kDeprecated));
        m_Manager->Update();
        EXPECT_TRUE(source->IsStartScheduled()) << "a second's delay";
    }
    {
        LogCapture log;
        // Playing again without a delay replaces the waiting start, and no warning is logged.
        play(self, 0);
        EXPECT_FALSE(log.Contains(kDeprecated));
        m_Manager->Update();
        EXPECT_FALSE(source->IsStartScheduled());
    }
    // The call passes the negative delay on as it is; the source treats it as no delay.
    Call<FloatSetter>("NuvroEngine.AudioSource::PlayDelayed(System.Single)")(self, -2.0f);
    m_Manager->Update();
    EXPECT_FALSE(source->IsStartScheduled()) << "a negative delay plays at once";
    // Calls of this form name the object itself as a parameter in their text, unlike Stop() below,
    // but the native signature is the same.
    Call<SelfCall>("NuvroEngine.AudioSource::INTERNAL_CALL_Pause(NuvroEngine.AudioSource)")(self);
    EXPECT_TRUE(source->IsPaused());
    Call<SelfCall>("NuvroEngine.AudioSource::INTERNAL_CALL_UnPause(NuvroEngine.AudioSource)")(self);
    EXPECT_FALSE(source->IsPaused());
    Call<SelfCall>("NuvroEngine.AudioSource::Stop()")(self);
    EXPECT_FALSE(source->IsPlaying());

    // A one-shot needs a live clip; without one nothing happens, not even for no source.
    typedef void OneShotCall(ScriptingObjectPtr, ScriptingObjectPtr, float);
    OneShotCall* oneShot = Call<OneShotCall>("NuvroEngine.AudioSource::PlayOneShotHelper(NuvroEngine.AudioClip,System.Single)");
    // The clip is looked at first, so with no clip even a wrapper without a source raises nothing.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { oneShot(WrapperOf(nullptr), nullptr, 1.0f); }), "");
    EXPECT_TRUE(source->GetOneShots().empty());
    // With a live clip exactly one one-shot is added, counting from the empty list checked just
    // before.
    oneShot(self, WrapperOf(MakeClip()), 0.5f);
    EXPECT_EQ(source->GetOneShots().size(), 1u);
}

// Extension property records of a source and a listener: counted, read (0 outside the
// records) and cleared by extension name.
TEST_F(AudioBindingsTest, ExtensionPropertiesAreReadAndClearedByExtension)
{
    // Source and listener get the same records, so one loop can check both sets of calls with the
    // same numbers.
    AudioSource* source = MakeSource(nullptr);
    AudioListener* listener = MakeListener("Ears");
    // Even indices belong to extension 7 and odd ones to 9, giving 7, 9, 7, 9, 7 with property
    // names 100 to 104 and values 0 to 4.
    for (int32_t i = 0; i < 5; ++i)
    {
        source->AddExtensionProperty(i % 2 == 0 ? 7 : 9, 100 + i, float(i));
        listener->AddExtensionProperty(i % 2 == 0 ? 7u : 9u, uint32_t(100 + i), float(i));
    }
    for (const char* type : {"AudioSource", "AudioListener"})
    {
        SCOPED_TRACE(type);
        // The two component types differ, so one side is cast to Object to give the conditional a
        // common type.
        AudioObjectWrapper* self = WrapperOf(std::string(type) == "AudioSource" ? static_cast<::Object*>(source) : listener);
        const std::string prefix = std::string("NuvroEngine.") + type + "::";
        auto count = Call<int32_t(ScriptingObjectPtr)>((prefix + "GetNumExtensionProperties()").c_str());
        typedef void ReadName(ScriptingObjectPtr, int32_t, NuvroEngine::PropertyName*);
        auto readName = Call<ReadName>((prefix + "INTERNAL_CALL_ReadExtensionName(NuvroEngine." + type + ",System.Int32,NuvroEngine.PropertyName&)").c_str());
        auto readProperty =
            Call<ReadName>((prefix + "INTERNAL_CALL_ReadExtensionPropertyName(NuvroEngine." + type + ",System.Int32,NuvroEngine.PropertyName&)").c_str());
        auto readValue = Call<float(ScriptingObjectPtr, int32_t)>((prefix + "ReadExtensionPropertyValue(System.Int32)").c_str());
        auto clear = Call<void(ScriptingObjectPtr, NuvroEngine::PropertyName*)>(
            (prefix + "INTERNAL_CALL_ClearExtensionProperties(NuvroEngine." + type + ",NuvroEngine.PropertyName&)").c_str());
        EXPECT_EQ(count(self), 5);
        // One int32_t has the layout of the script's property name. Starting at -1, it would show
        // a call that wrote nothing.
        int32_t name[1] = {-1};
        readName(self, 1, reinterpret_cast<NuvroEngine::PropertyName*>(name));
        EXPECT_EQ(name[0], 9);
        // Record 3 was added with property name 100 + 3.
        readProperty(self, 3, reinterpret_cast<NuvroEngine::PropertyName*>(name));
        EXPECT_EQ(name[0], 103);
        EXPECT_EQ(readValue(self, 4), 4.0f);
        // Index 5 equals the count and is the first one outside the records.
        EXPECT_EQ(readValue(self, 5), 0.0f);
        // The ID still holds 103 from before, so reading 0 proves that a bad index overwrites it.
        readName(self, -1, reinterpret_cast<NuvroEngine::PropertyName*>(name));
        EXPECT_EQ(name[0], 0);
        // Three records of extension 7 among five: two of extension 9 stay.
        int32_t extension[1] = {7};
        clear(self, reinterpret_cast<NuvroEngine::PropertyName*>(extension));
        // Asserted because the loop below reads exactly two records; records 1 and 3 should have
        // moved up to 0 and 1.
        ASSERT_EQ(count(self), 2);
        for (int32_t i = 0; i < 2; ++i)
        {
            readName(self, i, reinterpret_cast<NuvroEngine::PropertyName*>(name));
            EXPECT_EQ(name[0], 9);
        }
    }
}

// The low-pass cutoff becomes a one-key level curve of (hz - 10) / 21990 clamped to
// [0, 1]; the high-pass cutoff, the distortion level and the reverb preset are stored
// (the preset's values applied).
TEST_F(AudioBindingsTest, TheFiltersStoreTheirValues)
{
    // All four filters sit on one object, and each call must find its own by the type of the
    // wrapped native.
    GameObject* gameObject = MakeGameObject("Filters");
    AudioLowPassFilter* lowPass = Add<AudioLowPassFilter>(gameObject);
    AudioHighPassFilter* highPass = Add<AudioHighPassFilter>(gameObject);
    AudioDistortionFilter* distortion = Add<AudioDistortionFilter>(gameObject);
    AudioReverbFilter* reverb = Add<AudioReverbFilter>(gameObject);
    gameObject->Activate();
    FloatSetter* lowPassCutoff = Call<FloatSetter>("NuvroEngine.AudioLowPassFilter::set_cutoffFrequency(System.Single)");
    // 22000 Hz gives 21990 / 21990 = 1; 5 Hz gives a negative level, clamped to 0; 11000 Hz gives
    // 10990 / 21990, about 0.4998.
    const struct
    {
        float hz;
        float level;
    } cases[] = {{22000.0f, 1.0f}, {5.0f, 0.0f}, {11000.0f, (11000.0f - 10.0f) / 21990.0f}};
    for (const auto& c : cases)
    {
        lowPassCutoff(WrapperOf(lowPass), c.hz);
        // Still one key after the second and third cutoff shows that the curve is replaced and not
        // added to. It is asserted because the next lines read key 0.
        ASSERT_EQ(lowPass->m_LowpassLevelCustomCurve.GetKeyCount(), 1) << c.hz;
        EXPECT_FLOAT_EQ(lowPass->m_LowpassLevelCustomCurve.GetKey(0).value, c.level) << c.hz;
        EXPECT_EQ(lowPass->m_LowpassLevelCustomCurve.GetKey(0).time, 0.0f) << c.hz;
    }
    Call<FloatSetter>("NuvroEngine.AudioHighPassFilter::set_cutoffFrequency(System.Single)")(WrapperOf(highPass), 800.0f);
    EXPECT_EQ(highPass->m_CutoffFrequency, 800.0f);
    Call<FloatSetter>("NuvroEngine.AudioDistortionFilter::set_distortionLevel(System.Single)")(WrapperOf(distortion), 0.75f);
    EXPECT_EQ(distortion->m_DistortionLevel, 0.75f);
    typedef void PresetCall(ScriptingObjectPtr, NuvroEngine::AudioReverbPreset);
    Call<PresetCall>("NuvroEngine.AudioReverbFilter::set_reverbPreset(NuvroEngine.AudioReverbPreset)")(WrapperOf(reverb), NuvroEngine::AudioReverbPreset(3));
    // Looks only at the stored number of the preset, not at the values it applies.
    EXPECT_EQ(reverb->m_Parameters.preset, 3);
    // A filter of another kind is no filter of this one.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { lowPassCutoff(WrapperOf(highPass), 100.0f); }), "System.NullReferenceException");
}

// The provider's script object hears of each overflow with the dropped frames, also on a
// producer thread of its own (attached to the script runtime first); after it is let go,
// or once it is gone (the handle is weak), nothing is called. An unknown ID does nothing.
TEST_F(AudioBindingsTest, AProvidersScriptObjectHearsOfItsOverflows)
{
    // Follows one provider through a bound, an unbound and a vanished script object, without ever
    // reading its frames, so that it stays full after the first call.
    typedef void SetObjectCall(uint32_t, ScriptingObjectPtr);
    SetObjectCall* setObject = Call<SetObjectCall>(
        "NuvroEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr(System.UInt32,NuvroEngine.Experimental.Audio.AudioSampleProvider)");
    // One channel with room for 1000 frames.
    const uint32_t id = AudioSampleProvider::Create(1, 1000);
    AudioSampleProviderHandle provider;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, provider));
    ScriptRuntime::Ref<OverflowListener> listener = ScriptRuntime::New<OverflowListener>();
    setObject(id, listener.Get());
    // The next ID belongs to no provider; the call must return quietly and leave the first binding
    // as it is.
    setObject(id + 1, listener.Get());
    LogCapture log;
    const std::vector<float> samples(1200, 0.25f);
    // Of 1200 frames 1000 fit, so 200 are dropped and reported in one call.
    EXPECT_EQ(provider->QueueSampleFrames(samples.data(), 1200), 1000u);
    EXPECT_EQ(listener->m_Calls, 1);
    EXPECT_EQ(listener->m_LastDropped, 200u);

    // The buffer is already full, so all 300 frames are dropped. The new thread has not been
    // attached to the script runtime by the test.
    std::thread producer([&] { provider->QueueSampleFrames(samples.data(), 300); });
    // Waits for the thread to end before the listener's fields are read here, so the plain fields
    // need no lock.
    producer.join();
    EXPECT_EQ(listener->m_Calls, 2);
    EXPECT_EQ(listener->m_LastDropped, 300u);
    EXPECT_TRUE(listener->m_Attached);

    setObject(id, nullptr);
    // Still full, so these 10 frames overflow too, but the count must stay at 2.
    provider->QueueSampleFrames(samples.data(), 10);
    EXPECT_EQ(listener->m_Calls, 2) << "let go";
    setObject(id, listener.Get());
    // Drops the test's only strong reference after binding again. The next overflow has to cope
    // with the object being gone, and the log must show no exception.
    listener = nullptr;
    provider->QueueSampleFrames(samples.data(), 10);
    EXPECT_EQ(log.CountOfType(kLogTypeException), 0) << log.ConsoleText();
    // The test gives up its own handle before it destroys the provider by its ID.
    provider.Release();
    EXPECT_TRUE(AudioSampleProvider::Destroy(id));
}

// Covers the static calls that answer from the audio manager: the first listener, the master
// volume and the two plug-in names.
TEST_F(AudioBindingsTest, TheListenerIsTheFirstRegisteredAndNoPlugInIsNamed)
{
    StaticObjectCall* getListener = Call<StaticObjectCall>("NuvroEngine.AudioExtensionManager::GetAudioListener()");
    // Asked before any listener exists, so null is the right answer.
    EXPECT_EQ(getListener(), nullptr);
    // Made and activated in this order; the second is there to show that a later listener does not
    // take over.
    AudioListener* first = MakeListener("First");
    AudioListener* second = MakeListener("Second");
    Scripting::ConnectScriptingWrapper(WrapperOf(first), first);
    Scripting::ConnectScriptingWrapper(WrapperOf(second), second);
    EXPECT_EQ(NativeOf(getListener()), first);
    EXPECT_EQ(Call<float()>("NuvroEngine.AudioListener::get_volume()")(), m_Manager->GetVolume());

    for (const char* name : {"NuvroEngine.AudioSettings::GetSpatializerPluginName()", "NuvroEngine.AudioSettings::GetAmbisonicDecoderPluginName()"})
    {
        ScriptingObjectPtr text = Call<StaticObjectCall>(name)();
        // Having no plug-in means an empty string object, not null, and the text below can be read
        // only from an object.
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(ScriptStrings::ToCoreString(text), "") << name;
    }
}
// Takes the spectrum call through its checks in their order, length and then channel, then reads a
// real spectrum, and last tries a manager without a sound system.
TEST_F(AudioBindingsTest, TheListenersSpectrumIsCheckedAndReadFromTheMaster)
{
    typedef void SpectrumCall(ScriptingArrayPtr, int32_t, NuvroEngine::FFTWindow);
    SpectrumCall* spectrum = Call<SpectrumCall>("NuvroEngine.AudioListener::GetSpectrumDataHelper(System.Single[],System.Int32,NuvroEngine.FFTWindow)");
    const char* lengthMessage = "AudioListener.GetSpectrumData failed; Length of sample buffer must be a power of two between 64 and 8192.";
    // No length at all, a power of two that is too short, a length inside the range that is no
    // power of two, and a power of two that is too long.
    for (int length : {0, 32, 100, 16384})
    {
        ScriptRuntime::Ref<ScriptRuntime::Array<float>> samples = ScriptRuntime::NewArray<float>(length);
        LogCapture log;
        // Length 0 is passed as a null array, so this also shows that null is logged and not
        // dereferenced.
        spectrum(length == 0 ? nullptr : samples.Get(), 0, NuvroEngine::FFTWindow(0));
        EXPECT_TRUE(log.Contains(lengthMessage)) << length;
    }
    ScriptRuntime::Ref<ScriptRuntime::Array<float>> samples = ScriptRuntime::NewArray<float>(64);
    // Channel 2 is the first one past the two outputs, since channel 1 is read successfully below;
    // 5 lies well beyond and -1 below the range.
    for (int32_t channel : {5, 2, -1})
        EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { spectrum(samples.Get(), channel, NuvroEngine::FFTWindow(0)); }))
            << channel;

    // A constant of 0.5 in the master group reads 0.5 in bin 0 and nothing elsewhere.
    FMOD::Channel* channel = PlayConstantSound(m_Manager->GetFMODSystem(), 0.5f, 48000, nullptr);
    ASSERT_NE(nullptr, channel);
    // The mixer has to run before the master group has any sound to analyse.
    m_Manager->GetFMODSystem()->Pump(4096);
    spectrum(samples.Get(), 1, NuvroEngine::FFTWindow(0));
    float* values = static_cast<float*>(Scripting::GetArrayElementAddress(samples.Get(), 0, sizeof(float)));
    // A constant has no frequency but 0, so all of it lands in bin 0. Bin 20 is sampled for the
    // rest.
    EXPECT_NEAR(0.5f, values[0], 1e-4f);
    EXPECT_NEAR(0.0f, values[20], 1e-4f);
    channel->stop();

    // A manager without a kit logs only when audio is switched off.
    AudioManager* unstarted = NewObject<AudioManager>();
    // This manager was never started and so has no sound system. It takes the fixture's place only
    // until the end of the loop.
    SetManagerInContext(kAudioManager, unstarted);
    for (bool off : {true, false})
    {
        unstarted->m_DisableAudio = off;
        LogCapture log;
        spectrum(samples.Get(), 0, NuvroEngine::FFTWindow(0));
        EXPECT_EQ(off, log.Contains("Audio system is disabled, so AudioListener.GetSpectrumData cannot be called. Please check the audio project settings."));
        // Counts all records, so with audio on nothing at all may be logged, and with audio off
        // just the one error.
        EXPECT_EQ(off ? 1u : 0u, log.Records().size());
    }
    // The fixture's manager goes back before the other is destroyed, so the context never points
    // at a dead object and TearDown finds its own.
    SetManagerInContext(kAudioManager, m_Manager);
    Object::DestroyPersistentAware(unstarted);
}
// Every call the audio module's script classes make, by the text they name it with,
// reaches a native of the module's registration: a script call left without one would
// raise the missing-method error only when a script makes it.
TEST_F(AudioBindingsTest, EveryCallOfTheScriptClassesHasANative)
{
    // The lookup goes by the whole text, so the parameter types must be spelled as the script side
    // spells them, with & for a reference. A new script call needs a line here to be covered.
    const char* const calls[] = {
        "NuvroEngine.AudioClip::get_ambisonic()",
        "NuvroEngine.AudioDistortionFilter::set_distortionLevel(System.Single)",
        "NuvroEngine.AudioExtensionManager::GetAudioListener()",
        "NuvroEngine.AudioHighPassFilter::set_cutoffFrequency(System.Single)",
        "NuvroEngine.AudioListener::GetNumExtensionProperties()",
        "NuvroEngine.AudioListener::GetSpectrumDataHelper(System.Single[],System.Int32,NuvroEngine.FFTWindow)",
        "NuvroEngine.AudioListener::INTERNAL_CALL_ClearExtensionProperties(NuvroEngine.AudioListener,NuvroEngine.PropertyName&)",
        "NuvroEngine.AudioListener::INTERNAL_CALL_ReadExtensionName(NuvroEngine.AudioListener,System.Int32,NuvroEngine.PropertyName&)",
        "NuvroEngine.AudioListener::INTERNAL_CALL_ReadExtensionPropertyName(NuvroEngine.AudioListener,System.Int32,NuvroEngine.PropertyName&)",
        "NuvroEngine.AudioListener::ReadExtensionPropertyValue(System.Int32)",
        "NuvroEngine.AudioListener::get_volume()",
        "NuvroEngine.AudioLowPassFilter::set_cutoffFrequency(System.Single)",
        "NuvroEngine.AudioReverbFilter::set_reverbPreset(NuvroEngine.AudioReverbPreset)",
        "NuvroEngine.AudioSettings::GetAmbisonicDecoderPluginName()",
        "NuvroEngine.AudioSettings::GetSpatializerPluginName()",
        "NuvroEngine.AudioSource::GetNumExtensionProperties()",
        "NuvroEngine.AudioSource::INTERNAL_CALL_ClearExtensionProperties(NuvroEngine.AudioSource,NuvroEngine.PropertyName&)",
        "NuvroEngine.AudioSource::INTERNAL_CALL_Pause(NuvroEngine.AudioSource)",
        "NuvroEngine.AudioSource::INTERNAL_CALL_ReadExtensionName(NuvroEngine.AudioSource,System.Int32,NuvroEngine.PropertyName&)",
        "NuvroEngine.AudioSource::INTERNAL_CALL_ReadExtensionPropertyName(NuvroEngine.AudioSource,System.Int32,NuvroEngine.PropertyName&)",
        "NuvroEngine.AudioSource::INTERNAL_CALL_UnPause(NuvroEngine.AudioSource)",
        "NuvroEngine.AudioSource::Play(System.UInt64)",
        "NuvroEngine.AudioSource::PlayDelayed(System.Single)",
        "NuvroEngine.AudioSource::PlayOneShotHelper(NuvroEngine.AudioClip,System.Single)",
        "NuvroEngine.AudioSource::ReadExtensionPropertyValue(System.Int32)",
        "NuvroEngine.AudioSource::Stop()",
        "NuvroEngine.AudioSource::get_clip()",
        "NuvroEngine.AudioSource::get_isPlaying()",
        "NuvroEngine.AudioSource::get_maxDistance()",
        "NuvroEngine.AudioSource::get_pitch()",
        "NuvroEngine.AudioSource::get_spatializeInternal()",
        "NuvroEngine.AudioSource::get_volume()",
        "NuvroEngine.AudioSource::set_clip(NuvroEngine.AudioClip)",
        "NuvroEngine.AudioSource::set_loop(System.Boolean)",
        "NuvroEngine.AudioSource::set_mute(System.Boolean)",
        "NuvroEngine.AudioSource::set_panStereo(System.Single)",
        "NuvroEngine.AudioSource::set_pitch(System.Single)",
        "NuvroEngine.AudioSource::set_playOnAwake(System.Boolean)",
        "NuvroEngine.AudioSource::set_priority(System.Int32)",
        "NuvroEngine.AudioSource::set_rolloffMode(NuvroEngine.AudioRolloffMode)",
        "NuvroEngine.AudioSource::set_volume(System.Single)",
        "NuvroEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr(System.UInt32,NuvroEngine.Experimental.Audio.AudioSampleProvider)",
    };
    // Expected and not asserted, so one run names every call that lacks a native.
    for (const char* call : calls)
        EXPECT_NE(nullptr, ScriptRuntime::FindInternalCall(call, nullptr)) << "no native for " << call;
}
} // namespace
