// Image decoding into a texture over the engine's own decoder call.

#include "ScriptApi/ImageConversionModule/ImageConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Bindings/ImageConversionBindings.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace
{
using ScriptRuntime::Ref;
using ByteArray = ScriptRuntime::Array<uint8_t>;

class ImageConversionScriptTest : public TextureTest
{
protected:
    void SetUp() override
    {
        // The graphics fixture and the runtime hooks are up before the script domain starts, and
        // TearDown undoes the three in reverse order.
        TextureTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Image conversion script tests");
        RegisterImageConversionInternalCalls();
    }
    void TearDown() override
    {
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        // Emptied so that the inherited list no longer holds destroyed pointers when the base
        // TearDown runs. The wrapper references go next, before Shutdown ends the runtime that
        // made them.
        m_Created.clear();
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        TextureTest::TearDown();
    }
    // Builds a script texture by hand: a native texture of size x size is made first and the
    // wrapper's m_CachedPtr is pointed at it. The list keeps a reference, so the wrapper lives
    // until TearDown.
    Ref<NuvroEngine::Texture2D> Wrap(int size)
    {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitializeStorage(size, size, 4, 0));
        Ref<NuvroEngine::Texture2D> wrapper = ScriptRuntime::New<NuvroEngine::Texture2D>();
        wrapper->m_CachedPtr = texture;
        m_Wrappers.push_back(wrapper);
        return wrapper;
    }
    static Texture2D& NativeOf(const Ref<NuvroEngine::Texture2D>& wrapper) { return *static_cast<Texture2D*>(wrapper->m_CachedPtr); }
    static Ref<ByteArray> Bytes(const std::vector<uint8_t>& bytes)
    {
        Ref<ByteArray> array = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(bytes.size()));
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty())
            std::memcpy(array->begin(), bytes.data(), bytes.size());
        return array;
    }

    std::vector<Ref<NuvroEngine::Texture2D>> m_Wrappers;
};
} // namespace

TEST_F(ImageConversionScriptTest, DecodesPngAndKeepsReadabilityUnlessAsked)
{
    // The 3 x 2 source differs from the 8 x 8 texture on both sides, so the size checks show that
    // the texture took the image's dimensions, and the unequal sides would reveal a swap.
    Image image(3, 2, 4);
    image.ClearImage(ColorRGBA32(10, 20, 30, 40), 3);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodeImageToPNG(image, png));

    Ref<NuvroEngine::Texture2D> readable = Wrap(8);
    EXPECT_TRUE(NuvroEngine::ImageConversion::LoadImage(readable, Bytes(png)));
    EXPECT_EQ(NativeOf(readable).GetDataWidth(), 3);
    EXPECT_EQ(NativeOf(readable).GetDataHeight(), 2);
    EXPECT_TRUE(NativeOf(readable).GetIsReadable());

    // Same bytes on a fresh texture, so the flag alone accounts for the different readability.
    Ref<NuvroEngine::Texture2D> uploaded = Wrap(8);
    EXPECT_TRUE(NuvroEngine::ImageConversion::LoadImage(uploaded, Bytes(png), true));
    EXPECT_FALSE(NativeOf(uploaded).GetIsReadable());
}

TEST_F(ImageConversionScriptTest, DataThatIsNoImageLeavesThePlaceholderAndFails)
{
    // Starting at 4 x 4 lets the 8 x 8 result prove that the placeholder was stored rather than
    // the old contents kept.
    Ref<NuvroEngine::Texture2D> texture = Wrap(4);
    EXPECT_FALSE(NuvroEngine::ImageConversion::LoadImage(texture, Bytes({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'})));
    EXPECT_EQ(NativeOf(texture).GetDataWidth(), 8);
    EXPECT_EQ(NativeOf(texture).GetDataHeight(), 8);
    // The array is not null here, so the argument being refused is the texture.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { NuvroEngine::ImageConversion::LoadImage(Ref<NuvroEngine::Texture2D>(), Bytes({1})); }),
              "System.ArgumentNullException");
}
