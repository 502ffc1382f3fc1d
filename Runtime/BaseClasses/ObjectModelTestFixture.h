#pragma once
// Test support: a fresh object model per test with the core classes registered and
// numbered, the manager slots resolved and instance IDs starting again at -12.
// Subclasses register extra classes in RegisterTestClasses.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialization/PersistentManager.h"

class ObjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterTestClasses();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        ClearManagerContext();
        ManagerSlots::Resolve();
        ResetInstanceIDCounterForTests();
    }
    void TearDown() override
    {
        ClearManagerContext();
        CleanupObjectModel();
        SetPersistentManager(nullptr);
    }
    virtual void RegisterTestClasses() {}
};
