/*
 * Registers the module into a registry of its own, then checks that the descriptor and the
 * settings class arrive and that the initialise and cleanup callbacks switch the descriptor's
 * flag.
 */
#include "Modules/NuvroAnalytics/NuvroConnectRegistration.h"

#include <gtest/gtest.h>

#include "Modules/NuvroAnalytics/NuvroConnectSettings.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/BaseClasses/TypeRegistry.h"

namespace
{
class NuvroConnectRegistrationTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterNuvroConnectModule(m_Registry); }
    ModuleCallbackRegistry m_Registry;
};

TEST_F(NuvroConnectRegistrationTest, TheModuleRegistersItsDescriptorAndTheSettingsClass)
{
    ASSERT_EQ(m_Registry.modules.size(), 1u);
    EXPECT_STREQ(m_Registry.modules[0]->name, "NuvroConnect");
    EXPECT_EQ(FindTypeByPersistentID(310), &NuvroConnectSettings::s_Type);
    m_Registry.moduleInitialize.Invoke();
    EXPECT_TRUE(m_Registry.modules[0]->initialized);
    // Also puts the flag back to false, which matters because the descriptor is a static shared by
    // later registrations.
    m_Registry.moduleCleanup.Invoke();
    EXPECT_FALSE(m_Registry.modules[0]->initialized);
}
} // namespace
