// The two-state objects: the state's setter shows the first object for true and the
// second for false, and the object message keeps the object it was made with.

#include "Game/Figures/TwoStateObjects.h"

#include <gtest/gtest.h>

#include "Game/Figures/ObjectMessage.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Figures::TwoStateObjects;
using ScriptRuntime::Ref;

class TwoStateObjectsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The image names are added before the base SetUp runs, so they are already in the list
        // when it does its work.
        m_MoreImages.push_back("Game.Figures.dll");
        m_MoreImages.push_back("Game.Core.dll");
        ScriptLoopTest::SetUp();
    }
    static Ref<NuvroEngine::GameObject> Object(const char* name)
    {
        return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    }
};

TEST_F(TwoStateObjectsTest, TheSetterShowsTheFirstObjectForTrueAndTheSecondForFalse)
{
    Ref<TwoStateObjects> states = AddSceneScript<TwoStateObjects>("states");
    states->First = Object("first");
    states->Second = Object("second");
    // The sequence covers a change in each direction and a repeated false, which must leave the
    // same object showing.
    for (bool state : {true, false, false, true})
    {
        states->set_State(state);
        EXPECT_EQ(state, states->get_State());
        EXPECT_EQ(state, states->First->activeSelf()) << state;
        EXPECT_EQ(!state, states->Second->activeSelf()) << state;
    }
    // The loop ended on true, so First is active here. Seeing it inactive after the call proves
    // that First was still switched with Second missing.
    states->Second = nullptr;
    states->set_State(false);
    EXPECT_FALSE(states->First->activeSelf()) << "a missing object is skipped";
}

TEST_F(TwoStateObjectsTest, TheObjectMessageKeepsItsObjectUntilSetAgain)
{
    Ref<NuvroEngine::GameObject> first = Object("first");
    Ref<NuvroEngine::GameObject> second = Object("second");
    // The message takes a base Object reference, hence the explicit conversion. The checks compare
    // raw pointers, so they require the very same object back, not an equal one.
    Ref<Game::Core::ObjectMessage> message = ScriptRuntime::New<Game::Core::ObjectMessage>(Ref<NuvroEngine::Object>(first));
    EXPECT_EQ(first.Get(), message->get_Target().Get());
    message->set_Target(second);
    EXPECT_EQ(second.Get(), message->get_Target().Get());
}
} // namespace
