// The script texture classes (cube textures too) over the engine's texture calls: the
// format checks before creation, the formats a constructor asks for, the readable check
// of the pixel calls and the exceptions of a refused creation.

#include "ScriptApi/CoreModule/Texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Bindings/TextureBindings.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Shaders/Bindings/GraphicsCapsBindings.h"
#include "ScriptApi/CoreModule/Cubemap.h"

namespace
{
namespace Script = NuvroEngine;
using Script::Experimental::Rendering::GraphicsFormat;
using Script::Experimental::Rendering::TextureCreationFlags;

// The class and message of the exception the call raised; "" when it raised none.
template<typename F>
std::string TextureErrorOf(F call)
{
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        const auto* thrown = static_cast<const System::Exception*>(exception.GetException());
        return ScriptRuntime::GetObjectClass(thrown)->FullName() + ": " + (thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : "");
    }
    return "";
}

class TextureScriptTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().maxTextureArraySlices = 256;
        std::memset(GetGraphicsCaps().formatUsage, 0, sizeof(GetGraphicsCaps().formatUsage));
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Texture script tests");
        RegisterTextureInternalCalls();
        RegisterGraphicsCapsInternalCalls();
        RegisterScriptLogInternalCalls();
        RegisterNovaInternalCalls();
        Support(4);
    }
    void TearDown() override
    {
        for (const auto& texture : m_Textures)
            if (texture->GetCachedPointer() != nullptr)
                Object::DestroyPersistentAware(static_cast<Object*>(texture->GetCachedPointer()));
        m_Textures.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        TextureTest::TearDown();
    }
    // The device samples the texture format's linear and sRGB forms.
    static void Support(TextureFormat format)
    {
        const GraphicsFormatPair pair = GetTextureFormatTable()[format];
        GetGraphicsCaps().formatUsage[pair.linear] |= 1u;
        if (pair.srgb != 0)
            GetGraphicsCaps().formatUsage[pair.srgb] |= 1u;
    }
    template<typename T, typename... A>
    T* Keep(A... arguments)
    {
        ScriptRuntime::Ref<T> texture = ScriptRuntime::New<T>(arguments...);
        m_Textures.push_back(texture);
        return texture.Get();
    }
    template<typename T>
    static T& NativeOf(Script::Texture* texture)
    {
        return *static_cast<T*>(texture->GetCachedPointer());
    }

    std::vector<ScriptRuntime::Ref<Script::Texture>> m_Textures;
};

TEST_F(TextureScriptTest, TheTwoArgumentConstructorMakesRGBA32WithMipsInSRGB)
{
    Script::Texture2D* texture = Keep<Script::Texture2D>(16, 8);
    ASSERT_NE(texture->GetCachedPointer(), nullptr);
    EXPECT_EQ(texture->format(), Script::TextureFormat::RGBA32);
    EXPECT_EQ(texture->width(), 16);
    EXPECT_EQ(texture->height(), 8);
    EXPECT_TRUE(NativeOf<::Texture2D>(texture).HasMipMap());
    EXPECT_EQ(NativeOf<::Texture2D>(texture).GetColorSpace(), 1);

    Script::Texture2D* plain = Keep<Script::Texture2D>(4, 4, Script::TextureFormat::RGBA32, false);
    EXPECT_FALSE(NativeOf<::Texture2D>(plain).HasMipMap());
    EXPECT_EQ(plain->texelSize().x, 0.25f);
    EXPECT_EQ(TextureErrorOf([&] { plain->set_width(8); }), "System.NotImplementedException: The method or operation is not implemented.");
}

TEST_F(TextureScriptTest, UnsupportedFormatsWarnForCompressedOnesAndFailForPlainOnes)
{
    LogCapture log;
    Script::Texture2D* compressed = Keep<Script::Texture2D>(8, 8, Script::TextureFormat::ETC_RGB4, false);
    EXPECT_EQ(log.CountOfType(kLogTypeWarning), 1);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0);
    EXPECT_NE(compressed->GetCachedPointer(), nullptr);

    log.Clear();
    Script::Texture2D* plain = Keep<Script::Texture2D>(8, 8, Script::TextureFormat::RFloat, false);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    EXPECT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(plain->GetCachedPointer(), nullptr);
    EXPECT_EQ(TextureErrorOf([&] { plain->format(); }), "System.NullReferenceException: ");
}

TEST_F(TextureScriptTest, ARefusedCreationRaisesTheEnginesException)
{
    EXPECT_EQ(TextureErrorOf([&] { Keep<Script::Texture2D>(100000, 4); }), "NuvroEngine.NuvroException: Failed to create texture because of invalid parameters.");
    EXPECT_EQ(TextureErrorOf([&] { Keep<Script::Texture3D>(100000, 4, 4, Script::TextureFormat::RGBA32, false); }),
              "NuvroEngine.NuvroException: Failed to create texture because of invalid parameters.");
    EXPECT_EQ(TextureErrorOf([&] { Keep<Script::Texture2DArray>(4, 4, 100000, Script::TextureFormat::RGBA32, false); }),
              "NuvroEngine.NuvroException: Failed to create 2D array texture because of invalid parameters.");
}

TEST_F(TextureScriptTest, PixelWorkOnAnUnreadableTextureRaisesBeforeTheEngineIsAsked)
{
    Script::Texture2D* texture = Keep<Script::Texture2D>(4, 4, Script::TextureFormat::RGBA32, false);
    texture->set_name(System::String::New("Portrait"));
    texture->SetPixel(1, 1, Script::Color{1.0f, 0.0f, 0.0f, 1.0f});
    texture->Apply();
    EXPECT_TRUE(texture->isReadable());
    EXPECT_EQ(texture->GetPixel(1, 1).r, 1.0f);

    texture->Apply(false, true);
    EXPECT_FALSE(texture->isReadable());
    const std::string notReadable = "NuvroEngine.NuvroException: Texture 'Portrait' is not readable, the texture memory can not be accessed from scripts. "
                                    "You can make the texture readable in the Texture Import Settings.";
    EXPECT_EQ(TextureErrorOf([&] { texture->SetPixel(0, 0, Script::Color{}); }), notReadable);
    EXPECT_EQ(TextureErrorOf([&] { texture->GetPixelBilinear(0.5f, 0.5f); }), notReadable);
    EXPECT_EQ(TextureErrorOf([&] { texture->Resize(8, 8); }), notReadable);
    EXPECT_EQ(TextureErrorOf([&] { texture->Apply(); }), notReadable);
    // GetPixels32 leaves the check to the engine, whose exception it raises: without a
    // script manager to find the script class in, the engine raises it as System.Exception.
    const std::string engine = TextureErrorOf([&] { texture->GetPixels32(); });
    EXPECT_EQ(engine.rfind("System.Exception: Texture 'Portrait' is not readable", 0), 0u) << engine;
}

TEST_F(TextureScriptTest, VolumesAreLinearAndArraysHonourTheLinearFlag)
{
    Script::Texture3D* volume = Keep<Script::Texture3D>(4, 4, 4, Script::TextureFormat::RGBA32, true);
    ASSERT_NE(volume->GetCachedPointer(), nullptr);
    EXPECT_EQ(NativeOf<::Texture3D>(volume).GetColorSpace(), 0);
    EXPECT_TRUE(NativeOf<::Texture3D>(volume).HasMipMap());
    EXPECT_TRUE(volume->isReadable());

    Script::Texture2DArray* sRGB = Keep<Script::Texture2DArray>(4, 4, 2, Script::TextureFormat::RGBA32, false, false);
    Script::Texture2DArray* linear = Keep<Script::Texture2DArray>(4, 4, 2, Script::TextureFormat::RGBA32, false, true);
    EXPECT_EQ(NativeOf<::Texture2DArray>(sRGB).GetColorSpace(), 1);
    EXPECT_EQ(NativeOf<::Texture2DArray>(linear).GetColorSpace(), 0);

    // The graphics-format forms check the format for sampling first.
    LogCapture log;
    Script::Texture3D* unsupported = Keep<Script::Texture3D>(4, 4, 4, GraphicsFormat(50), TextureCreationFlags::None);
    EXPECT_EQ(unsupported->GetCachedPointer(), nullptr);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    Script::Texture3D* direct = Keep<Script::Texture3D>(4, 4, 4, GraphicsFormat::R8G8B8A8_SRGB, TextureCreationFlags::None);
    EXPECT_EQ(NativeOf<::Texture3D>(direct).GetColorSpace(), 1);
}

TEST_F(TextureScriptTest, CubesAreMadeOfSquareFacesInTheirFormatsColourSpace)
{
    Script::Cubemap* cube = Keep<Script::Cubemap>(8, Script::TextureFormat::RGBA32, true);
    ASSERT_NE(cube->GetCachedPointer(), nullptr);
    EXPECT_EQ(NativeOf<::Cubemap>(cube).GetDimension(), kTexDimCUBE);
    EXPECT_EQ(cube->width(), 8);
    EXPECT_EQ(NativeOf<::Cubemap>(cube).GetColorSpace(), 0) << "the texture-format form asks for the linear graphics format";
    EXPECT_TRUE(NativeOf<::Cubemap>(cube).HasMipMap());
    EXPECT_TRUE(cube->isReadable());

    Script::Cubemap* sRGB = Keep<Script::Cubemap>(4, GraphicsFormat::R8G8B8A8_SRGB, TextureCreationFlags::None);
    EXPECT_EQ(NativeOf<::Cubemap>(sRGB).GetColorSpace(), 1);
    EXPECT_FALSE(NativeOf<::Cubemap>(sRGB).HasMipMap());

    Script::CubemapArray* cubes = Keep<Script::CubemapArray>(4, 3, Script::TextureFormat::RGBA32, false);
    ASSERT_NE(cubes->GetCachedPointer(), nullptr);
    EXPECT_EQ(NativeOf<::CubemapArray>(cubes).GetCubemapCount(), 3);
    EXPECT_EQ(NativeOf<::CubemapArray>(cubes).GetColorSpace(), 1) << "sRGB unless linear";
    EXPECT_EQ(NativeOf<::CubemapArray>(Keep<Script::CubemapArray>(4, 1, Script::TextureFormat::RGBA32, false, true)).GetColorSpace(), 0);
    EXPECT_TRUE(cubes->isReadable());

    EXPECT_EQ(TextureErrorOf([&] { Keep<Script::Cubemap>(100000, Script::TextureFormat::RGBA32, false); }),
              "NuvroEngine.NuvroException: Failed to create cubemap texture because of invalid parameters.");
    EXPECT_EQ(TextureErrorOf([&] { Keep<Script::CubemapArray>(100000, 1, Script::TextureFormat::RGBA32, false); }),
              "NuvroEngine.NuvroException: Failed to create cubemap array texture because of invalid parameters.");
    LogCapture log;
    Script::Cubemap* unsupported = Keep<Script::Cubemap>(4, Script::TextureFormat::RFloat, false);
    EXPECT_EQ(unsupported->GetCachedPointer(), nullptr);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
}

TEST_F(TextureScriptTest, WrapModeSetsEveryAxisAndFilterModeIsKept)
{
    Script::Texture2D* texture = Keep<Script::Texture2D>(4, 4);
    texture->set_wrapMode(Script::TextureWrapMode::Mirror);
    EXPECT_EQ(texture->wrapMode(), Script::TextureWrapMode::Mirror);
    EXPECT_EQ(NativeOf<::Texture2D>(texture).GetSettings().m_WrapW, 2);
    texture->set_filterMode(Script::FilterMode::Point);
    EXPECT_EQ(NativeOf<::Texture2D>(texture).GetSettings().m_FilterMode, 0);
}
} // namespace
