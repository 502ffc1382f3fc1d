// The figure panel as the map opens and closes it: a close hides the content, plays the
// close sound and state only when the animator shows the panel open, and raises Closed
// each time; an open shows the content, plays the open state and raises Opened.

#include "Game/Figures/Hub/FigurePanel.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using Game::Collection::FigurePanel;
using ScriptRuntime::Ref;

// The counters stand at file scope because the handlers are plain functions with nowhere else to
// keep a count; SetUp zeroes both, so no test starts from another's total.
int s_FigurePanelOpened = 0;
int s_FigurePanelClosed = 0;
void CountFigurePanelOpened()
{
    ++s_FigurePanelOpened;
}
void CountFigurePanelClosed()
{
    ++s_FigurePanelClosed;
}

// The fixture puts the panel on one object and its content on another, so a hidden content leaves
// the panel's own object active and the panel callable. The recorders stand in for the animator's
// play calls and the sound requests, which the tests read back.
class FigurePanelTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();
        s_FigurePanelOpened = s_FigurePanelClosed = 0;
        m_Host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("panel"));
        m_Panel = m_Host->AddComponent<FigurePanel>();
        m_Content = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("content"));
        m_Panel->Content = m_Content;
        m_Panel->PanelAnimator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Panel->CloseSound = System::String::New("PanelClose");
        m_Panel->add_Opened(FigurePanel::Handler(&CountFigurePanelOpened));
        m_Panel->add_Closed(FigurePanel::Handler(&CountFigurePanelClosed));
    }
    void TearDown() override
    {
        // The panel reference goes first, then the objects are destroyed while m_Content and
        // m_Host still hold them, since DestroyImmediate gets its pointer from those references.
        // The recorders outlive the objects, and the base fixture is torn down last as it was set
        // up first.
        m_Panel = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Content.Get());
        NuvroEngine::Object::DestroyImmediate(m_Host.Get());
        m_Content = m_Host = nullptr;
        m_Sounds.reset();
        m_Animators.reset();
        ScriptLoopTest::TearDown();
    }
    // Returns the recorder's own list by reference, so clearing the result empties the record. It
    // looks the list up by the animator the panel holds at that moment.
    std::vector<NuvroEngine::TestAnimatorCalls::PlayCall>& Plays() { return m_Animators->Of(m_Panel->PanelAnimator.Get()).plays; }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    Ref<NuvroEngine::GameObject> m_Host;
    Ref<NuvroEngine::GameObject> m_Content;
    Ref<FigurePanel> m_Panel;
};

TEST_F(FigurePanelTest, ACloseHidesTheContentAndPlaysTheCloseOnlyWhenTheAnimatorShowsThePanelOpen)
{
    // The last row separates the two signs of an open panel: the content is already hidden, so
    // get_IsOpen is false, yet the close still plays because the animator is in the open state.
    const struct
    {
        const char* what;
        bool shown;
        const char* animatorState;
        bool playsClose;
    } cases[] = {
        {"open and showing open", true, FigurePanel::kOpenState, true},
        {"open while the animator closes it", true, FigurePanel::kCloseState, false},
        {"closed", false, FigurePanel::kCloseState, false},
        {"hidden while the animator still shows it open", false, FigurePanel::kOpenState, true},
    };
    // The rows share one panel and the counter is not reset between them, so the expected total
    // climbs from 1 after the first row to 4 after the last.
    int closed = 0;
    for (const auto& c : cases)
    {
        m_Content->SetActive(c.shown);
        EXPECT_EQ(c.shown, m_Panel->get_IsOpen()) << c.what;
        m_Animators->SetCurrent(m_Panel->PanelAnimator.Get(), c.animatorState, 0.5f);
        // Both records are emptied just before the close, so whatever they hold afterwards came
        // from this row alone.
        Plays().clear();
        m_Sounds->m_Requests.clear();
        m_Panel->Close();
        EXPECT_FALSE(m_Content->activeSelf()) << c.what;
        EXPECT_FALSE(m_Panel->get_IsOpen()) << c.what;
        EXPECT_EQ(++closed, s_FigurePanelClosed) << c.what << ": Closed is raised every time";
        // The sizes are asserted, not just expected, because a failed assertion leaves the test
        // before index 0 of an empty list is read below.
        ASSERT_EQ(c.playsClose ? 1u : 0u, Plays().size()) << c.what;
        ASSERT_EQ(c.playsClose ? 1u : 0u, m_Sounds->m_Requests.size()) << c.what;
        if (!c.playsClose)
            continue;
        EXPECT_EQ(FigurePanel::kCloseState, Plays()[0].stateName) << c.what;
        EXPECT_EQ("PanelClose", m_Sounds->m_Requests[0].name) << c.what;
        EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, m_Sounds->m_Requests[0].group) << c.what;
    }
    EXPECT_EQ(0, s_FigurePanelOpened);

    // Without a close sound, or a panel without its animator, the close still hides it.
    m_Panel->CloseSound = nullptr;
    // The content is shown and the animator set to open again, so the missing sound name is the
    // one reason left for no request.
    m_Content->SetActive(true);
    m_Animators->SetCurrent(m_Panel->PanelAnimator.Get(), FigurePanel::kOpenState, 0.5f);
    m_Sounds->m_Requests.clear();
    m_Panel->Close();
    EXPECT_TRUE(m_Sounds->m_Requests.empty());
    m_Panel->PanelAnimator = nullptr;
    m_Content->SetActive(true);
    m_Panel->Close();
    EXPECT_FALSE(m_Panel->get_IsOpen());
}

TEST_F(FigurePanelTest, AnOpenShowsTheContentPlaysTheOpenStateAndRaisesOpened)
{
    // The content starts hidden, so an open panel afterwards proves that Open showed it.
    m_Content->SetActive(false);
    m_Panel->Open();
    EXPECT_TRUE(m_Panel->get_IsOpen());
    ASSERT_EQ(1u, Plays().size());
    EXPECT_EQ(FigurePanel::kOpenState, Plays()[0].stateName);
    EXPECT_EQ(1, s_FigurePanelOpened);
    EXPECT_EQ(0, s_FigurePanelClosed);
}
} // namespace
