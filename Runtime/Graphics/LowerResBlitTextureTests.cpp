/*
 * Checks the size reporting, the clean-up and the single shared instance of the blit texture. The
 * fixture adds the class to those of the texture fixture, and a minimal screen manager supplies
 * the instance for the last test.
 */
#include "Runtime/Graphics/LowerResBlitTexture.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Interfaces/ScreenManager.h"

namespace
{
class LowerResBlitTextureTest : public TextureTest
{
protected:
    void RegisterTestClasses() override
    {
        TextureTest::RegisterTestClasses();
        RegisterLowerResBlitTextureClass();
    }
};

class PlainScreen : public ScreenManager
{
public:
    int32_t GetWidth() override { return 640; }
    int32_t GetHeight() override { return 480; }
};

TEST_F(LowerResBlitTextureTest, ReportsItsSizeAndDimension)
{
    LowerResBlitTexture* texture = Make<LowerResBlitTexture>();
    EXPECT_EQ(texture->GetDimension(), kTexDim2D);
    texture->SetSize(320, 200, true);
    EXPECT_EQ(texture->GetDataWidth(), 320);
    EXPECT_EQ(texture->GetDataHeight(), 200);
    float x = 0, y = 0;
    texture->GetTexelSize(x, y);
    EXPECT_FLOAT_EQ(x, 1.0f / 320);
    // The height of 200 was set with negation on, so the texel height is -1/200 while the width
    // stays positive.
    EXPECT_FLOAT_EQ(y, -1.0f / 200);
}

TEST_F(LowerResBlitTextureTest, DestroyingLeavesNoResourceEntry)
{
    LowerResBlitTexture* texture = NewObject<LowerResBlitTexture>();
    const uint32_t id = texture->GetTextureID().m_ID;
    ASSERT_NE(id, 0u);
    // Only the address of this local matters: it is a non-null value to store and compare.
    int native = 0;
    UpdateNativeResource(id, &native);
    ASSERT_EQ(GetNativeResource(id), &native);
    Object::DestroyPersistentAware(texture);
    EXPECT_EQ(GetNativeResource(id), nullptr);
}

TEST_F(LowerResBlitTextureTest, TheScreenManagerMakesOneHiddenInstance)
{
    PlainScreen screen;
    Object* first = screen.GetLowerResBlitTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTypeInfo(), LowerResBlitTexture::GetTypeStatic());
    EXPECT_EQ(first->GetHideFlags(), 61u);
    EXPECT_EQ(screen.GetLowerResBlitTexture(), first);
    // The ID is read before the destruction, because the pointer can't be used afterwards; looking
    // the ID up shows that the object is gone.
    const int32_t id = first->GetInstanceID();
    screen.DestroyLowerResBlitTexture();
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}
}
