// The speech box: its size from the laid-out text (a minimum width, padding, the counted
// lines of the one language whose layout reports them too low), the body and the corner
// marker placed for either side, a single layout per text, and the typing: one character
// per step with the looping sound silenced at the last and stopped a step later, a held
// finger showing everything at once, markup counted as steps.

#include "Game/Story/Dialogue/DialogueBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TestPreferenceCalls.h"
#include "Game/Core/SoundSources/TestSoundSourceFactory.h"
#include "Game/Story/Dialogue/TestLaidOutText.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::SoundPlayer;
using Game::Story::DialogueBox;
using Game::Story::TestLaidOutText;
using NuvroEngine::Vector3;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

class DialogueBoxTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        ScriptLoopTest::SetUp();
        SoundPlayer::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        m_Sources = std::make_unique<Game::Core::TestSoundSourceFactory>();
        Game::Core::AddDefaultPreferenceCalls(*m_Fakes);
        m_Fakes->Add<Object*(Object*, Object*)>("NuvroEngine.Resources::Load", [](Object*, Object*) -> Object* { return nullptr; }).Static();
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButton(System.Int32)", [this](int32_t button) { return button == 0 && m_Held; });
        m_Host.AddTable("EN", "Common", "<texts/>");
        m_Host.AddTable("EN", "Battle", "<texts/>");
        m_Host.AddTable("JA", "Common", "<texts/>");
        m_Host.AddTable("JA", "Battle", "<texts/>");
        m_Host.Install();
        m_Player = SoundPlayer::Instance();
        MakeBox();
    }
    void TearDown() override
    {
        m_Box = nullptr;
        m_Body = nullptr;
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        if (m_Player)
            NuvroEngine::Object::DestroyImmediate(m_Player->gameObject().Get());
        m_Player = nullptr;
        SoundPlayer::ResetStatics();
        Game::Core::LocalizationService::SetHost(nullptr);
        DestroyCreatedGameObjects();
        ScriptRuntime::CollectGarbage();
        m_Sources.reset();
        m_Audio.reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    Ref<NuvroEngine::GameObject> Make(const std::string& name)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        m_Made.push_back(made);
        return made;
    }
    // A box whose background starts at x 7 and whose marker sits at depth -1.
    void MakeBox()
    {
        Ref<NuvroEngine::GameObject> boxObject = Make("box");
        boxObject->SetActive(false);
        m_Box = boxObject->AddComponent<DialogueBox>();
        m_Box->background = Make("background")->AddComponent<Sprite2DToolkit::SlicedSpriteComponent>();
        m_Box->background->transform()->set_localPosition(Vector3{7.0f, 3.0f, 0.0f});
        m_Body = Make("body")->AddComponent<TestLaidOutText>();
        m_Box->body = m_Body;
        m_Box->cornerMarker = Make("marker")->transform();
        m_Box->cornerMarker->set_localPosition(Vector3{0.0f, 0.0f, -1.0f});
        m_Box->typingSound = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>();
        boxObject->SetActive(true);
    }
    NuvroEngine::Vector2 Size() { return m_Box->BackgroundSize(); }
    bool TypingSoundPlays() { return m_Player->IsPlaying(DialogueBox::kTypingSoundKey); }
    // -1 once no source plays under the key.
    float TypingVolume()
    {
        Ref<NuvroEngine::AudioSource> source = m_Player->GetSource(DialogueBox::kTypingSoundKey);
        return source.Get() != nullptr ? source->volume() : -1.0f;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    std::unique_ptr<Game::Core::TestSoundSourceFactory> m_Sources;
    Game::Core::TestLocalizationHost m_Host;
    Ref<SoundPlayer> m_Player;
    Ref<DialogueBox> m_Box;
    Ref<TestLaidOutText> m_Body;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
    bool m_Held = false;
};

TEST_F(DialogueBoxTest, TheBackgroundFitsTheTextWithPaddingAndAMinimumWidth)
{
    struct Case
    {
        const char* text;
        int32_t perLine;
        float width;
        float height;
    };
    // Text 10 per character and 20 per line; 30 padding each way, never below 120 wide.
    const Case cases[] = {
        {"Hi", 1000, 120.0f, 50.0f},
        {"A longer line of speech", 1000, 260.0f, 50.0f},
        {"Two lines of it", 10, 130.0f, 70.0f},
    };
    for (const Case& c : cases)
    {
        m_Body->charactersPerLine = c.perLine;
        m_Box->SetText(System::String::New(c.text));
        EXPECT_FLOAT_EQ(c.width, Size().x) << c.text;
        EXPECT_FLOAT_EQ(c.height, Size().y) << c.text;
        EXPECT_EQ(0, m_Body->maxVisibleCharacters()) << c.text;
    }
}

TEST_F(DialogueBoxTest, TheCountedLinesGiveTwentyEachAboveThePadding)
{
    // The language that counts lines is not offered by this build's localization, so the
    // count is checked on its own for a body laid out 10 characters to a line.
    struct Case
    {
        const char* text;
        float extra;
    };
    const Case cases[] = {
        {"0123456789", 30.0f},
        {"01234567890123456789", 50.0f},
        {"012345678901234567890123456789", 70.0f},
    };
    m_Body->charactersPerLine = 10;
    for (const Case& c : cases)
    {
        m_Box->SetText(System::String::New(c.text));
        EXPECT_FLOAT_EQ(c.extra, m_Box->CountedLinesHeight(m_Box->textBounds.size().x)) << c.text;
    }
}

TEST_F(DialogueBoxTest, BodyAndCornerMarkerArePlacedForEitherSide)
{
    m_Box->SetText(System::String::New("A longer line of speech"));
    // Right (the default): the background moved to minus its first x, not flipped.
    Vector3 background = m_Box->background->transform()->localPosition();
    EXPECT_FLOAT_EQ(-7.0f, background.x);
    EXPECT_FALSE(m_Box->background->Sprite().FlipX());
    Vector3 body = m_Body->transform()->localPosition();
    EXPECT_FLOAT_EQ(7.0f, body.x) << "placed before the layout moves the background";
    EXPECT_FLOAT_EQ(3.0f + 25.0f, body.y);
    EXPECT_FLOAT_EQ(-2.0f, body.z);
    Vector3 marker = m_Box->cornerMarker->localPosition();
    EXPECT_FLOAT_EQ(-7.0f - 5.0f, marker.x);
    EXPECT_FLOAT_EQ(3.0f + 50.0f - 6.0f, marker.y);
    EXPECT_FLOAT_EQ(-1.0f, marker.z);

    const int layouts = m_Body->layouts;
    m_Box->set_IsLeft(true);
    EXPECT_TRUE(m_Box->background->Sprite().FlipX());
    marker = m_Box->cornerMarker->localPosition();
    EXPECT_FLOAT_EQ(-7.0f + 260.0f - 5.0f, marker.x);
    EXPECT_FLOAT_EQ(3.0f + 50.0f - 6.0f, marker.y);
    EXPECT_EQ(layouts, m_Body->layouts) << "a side change places the parts without laying the text out";
}

TEST_F(DialogueBoxTest, OneLayoutPerText)
{
    m_Box->SetText(System::String::New("Hello there"));
    EXPECT_EQ(1, m_Body->layouts);
    m_Box->StartCoroutine(m_Box->TypeText());
    for (int frame = 0; frame < 30; ++frame)
        m_Loop.Frame(0.01);
    EXPECT_EQ(11, m_Body->maxVisibleCharacters());
    EXPECT_EQ(1, m_Body->layouts) << "typing moves the visible limit only";
}

TEST_F(DialogueBoxTest, TypingRevealsOneCharacterPerStepAndStopsTheSoundAStepAfterTheLast)
{
    struct Case
    {
        const char* text;
        int32_t steps;
    };
    // Markup is typed through like any character, so it adds steps.
    const Case cases[] = {{"Hello", 5}, {"<b>Hi</b>", 9}};
    for (const Case& c : cases)
    {
        m_Box->SetText(System::String::New(c.text));
        const double start = m_Loop.Clock().GetElapsedSeconds();
        m_Box->StartCoroutine(m_Box->TypeText());
        ASSERT_TRUE(TypingSoundPlays()) << c.text;
        // When each character showed, and when the sound went quiet and stopped.
        std::vector<double> shownAt{0.0};
        double silencedAt = -1.0;
        double stoppedAt = -1.0;
        for (int frame = 0; frame < 400 && stoppedAt < 0.0; ++frame)
        {
            m_Loop.Frame(0.001);
            const double now = m_Loop.Clock().GetElapsedSeconds() - start;
            while (static_cast<int32_t>(shownAt.size()) < m_Body->maxVisibleCharacters())
                shownAt.push_back(now);
            if (silencedAt < 0.0 && TypingVolume() == 0.0f)
                silencedAt = now;
            if (!TypingSoundPlays())
                stoppedAt = now;
        }
        ASSERT_EQ(static_cast<size_t>(c.steps), shownAt.size()) << c.text;
        // The first character shows at once; the clock's first step into the wait is
        // the loop's own, so the spacing is checked from the second character on.
        for (int32_t step = 2; step < c.steps; ++step)
            EXPECT_NEAR(0.03, shownAt[step] - shownAt[step - 1], 0.0025) << c.text << " character " << step + 1;
        EXPECT_NEAR(shownAt.back(), silencedAt, 0.0025) << c.text << ": silenced with the last character";
        EXPECT_NEAR(shownAt.back() + 0.03, stoppedAt, 0.0025) << c.text << ": stopped a step after the last";
    }
}

TEST_F(DialogueBoxTest, HoldingTheFingerShowsEverythingAndSilencesTheSound)
{
    m_Box->SetText(System::String::New("A long line"));
    m_Box->StartCoroutine(m_Box->TypeText());
    ASSERT_TRUE(m_Loop.FramesUntil([this] { return m_Body->maxVisibleCharacters() == 3; }, 200, 0.001));
    m_Held = true;
    // The held finger is seen when the current character's wait ends.
    ASSERT_TRUE(m_Loop.FramesUntil([this] { return m_Body->maxVisibleCharacters() != 3; }, 200, 0.001));
    EXPECT_EQ(11, m_Body->maxVisibleCharacters()) << "all at once";
    EXPECT_FLOAT_EQ(0.0f, TypingVolume());
    EXPECT_TRUE(TypingSoundPlays());
    m_Loop.Frame(0.001);
    EXPECT_FALSE(TypingSoundPlays()) << "stopped on the next frame";
}
} // namespace
