// The achievement list: rows copied below the template and coloured by completion, the
// counts and the scrollable length, and close buttons that take presses only once the
// panel has slid open, and only the first press while it slides closed.

#include "Game/Missions/Achievements/AchievementScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Missions::AchievementConfig;
using Game::Missions::AchievementDefinition;
using Game::Missions::AchievementEntry;
using Game::Missions::AchievementScreen;
using ScriptRuntime::Ref;

// SetSource takes a plain function, so the configuration sits in a static that ListConfig can
// reach without the fixture. SetUp makes a new one for each test and TearDown clears it.
Ref<AchievementConfig> s_ListConfig;
Ref<AchievementConfig> ListConfig()
{
    return s_ListConfig;
}

// Static because the closed handler is a plain function too; SetUp sets it back to 0 so that one
// test's closes do not count in the next.
int s_Closed = 0;
void NoteClosed()
{
    ++s_Closed;
}

// A null parent leaves the new object at the top of the scene, which SetUp uses for the root
// alone, so destroying m_Root takes all the others with it.
Ref<NuvroEngine::GameObject> Child(const char* name, const Ref<NuvroEngine::GameObject>& parent)
{
    Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    if (parent != nullptr)
        made->transform()->SetParent(parent->transform(), false);
    return made;
}

class AchievementScreenTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        // The extra images must be in the list before the base SetUp runs.
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        PlayerDataTestFixture::SetUp();
        m_Host.Install();
        Tweening::TweenHost::EnsureDriver();
        s_ListConfig = NuvroEngine::ScriptableObject::CreateInstance<AchievementConfig>();
        AchievementConfig::SetSource(&ListConfig);
        s_Closed = 0;

        m_Root = Child("screen", nullptr);
        m_Screen = m_Root->AddComponent<AchievementScreen>();
        m_Screen->panel = Child("panel", m_Root);
        m_Screen->shownPosition = NuvroEngine::Vector3{0.0f, 0.0f, 0.0f};
        // Open and closed places differ in y alone, 600 units apart, so the tests can tell the
        // panel's state from localPosition().y.
        m_Screen->hiddenPosition = NuvroEngine::Vector3{0.0f, -600.0f, 0.0f};
        m_Screen->entrySpacing = 40.0f;
        Ref<NuvroEngine::GameObject> row = Child("row", m_Screen->panel);
        row->transform()->set_position(NuvroEngine::Vector3{10.0f, 100.0f, 0.0f});
        m_Screen->entryTemplate = row->AddComponent<AchievementEntry>();
        m_Screen->entryTemplate->titleText = Child("title", row)->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        // A marker that filling the row would overwrite; the test without definitions reads it
        // back to see that the template was left alone.
        m_Screen->entryTemplate->titleText->Text().SetText("template");
        m_Screen->entryTemplate->lockedMark = Child("lock", row);
        m_Screen->completedCountText = Child("done", m_Root)->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Screen->totalCountText = Child("all", m_Root)->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Screen->scrollArea = Child("scroll", m_Root)->AddComponent<Sprite2DToolkit::ScrollAreaComponent>();
        m_Screen->closeButtonA = Child("closeA", m_Root)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Screen->closeButtonB = Child("closeB", m_Root)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Screen->onClosed = AchievementScreen::ClosedHandler(&NoteClosed);
    }
    void TearDown() override
    {
        // Tweens are dropped before the objects they move are destroyed, and the configuration's
        // source is unset before the configuration itself goes. The base class, set up before the
        // screen was made, is torn down last.
        Tweening::TweenHost::Reset();
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        m_Root = nullptr;
        m_Screen = nullptr;
        AchievementConfig::SetSource(nullptr);
        NuvroEngine::Object::DestroyImmediate(s_ListConfig.Get());
        s_ListConfig = nullptr;
        PlayerDataTestFixture::TearDown();
    }
    // Call it before Start: the rows are built then, for the definitions present at that moment.
    // Title, description and picture stay unset.
    void Define(const char* id)
    {
        Ref<AchievementDefinition> definition = ScriptRuntime::New<AchievementDefinition>();
        definition->id = System::String::New(id);
        s_ListConfig->entries->Add(definition);
    }
    // The screen's start: it closes and builds its rows for the definitions there are.
    void Start() { m_Loop.Frame(0.02); }
    void Frames(double seconds)
    {
        // The small margin absorbs rounding in the repeated sum: 0.1 s gives frames at 0, 0.02,
        // 0.04, 0.06 and 0.08, five in all, and never a sixth.
        for (double done = 0; done < seconds - 1e-9; done += 0.02)
            m_Loop.Frame(0.02);
    }
    std::string TextOf(const Ref<Sprite2DToolkit::TextMeshComponent>& label) { return label->Text().Text(); }

    Game::Core::TestLocalizationHost m_Host;
    Ref<NuvroEngine::GameObject> m_Root;
    Ref<AchievementScreen> m_Screen;
};

TEST_F(AchievementScreenTest, RowsFollowTheTemplateAndShowCompletionWithTheCounts)
{
    for (const char* id : {"first", "second", "third"})
        Define(id);
    // Completion is read from the save under the definition's own id, so this makes the middle
    // row, index 1, the complete one.
    Game::Figures::SaveSystem::SetInt("second", 1);
    Start();
    m_Screen->Display();
    ASSERT_EQ(3, m_Screen->entries->Count());
    EXPECT_EQ(m_Screen->entryTemplate.Get(), (*m_Screen->entries)[0].Get());
    // Read after Display, since the rows move with the panel. The others are compared with this
    // place and not with the 100 set up: they must lie 0, 40 and 80 units below it.
    const NuvroEngine::Vector3 first = m_Screen->entryTemplate->transform()->position();
    for (int32_t i = 0; i < 3; ++i)
    {
        const Ref<AchievementEntry>& row = (*m_Screen->entries)[i];
        const NuvroEngine::Vector3 at = row->transform()->position();
        EXPECT_FLOAT_EQ(first.x, at.x) << i;
        EXPECT_NEAR(first.y - 40.0f * static_cast<float>(i), at.y, 1e-3f) << i;
        EXPECT_EQ(m_Screen->panel->transform().Get(), row->transform()->parent().Get()) << i;
        // The lock belongs to incomplete rows, so it shows on rows 0 and 2. The title's red
        // channel tells the same story: 1 for white, 0.5 for grey.
        EXPECT_EQ(i != 1, row->lockedMark->activeSelf()) << i;
        const Sprite2D::Color title = row->titleText->Text().GetColor();
        EXPECT_FLOAT_EQ(i == 1 ? 1.0f : 0.5f, title.r) << i;
    }
    EXPECT_EQ("1", TextOf(m_Screen->completedCountText));
    EXPECT_EQ("3", TextOf(m_Screen->totalCountText));
    // Three rows of 40 and the margin of 31 make 151.
    EXPECT_FLOAT_EQ(40.0f * 3 + 31.0f, m_Screen->scrollArea->Area().ContentLength());

    // The rows are built once.
    m_Screen->Display();
    // A second Display fills the same three rows again; copies added anew would raise the count.
    EXPECT_EQ(3, m_Screen->entries->Count());
}

TEST_F(AchievementScreenTest, WithoutDefinitionsTheTemplateStaysAsItWasAndTheCountsAreZero)
{
    Start();
    m_Screen->Display();
    // The template counts as a row even with nothing to show, so the list holds one entry while
    // both counts read 0 and the length is the bare margin.
    EXPECT_EQ(1, m_Screen->entries->Count());
    EXPECT_EQ("template", TextOf(m_Screen->entryTemplate->titleText));
    EXPECT_EQ("0", TextOf(m_Screen->completedCountText));
    EXPECT_EQ("0", TextOf(m_Screen->totalCountText));
    EXPECT_FLOAT_EQ(31.0f, m_Screen->scrollArea->Area().ContentLength());
}

TEST_F(AchievementScreenTest, TheCloseButtonsTakeAPressOnlyOnceTheListIsOpen)
{
    Define("first");
    Start();
    EXPECT_FALSE(m_Screen->panel->activeSelf()) << "closed at the start";
    // Closing at the start raises onClosed as well, so the count stands at 1 before the list was
    // ever opened.
    EXPECT_EQ(1, s_Closed);
    m_Screen->Display();
    EXPECT_TRUE(m_Screen->closeButtonA->gameObject()->activeSelf());
    // A slide lasts 0.25 s, so the press after 0.1 s lands in the middle of it, and the further
    // 0.4 s lets the slide end.
    Frames(0.1);
    m_Screen->closeButtonA->Item().SimulateClick();
    Frames(0.4);
    EXPECT_TRUE(m_Screen->panel->activeSelf()) << "a press while it slides open does nothing";
    EXPECT_NEAR(0.0f, m_Screen->panel->transform()->localPosition().y, 1e-3f);

    m_Screen->closeButtonB->Item().SimulateClick();
    Frames(0.1);
    // The second press comes while the panel is still closing; were it taken, s_Closed would reach
    // 3.
    m_Screen->closeButtonA->Item().SimulateClick();
    Frames(0.4);
    EXPECT_FALSE(m_Screen->panel->activeSelf());
    EXPECT_FALSE(m_Screen->closeButtonB->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(-600.0f, m_Screen->panel->transform()->localPosition().y);
    EXPECT_EQ(2, s_Closed) << "closed once more, by the first press only";
}
} // namespace
