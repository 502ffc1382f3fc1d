#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
std::vector<std::string> s_Events;

ModuleDescriptor s_Alpha = {"Alpha", false};
ModuleDescriptor s_Zulu = {"Zulu", false};
ModuleDescriptor s_Early = {"Early", false};

void AlphaHook() { s_Events.push_back("hook Alpha"); }

void RegisterAlpha(ModuleCallbackRegistry& registry)
{
    s_Events.push_back("register Alpha");
    RegisterModuleCallbacks(registry, s_Alpha, &AlphaHook);
}
void RegisterZulu(ModuleCallbackRegistry& registry)
{
    s_Events.push_back("register Zulu");
    RegisterModuleCallbacks(registry, s_Zulu, nullptr);
}
void RegisterEarly(ModuleCallbackRegistry& registry)
{
    s_Events.push_back("register Early");
    RegisterModuleCallbacks(registry, s_Early, nullptr);
}
void AfterClasses() { s_Events.push_back("after classes"); }
void StaticInit(void*) { s_Events.push_back("static init"); }

// Declared in reverse of the order they must register in.
ModuleDeclaration s_ZuluDeclaration("Zulu", &RegisterZulu);
ModuleDeclaration s_AlphaDeclaration("Alpha", &RegisterAlpha);
ModuleDeclaration s_EarlyDeclaration("Early", &RegisterEarly, kModuleRankFirst);

void ClearRegistry(ModuleCallbackRegistry& registry)
{
    registry.moduleInitialize.Clear();
    registry.modulePerModule.Clear();
    registry.moduleCleanup.Clear();
    registry.afterClassRegistration.Clear();
    registry.modules.clear();
}

class ModuleRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The core module registers its classes with the type registry.
        InitializeObjectModel();
        s_Events.clear();
        ResetClassRegistration();
        s_Alpha.initialized = s_Zulu.initialized = s_Early.initialized = false;
    }
    void TearDown() override
    {
        ClearRegistry(m_Registry);
        ClearRegistry(GetModuleCallbackRegistry());
        ResetClassRegistration();
        CleanupObjectModel();
    }

    ModuleCallbackRegistry m_Registry;
};
}

TEST_F(ModuleRegistrationTest, RegistersEveryModuleOnceInRankThenNameOrder)
{
    StaticInitNode node;
    StaticInitNode::Register(&node, &StaticInit, nullptr, 0, nullptr);
    m_Registry.afterClassRegistration.Register(&AfterClasses);

    EXPECT_TRUE(RegisterAllClassesOnce(m_Registry));
    EXPECT_TRUE(AreAllClassesRegistered());
    EXPECT_EQ((std::vector<std::string>{"register Early", "register Alpha", "register Zulu", "static init", "after classes"}), s_Events);
    // The job system declares itself like any module, between Alpha and Zulu by name.
    ASSERT_EQ(4u, m_Registry.modules.size());
    EXPECT_STREQ("Early", m_Registry.modules[0]->name);
    EXPECT_STREQ("Alpha", m_Registry.modules[1]->name);
    EXPECT_EQ(&GetJobSystemModuleDescriptor(), m_Registry.modules[2]);
    EXPECT_STREQ("JobSystem", m_Registry.modules[2]->name);
    EXPECT_STREQ("Zulu", m_Registry.modules[3]->name);
    // The engine core registers itself into the process-wide registry, first.
    ASSERT_FALSE(GetModuleCallbackRegistry().modules.empty());
    EXPECT_STREQ("Core", GetModuleCallbackRegistry().modules[0]->name);
    EXPECT_NE(nullptr, FindTypeByName("NamedObject"));
    EXPECT_NE(nullptr, FindTypeByName("TagManager"));

    // A second call changes nothing.
    s_Events.clear();
    EXPECT_FALSE(RegisterAllClassesOnce(m_Registry));
    EXPECT_TRUE(s_Events.empty());
    EXPECT_EQ(4u, m_Registry.modules.size());
    EXPECT_EQ(4u, m_Registry.moduleInitialize.Count());
}

TEST_F(ModuleRegistrationTest, ModuleCallbacksSetAndClearTheInitialisedFlag)
{
    RegisterAllClassesOnce(m_Registry);
    EXPECT_FALSE(s_Alpha.initialized);
    m_Registry.moduleInitialize.Invoke();
    EXPECT_TRUE(s_Alpha.initialized);
    EXPECT_TRUE(s_Zulu.initialized);
    m_Registry.moduleInitialize.Invoke();  // already set: stays set
    EXPECT_TRUE(s_Early.initialized);
    EXPECT_TRUE(GetJobSystemModuleDescriptor().initialized);

    s_Events.clear();
    m_Registry.modulePerModule.Invoke();
    EXPECT_EQ((std::vector<std::string>{"hook Alpha"}), s_Events);

    m_Registry.moduleCleanup.Invoke();
    EXPECT_FALSE(s_Alpha.initialized);
    EXPECT_FALSE(s_Zulu.initialized);
    EXPECT_FALSE(s_Early.initialized);
    EXPECT_FALSE(GetJobSystemModuleDescriptor().initialized);
}

TEST_F(ModuleRegistrationTest, ADeclarationThatWentAwayIsNotRegistered)
{
    {
        ModuleDeclaration temporary("Temporary", [](ModuleCallbackRegistry&) { s_Events.push_back("register Temporary"); });
    }
    RegisterAllClassesOnce(m_Registry);
    for (const std::string& event : s_Events)
        EXPECT_NE("register Temporary", event);
}
