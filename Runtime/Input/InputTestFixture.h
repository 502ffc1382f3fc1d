#pragma once
// Test support for everything that feeds the classic input: an object model with the
// player settings and an input manager in their manager slots, and an empty GUI queue.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"

class InputManagerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterPlayerSettingsClass();
        RegisterInputManagerClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        InitializePlayerSettingsClass();
        m_Settings = NewObject<PlayerSettings>();
        SetManagerInContext(kPlayerSettings, m_Settings);
        m_Input = NewObject<InputManager>();
        SetManagerInContext(kInputManager, m_Input);
        GetGUIEventManager().ClearEvents();
    }
    void TearDown() override
    {
        GetGUIEventManager().ClearEvents();
        SetManagerInContext(kInputManager, nullptr);
        SetManagerInContext(kPlayerSettings, nullptr);
        Object::DestroyPersistentAware(m_Input);
        Object::DestroyPersistentAware(m_Settings);
        ClearRenamedSerializedFields();
        ObjectModelTest::TearDown();
    }

    PlayerSettings* m_Settings = nullptr;
    InputManager* m_Input = nullptr;
};
