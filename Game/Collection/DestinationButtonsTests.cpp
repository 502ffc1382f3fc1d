// The destination pop-up: each of its five handlers sends the scene context's navigator
// to its destination value and hides the pop-up, also when the navigator is missing.

#include "Game/Collection/DestinationButtons.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Map/GameContext.h"
#include "Game/Map/TestMapNavigator.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Collection::DestinationButtons;
using ScriptRuntime::Ref;

// Builds a pop-up and a scene context whose navigator is a test double that records the
// destinations it receives. The context is published through the static instance, the same way
// Travel finds it.
class DestinationButtonsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Map.dll");
        m_MoreImages.push_back("Game.Collection.dll");
        ScriptLoopTest::SetUp();
        // Clears the static instance first, so that a context set earlier cannot leak into this
        // test.
        Game::Map::GameContext::ResetStatics();
        // A context that is not awake: the pop-up only reads its navigator.
        m_ContextObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Scene Context"));
        m_ContextObject->SetActive(false);
        m_Context = m_ContextObject->AddComponent<Game::Map::GameContext>();
        m_Navigator = m_ContextObject->AddComponent<Game::Map::TestMapNavigator>();
        m_Context->Navigator = m_Navigator;
        // The inactive context does not wake, so the test publishes it by hand.
        Game::Map::GameContext::SetInstance(m_Context);
        m_Popup = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Destinations"));
        m_Buttons = m_Popup->AddComponent<DestinationButtons>();
    }
    void TearDown() override
    {
        // The static instance is cleared before the context object is destroyed, so it does not
        // keep pointing at a dead context.
        Game::Map::GameContext::ResetStatics();
        m_Buttons = nullptr;
        m_Navigator = nullptr;
        m_Context = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Popup.Get());
        NuvroEngine::Object::DestroyImmediate(m_ContextObject.Get());
        m_Popup = nullptr;
        m_ContextObject = nullptr;
        ScriptLoopTest::TearDown();
    }

    Ref<NuvroEngine::GameObject> m_ContextObject;
    Ref<Game::Map::GameContext> m_Context;
    Ref<Game::Map::TestMapNavigator> m_Navigator;
    Ref<NuvroEngine::GameObject> m_Popup;
    Ref<DestinationButtons> m_Buttons;
};

// Runs the handlers on one pop-up and compares the whole list of trips after each call, so a
// missing, doubled or misordered trip fails. After the third case the list must be 1, 2, 4. The
// last case repeats 16 to show that a second request for the same destination is still passed on
// and still hides the pop-up.
TEST_F(DestinationButtonsTest, EachHandlerSendsItsDestinationAndHidesThePopup)
{
    const struct
    {
        void (DestinationButtons::*handler)();
        int32_t destination;
    } cases[] = {
        {&DestinationButtons::GoToDestination1, 1},  {&DestinationButtons::GoToDestination2, 2},   {&DestinationButtons::GoToDestination4, 4},
        {&DestinationButtons::GoToDestination8, 8},  {&DestinationButtons::GoToDestination16, 16}, {&DestinationButtons::GoToDestination16, 16},
    };
    std::vector<int32_t> expected;
    for (const auto& c : cases)
    {
        // The previous handler hid the pop-up; without showing it again the check below would pass
        // by itself.
        m_Popup->SetActive(true);
        ((*m_Buttons).*c.handler)();
        expected.push_back(c.destination);
        EXPECT_EQ(expected, m_Navigator->travels) << c.destination;
        EXPECT_FALSE(m_Popup->activeSelf()) << c.destination << ": hidden, also for the destination already reached";
    }
}

TEST_F(DestinationButtonsTest, WithoutANavigatorThePopupStillHides)
{
    // First gap: the context exists but has no navigator.
    m_Context->Navigator = nullptr;
    m_Buttons->GoToDestination4();
    EXPECT_FALSE(m_Popup->activeSelf());
    // Second gap: there is no context at all, which the first half of the condition in Travel has
    // to catch.
    Game::Map::GameContext::ResetStatics();
    m_Popup->SetActive(true);
    m_Buttons->GoToDestination8();
    EXPECT_FALSE(m_Popup->activeSelf());
    // The fixture still holds the detached navigator, so its empty list shows that neither call
    // reached it.
    EXPECT_TRUE(m_Navigator->travels.empty());
}
} // namespace
