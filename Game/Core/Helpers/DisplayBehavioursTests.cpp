// The muter over its channel's preference and the sound player's mute changes on the real
// player loop, with a fake audio source as the muter's own.

#include "Game/Core/Helpers/DisplayBehaviours.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TestPreferenceCalls.h"
#include "Game/Core/SoundSources/TestSoundSourceFactory.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "ScriptApi/Calls/CoreModule/ComponentCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::AudioMuteByPreference;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class DisplayBehavioursTest : public ScriptLoopTest
{
protected:
    static Ref<NuvroEngine::GameObject> Make(const char* name) { return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)); }
};

// Runs real muters and a real sound player over fake audio, with stored preferences in a map the
// test can fill.
class AudioMuteTest : public DisplayBehavioursTest
{
protected:
    void SetUp() override
    {
        DisplayBehavioursTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        Game::Core::AddStoredPreferenceCalls(*m_Fakes, m_Preferences);
        // Every resource load gives nothing, so the sound player works here without any content.
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.Resources::Load", [](ScriptRuntime::Object*, ScriptRuntime::Object*) -> ScriptRuntime::Object* { return nullptr; }).Static();
        // The muters' objects carry fake audio sources; other look-ups go to the engine.
        using FastPath = void(ScriptRuntime::Object*, ScriptRuntime::Object*, Ref<ScriptRuntime::Object>*);
        // Looked up before the fake is added under the same name, so that it is the engine's call
        // and the fake can pass other look-ups on to it.
        FastPath* real = ScriptRuntime::FindInternalCall<FastPath>(ComponentCalls::GetComponentFastPath::kScriptName);
        m_Fakes->Add<FastPath>(ComponentCalls::GetComponentFastPath::kScriptName, [this, real](ScriptRuntime::Object* self, ScriptRuntime::Object* type, Ref<ScriptRuntime::Object>* result) {
            // The key is the component that asks, and the type must match too, so a muter's
            // look-up of another type still goes to the engine.
            auto found = m_Sources.find(self);
            if (found != m_Sources.end() && type == ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<NuvroEngine::AudioSource>()))
                *result = found->second;
            else if (real != nullptr)
                real(self, type, result);
        });
        // Drops static state an earlier test may have left in the sound player.
        Game::Core::SoundPlayer::ResetStatics();
    }
    void TearDown() override
    {
        // The player is destroyed while the fakes still answer its calls. The audio fake was built
        // on m_Fakes, so it goes first, and the loop is torn down last.
        if (Ref<Game::Core::SoundPlayer> player = Game::Core::SoundPlayer::Instance(); player != nullptr)
            NuvroEngine::Object::DestroyImmediate(player->gameObject().Get());
        Game::Core::SoundPlayer::ResetStatics();
        m_Sources.clear();
        m_Audio.reset();
        m_Fakes.reset();
        DisplayBehavioursTest::TearDown();
    }
    // A muter of the channel whose own audio source starts with the mute given.
    Ref<AudioMuteByPreference> MakeMuter(int32_t channel, bool startMuted)
    {
        Ref<NuvroEngine::GameObject> holder = Make("muted");
        // Start must not run until the channel and the fake source are set, so the holder is
        // active only after both.
        holder->SetActive(false);
        Ref<AudioMuteByPreference> muter = holder->AddComponent<AudioMuteByPreference>();
        muter->channel = channel;
        Ref<NuvroEngine::AudioSource> source = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioSource>();
        m_Audio->Of(source.Get()).mute = startMuted;
        m_Sources[muter.Get()] = source;
        holder->SetActive(true);
        // One frame lets Start run, so the muter comes back with its source found and the
        // preference applied.
        m_Loop.Frame(0.1);
        return muter;
    }
    bool Muted(const Ref<AudioMuteByPreference>& muter) { return m_Audio->Of(muter->source.Get()).mute; }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    Game::Core::TestSoundSourceFactory m_SoundSources;
    std::map<std::string, int32_t> m_Preferences;
    std::map<const ScriptRuntime::Object*, Ref<ScriptRuntime::Object>> m_Sources;
};

TEST_F(AudioMuteTest, TheSourceFollowsItsChannelsPreferenceAndTheSoundPlayersChanges)
{
    // Only music has a stored value. The effects muter starts muted and must be unmuted by the
    // default of 0, which shows that Apply also clears a mute.
    m_Preferences[Game::Core::SoundPlayer::MuteKey(Game::Core::SoundPlayer::kMusicGroup)] = 1;
    Ref<AudioMuteByPreference> music = MakeMuter(0, false);
    Ref<AudioMuteByPreference> effects = MakeMuter(1, true);
    Ref<AudioMuteByPreference> voice = MakeMuter(2, false);
    Ref<AudioMuteByPreference> unknown = MakeMuter(3, true);
    // Muted reads through the source, so a failed look-up ends the test here.
    ASSERT_NE(nullptr, music->source.Get());
    EXPECT_TRUE(Muted(music));
    EXPECT_FALSE(Muted(effects));
    EXPECT_FALSE(Muted(voice));
    EXPECT_TRUE(Muted(unknown)) << "channel 3 changes nothing";

    Ref<Game::Core::SoundPlayer> player = Game::Core::SoundPlayer::Instance();
    // One change each way, with effects left alone: every muter listens to the same event, but
    // each reads only its own channel's preference.
    player->SetGroupMute(Game::Core::SoundPlayer::kMusicGroup, false);
    player->SetGroupMute(Game::Core::SoundPlayer::kVoiceGroup, true);
    EXPECT_FALSE(Muted(music));
    EXPECT_TRUE(Muted(voice));
    EXPECT_FALSE(Muted(effects));
    EXPECT_TRUE(Muted(unknown));

    // A destroyed muter no longer listens.
    Ref<NuvroEngine::AudioSource> voiceSource = voice->source;
    NuvroEngine::Object::DestroyImmediate(voice->gameObject().Get());
    player->SetGroupMute(Game::Core::SoundPlayer::kVoiceGroup, false);
    // The voice preference is now unmuted, so a muter still subscribed would have cleared this;
    // the mute staying on proves that OnDestroy unsubscribed it.
    EXPECT_TRUE(m_Audio->Of(voiceSource.Get()).mute);
}
} // namespace
