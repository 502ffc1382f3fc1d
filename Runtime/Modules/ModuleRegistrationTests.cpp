#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/JobSystemRegistration.h"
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
// Two modules of the table, declared out of their table order.
void RegisterUmbraClasses(ModuleCallbackRegistry&) { s_Events.push_back("register Umbra"); }
void ParticleStart() { s_Events.push_back("start ParticleSystem"); }
void ParticleStop() { s_Events.push_back("stop ParticleSystem"); }
void RegisterParticleClasses(ModuleCallbackRegistry& registry)
{
    s_Events.push_back("register ParticleSystem");
    registry.moduleInitialize.Register(&ParticleStart);
    registry.moduleCleanup.Register(&ParticleStop);
}
void CoreManagers() { s_Events.push_back("core managers"); }
void CoreObjects() { s_Events.push_back("core objects"); }
void AfterClasses() { s_Events.push_back("after classes"); }
void StaticInit(void*) { s_Events.push_back("static init"); }

// Declared in reverse of the order they must register in.
ModuleDeclaration s_ZuluDeclaration("Zulu", &RegisterZulu);
ModuleDeclaration s_AlphaDeclaration("Alpha", &RegisterAlpha);
ModuleDeclaration s_EarlyDeclaration("Early", &RegisterEarly, kModuleRankFirst);
ModuleDeclaration s_UmbraDeclaration("Umbra", &RegisterUmbraClasses);
ModuleDeclaration s_ParticleDeclaration("ParticleSystem", &RegisterParticleClasses);

std::vector<std::string> ListedNames(const ModuleCallbackRegistry& registry)
{
    std::vector<std::string> names;
    for (const ModuleDescriptor* descriptor : registry.modules)
        names.push_back(descriptor->name);
    return names;
}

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

TEST_F(ModuleRegistrationTest, ClassesRegisterInTableOrderAndHooksJoinInHookOrder)
{
    StaticInitNode node;
    StaticInitNode::Register(&node, &StaticInit, nullptr, 0, nullptr);
    m_Registry.afterClassRegistration.Register(&AfterClasses);
    CoreClassRegistrationSteps coreSteps;
    coreSteps.first = &CoreManagers;
    coreSteps.last = &CoreObjects;

    EXPECT_TRUE(RegisterAllClassesOnce(m_Registry, coreSteps));
    EXPECT_TRUE(AreAllClassesRegistered());
    // The core's managers with its part of the first rank, the table's modules in its
    // order (ParticleSystem is its first row, Umbra its 23rd), the core's other parts
    // (declarations of no module of the hook order) and its own last classes; the hooks
    // join afterwards.
    EXPECT_EQ((std::vector<std::string>{"core managers", "register Early", "register ParticleSystem", "register Umbra", "register Alpha",
                                        "register Zulu", "core objects", "static init", "after classes"}),
              s_Events);
    EXPECT_NE(nullptr, FindTypeByName("NamedObject"));
    EXPECT_NE(nullptr, FindTypeByName("TagManager"));

    // The TLS module and the job system first, "Core", then the hook order with the TLS
    // module in its own place again: 59 entries in each list.
    size_t hookCount = 0;
    const char* const* hookOrder = GetModuleHookOrder(hookCount);
    std::vector<std::string> expected = {"TLS", "JobSystem"};
    expected.insert(expected.end(), hookOrder, hookOrder + hookCount);
    EXPECT_EQ(expected, ListedNames(m_Registry));
    EXPECT_EQ(59u, m_Registry.modules.size());
    EXPECT_EQ(59u, m_Registry.moduleInitialize.Count());
    EXPECT_EQ(59u, m_Registry.modulePerModule.Count());
    EXPECT_EQ(59u, m_Registry.moduleCleanup.Count());
    EXPECT_EQ(&GetJobSystemModuleDescriptor(), m_Registry.modules[1]);
    EXPECT_EQ(m_Registry.modules[0], m_Registry.modules[2 + 40]) << "the TLS module's two places share its state";
    EXPECT_STREQ("TLS", hookOrder[40]);
    EXPECT_TRUE(GetModuleCallbackRegistry().modules.empty()) << "the core registers into the registry it is given";

    // A second call changes nothing.
    s_Events.clear();
    EXPECT_FALSE(RegisterAllClassesOnce(m_Registry, coreSteps));
    EXPECT_TRUE(s_Events.empty());
    EXPECT_EQ(59u, m_Registry.modules.size());
    EXPECT_EQ(59u, m_Registry.moduleInitialize.Count());
}

TEST_F(ModuleRegistrationTest, AModuleThatRegisteredItselfKeepsItsOwnHook)
{
    static ModuleDescriptor s_Audio = {"Audio", false};
    ModuleDeclaration audio("Audio", [](ModuleCallbackRegistry& registry) { RegisterModuleCallbacks(registry, s_Audio, nullptr); });
    RegisterAllClassesOnce(m_Registry);
    std::vector<const ModuleDescriptor*> listed;
    for (const ModuleDescriptor* descriptor : m_Registry.modules)
        if (std::string(descriptor->name) == "Audio")
            listed.push_back(descriptor);
    EXPECT_EQ(std::vector<const ModuleDescriptor*>{&s_Audio}, listed);
}

TEST_F(ModuleRegistrationTest, TableClassesNotBuiltAreDeclaredOnlyAndLeaveTheNumberingAlone)
{
    RegisterAllClassesOnce(m_Registry);
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    const struct
    {
        int32_t persistentTypeID;
        const char* className;
        const char* module;
    } rows[] = {
        {29, "OcclusionCullingSettings", "Umbra"}, // registered by the module's own function
        {158, "WebCamTexture", "Audio"},
        {237, "BaseVideoTexture", "Audio"},
        {271, "SampleClip", "Audio"},
        {55, "PhysicsManager", "Physics"},
        {1971053207, "SpriteShapeRenderer", "SpriteShape"},
    };
    for (const auto& row : rows)
    {
        const TypeRecord* type = FindTypeByPersistentID(row.persistentTypeID);
        ASSERT_NE(nullptr, type) << row.className;
        EXPECT_STREQ(row.className, type->className);
        EXPECT_STREQ(row.module, type->module);
        EXPECT_EQ(nullptr, type->factory);
        EXPECT_TRUE(IsDeclaredOnlyType(*type));
        EXPECT_EQ(kUnassignedRuntimeTypeIndex, type->runtimeTypeIndex) << "declared records take no index";
        EXPECT_EQ(nullptr, FindTypeByName(row.className)) << "nor a name";
    }
    for (uint32_t index = 0; index < GetTypeRegistry()->GetTypeCount(); ++index)
        EXPECT_FALSE(IsDeclaredOnlyType(*GetTypeByRuntimeIndex(index))) << index;

    // The class's own registration replaces its declaration without a conflict.
    static TypeRecord s_WindZone;
    TypeRegistration registration;
    registration.record.base = FindTypeByName("NamedObject");
    registration.record.className = "WindZone";
    registration.record.module = "Wind";
    registration.record.persistentTypeID = 182;
    registration.record.factory = [](MemLabelId, int) -> Object* { return nullptr; };
    registration.destination = &s_WindZone;
    LogCapture log;
    RegisterRuntimeType(registration);
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << log.ConsoleText();
    EXPECT_EQ(&s_WindZone, FindTypeByPersistentID(182));
    EXPECT_EQ(&s_WindZone, FindTypeByName("WindZone"));
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    EXPECT_NE(kUnassignedRuntimeTypeIndex, s_WindZone.runtimeTypeIndex);
    // A second class under a built class's ID still conflicts.
    static TypeRecord s_Impostor;
    registration.record.className = "Impostor";
    registration.destination = &s_Impostor;
    RegisterRuntimeType(registration);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
}

TEST_F(ModuleRegistrationTest, ModuleCallbacksSetAndClearTheInitialisedFlag)
{
    RegisterAllClassesOnce(m_Registry);
    const ModuleDescriptor* tls = m_Registry.modules[0];
    EXPECT_FALSE(s_Alpha.initialized);
    s_Events.clear();
    m_Registry.moduleInitialize.Invoke();
    EXPECT_TRUE(s_Alpha.initialized) << "the core's parts start within the core's entry";
    EXPECT_TRUE(s_Zulu.initialized);
    EXPECT_TRUE(tls->initialized);
    EXPECT_EQ((std::vector<std::string>{"start ParticleSystem"}), s_Events) << "a module's own callback in its place";
    m_Registry.moduleInitialize.Invoke();  // already set: stays set
    EXPECT_TRUE(s_Early.initialized);
    EXPECT_TRUE(GetJobSystemModuleDescriptor().initialized);

    s_Events.clear();
    m_Registry.modulePerModule.Invoke();
    EXPECT_EQ((std::vector<std::string>{"hook Alpha"}), s_Events);

    s_Events.clear();
    m_Registry.moduleCleanup.Invoke();
    EXPECT_FALSE(s_Alpha.initialized);
    EXPECT_FALSE(s_Zulu.initialized);
    EXPECT_FALSE(s_Early.initialized);
    EXPECT_FALSE(tls->initialized);
    EXPECT_FALSE(GetJobSystemModuleDescriptor().initialized);
    EXPECT_EQ((std::vector<std::string>{"stop ParticleSystem"}), s_Events);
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
