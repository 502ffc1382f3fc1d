#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

// A shader's pass tags (its light mode, the shadow collection's filter) become tag ids
// as the shader loads, so the module makes the tag registry with the keyword registry
// and removes both at its clean-up.
TEST(ShaderAssetRegistration, TheModuleMakesTheKeywordAndTagRegistriesBeforeShadersLoad)
{
    InitializeObjectModel();
    ResetClassRegistration();
    ModuleCallbackRegistry registry;
    ASSERT_TRUE(RegisterAllClassesOnce(registry));
    ASSERT_FALSE(ShaderTag::IsRegistryCreated());
    registry.moduleInitialize.Invoke();
    ASSERT_TRUE(ShaderTag::IsRegistryCreated());
    EXPECT_TRUE(ShaderKeywordRegistry::IsCreated());
    EXPECT_EQ(ShaderTag::GetTagID("LightMode").id, int32_t(kShaderTagLightMode));
    EXPECT_EQ(ShaderTag::GetTagID("ForwardBase"), ShaderTag::GetPassTypeTag(4));
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(ShaderTag::IsRegistryCreated());
    EXPECT_FALSE(ShaderKeywordRegistry::IsCreated());
    ResetClassRegistration();
    CleanupObjectModel();
}
