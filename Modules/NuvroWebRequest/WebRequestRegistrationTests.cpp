#include "Modules/NuvroWebRequest/WebRequestRegistration.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Modules/NuvroWebRequest/NuvroWebRequest.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

// The module's start makes requests possible and installs the per-frame update; its end
// takes both back.
TEST(WebRequestRegistration, TheModulesStartAndEndRunTheManager)
{
    ModuleCallbackRegistry registry;
    RegisterWebRequestModule(registry);
    ASSERT_EQ(registry.modules.size(), 1u);
    EXPECT_STREQ(registry.modules[0]->name, "WebRequest");
    ASSERT_FALSE(NuvroWebRequestManager::IsInitialized());
    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(NuvroWebRequestManager::IsInitialized());
    EXPECT_TRUE(registry.modules[0]->initialized);
    EXPECT_NE(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateNuvroWebRequestUpdate], nullptr);
    NuvroWebRequest* request = NuvroWebRequest::Create();
    EXPECT_NE(request, nullptr);
    request->Release();
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(NuvroWebRequestManager::IsInitialized());
    EXPECT_FALSE(registry.modules[0]->initialized);
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateNuvroWebRequestUpdate], nullptr);
    EXPECT_EQ(NuvroWebRequest::Create(), nullptr);
}
