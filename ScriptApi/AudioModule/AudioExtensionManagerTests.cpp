// The extension manager over the audio stand-in, with companion definitions the tests
// inject: attaching on play, the stored properties handed over, tracking once per
// companion, and the retirement slice of each audio update.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/AudioModule/AudioExtensionManager.h"
#include "ScriptApi/AudioModule/AudioSettings.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace AudioExtensionTests
{
// A companion that counts what the manager tells it.
class CountingCompanion : public NuvroEngine::AudioSourceExtension
{
public:
    // The manager calls these through the C++ virtual functions, so each count is the number of
    // times it reached this companion.
    void OnPlay() override { ++m_Plays; }
    void OnStop() override { ++m_Stops; }
    void OnUpdate() override { ++m_Updates; }
    void WriteProperty(NuvroEngine::PropertyName name, float value) override { m_Written.push_back({name.id, value}); }

    // The counters have no initial values here; the tests expect exact totals and so rely on the
    // runtime creating the object zeroed.
    int32_t m_Plays;
    int32_t m_Stops;
    int32_t m_Updates;
    std::vector<std::pair<int32_t, float>> m_Written;
};
} // namespace AudioExtensionTests

NUVRO_SCRIPT_CLASS(AudioExtensionTests::CountingCompanion, NuvroEngine::AudioSourceExtension, "AudioExtensionTests.dll", "Tests", "CountingCompanion")
{
    c.Method("OnPlay", &AudioExtensionTests::CountingCompanion::OnPlay).Virtual();
    c.Method("OnStop", &AudioExtensionTests::CountingCompanion::OnStop).Virtual();
    c.Method("OnUpdate", &AudioExtensionTests::CountingCompanion::OnUpdate).Virtual();
}

namespace
{
using AudioExtensionTests::CountingCompanion;
using NuvroEngine::AudioExtensionManager;
using NuvroEngine::AudioSource;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

class AudioExtensionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The runtime has to be up before the fakes are registered, and the fakes before a test
        // makes any property name or engine object.
        ScriptRuntime::InitializeDomain("Audio extension tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        NuvroEngine::AddFakePropertyNameCalls(*m_Fakes);
        NuvroEngine::AddFakeScriptableObjectCalls(*m_Fakes);
        // One flag answers for every behaviour, so clearing m_Enabled disables all sources of the
        // test at once.
        m_Fakes->Add<bool(Object*)>("NuvroEngine.Behaviour::get_enabled()", [this](Object*) { return m_Enabled; });
        // These must be set before the first attach or update, because the manager reads the
        // configured names once and keeps them.
        m_Audio->spatializerPluginName = "Spatial";
        m_Audio->ambisonicDecoderPluginName = "Ambi";
    }
    void TearDown() override
    {
        // Comes first: the manager's state outlives a test, and its references must be released
        // while the runtime still runs. It also makes the next test read the configured names
        // afresh.
        AudioExtensionManager::ResetStatics();
        m_Sources.clear();
        m_Audio.reset();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    // A source spatializer definition of the companion class under the plug-in name.
    static void DefineSpatializer(const char* pluginName)
    {
        Ref<NuvroEngine::AudioSpatializerBinding> binding = ScriptRuntime::New<NuvroEngine::AudioSpatializerBinding>();
        // The name becomes an id through the fake property name calls, the same way the manager
        // converts the configured one, so equal texts match.
        binding->m_PluginName = NuvroEngine::PropertyNameUtils::PropertyNameFromString(System::String::New(pluginName));
        binding->m_ExtensionType = ScriptRuntime::New<NuvroEngine::AudioExtensionTypeRef>();
        // Together the three parts give "Tests.CountingCompanion, AudioExtensionTests"; the
        // assembly is named without the ".dll" of the registration.
        binding->m_ExtensionType->m_AssemblyName = System::String::New("AudioExtensionTests");
        binding->m_ExtensionType->m_Namespace = System::String::New("Tests");
        binding->m_ExtensionType->m_TypeName = System::String::New("CountingCompanion");
        AudioExtensionManager::SourceSpatializerDefinitions().push_back(binding);
    }
    Ref<AudioSource> SpatializedSource()
    {
        Ref<AudioSource> source = NuvroEngine::NewFakeEngineObject<AudioSource>();
        m_Audio->Of(source.Get()).spatialize = true;
        // Kept so that the source, and the companion it holds, outlive the test's own variables;
        // several tests go through this list afterwards.
        m_Sources.push_back(source);
        return source;
    }
    // The unchecked cast holds because the definitions made here all name CountingCompanion. It
    // gives null when no companion is attached.
    static CountingCompanion* CompanionOf(AudioSource* source) { return static_cast<CountingCompanion*>(source->m_SpatializerExtension.Get()); }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    std::vector<Ref<AudioSource>> m_Sources;
    bool m_Enabled = true;
};

TEST_F(AudioExtensionManagerTest, WithEmptyDefinitionListsNothingIsAttachedOrTracked)
{
    Ref<AudioSource> source = SpatializedSource();
    source->Play();
    EXPECT_EQ(nullptr, source->m_SpatializerExtension.Get());
    EXPECT_TRUE(AudioExtensionManager::TrackedExtensions().empty());
    // Drops the calls made while playing, among them the reading of the configured names, so that
    // the update is judged alone.
    m_Fakes->ClearCalls();
    NuvroEngine::AudioSettings::InvokeOnAudioManagerUpdate();
    EXPECT_EQ((std::vector<std::string>{"NuvroEngine.AudioExtensionManager::GetAudioListener()"}), m_Fakes->CallTexts())
        << "the configured names are read once; an update asks for the listener and nothing else";
}

TEST_F(AudioExtensionManagerTest, PlayingASourceTwiceStartsItsCompanionTwiceAndTracksItOnce)
{
    // The first definition names another plug-in and must be passed over before the second one
    // matches.
    DefineSpatializer("Other");
    DefineSpatializer("Spatial");
    Ref<AudioSource> source = SpatializedSource();
    // Two stored properties of the companion's extension and one of another plug-in.
    const int32_t extension = NuvroEngine::PropertyNameUtils::PropertyNameFromString(System::String::New("Tests.CountingCompanion")).id;
    const int32_t gain = NuvroEngine::PropertyNameUtils::PropertyNameFromString(System::String::New("gain")).id;
    const int32_t width = NuvroEngine::PropertyNameUtils::PropertyNameFromString(System::String::New("width")).id;
    m_Audio->Of(source.Get()).extensionProperties = {{extension, gain, 0.5f}, {999, gain, 7.0f}, {extension, width, 2.0f}};

    source->Play();
    // The second start finds the companion on the source and returns it early, so OnPlay runs
    // again, but nothing is created or handed over a second time.
    source->PlayDelayed(0.5f);
    CountingCompanion* companion = CompanionOf(source.Get());
    ASSERT_NE(nullptr, companion);
    EXPECT_EQ(source.Get(), companion->audioSource().Get());
    EXPECT_EQ(2, companion->m_Plays);
    ASSERT_EQ(1u, AudioExtensionManager::TrackedExtensions().size());
    EXPECT_EQ(0, companion->m_ExtensionManagerUpdateIndex);
    // Walking the three entries writes gain, skips the one under 999 and writes width. Each value
    // appears once although the source was started twice.
    EXPECT_EQ((std::vector<std::pair<int32_t, float>>{{gain, 0.5f}, {width, 2.0f}}), companion->m_Written);
    ASSERT_EQ(1u, m_Audio->Of(source.Get()).extensionProperties.size()) << "the companion's own properties are cleared";
    EXPECT_EQ(999, m_Audio->Of(source.Get()).extensionProperties[0].extensionName);
}

TEST_F(AudioExtensionManagerTest, EachUpdateRetiresAtMostAnEighthOfTheTrackedCompanionsPlusOne)
{
    DefineSpatializer("Spatial");
    for (int i = 0; i < 9; ++i)
        SpatializedSource()->Play();
    ASSERT_EQ(9u, AudioExtensionManager::TrackedExtensions().size());
    // Every source has stopped, so how many are retired depends on the slice alone.
    for (const Ref<AudioSource>& source : m_Sources)
        m_Audio->Finish(source.Get());
    NuvroEngine::AudioSettings::InvokeOnAudioManagerUpdate();
    // The slice is 9 / 8 + 1 = 2. The first retirement moves the ninth companion to place 0, where
    // the second one finds and retires it, which leaves 7.
    EXPECT_EQ(7u, AudioExtensionManager::TrackedExtensions().size());
    int stops = 0;
    int updates = 0;
    for (const Ref<AudioSource>& source : m_Sources)
    {
        // Retirement leaves the companion in its source's field, so the retired ones can still be
        // counted from here.
        stops += CompanionOf(source.Get())->m_Stops;
        updates += CompanionOf(source.Get())->m_Updates;
    }
    EXPECT_EQ(2, stops);
    EXPECT_EQ(9, updates) << "every tracked companion is updated before the check";
    // The invariant: each tracked companion's index is its place in the list.
    for (size_t i = 0; i < AudioExtensionManager::TrackedExtensions().size(); ++i)
        EXPECT_EQ(static_cast<int32_t>(i), AudioExtensionManager::TrackedExtensions()[i]->m_ExtensionManagerUpdateIndex);
    // With 7 left the slice is 7 / 8 + 1 = 1, so seven more updates empty the list. The limit of
    // eight keeps a failure from looping for ever.
    for (int frame = 0; frame < 8 && !AudioExtensionManager::TrackedExtensions().empty(); ++frame)
        NuvroEngine::AudioSettings::InvokeOnAudioManagerUpdate();
    EXPECT_TRUE(AudioExtensionManager::TrackedExtensions().empty()) << "a full pass takes about eight frames";
    for (const Ref<AudioSource>& source : m_Sources)
        EXPECT_EQ(-1, CompanionOf(source.Get())->m_ExtensionManagerUpdateIndex);
}

TEST_F(AudioExtensionManagerTest, RetiringTheLastCompanionWhileTheSliceGoesOnContinuesAtTheStart)
{
    DefineSpatializer("Spatial");
    for (int i = 0; i < 9; ++i)
        SpatializedSource()->Play();
    // All play: each update moves the check on by two (9 / 8 + 1), 0 -> 2 -> 4 -> 6 -> 8.
    for (int frame = 0; frame < 4; ++frame)
        NuvroEngine::AudioSettings::InvokeOnAudioManagerUpdate();
    ASSERT_EQ(8, AudioExtensionManager::NextIndexToCheck());
    // A copy, since the retirements reorder the list; it keeps the old positions.
    const std::vector<Ref<NuvroEngine::AudioSourceExtension>> before = AudioExtensionManager::TrackedExtensions();
    m_Audio->Finish(before[8]->audioSource().Get());
    m_Audio->Finish(before[0]->audioSource().Get());
    // Index 8 is examined first. Its removal leaves 8 entries, so the check wraps to 0 and retires
    // that one too. The companion from place 7 moves to 0, and the index stays there.
    NuvroEngine::AudioSettings::InvokeOnAudioManagerUpdate();
    EXPECT_EQ(1, static_cast<CountingCompanion*>(before[8].Get())->m_Stops);
    EXPECT_EQ(1, static_cast<CountingCompanion*>(before[0].Get())->m_Stops) << "the slice went on at index 0";
    EXPECT_EQ(7u, AudioExtensionManager::TrackedExtensions().size());
    EXPECT_EQ(0, AudioExtensionManager::NextIndexToCheck()) << "index 0 now holds the companion moved there, checked next frame";
}

TEST_F(AudioExtensionManagerTest, ACompanionWhoseSourceIsDestroyedOrDisabledIsRetiredWithItsStop)
{
    DefineSpatializer("Spatial");
    Ref<AudioSource> destroyed = SpatializedSource();
    destroyed->Play();
    // Taken before the source is destroyed. The script object behind the local reference still
    // holds the companion, so the pointer can be read after the retirement.
    CountingCompanion* companion = CompanionOf(destroyed.Get());
    NuvroEngine::DestroyFakeEngineObject(destroyed.Get());
    // One update is enough: with a single companion tracked the slice is 1 / 8 + 1 = 1.
    NuvroEngine::AudioSettings::InvokeOnAudioManagerUpdate();
    EXPECT_EQ(1, companion->m_Stops);
    EXPECT_TRUE(AudioExtensionManager::TrackedExtensions().empty());

    Ref<AudioSource> disabled = SpatializedSource();
    disabled->Play();
    // The source still counts as playing, so the disabled state alone is what retires the
    // companion.
    m_Enabled = false;
    NuvroEngine::AudioSettings::InvokeOnAudioManagerUpdate();
    EXPECT_EQ(1, CompanionOf(disabled.Get())->m_Stops);
    m_Enabled = true;
    // The source kept its companion, now with index -1, so this start tracks the same one again.
    disabled->Play();
    EXPECT_EQ(1u, AudioExtensionManager::TrackedExtensions().size()) << "a later play tracks the companion again";
}

TEST_F(AudioExtensionManagerTest, ASourceThatDoesNotSpatializeGetsNoCompanion)
{
    DefineSpatializer("Spatial");
    Ref<AudioSource> source = SpatializedSource();
    // The definition would match, so the missing companion can only come from the spatialize
    // setting.
    m_Audio->Of(source.Get()).spatialize = false;
    source->Play();
    EXPECT_EQ(nullptr, source->m_SpatializerExtension.Get());
    m_Audio->spatializerPluginName = "Spatial";
    // The second half turns the case round: the source spatializes, but the one remaining
    // definition names a plug-in that is not configured.
    AudioExtensionManager::SourceSpatializerDefinitions().clear();
    DefineSpatializer("Unconfigured");
    m_Audio->Of(source.Get()).spatialize = true;
    source->Play();
    EXPECT_EQ(nullptr, source->m_SpatializerExtension.Get()) << "no definition names the configured plug-in";
}
} // namespace
