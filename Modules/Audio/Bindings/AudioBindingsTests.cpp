#include "Modules/Audio/Bindings/AudioBindings.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace AudioBindingsTestClasses
{
// The engine object wrapper of the script side: the native pointer comes first.
class AudioObjectWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace AudioBindingsTestClasses

using AudioBindingsTestClasses::AudioObjectWrapper;

NUVRO_SCRIPT_CLASS(AudioObjectWrapper, ScriptRuntime::Object, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioSource") {}

namespace
{
class AudioBindingsTest : public AudioComponentTest
{
protected:
    void RegisterAudioComponentClasses() override
    {
        RegisterAudioClipClasses();
        RegisterAudioListenerClasses();
        RegisterAudioSourceClass();
    }
    void SetUp() override
    {
        AudioComponentTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Audio Binding Tests");
        RegisterAudioInternalCalls();
    }
    void TearDown() override
    {
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        AudioComponentTest::TearDown();
    }
    AudioObjectWrapper* WrapperOf(::Object* native)
    {
        m_Wrappers.push_back(ScriptRuntime::New<AudioObjectWrapper>());
        m_Wrappers.back()->m_CachedPtr = native;
        return m_Wrappers.back().Get();
    }
    static void* NativeOf(ScriptingObjectPtr wrapper) { return wrapper != nullptr ? Scripting::GetCachedPtr(wrapper) : nullptr; }

    std::vector<ScriptRuntime::Ref<AudioObjectWrapper>> m_Wrappers;
};

typedef ScriptingObjectPtr ObjectCall(ScriptingObjectPtr);
typedef bool FlagCall(ScriptingObjectPtr);
typedef ScriptingObjectPtr StaticObjectCall();

TEST_F(AudioBindingsTest, TheSourceAnswersItsClipItsSpatializerSwitchAndTheClipsAmbisonicFlag)
{
    GameObject* gameObject = MakeGameObject("Speaker");
    AudioSource* source = Add<AudioSource>(gameObject);
    AudioClip* clip = NewObject<AudioClip>();
    clip->m_Ambisonic = true;
    source->m_AudioClip = clip;
    source->m_Spatialize = true;
    AudioObjectWrapper* self = WrapperOf(source);
    // Without a scripting manager to make wrappers, the clip's is made here.
    Scripting::ConnectScriptingWrapper(WrapperOf(clip), clip);

    ObjectCall* getClip = ScriptRuntime::ExpectInternalCall<ObjectCall>("NuvroEngine.AudioSource::get_clip()");
    FlagCall* spatialize = ScriptRuntime::ExpectInternalCall<FlagCall>("NuvroEngine.AudioSource::get_spatializeInternal()");
    FlagCall* ambisonic = ScriptRuntime::ExpectInternalCall<FlagCall>("NuvroEngine.AudioClip::get_ambisonic()");
    ASSERT_TRUE(getClip != nullptr && spatialize != nullptr && ambisonic != nullptr);
    ScriptingObjectPtr clipWrapper = getClip(self);
    EXPECT_EQ(NativeOf(clipWrapper), clip);
    EXPECT_TRUE(spatialize(self));
    EXPECT_TRUE(ambisonic(clipWrapper));
    source->m_Spatialize = false;
    clip->m_Ambisonic = false;
    EXPECT_FALSE(spatialize(self));
    EXPECT_FALSE(ambisonic(clipWrapper));
    source->m_AudioClip = nullptr;
    EXPECT_EQ(getClip(self), nullptr);

    // A wrapper of nothing, or of an object of another kind, raises the null reference.
    for (AudioObjectWrapper* wrong : {WrapperOf(nullptr), WrapperOf(gameObject)})
    {
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { spatialize(wrong); }), "System.NullReferenceException");
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { ambisonic(wrong); }), "System.NullReferenceException");
    }
    Object::DestroyPersistentAware(clip);
}

TEST_F(AudioBindingsTest, TheListenerIsTheOneTheManagerHearsThroughAndNoPlugInIsNamed)
{
    StaticObjectCall* getListener = ScriptRuntime::ExpectInternalCall<StaticObjectCall>("NuvroEngine.AudioExtensionManager::GetAudioListener()");
    ASSERT_NE(getListener, nullptr);
    EXPECT_EQ(getListener(), nullptr);
    GameObject* gameObject = MakeGameObject("Ears");
    AudioListener* listener = Add<AudioListener>(gameObject);
    gameObject->Activate();
    Scripting::ConnectScriptingWrapper(WrapperOf(listener), listener);
    EXPECT_EQ(NativeOf(getListener()), listener);

    for (const char* name : {"NuvroEngine.AudioSettings::GetSpatializerPluginName()", "NuvroEngine.AudioSettings::GetAmbisonicDecoderPluginName()"})
    {
        StaticObjectCall* pluginName = ScriptRuntime::ExpectInternalCall<StaticObjectCall>(name);
        ASSERT_NE(pluginName, nullptr) << name;
        ScriptingObjectPtr text = pluginName();
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(ScriptStrings::ToCoreString(text), "") << name;
    }
}
} // namespace
