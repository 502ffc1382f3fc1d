// The sound group switch on the real player loop over kept preferences and the game's
// sound player with fake sources: the icon and tint from the stored preference, two clicks
// that bring everything back, the sound player's group following, and no sound player.

#include "Game/Core/Ui/AudioCategoryToggle.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TestPreferenceCalls.h"
#include "Game/Core/SoundSources/TestSoundSourceFactory.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::AudioCategoryToggle;
using Game::Core::SoundPlayer;
using ScriptRuntime::Ref;

// Runs the switch against an in-memory preference map and a sound player on fake audio. Each test
// starts and ends with the player's statics reset, so a muted group cannot carry over into the
// next one.
class AudioCategoryToggleTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The audio calls are built on the fakes, so they are created after them and released
        // before them in TearDown.
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        Game::Core::AddStoredPreferenceCalls(*m_Fakes, m_Preferences, &m_Writes);
        // Every resource load yields null, so the tests depend on no asset.
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.Resources::Load", [](ScriptRuntime::Object*, ScriptRuntime::Object*) -> ScriptRuntime::Object* { return nullptr; }).Static();
        SoundPlayer::ResetStatics();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        if (m_Holder != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Holder.Get());
        m_Holder = nullptr;
        // The player can be null here, because one test destroys it after a quit.
        if (Ref<SoundPlayer> player = SoundPlayer::Instance(); player != nullptr)
            NuvroEngine::Object::DestroyImmediate(player->gameObject().Get());
        SoundPlayer::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        m_Audio.reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    // The switch with its button, its icon and a second child sprite.
    Ref<AudioCategoryToggle> MakeToggle(int32_t category)
    {
        // A second call replaces m_Holder and m_Frame, so Grey then reads the newest switch.
        m_Holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("switch"));
        // The object stays inactive while it is put together. Otherwise OnEnable would run inside
        // AddComponent and refresh before the category and the icon are set.
        m_Holder->SetActive(false);
        Ref<AudioCategoryToggle> toggle = m_Holder->AddComponent<AudioCategoryToggle>();
        toggle->category = category;
        toggle->uiItem = m_Holder->AddComponent<Sprite2DToolkit::UIItemComponent>();
        for (const char* name : {"icon", "frame"})
        {
            Ref<NuvroEngine::GameObject> child = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
            child->transform()->set_parent(m_Holder->transform());
            Ref<Sprite2DToolkit::SpriteComponent> sprite = child->AddComponent<Sprite2DToolkit::SpriteComponent>();
            // The first child becomes the icon and the second is kept apart in m_Frame, a sprite
            // the switch has no reference to and can reach only through its search of the
            // children.
            if (toggle->icon == nullptr)
                toggle->icon = sprite;
            else
                m_Frame = sprite;
        }
        // Activation runs OnEnable with everything in place, and the frame after it runs Start,
        // without which a simulated click would reach no handler.
        m_Holder->SetActive(true);
        m_Loop.Frame(0.1);
        return toggle;
    }
    // One colour channel is enough to tell the states apart: 1 for sound on, 0.5 for muted.
    float Grey() { return m_Frame->Sprite().GetColor().r; }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    Game::Core::TestSoundSourceFactory m_SoundSources;
    // The store behind the preference calls. Tests write to it to set up a saved state and read it
    // to see what the switch has saved.
    std::map<std::string, int32_t> m_Preferences;
    int m_Writes = 0;
    Ref<NuvroEngine::GameObject> m_Holder;
    Ref<Sprite2DToolkit::SpriteComponent> m_Frame;
};

// The stored value goes from missing to 1 and back to 0. After each click the preference, the tint
// and the player's group are checked together, as Toggle updates all three.
TEST_F(AudioCategoryToggleTest, TwoClicksBringThePreferenceAndTheTintBack)
{
    const std::string key = SoundPlayer::MuteKey(SoundPlayer::kEffectsGroup);
    EXPECT_EQ(key, AudioCategoryToggle::KeyOf(1));
    Ref<AudioCategoryToggle> toggle = MakeToggle(1);
    EXPECT_FLOAT_EQ(1.0f, Grey()) << "sound on: white";
    Ref<SoundPlayer> player = SoundPlayer::Instance();
    ASSERT_NE(nullptr, player.Get());

    toggle->uiItem->Item().SimulateClick();
    EXPECT_EQ(1, m_Preferences[key]);
    EXPECT_FLOAT_EQ(0.5f, Grey());
    // The icon is checked through another channel than the frame sprite, which also shows that the
    // tint is an even grey.
    EXPECT_FLOAT_EQ(0.5f, toggle->icon->Sprite().GetColor().g);
    EXPECT_TRUE(player->IsGroupMuted(SoundPlayer::kEffectsGroup));

    toggle->uiItem->Item().SimulateClick();
    // The entry exists since the first click, so this zero was written by the second one and is
    // not merely a default.
    EXPECT_EQ(0, m_Preferences[key]);
    EXPECT_FLOAT_EQ(1.0f, Grey());
    EXPECT_FALSE(player->IsGroupMuted(SoundPlayer::kEffectsGroup));
}

TEST_F(AudioCategoryToggleTest, TheStoredPreferenceTintsOnEnableAndOtherCategoriesUseTheEmptyKey)
{
    // The value has to be stored before the switch is made, because the refresh on enable is what
    // reads it here.
    m_Preferences[AudioCategoryToggle::KeyOf(2)] = 1;
    MakeToggle(2);
    EXPECT_FLOAT_EQ(0.5f, Grey()) << "stored as muted: grey";

    Ref<AudioCategoryToggle> other = MakeToggle(5);
    EXPECT_EQ("", AudioCategoryToggle::KeyOf(5));
    EXPECT_EQ("", AudioCategoryToggle::GroupOf(5));
    // Toggle is called directly, without a click. Category 5 has no group, yet the write still
    // takes place, under the key that all categories outside 0 to 2 share.
    other->Toggle();
    EXPECT_EQ(1, m_Preferences[""]);
}

// With the player gone, Toggle must return before it changes anything, so both the number of
// writes and the tint stay the same.
TEST_F(AudioCategoryToggleTest, WithoutASoundPlayerAClickDoesNothing)
{
    Ref<AudioCategoryToggle> toggle = MakeToggle(0);
    // The player has gone with the application's quit.
    Ref<SoundPlayer> player = SoundPlayer::Instance();
    // The quit is announced before the object is destroyed, and the assertion below makes sure
    // that Instance then gives null and not a new player.
    player->OnApplicationQuit();
    NuvroEngine::Object::DestroyImmediate(player->gameObject().Get());
    player = nullptr;
    ASSERT_TRUE(SoundPlayer::Instance() == nullptr);
    // The count is compared with its value just before the call, so writes made during the setup
    // do not matter.
    const int writes = m_Writes;
    toggle->Toggle();
    EXPECT_EQ(writes, m_Writes);
    EXPECT_FLOAT_EQ(1.0f, Grey());
}
} // namespace
