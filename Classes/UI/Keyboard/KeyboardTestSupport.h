#pragma once
// The fixture of tests that send keys through the hardware keyboard to the engine's
// input: the keyboard, its delayed calls and its delegate start and end each test
// clean, over the input manager's own fixture.

#include "Classes/UI/Keyboard/KeyboardDelegate.h"
#include "Platform/UIKit/UITextInput.h"
#include "Runtime/Input/InputTestFixture.h"

class KeyboardInputTest : public InputManagerTest
{
protected:
    void SetUp() override
    {
        InputManagerTest::SetUp();
        UIKeyboard::shared().ResetForTests();
        UIDelayedCalls::shared().ResetForTests();
    }
    void TearDown() override
    {
        KeyboardDelegate::DestroyInstanceForTests();
        UIDelayedCalls::shared().ResetForTests();
        UIKeyboard::shared().ResetForTests();
        InputManagerTest::TearDown();
    }
};
