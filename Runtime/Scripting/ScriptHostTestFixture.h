#pragma once
// Test support for the script host: the object model with the script manager's class,
// the runtime tied to the engine and started, and a script manager made on request
// with the assemblies a test lists. Everything is stopped again after each test.

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

class ScriptHostTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Script Host Tests");
        m_InstalledGetter = GetCoreModuleHostEntriesGetter();
    }
    void TearDown() override
    {
        DestroyManager();
        SetCoreModuleHostEntriesGetter(m_InstalledGetter);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        ObjectModelTest::TearDown();
    }
    void RegisterTestClasses() override { RegisterNovaManagerClass(); }

    // A script manager listing the assemblies (flags 0 unless given), not yet loaded.
    NovaManager& MakeManager(std::initializer_list<const char*> names, std::initializer_list<int32_t> types = {})
    {
        DestroyManager();
        m_Manager = NewObject<NovaManager>();
        dynamic_array<core::string> list(kMemTempAlloc);
        for (const char* name : names)
            list.push_back(core::string(name, kMemString));
        dynamic_array<int32_t> flags(kMemTempAlloc);
        for (int32_t value : types)
            flags.push_back(value);
        flags.resize_initialized(list.size(), 0);
        m_Manager->SetAssemblies(list, flags);
        return *m_Manager;
    }
    // A manager whose assemblies are open (the first step of the domain start only).
    NovaManager& MakeOpenManager(std::initializer_list<const char*> names, std::initializer_list<int32_t> types = {})
    {
        NovaManager& manager = MakeManager(names, types);
        manager.OpenAssemblies();
        return manager;
    }
    void DestroyManager()
    {
        if (m_Manager != nullptr)
            Object::DestroyPersistentAware(m_Manager);
        m_Manager = nullptr;
    }

    NovaManager* m_Manager = nullptr;
    CoreModuleHostEntriesGetter m_InstalledGetter = nullptr;
};
