// The sprite calls as scripts reach them over the engine's sprite access.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/2D/TestSprite.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/ManagedTempMem.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace SpriteBindingsTestClasses
{
// Stands in for the script Sprite: an object whose single field holds the native pointer.
class SpriteHandle : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace SpriteBindingsTestClasses

using SpriteBindingsTestClasses::SpriteHandle;

// Declares the field to the script runtime under the name m_CachedPtr.
NUVRO_SCRIPT_CLASS(SpriteHandle, ScriptRuntime::Object, "Tests.dll", "Tests", "SpriteBindingsHandle")
{
    c.Field("m_CachedPtr", &SpriteHandle::m_CachedPtr);
}

namespace
{
using ScriptRuntime::InternalCall;
using SpritePtr = ScriptRuntime::Object*;
using ArrayRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

// Pairs one native test sprite with one script handle that points at it, so a test sets fields on
// the first and calls through the second.
class SpriteBindingsTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        // The sprite's class must be registered before SetUp creates an object of it.
        RegisterTestSpriteClass();
    }
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        m_Sprite = NewObject<TestSprite>();
        m_Handle = ScriptRuntime::New<SpriteHandle>();
        m_Handle->m_CachedPtr = m_Sprite;
    }
    void TearDown() override
    {
        // The handle drops its pointer and is released before the sprite is destroyed, so it never
        // points at a dead object.
        m_Handle->m_CachedPtr = nullptr;
        m_Handle = nullptr;
        Object::DestroyPersistentAware(m_Sprite);
        ManagedTempMem::RemoveScopeHooks();
        ScriptHostTest::TearDown();
    }
    TestSprite* m_Sprite = nullptr;
    ScriptRuntime::Ref<SpriteHandle> m_Handle;
};

TEST_F(SpriteBindingsTest, DerivedValuesAndCopiesOfTheVertexData)
{
    InternalCall<int32_t(SpritePtr)> packed("NuvroEngine.Sprite::GetPacked()");
    InternalCall<int32_t(SpritePtr)> packingMode("NuvroEngine.Sprite::GetPackingMode()");
    InternalCall<void(SpritePtr, float*)> pivot("NuvroEngine.Sprite::get_pivot_Injected(NuvroEngine.Vector2&)");
    InternalCall<void(SpritePtr, float*)> rect("NuvroEngine.Sprite::get_rect_Injected(NuvroEngine.Rect&)");
    InternalCall<ArrayRef(SpritePtr)> triangles("NuvroEngine.Sprite::get_triangles()");
    InternalCall<ArrayRef(SpritePtr)> texture("NuvroEngine.Sprite::get_texture()");
    // The position is not zero on purpose: were it added to the pivot, the result would be 26 and
    // 52 instead of 16 and 32.
    m_Sprite->rect = Rectf(10.0f, 20.0f, 64.0f, 32.0f);
    m_Sprite->pivot = Vector2f(0.25f, 1.0f);
    // Only bit 1 is set, so the two calls must give different answers, 0 and 1.
    m_Sprite->renderData.settings = 2;
    // Kept in a local as well as in the sprite, which makes two owners that both have to let go
    // later.
    auto vertices = std::make_shared<SpriteVertexData>();
    vertices->indices = {0, 1, 2, 2, 1, 3};
    m_Sprite->renderData.vertices = vertices;
    EXPECT_EQ(0, packed(m_Handle.Get()));
    EXPECT_EQ(1, packingMode(m_Handle.Get()));
    float at[2] = {};
    pivot(m_Handle.Get(), at);
    EXPECT_EQ(16.0f, at[0]) << "in pixels";
    EXPECT_EQ(32.0f, at[1]);
    float area[4] = {};
    rect(m_Handle.Get(), area);
    EXPECT_EQ(64.0f, area[2]);
    ArrayRef copied = triangles(m_Handle.Get());
    ASSERT_NE(nullptr, copied.Get());
    auto* indices = static_cast<ScriptRuntime::ArrayObject*>(copied.Get());
    ASSERT_EQ(6, indices->Length());
    // The last of the six indices is 3, a value found nowhere else in the list.
    EXPECT_EQ(3, static_cast<const uint16_t*>(indices->Data())[5]);
    // Dropping both owners frees the vertex data, so the check after it can pass only if the array
    // has its own storage.
    m_Sprite->renderData.vertices.reset();
    vertices.reset();
    EXPECT_EQ(3, static_cast<const uint16_t*>(indices->Data())[5]) << "a copy, not a view of the shared data";
    EXPECT_EQ(nullptr, texture(m_Handle.Get()).Get()) << "an empty texture reference";
    // With no native object behind the handle, resolving the receiver raises instead of reading
    // settings.
    m_Handle->m_CachedPtr = nullptr;
    EXPECT_THROW(packed(m_Handle.Get()), ScriptRuntime::ScriptException);
}
} // namespace
