#include "Runtime/Networking/TLS/TlsRegistration.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Networking/TLS/TlsInterface.h"

// The module's start hands the script runtime the engine's table, once; its end leaves the
// table where the runtime may still call it, and a later start installs it again.
TEST(TlsRegistration, TheModulesStartInstallsTheTableInTheScriptRuntime)
{
    ScriptRuntime::InstallSecureConnectionTable(nullptr);
    ModuleCallbackRegistry registry;
    RegisterTlsModule(registry);
    ASSERT_EQ(registry.modules.size(), 1u);
    EXPECT_STREQ(registry.modules[0]->name, "TLS");

    registry.moduleInitialize.Invoke();
    EXPECT_EQ(ScriptRuntime::GetSecureConnectionTable(), &GetTlsInterface());
    EXPECT_TRUE(registry.modules[0]->initialized);

    ScriptRuntime::InstallSecureConnectionTable(nullptr);
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(ScriptRuntime::GetSecureConnectionTable(), nullptr) << "a second start while started installs nothing";

    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(registry.modules[0]->initialized);
    EXPECT_EQ(ScriptRuntime::GetSecureConnectionTable(), nullptr);

    registry.moduleInitialize.Invoke();
    EXPECT_EQ(ScriptRuntime::GetSecureConnectionTable(), &GetTlsInterface()) << "a start after the end installs it again";
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(ScriptRuntime::GetSecureConnectionTable(), &GetTlsInterface()) << "the end leaves the table installed";
    ScriptRuntime::InstallSecureConnectionTable(nullptr);
}
