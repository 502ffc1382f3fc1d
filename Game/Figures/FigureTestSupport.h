#pragma once
// The fixture of tests that build figures in code on the script loop: the engine's
// scriptable object and random calls registered, and the figures built destroyed before
// the loop ends.

#include "Game/Figures/TestFigures.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace Game::Figures
{
class FigureLoopTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
    }
    void TearDown() override
    {
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }

    TestFigures m_Figures;
};
} // namespace Game::Figures
