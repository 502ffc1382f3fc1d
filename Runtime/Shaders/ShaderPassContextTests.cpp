/*
 * Tests the global pass context: its initial state, switching keywords by name, and copying. The
 * fixture creates the keyword registry before the context and tears them down in reverse, as the
 * global keyword functions use both.
 */
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
class ShaderPassContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShaderKeywordRegistry::Create();
        ShaderPassContext::CreateGlobal();
    }
    void TearDown() override
    {
        ShaderPassContext::DestroyGlobal();
        ShaderKeywordRegistry::Destroy();
        // Some tests create property names through GetPropertyNameID; clearing them keeps one
        // test's names out of the next.
        FastPropertyName::CleanupRegistry();
    }
};

TEST_F(ShaderPassContextTest, GlobalStartsClearWithStencilAllowed)
{
    const ShaderPassContext& global = GetDefaultPassContext();
    EXPECT_EQ(0u, global.contextWord);
    EXPECT_TRUE(global.keywords.IsEmpty());
    EXPECT_TRUE(global.properties.IsEmpty());
    EXPECT_EQ(1, global.stencilEnabled);
}

TEST_F(ShaderPassContextTest, EnableAndDisableGlobalKeywords)
{
    const int index = EnableGlobalShaderKeyword("MY_GLOBAL");
    // Enabling a name again returns the same index and leaves one bit set.
    EXPECT_EQ(index, EnableGlobalShaderKeyword("MY_GLOBAL"));
    EXPECT_EQ(1, GetDefaultPassContext().keywords.CountEnabled());
    EXPECT_TRUE(GetDefaultPassContext().keywords.IsEnabled(index));

    // Disabling a name never enabled changes no bit but registers the name.
    const int countBefore = ShaderKeywordRegistry::GetCount();
    const int other = DisableGlobalShaderKeyword("NEVER_ENABLED");
    EXPECT_EQ(countBefore + 1, ShaderKeywordRegistry::GetCount());
    EXPECT_EQ(other, ShaderKeywordRegistry::GetOrCreate("NEVER_ENABLED"));
    EXPECT_EQ(1, GetDefaultPassContext().keywords.CountEnabled());

    EXPECT_EQ(index, DisableGlobalShaderKeyword("MY_GLOBAL"));
    EXPECT_TRUE(GetDefaultPassContext().keywords.IsEmpty());
}

TEST_F(ShaderPassContextTest, CopyTakesEveryFieldAndDoesNotFollowLaterChanges)
{
    ShaderPassContext& global = GetDefaultPassContext();
    global.contextWord = 7;
    global.stencilEnabled = 0;
    global.properties.SetFloat(GetPropertyNameID("_GlobalFloat"), 2.5f);
    const int first = EnableGlobalShaderKeyword("FIRST");

    ShaderPassContext copy;
    copy.CopyFrom(global);
    // Made after the copy, this change and the next must reach the global context only. The copy
    // has to keep the old float 2.5 and lack the second keyword.
    const int second = EnableGlobalShaderKeyword("SECOND");
    global.properties.SetFloat(GetPropertyNameID("_GlobalFloat"), 9.0f);

    EXPECT_EQ(7u, copy.contextWord);
    EXPECT_EQ(0, copy.stencilEnabled);
    EXPECT_TRUE(copy.keywords.IsEnabled(first));
    EXPECT_FALSE(copy.keywords.IsEnabled(second));
    const int index = copy.properties.FindPropertyIndex(GetPropertyNameID("_GlobalFloat"), kShaderPropFloat);
    // A missing property gives a negative index, so the test must stop here before GetFloat uses
    // it.
    ASSERT_GE(index, 0);
    EXPECT_EQ(2.5f, copy.properties.GetFloat(index));
}
} // namespace
