#pragma once

// A script host with the input calls registered over a live input manager, a 200 x 100
// screen and a 100 x 50 touch view, for tests of the input calls and of the script class
// over them.

#include "Platform/UIKit/UITouch.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "PlatformBindings/Input/InputBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

class InputBindingsTestScreen : public ScreenManager
{
public:
    int32_t GetWidth() override { return 200; }
    int32_t GetHeight() override { return 100; }
};

class InputBindingsTestFixture : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        RegisterInputManagerClass();
    }
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterInputInternalCalls();
        m_Input = NewObject<InputManager>();
        SetManagerInContext(kInputManager, m_Input);
        SetScreenManager(&m_Screen);
        SetTouchMainView(&m_View);
        StartTouchInput(true);
    }
    void TearDown() override
    {
        StopTouchInput();
        SetTouchMainView(nullptr);
        SetScreenManager(nullptr);
        SetManagerInContext(kInputManager, nullptr);
        Object::DestroyPersistentAware(m_Input);
        ScriptHostTest::TearDown();
    }

    InputManager* m_Input = nullptr;
    InputBindingsTestScreen m_Screen;
    UIView m_View{CGRect{0, 0, 100, 50}};
};
