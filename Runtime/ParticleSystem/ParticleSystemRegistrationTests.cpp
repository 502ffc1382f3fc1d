/*
 * Takes the linked modules through registration, start-up and shut-down and checks what the
 * particle system module adds to the engine's global state and removes again. The steps build on
 * each other and share process-wide registries, so their order matters, and the end of the test
 * puts back what other tests in the program rely on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/MaterialAccess.h"

TEST(ParticleSystemRegistration, TheModuleRegistersItsClassesAndOwnsTheForceFieldManager)
{
    // Registering every linked module installs the engine's material services; the
    // other tests of this program keep the ones they had.
    MaterialAccess* const materialAccess = GetMaterialAccess();
    CameraMaterialQueries* const materialQueries = GetCameraMaterialQueries();
    InitializeObjectModel();
    // Clears what an earlier test may have registered, so that RegisterAllClassesOnce does its
    // work and returns true.
    ResetClassRegistration();
    ModuleCallbackRegistry registry;
    ASSERT_TRUE(RegisterAllClassesOnce(registry));
    const TypeRecord* type = FindTypeByName("ParticleSystemForceField");
    ASSERT_EQ(type, ParticleSystemForceField::GetTypeStatic());
    EXPECT_STREQ(type->module, "ParticleSystem");
    EXPECT_EQ(type->persistentTypeID, 330);
    for (const char* name : {"ParticleSystem", "ParticleSystemRenderer"})
    {
        ASSERT_NE(FindTypeByName(name), nullptr) << name;
        EXPECT_STREQ(FindTypeByName(name)->module, "ParticleSystem");
    }
    const ModuleDescriptor* descriptor = nullptr;
    // The descriptor is found by name and kept, because its initialized flag is checked after
    // start-up and again after shut-down.
    for (const ModuleDescriptor* listed : registry.modules)
        if (std::strcmp(listed->name, "ParticleSystem") == 0)
            descriptor = listed;
    ASSERT_NE(descriptor, nullptr);

    // Registering classes must not create the manager; that is left to the module's start-up.
    EXPECT_EQ(GetParticleSystemForceFieldManager(), nullptr);
    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(descriptor->initialized);
    ASSERT_NE(GetParticleSystemForceFieldManager(), nullptr);
    ASSERT_NE(GetParticleSystemManager(), nullptr);
    ASSERT_NE(GetIParticleSystem(), nullptr);
    // Goes through the interface to the manager while no system has been created by this test, so
    // the call itself is what is exercised.
    GetIParticleSystem()->CompleteAllPendingUpdates();
    // The query names the current field first and the old one second, the reverse of the order
    // used at registration.
    EXPECT_TRUE(IsRenamedSerializedField("ParticleSystem", "simulationSpeed", "speed"));
    const PlayerLoopCallback* slots = GetPlayerLoopCallbackSlots().callbacks;
    EXPECT_EQ(slots[kPlayerLoopPreLateUpdateParticleSystemBeginUpdateAll], &ParticleSystem::BeginUpdateAll);
    EXPECT_EQ(slots[kPlayerLoopPostLateUpdateParticleSystemEndUpdateAll], &ParticleSystem::EndUpdateAll);
    EXPECT_TRUE(GetGlobalCallbacks().moduleEvent65.Contains(&ParticleSystem::UpdateAllImmediate));
    // Shut-down must empty the slot and leave the managers and the interface null, so that nothing
    // calls into a stopped module.
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreLateUpdateParticleSystemBeginUpdateAll], nullptr);
    EXPECT_EQ(GetParticleSystemForceFieldManager(), nullptr);
    EXPECT_EQ(GetParticleSystemManager(), nullptr);
    EXPECT_EQ(GetIParticleSystem(), nullptr);
    // The module's shut-down leaves the renamed field registered, so the test removes it itself.
    ClearRenamedSerializedFields();
    EXPECT_FALSE(descriptor->initialized);

    // Undoes the set-up in reverse: the registration goes before the object model it was made in,
    // and then the saved material services return.
    ResetClassRegistration();
    CleanupObjectModel();
    SetMaterialAccess(materialAccess);
    SetCameraMaterialQueries(materialQueries);
}
