// The script RenderTexture over the engine's render texture calls: the descriptor checks
// in their order, the descriptors temporaries ask for, and the constructors' sizes,
// formats and sRGB choice.

#include "ScriptApi/CoreModule/RenderTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Bindings/RenderTextureBindings.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Shaders/Bindings/GraphicsCapsBindings.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// The class and parameter of the exception the call raised; "" when it raised none.
template<typename F>
std::string RenderTextureErrorOf(F call)
{
    // The result is the exception's class name, followed by a space and the parameter name when an
    // argument exception carries one, as in "System.ArgumentException desc.width". Only script
    // exceptions are caught; any other C++ exception passes through to the test framework.
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        std::string text = ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
        const std::string_view name = text;
        // The names are compared exactly, so a class derived from ArgumentException, other than
        // ArgumentNullException, comes back as its class name alone. The view is not used past
        // this point, because appending to the string below may move its characters.
        if (name != "System.ArgumentException" && name != "System.ArgumentNullException")
            return text;
        // Only an argument exception is read as one.
        const auto* thrown = static_cast<const System::ArgumentException*>(exception.GetException());
        // An argument exception raised without a parameter name leaves the field null, and the
        // class name then stands alone.
        if (thrown->m_ParamName.Get() != nullptr)
            text += " " + thrown->m_ParamName->ToUtf8();
        return text;
    }
    return "";
}

// Kept at file scope because the internal call registered below is a plain function with no access
// to the fixture. SetUp resets it, so a value set by one test does not reach the next.
int32_t s_ColorSpace = 0;
// Reads the variable on each call, so a test can switch the colour space between two constructors
// without registering anything again.
int32_t ActiveColorSpace() { return s_ColorSpace; }

// Runs the script class against real engine textures by starting a script domain, a temporary pool
// and the class tables on top of the engine fixture. Tests make script objects through Keep and
// look at the engine side through NativeOf.
class RenderTextureScriptTest : public RenderTargetTest
{
protected:
    void RegisterTestClasses() override
    {
        // The base classes go first; NovaManager is added here because SetUp creates one with
        // NewObject.
        RenderTargetTest::RegisterTestClasses();
        RegisterNovaManagerClass();
    }
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        // The hooks go in before the domain starts, and TearDown takes them out only after the
        // runtime has shut down.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Render texture script tests");
        RegisterRenderTextureInternalCalls();
        RegisterGraphicsCapsInternalCalls();
        RegisterScriptLogInternalCalls();
        RegisterNovaInternalCalls();
        // The project's colour space, which the quality settings report.
        s_ColorSpace = 0;
        ScriptRuntime::AddInternalCall("NuvroEngine.QualitySettings::get_activeColorSpace", &ActiveColorSpace);
        // The engine gets only a raw pointer while the fixture keeps ownership, which is why
        // TearDown must clear the engine's pointer before it frees the pool.
        m_Pool = std::make_unique<RenderBufferManager>();
        SetRenderBufferManager(m_Pool.get());
        // The class tables through which pooled textures get their script objects.
        m_Manager = NewObject<NovaManager>();
        // Names and flags are filled in step, two of each, and must stay the same length: entry 1
        // pairs the core module with flag 2. The calls that follow keep their order: the names are
        // set, the assemblies opened, and the tables built last.
        dynamic_array<core::string> assemblies(kMemTempAlloc);
        assemblies.push_back(core::string("NuvroEngine.dll", kMemString));
        assemblies.push_back(core::string("NuvroEngine.CoreModule.dll", kMemString));
        dynamic_array<int32_t> flags(kMemTempAlloc);
        flags.push_back(0);
        flags.push_back(2);
        m_Manager->SetAssemblies(assemblies, flags);
        m_Manager->OpenAssemblies();
        m_Manager->BuildNativeTypeClassTables();
    }
    void TearDown() override
    {
        // Cleared first, so the engine never holds a pointer to a pool that has been freed.
        SetRenderBufferManager(nullptr);
        m_Pool.reset();
        Object::DestroyPersistentAware(m_Manager);
        // Engine textures are destroyed by hand while their script objects still exist. An object
        // whose creation failed has a null cached pointer and is skipped.
        for (const auto& texture : m_Textures)
            if (texture->GetCachedPointer() != nullptr)
                Object::DestroyPersistentAware(static_cast<Object*>(texture->GetCachedPointer()));
        // The references are dropped before the runtime that made the objects shuts down.
        m_Textures.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        RenderTargetTest::TearDown();
    }
    // The argument types pick the constructor overload. The list holds a reference to the object,
    // so the raw pointer returned stays good until TearDown. When the constructor raises, nothing
    // is added to the list.
    template<typename... A>
    Script::RenderTexture* Keep(A... arguments)
    {
        Ref<Script::RenderTexture> texture = ScriptRuntime::New<Script::RenderTexture>(arguments...);
        m_Textures.push_back(texture);
        return texture.Get();
    }
    // Dereferences without a check, so the object must have its engine texture; after a failed
    // creation there is none.
    static ::RenderTexture& NativeOf(Script::RenderTexture* texture) { return *static_cast<::RenderTexture*>(texture->GetCachedPointer()); }
    static Script::RenderTextureDescriptor Plain()
    {
        // Zeroing first covers the fields not set below, xrUsage and memorylessMode. Depth format
        // 1 is a table index, not a bit count, and reads back as 16 bits. The descriptor passes
        // every check as it stands, so a case that changes one field tests that field alone.
        Script::RenderTextureDescriptor desc{};
        desc.width = 64;
        desc.height = 32;
        desc.antiAliasing = 1;
        desc.volumeDepth = 1;
        desc.colorFormat = 0;
        desc.depthFormat = 1;
        desc.dimension = 2;
        desc.shadowSamplingMode = 2;
        desc.flags = 0;
        return desc;
    }

    std::unique_ptr<RenderBufferManager> m_Pool;
    // An engine object made with NewObject, so TearDown destroys it explicitly.
    NovaManager* m_Manager = nullptr;
    std::vector<Ref<Script::RenderTexture>> m_Textures;
};

TEST_F(RenderTextureScriptTest, DescriptorsAreCheckedInOrderBeforeTheEngineSeesThem)
{
    // The third case breaks width and samples together and expects the width to be named, which
    // pins the order of the checks. 16 and -2 show that being a power of two, or having an even
    // magnitude, is not enough. Depth index 3 is the first past the three-entry table, so looking
    // up its bits raises an index error with no parameter name.
    struct Case
    {
        const char* what;
        void (*change)(Script::RenderTextureDescriptor&);
        const char* raised;
    } cases[] = {
        {"plain", [](Script::RenderTextureDescriptor&) {}, ""},
        {"8 samples", [](Script::RenderTextureDescriptor& d) { d.antiAliasing = 8; }, ""},
        {"no width, then no samples", [](Script::RenderTextureDescriptor& d) { d.width = 0; d.antiAliasing = 0; }, "System.ArgumentException desc.width"},
        {"no height", [](Script::RenderTextureDescriptor& d) { d.height = -1; }, "System.ArgumentException desc.height"},
        {"no volume", [](Script::RenderTextureDescriptor& d) { d.volumeDepth = 0; }, "System.ArgumentException desc.volumeDepth"},
        {"3 samples", [](Script::RenderTextureDescriptor& d) { d.antiAliasing = 3; }, "System.ArgumentException desc.antiAliasing"},
        {"16 samples", [](Script::RenderTextureDescriptor& d) { d.antiAliasing = 16; }, "System.ArgumentException desc.antiAliasing"},
        {"-2 samples", [](Script::RenderTextureDescriptor& d) { d.antiAliasing = -2; }, "System.ArgumentException desc.antiAliasing"},
        {"depth index outside the table", [](Script::RenderTextureDescriptor& d) { d.depthFormat = 3; }, "System.IndexOutOfRangeException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh descriptor, so changes do not pile up from one case to the
        // next.
        Script::RenderTextureDescriptor desc = Plain();
        c.change(desc);
        EXPECT_EQ(c.raised, RenderTextureErrorOf([&] { Script::RenderTexture::ValidateRenderTextureDesc(desc); }));
    }

    Script::RenderTexture* texture = Keep(Plain());
    ASSERT_NE(nullptr, texture->GetCachedPointer());
    // Read back from the engine rather than from the descriptor passed in. Plain left the flags at
    // 0, so the created-from-script bit found here was added on the way.
    const Script::RenderTextureDescriptor read = texture->descriptor();
    EXPECT_EQ(64, read.width);
    EXPECT_EQ(32, texture->height());
    EXPECT_EQ(16, read.depthBufferBits());
    EXPECT_EQ(Script::RenderTexture::kFlagCreatedFromScript, read.flags & Script::RenderTexture::kFlagCreatedFromScript);

    // Copying takes over the source's description, not its engine texture: the widths agree while
    // the cached pointers differ.
    Script::RenderTexture* copy = Keep(texture);
    EXPECT_EQ(64, copy->width());
    EXPECT_NE(texture->GetCachedPointer(), copy->GetCachedPointer());
    EXPECT_EQ("System.ArgumentNullException textureToCopy", RenderTextureErrorOf([&] { Keep(static_cast<Script::RenderTexture*>(nullptr)); }));
}

// What each form of GetTemporary asks the pool for.
TEST_F(RenderTextureScriptTest, TemporariesAskForTheirDefaultsAndComeFromThePool)
{
    const Script::RenderTextureFormat format = Script::RenderTextureFormat::ARGB32;
    // The expected flags are built from the header's constants. The first case is 0x82 for a
    // temporary plus 0x4 for sRGB, giving 0x86; dynamic scale adds 0x400, giving 0x486; and 0x20
    // marks creation from script.
    struct Case
    {
        const char* what;
        Ref<Script::RenderTexture> (*get)(Script::RenderTextureFormat);
        int32_t antiAliasing;
        uint32_t flags;
    } cases[] = {
        {"four values", [](Script::RenderTextureFormat f) { return Script::RenderTexture::GetTemporary(256, 256, 24, f); }, 1, 0x86 | 0x20},
        {"linear", [](Script::RenderTextureFormat f) { return Script::RenderTexture::GetTemporary(256, 256, 24, f, Script::RenderTextureReadWrite::Linear, 2); }, 2, 0x82 | 0x20},
        {"dynamic scale",
         [](Script::RenderTextureFormat f) { return Script::RenderTexture::GetTemporaryImpl(256, 256, 24, f, Script::RenderTextureReadWrite::sRGB, 4, 0, 0, true); }, 4,
         0x486 | 0x20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<Script::RenderTexture> temporary = c.get(format);
        // Temporaries are not put in the fixture's list, since they go back to the pool at the end
        // of the pass.
        ASSERT_NE(nullptr, temporary.Get());
        const RenderTextureDesc& asked = NativeOf(temporary.Get()).GetDesc();
        EXPECT_EQ(256, asked.width);
        EXPECT_EQ(c.antiAliasing, asked.antiAliasing);
        EXPECT_EQ(1, asked.volumeDepth);
        // The 24 bits asked for arrive as index 2 of the depth table.
        EXPECT_EQ(2, asked.depthFormat);
        EXPECT_EQ(2, asked.dimension);
        EXPECT_EQ(2, asked.shadowSamplingMode);
        // The pool makes sRGB follow the colour space; every other bit is the one asked for.
        EXPECT_EQ(c.flags & ~0x4u, asked.flags & ~0x4u);
        // Must come after the last use of the descriptor above, which is a reference into the
        // engine texture.
        Script::RenderTexture::ReleaseTemporary(temporary.Get());
    }
    // Three samples fail the same descriptor check the constructors use, so no temporary is handed
    // out and none needs releasing.
    EXPECT_EQ("System.ArgumentException desc.antiAliasing", RenderTextureErrorOf([&] { Script::RenderTexture::GetTemporary(8, 8, 0, format, Script::RenderTextureReadWrite::Default, 3); }));
    // No expectation follows; the call passes by returning without raising for null.
    Script::RenderTexture::ReleaseTemporary(nullptr);
}

TEST_F(RenderTextureScriptTest, SizedConstructorsSetSizeDepthFormatAndSRGBFromTheColorSpace)
{
    // Default follows the colour space, giving sRGB for 1 and not for 0, while Linear and sRGB
    // override it in either space.
    struct Case
    {
        int32_t colorSpace;
        Script::RenderTextureReadWrite readWrite;
        bool sRGB;
    } cases[] = {
        {0, Script::RenderTextureReadWrite::Default, false}, {1, Script::RenderTextureReadWrite::Default, true}, {1, Script::RenderTextureReadWrite::Linear, false},
        {0, Script::RenderTextureReadWrite::sRGB, true},
    };
    for (const Case& c : cases)
    {
        // Packs both inputs into one number for the failure message: Linear in colour space 1
        // shows as 11, sRGB in colour space 0 as 20.
        SCOPED_TRACE(int(c.readWrite) * 10 + c.colorSpace);
        // Must be set before the constructor runs, because that is when Default is resolved.
        s_ColorSpace = c.colorSpace;
        Script::RenderTexture* texture = Keep(40, 20, 16, Script::RenderTextureFormat::ARGB32, c.readWrite);
        ASSERT_NE(nullptr, texture->GetCachedPointer());
        EXPECT_EQ(40, texture->width());
        EXPECT_EQ(20, texture->height());
        // 16 bits of depth become table index 1.
        EXPECT_EQ(1, NativeOf(texture).GetDepthFormat());
        EXPECT_EQ(c.sRGB, (NativeOf(texture).GetDesc().flags & kRTFlagSRGB) != 0);
    }
    s_ColorSpace = 1;
    Script::RenderTexture* byDepthOnly = Keep(8, 8, 24);
    EXPECT_EQ(kRTFormatDefault, NativeOf(byDepthOnly).GetColorFormat());
    EXPECT_TRUE((NativeOf(byDepthOnly).GetDesc().flags & kRTFlagSRGB) != 0) << "the default read-write in a linear project";

    // This overload takes no read-write argument; the sRGB flag comes from the graphics format
    // itself. A depth of 0 gives index 0, no depth buffer.
    Script::RenderTexture* byGraphicsFormat = Keep(8, 8, 0, Script::Experimental::Rendering::GraphicsFormat::R8G8B8A8_SRGB);
    ASSERT_NE(nullptr, byGraphicsFormat->GetCachedPointer());
    EXPECT_TRUE((NativeOf(byGraphicsFormat).GetDesc().flags & kRTFlagSRGB) != 0);
    EXPECT_EQ(0, NativeOf(byGraphicsFormat).GetDepthFormat());
}

TEST_F(RenderTextureScriptTest, AnUnsupportedFormatLogsAndLeavesNoEngineTexture)
{
    // With the usage table zeroed no format counts as supported, so even ARGB32 is refused. This
    // has to precede the constructor.
    std::memset(GetGraphicsCaps().formatUsage, 0, sizeof(GetGraphicsCaps().formatUsage));
    LogCapture log;
    Script::RenderTexture* texture = Keep(8, 8, 0, Script::RenderTextureFormat::ARGB32);
    EXPECT_EQ(nullptr, texture->GetCachedPointer());
    EXPECT_TRUE(log.Contains("RenderTexture creation failed."));
    // The script object exists but has nothing behind it, so using it raises instead of returning
    // a size. TearDown skips it for the same reason.
    EXPECT_EQ("System.NullReferenceException", RenderTextureErrorOf([&] { texture->width(); }));
}

TEST_F(RenderTextureScriptTest, TheActiveTextureAndTheCreationReachTheEngine)
{
    Script::RenderTexture* texture = Keep(16, 16, 0);
    EXPECT_EQ(nullptr, Script::RenderTexture::active().Get());
    EXPECT_TRUE(texture->Create());
    Script::RenderTexture::set_active(texture);
    // The getter returns the very script object that was set, not a second wrapper around the same
    // engine texture.
    EXPECT_EQ(texture, Script::RenderTexture::active().Get());
    texture->DiscardContents();
    texture->DiscardContents(false, true);
    // Besides checking that null clears the target, this leaves no active texture behind when
    // TearDown destroys it.
    Script::RenderTexture::set_active(nullptr);
    EXPECT_EQ(nullptr, Script::RenderTexture::active().Get());
}
} // namespace
