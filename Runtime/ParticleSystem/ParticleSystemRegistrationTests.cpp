#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"

TEST(ParticleSystemRegistration, TheModuleRegistersItsClassesAndOwnsTheForceFieldManager)
{
    InitializeObjectModel();
    ResetClassRegistration();
    ModuleCallbackRegistry registry;
    ASSERT_TRUE(RegisterAllClassesOnce(registry));
    const TypeRecord* type = FindTypeByName("ParticleSystemForceField");
    ASSERT_EQ(type, ParticleSystemForceField::GetTypeStatic());
    EXPECT_STREQ(type->module, "ParticleSystem");
    EXPECT_EQ(type->persistentTypeID, 330);
    const ModuleDescriptor* descriptor = nullptr;
    for (const ModuleDescriptor* listed : registry.modules)
        if (std::strcmp(listed->name, "ParticleSystem") == 0)
            descriptor = listed;
    ASSERT_NE(descriptor, nullptr);

    EXPECT_EQ(GetParticleSystemForceFieldManager(), nullptr);
    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(descriptor->initialized);
    ASSERT_NE(GetParticleSystemForceFieldManager(), nullptr);
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(GetParticleSystemForceFieldManager(), nullptr);
    EXPECT_FALSE(descriptor->initialized);

    ResetClassRegistration();
    CleanupObjectModel();
}
