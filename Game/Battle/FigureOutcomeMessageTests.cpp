// The figure outcome message reads back what it was made with and what was set since.

#include "Game/Battle/FigureOutcomeMessage.h"

#include <gtest/gtest.h>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Battle::FigureOutcomeMessage;
using ScriptRuntime::Ref;
using FigureOutcomeMessageTest = ScriptLoopTest;

// Figures are compared by address, so the test proves that the message hands back the same
// instance and not an equal one.
TEST_F(FigureOutcomeMessageTest, TheFigureAndKindReadBack)
{
    Ref<Game::Figures::FigureInstance> figure = ScriptRuntime::New<Game::Figures::FigureInstance>(7);
    Ref<FigureOutcomeMessage> message = ScriptRuntime::New<FigureOutcomeMessage>(figure, 3);
    EXPECT_EQ(figure.Get(), message->get_Figure().Get());
    EXPECT_EQ(3, message->get_Kind());
    // The setter stores the number as it comes, with no range check, so a negative kind reads back
    // unchanged.
    message->set_Kind(-1);
    EXPECT_EQ(-1, message->get_Kind());
    // A second, separate instance makes the last check fail if the setter left the first figure in
    // place.
    Ref<Game::Figures::FigureInstance> other = ScriptRuntime::New<Game::Figures::FigureInstance>(8);
    message->set_Figure(other);
    EXPECT_EQ(other.Get(), message->get_Figure().Get());
}
} // namespace
