// The script Sprite over the engine's sprite calls and a test sprite: the texture
// rectangle of packed sprites and the minimum size of sliced ones.

#include "ScriptApi/CoreModule/Sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/2D/TestSprite.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/ManagedTempMem.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
using NuvroEngine::Sprite;

// Puts the four components in one vector, so that a single EXPECT_EQ compares and prints them all.
std::vector<float> Values(const NuvroEngine::Rect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

class SpriteScriptTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        RegisterTestSpriteClass();
    }
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        m_Native = NewObject<TestSprite>();
        // Four different values, so that swapped components would show.
        m_Native->renderData.textureRect = Rectf(4, 8, 16, 32);
        m_Sprite = ScriptRuntime::New<Sprite>();
        Scripting::ConnectScriptingWrapper(m_Sprite.Get(), m_Native);
    }
    void TearDown() override
    {
        // What SetUp added on top of the script host is undone before the base class tears the
        // host down.
        Object::DestroyPersistentAware(m_Native);
        m_Sprite = nullptr;
        ManagedTempMem::RemoveScopeHooks();
        ScriptHostTest::TearDown();
    }

    TestSprite* m_Native = nullptr;
    ScriptRuntime::Ref<Sprite> m_Sprite;
};

// Bit 0 of the settings marks a packed sprite and bit 1 turns the zero rectangle off. Settings 1
// is packed without bit 1 and reads as zeros; 3 is packed too but keeps its own rectangle, as do
// the unpacked 0 and 2.
TEST_F(SpriteScriptTest, OnlyATightlyPackedSpriteHasTheZeroTextureRectangle)
{
    struct Case { uint32_t settings; std::vector<float> rect; };
    const std::vector<float> own = {4, 8, 16, 32};
    for (const Case& c : {Case{0u, own}, Case{2u, own}, Case{3u, own}, Case{1u, {0, 0, 0, 0}}})
    {
        m_Native->renderData.settings = c.settings;
        EXPECT_EQ(Values(m_Sprite->textureRect()), c.rect) << c.settings;
        EXPECT_EQ(m_Sprite->packed(), (c.settings & 1u) != 0) << c.settings;
    }
}

TEST_F(SpriteScriptTest, TheMinimumSizeIsTheBordersWidthAndHeight)
{
    const NuvroEngine::Vector2 none = Sprite::GetMinSize(m_Sprite.Get());
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    // Opposite borders are added: x and z give 1 + 3 = 4, y and w give 2 + 4 = 6.
    m_Native->border = Vector4f(1, 2, 3, 4);
    const NuvroEngine::Vector2 sliced = Sprite::GetMinSize(m_Sprite.Get());
    EXPECT_EQ(sliced.x, 4.0f);
    EXPECT_EQ(sliced.y, 6.0f);
    m_Native->innerUVs = Vector4f(0.1f, 0.2f, 0.8f, 0.9f);
    // Reading w, the last component, shows that the whole vector comes across.
    EXPECT_EQ(Sprite::GetInnerUVs(m_Sprite.Get()).w, 0.9f);
    bool raised = false;
    try
    {
        // A null sprite raises a script exception rather than returning an empty padding.
        Sprite::GetPadding(nullptr);
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
}
} // namespace
