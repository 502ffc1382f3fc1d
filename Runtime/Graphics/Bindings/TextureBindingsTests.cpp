/*
 * Exercises the texture script calls from the outside: a test looks up a call by its script name
 * and invokes it on a wrapper object. The fixture starts a script domain on top of the graphics
 * test fixture and registers the calls, and its teardown undoes this in reverse. A wrapper is
 * either bound by hand to a texture the test made or filled in by a creation call, after which
 * AdoptCreated hands the texture to the fixture for destruction. The last tests reach into image
 * loading and screen capture, whose calls are registered together with the texture calls.
 */
#include "Runtime/Graphics/Bindings/TextureBindings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Graphics/Builtin/BuiltinTextureProperties.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/ScreenCapture.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace TextureBindingsTestClasses
{
// The engine object wrapper of the script side: the native pointer comes first.
class TextureWrapper : public ScriptRuntime::Object
{
public:
    // Null means unbound. The tests read it to see whether a creation call has connected a
    // texture.
    void* m_CachedPtr;
};
// Four bytes in r, g, b, a order, the layout in which GetPixels32 fills the script array.
struct Color32Value
{
    uint8_t r, g, b, a;
};
} // namespace TextureBindingsTestClasses

using TextureBindingsTestClasses::Color32Value;
using TextureBindingsTestClasses::TextureWrapper;

// This one class also serves the array and volume tests, as the creation calls bind whatever
// wrapper they are given.
NUVRO_SCRIPT_CLASS(TextureWrapper, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Texture2D") {}
// Assembly, namespace and name must be exactly these, because the binding looks the class up by
// them. Without it GetPixels32 logs an error and returns null.
NUVRO_SCRIPT_STRUCT(Color32Value, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Color32")
{
    c.Field("r", &Color32Value::r);
    c.Field("g", &Color32Value::g);
    c.Field("b", &Color32Value::b);
    c.Field("a", &Color32Value::a);
}

namespace
{
// These values also index GetTextureFormatTable, which gives the matching graphics formats.
constexpr TextureFormat kRGBA32 = 4;
constexpr TextureFormat kDXT1 = 10;

template<typename F>
F* Call(const char* name)
{
    // F is the whole function signature and the result is called directly, so it has to match the
    // native function in every parameter. The tests expect null for a name that is not registered.
    return ScriptRuntime::FindInternalCall<F>(name);
}

// After the wrapper come width, height, format, flags and the native texture.
typedef bool CreateCall(ScriptingObjectPtr, int32_t, int32_t, int32_t, int32_t, intptr_t);
// After the wrapper come width, height, depth, format and flags. Texture2DArray and Texture3D
// share this signature.
typedef bool CreateArrayCall(ScriptingObjectPtr, int32_t, int32_t, int32_t, int32_t, int32_t);
typedef ScriptingArrayPtr RawDataCall(ScriptingObjectPtr);
typedef ScriptingArrayPtr Pixels32Call(ScriptingObjectPtr, int32_t);

// The wrappers are held through m_Wrappers and the textures to destroy are listed in m_Created. A
// texture that a script call created joins that list only through AdoptCreated.
class TextureBindingsTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Fixed limits give the refusal tests a known edge: a width of 16385 is one too many.
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().maxTextureArraySlices = 2048;
        // The hooks go in before the domain starts and come out after it has shut down. The calls
        // are registered last, into a running domain.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Texture Binding Tests");
        RegisterTextureInternalCalls();
    }
    void TearDown() override
    {
        // The textures let go of their wrappers before the script runtime frees them.
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        // Emptied so that the base fixture's teardown finds no pointers to destroyed objects.
        m_Created.clear();
        // The references have to go while the runtime is still up, since the shutdown frees the
        // objects they refer to.
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        TextureTest::TearDown();
    }
    TextureWrapper* NewWrapper()
    {
        // The stored reference keeps the wrapper alive, so the raw pointer handed out stays usable
        // until TearDown. Growth of the vector moves the references, not the wrappers.
        m_Wrappers.push_back(ScriptRuntime::New<TextureWrapper>());
        return m_Wrappers.back().Get();
    }
    // A wrapper bound to a new texture of the size and format.
    TextureWrapper* WrapTexture(int width, int height, TextureFormat format, uint32_t flags = 0)
    {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitializeStorage(width, height, format, flags));
        TextureWrapper* wrapper = NewWrapper();
        // Sets only the way from wrapper to texture, without ConnectScriptingWrapper. That is
        // enough for calls that start from the wrapper.
        wrapper->m_CachedPtr = texture;
        return wrapper;
    }
    // Only for a bound wrapper whose native object is a Texture2D. The cast is unchecked, so the
    // array and volume tests cast for themselves.
    static Texture2D& NativeOf(TextureWrapper* wrapper) { return *static_cast<Texture2D*>(wrapper->m_CachedPtr); }
    static int CountTextures()
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        // Asks for the base type, so arrays, volumes and cubes count too. The tests compare the
        // number before and after a call and do not rely on its absolute value.
        Object::FindAllDerivedObjects(Texture::GetTypeStatic(), found, false);
        return int(found.size());
    }
    // Destroys the textures that script creation made.
    void AdoptCreated(TextureWrapper* wrapper)
    {
        // A refused creation leaves the pointer null, so tests may call this without looking at
        // the outcome first.
        if (wrapper->m_CachedPtr != nullptr)
            m_Created.push_back(static_cast<Object*>(wrapper->m_CachedPtr));
    }

    std::vector<ScriptRuntime::Ref<TextureWrapper>> m_Wrappers;
};

TEST_F(TextureBindingsTest, EveryCallIsRegisteredWithItsSignature)
{
    // Looks up a sample of calls with their full signatures; a null means the name is missing from
    // the registration.
    EXPECT_NE(nullptr, Call<CreateCall>("NuvroEngine.Texture2D::Internal_CreateImpl"));
    EXPECT_NE(nullptr, Call<CreateArrayCall>("NuvroEngine.Texture2DArray::Internal_CreateImpl"));
    EXPECT_NE(nullptr, Call<RawDataCall>("NuvroEngine.Texture2D::GetRawTextureData"));
    EXPECT_NE(nullptr, Call<Pixels32Call>("NuvroEngine.Texture2D::GetPixels32"));
    EXPECT_NE(nullptr, Call<void(ScriptingObjectPtr, int32_t, int32_t, int32_t, ColorRGBAf*)>("NuvroEngine.Texture2D::GetPixelImpl_Injected"));
    EXPECT_NE(nullptr, Call<void(ScriptingObjectPtr, const Rectf*, int32_t, int32_t, bool)>("NuvroEngine.Texture2D::ReadPixelsImpl_Injected"));
    EXPECT_NE(nullptr, Call<bool(ScriptingObjectPtr)>("NuvroEngine.Texture2DArray::get_isReadable"));
}

TEST_F(TextureBindingsTest, TheWhiteTextureIsTheBuiltInOnesWrapper)
{
    auto white = Call<ScriptingObjectPtr()>("NuvroEngine.Texture2D::get_whiteTexture");
    ASSERT_NE(nullptr, white);
    EXPECT_EQ(nullptr, white()) << "no built-in textures yet";

    // The built-in set contains cube textures, so the device has to allow cubes before the set is
    // made.
    GetGraphicsCaps().maxCubeMapSize = 64;
    CreateBuiltinTextures();
    // Copied, because the pointers are still needed after ReleaseBuiltinTextures to pass the
    // textures on for destruction.
    const BuiltinTextureSet set = GetBuiltinTextureSet();
    ASSERT_NE(nullptr, set.white);
    TextureWrapper* wrapper = NewWrapper();
    // Connecting a known wrapper first fixes the expected answer: the call must return this very
    // pointer and not make another wrapper.
    Scripting::ConnectScriptingWrapper(wrapper, set.white);
    EXPECT_EQ(wrapper, white());
    EXPECT_EQ(wrapper, white()) << "one wrapper, however often asked";

    // The built-ins go with the test's other textures; once forgotten, none answers.
    const Object* made[] = {set.normalMap, set.white, set.black, set.randomRotation, set.red, set.grey, set.linearGrey, set.grayscaleRamp,
                            set.halo, set.attenuation, set.default2D, set.nhxRoughness, set.blackCube, set.defaultCube, set.default3D,
                            set.default2DArray, set.defaultCubeArray, GetDitherMask2D(), GetDitherMask3D()};
    // Only makes the engine forget the textures; the objects live on and the fixture takes them
    // over below. The dither masks come from accessors, not from the set, so they were fetched
    // before this call.
    ReleaseBuiltinTextures();
    for (const Object* object : made)
        if (object != nullptr)
            m_Created.push_back(const_cast<Object*>(object));
    EXPECT_EQ(nullptr, white());
}

TEST_F(TextureBindingsTest, CreationBindsTheWrapperOrDestroysTheTexture)
{
    CreateCall* create = Call<CreateCall>("NuvroEngine.Texture2D::Internal_CreateImpl");
    ASSERT_NE(nullptr, create);
    // One table entry holds both graphics formats of RGBA32, so the linear and the sRGB case
    // differ in nothing but color space.
    const GraphicsFormatPair rgba = GetTextureFormatTable()[kRGBA32];
    // The color space is compared only for cases that are created; in the refused ones it is
    // filler.
    struct Case
    {
        int width;
        GraphicsFormat format;
        bool created;
        int colorSpace;
    } cases[] = {
        {16, rgba.linear, true, 0},
        {16, rgba.srgb, true, 1},
        {16385, rgba.linear, false, 0},
        {16, 0, false, 0},   // no texture format
        {16, -7, false, 0},  // outside the table
    };
    for (const Case& c : cases)
    {
        // Taken anew for each case, because textures from earlier cases stay alive until TearDown.
        const int before = CountTextures();
        TextureWrapper* wrapper = NewWrapper();
        LogCapture capture;
        EXPECT_EQ(c.created, create(wrapper, c.width, 8, c.format, 0, 0)) << c.width << " " << c.format;
        AdoptCreated(wrapper);
        // An unbound wrapper alone would not prove that a refused texture is gone; the unchanged
        // count does.
        EXPECT_EQ(c.created ? before + 1 : before, CountTextures());
        // Asserted rather than expected, because NativeOf below would dereference a null pointer.
        ASSERT_EQ(c.created, wrapper->m_CachedPtr != nullptr);
        if (c.created)
        {
            EXPECT_EQ(c.colorSpace, NativeOf(wrapper).GetColorSpace());
            EXPECT_EQ(kRGBA32, Call<int32_t(ScriptingObjectPtr)>("NuvroEngine.Texture2D::get_format")(wrapper));
        }
    }

    CreateArrayCall* createArray = Call<CreateArrayCall>("NuvroEngine.Texture2DArray::Internal_CreateImpl");
    TextureWrapper* array = NewWrapper();
    // Three slices in an sRGB format: the array passes through the same shared end of creation, so
    // it too must come out with color space 1.
    EXPECT_TRUE(createArray(array, 8, 8, 3, rgba.srgb, 1));
    AdoptCreated(array);
    ASSERT_NE(nullptr, array->m_CachedPtr);
    const Texture2DArray& native = *static_cast<Texture2DArray*>(array->m_CachedPtr);
    EXPECT_EQ(1, native.GetColorSpace());
    EXPECT_TRUE(Call<bool(ScriptingObjectPtr)>("NuvroEngine.Texture2DArray::get_isReadable")(array));

    TextureWrapper* tooLarge = NewWrapper();
    LogCapture capture;
    const int beforeArray = CountTextures();
    // 4096 x 4096 pixels x 32 slices x 4 bytes is 2^31 bytes, one more than a signed 32-bit size
    // can hold. Each dimension is within the limits from SetUp, so only the total size can be the
    // reason for the refusal.
    EXPECT_FALSE(createArray(tooLarge, 4096, 4096, 32, rgba.linear, 0));
    EXPECT_EQ(beforeArray, CountTextures());
    EXPECT_EQ(nullptr, tooLarge->m_CachedPtr);
    EXPECT_TRUE(capture.Contains("Texture2DArray is too large; only support up to 2GB sizes"));
}

TEST_F(TextureBindingsTest, AVolumeIsMadeForItsWrapperAndARefusedOneLeavesNoTexture)
{
    CreateArrayCall* create = Call<CreateArrayCall>("NuvroEngine.Texture3D::Internal_CreateImpl");
    ASSERT_NE(nullptr, create);
    const GraphicsFormatPair rgba = GetTextureFormatTable()[kRGBA32];
    TextureWrapper* volume = NewWrapper();
    // Three different sizes would reveal swapped arguments. The flags value of 1 asks for mip
    // maps, which HasMipMap confirms below.
    EXPECT_TRUE(create(volume, 8, 4, 2, rgba.linear, 1));
    AdoptCreated(volume);
    ASSERT_NE(nullptr, volume->m_CachedPtr);
    const Texture3D& native = *static_cast<Texture3D*>(volume->m_CachedPtr);
    EXPECT_EQ(4, native.GetDataHeight());
    EXPECT_EQ(2, native.GetDataDepth());
    EXPECT_TRUE(native.HasMipMap());
    EXPECT_EQ(0, native.GetColorSpace());
    EXPECT_TRUE(Call<bool(ScriptingObjectPtr)>("NuvroEngine.Texture3D::get_isReadable")(volume));

    // Two separate reasons for refusal: format 0 with an acceptable width of 8, then a good format
    // with a width of 100000.
    for (int32_t format : {int32_t(0), rgba.linear})
    {
        const int before = CountTextures();
        TextureWrapper* refused = NewWrapper();
        LogCapture capture;
        EXPECT_FALSE(create(refused, format == 0 ? 8 : 100000, 8, 8, format, 0)) << format;
        EXPECT_EQ(nullptr, refused->m_CachedPtr);
        EXPECT_EQ(before, CountTextures()) << format;
    }
}

TEST_F(TextureBindingsTest, EveryTextureAnswersItsSizeAndSamplerSettings)
{
    // Unequal sides, so that a mix-up of width and height would show.
    TextureWrapper* wrapper = WrapTexture(16, 8, kRGBA32);
    EXPECT_EQ(16, Call<int32_t(ScriptingObjectPtr)>("NuvroEngine.Texture::GetDataWidth")(wrapper));
    EXPECT_EQ(8, Call<int32_t(ScriptingObjectPtr)>("NuvroEngine.Texture::GetDataHeight")(wrapper));
    EXPECT_TRUE(Call<bool(ScriptingObjectPtr)>("NuvroEngine.Texture::get_isReadable")(wrapper));
    Vector2f texel(0.0f, 0.0f);
    Call<void(ScriptingObjectPtr, Vector2f*)>("NuvroEngine.Texture::get_texelSize_Injected")(wrapper, &texel);
    // Exact comparison works here, because 1/16 and 1/8 are powers of two and have exact float
    // values.
    EXPECT_EQ(1.0f / 16.0f, texel.x);
    EXPECT_EQ(1.0f / 8.0f, texel.y);

    auto* setWrap = Call<void(ScriptingObjectPtr, int32_t)>("NuvroEngine.Texture::set_wrapMode");
    Texture2D& native = NativeOf(wrapper);
    setWrap(wrapper, 1);
    EXPECT_EQ(1, Call<int32_t(ScriptingObjectPtr)>("NuvroEngine.Texture::get_wrapMode")(wrapper));
    // Read from the native settings, because get_wrapMode returns a single value and cannot show
    // that the other axes followed.
    EXPECT_EQ(1, native.GetSettings().m_WrapV);
    EXPECT_EQ(1, native.GetSettings().m_WrapW);
    Call<void(ScriptingObjectPtr, int32_t)>("NuvroEngine.Texture::set_filterMode")(wrapper, 0);
    EXPECT_EQ(0, native.GetSettings().m_FilterMode);

    // A texture without image data and without a stored format reads as ARGB32 (5).
    Texture2D* empty = Make<Texture2D>();
    empty->ResetToDefaults();
    TextureWrapper* emptyWrapper = NewWrapper();
    emptyWrapper->m_CachedPtr = empty;
    EXPECT_EQ(5, Call<int32_t(ScriptingObjectPtr)>("NuvroEngine.Texture2D::get_format")(emptyWrapper));
}

// Every call on a wrapper without its native texture raises the null-reference error.
TEST_F(TextureBindingsTest, WrappersWithoutTextureRaiseNullReference)
{
    // Each entry wraps a call of its own signature into a function of the wrapper alone, so one
    // loop can run them all. The remaining arguments are ordinary values, which leaves the wrapper
    // as the only cause of an error.
    const std::vector<std::pair<const char*, std::function<void(ScriptingObjectPtr)>>> calls = {
        {"get_format", [](ScriptingObjectPtr self) { Call<int32_t(ScriptingObjectPtr)>("NuvroEngine.Texture2D::get_format")(self); }},
        {"get_isReadable", [](ScriptingObjectPtr self) { Call<bool(ScriptingObjectPtr)>("NuvroEngine.Texture2D::get_isReadable")(self); }},
        {"ApplyImpl", [](ScriptingObjectPtr self) { Call<void(ScriptingObjectPtr, bool, bool)>("NuvroEngine.Texture2D::ApplyImpl")(self, true, false); }},
        {"ResizeImpl", [](ScriptingObjectPtr self) { Call<bool(ScriptingObjectPtr, int32_t, int32_t)>("NuvroEngine.Texture2D::ResizeImpl")(self, 4, 4); }},
        {"SetPixelImpl_Injected",
         [](ScriptingObjectPtr self) {
             const ColorRGBAf color(1, 0, 0, 1);
             Call<void(ScriptingObjectPtr, int32_t, int32_t, int32_t, const ColorRGBAf*)>("NuvroEngine.Texture2D::SetPixelImpl_Injected")(self, 0, 0, 0, &color);
         }},
        {"GetRawTextureData", [](ScriptingObjectPtr self) { Call<RawDataCall>("NuvroEngine.Texture2D::GetRawTextureData")(self); }},
        {"GetPixels32", [](ScriptingObjectPtr self) { Call<Pixels32Call>("NuvroEngine.Texture2D::GetPixels32")(self, 0); }},
        {"Texture2DArray.get_isReadable", [](ScriptingObjectPtr self) { Call<bool(ScriptingObjectPtr)>("NuvroEngine.Texture2DArray::get_isReadable")(self); }},
        {"Texture.GetDataWidth", [](ScriptingObjectPtr self) { Call<int32_t(ScriptingObjectPtr)>("NuvroEngine.Texture::GetDataWidth")(self); }},
        {"Texture.set_wrapMode", [](ScriptingObjectPtr self) { Call<void(ScriptingObjectPtr, int32_t)>("NuvroEngine.Texture::set_wrapMode")(self, 1); }},
        {"Texture3D.get_isReadable", [](ScriptingObjectPtr self) { Call<bool(ScriptingObjectPtr)>("NuvroEngine.Texture3D::get_isReadable")(self); }},
    };
    TextureWrapper* unbound = NewWrapper();
    // Each call runs twice, with a wrapper whose native pointer is null and with no wrapper at
    // all. Both must end in the same exception.
    for (const auto& [name, invoke] : calls)
        for (ScriptingObjectPtr self : {static_cast<ScriptingObjectPtr>(unbound), ScriptingObjectPtr(nullptr)})
        {
            // Without this flag a call that returns normally would pass, since the check inside
            // the catch block would not run.
            bool raised = false;
            try
            {
                invoke(self);
            }
            catch (const ScriptRuntime::ScriptException& exception)
            {
                raised = true;
                // The exception carries a script object, so its script class name is compared
                // instead of a C++ type.
                EXPECT_EQ("System.NullReferenceException", ScriptRuntime::GetObjectClass(exception.GetException())->FullName()) << name;
            }
            EXPECT_TRUE(raised) << name;
        }
}

TEST_F(TextureBindingsTest, PixelCallsForwardToTheTexture)
{
    TextureWrapper* wrapper = WrapTexture(4, 4, kRGBA32);
    const ColorRGBAf red(1, 0, 0, 1);
    Call<void(ScriptingObjectPtr, int32_t, int32_t, int32_t, const ColorRGBAf*)>("NuvroEngine.Texture2D::SetPixelImpl_Injected")(wrapper, 0, 1, 2, &red);
    ColorRGBAf read(0, 0, 0, 0);
    Call<void(ScriptingObjectPtr, int32_t, int32_t, int32_t, ColorRGBAf*)>("NuvroEngine.Texture2D::GetPixelImpl_Injected")(wrapper, 0, 1, 2, &read);
    EXPECT_EQ(1.0f, read.r);
    EXPECT_EQ(0.0f, read.g);
    // On a 4 x 4 texture 0.25 x 4 = 1 and 0.5 x 4 = 2, which is the pixel written above. Red of
    // exactly 1 shows that no neighbour was blended in.
    Call<void(ScriptingObjectPtr, int32_t, float, float, ColorRGBAf*)>("NuvroEngine.Texture2D::GetPixelBilinearImpl_Injected")(wrapper, 0, 0.25f, 0.5f, &read);
    EXPECT_EQ(1.0f, read.r);

    // The read rectangle is clipped at the left edge: 90 of 100 columns, from x = 0.
    TextureWrapper* target = WrapTexture(128, 4, kRGBA32);
    // The columns run from -10 to 90, of which 0 to 89 remain. The target is 128 wide, so its own
    // width does not cut the read further.
    const Rectf source(-10, 0, 100, 2);
    Call<void(ScriptingObjectPtr, const Rectf*, int32_t, int32_t, bool)>("NuvroEngine.Texture2D::ReadPixelsImpl_Injected")(target, &source, 0, 0, false);
    // The test device records the size of the last read, which makes the clipping visible.
    EXPECT_EQ(90, m_Device.lastReadWidth);
    EXPECT_EQ(2, m_Device.lastReadHeight);
    // A rectangle that is not a number reads nothing.
    m_Device.lastReadWidth = 0;
    // PixelOf turns the NaN width into 0. The recorded width was cleared just before, as otherwise
    // the 90 of the previous read would still stand there.
    const Rectf broken(0, 0, std::nanf(""), 2);
    Call<void(ScriptingObjectPtr, const Rectf*, int32_t, int32_t, bool)>("NuvroEngine.Texture2D::ReadPixelsImpl_Injected")(target, &broken, 0, 0, false);
    EXPECT_EQ(0, m_Device.lastReadWidth);
}

TEST_F(TextureBindingsTest, RawDataAndPixels32MakeScriptArrays)
{
    RawDataCall* rawData = Call<RawDataCall>("NuvroEngine.Texture2D::GetRawTextureData");
    Pixels32Call* pixels32 = Call<Pixels32Call>("NuvroEngine.Texture2D::GetPixels32");

    TextureWrapper* small = WrapTexture(2, 2, kRGBA32);
    // Held in a reference, because apart from this only native code knows the new array.
    ScriptRuntime::Ref<ScriptRuntime::ArrayObject> bytes(static_cast<ScriptRuntime::ArrayObject*>(rawData(small)));
    ASSERT_NE(nullptr, bytes.Get());
    // 2 x 2 pixels of 4 bytes each.
    EXPECT_EQ(16, bytes->Length());
    EXPECT_EQ(0, std::memcmp(bytes->Data(), NativeOf(small).GetImageDataRecord()->GetData(), 16));

    // One block of a 4 x 4 block-compressed texture at mip 3; a 4-bit PVRTC level is at
    // least its 8 x 8 block, however small the level.
    TextureWrapper* compressed = WrapTexture(32, 32, kDXT1, kTex2DCreateMips);
    ScriptRuntime::Ref<ScriptRuntime::ArrayObject> colors(static_cast<ScriptRuntime::ArrayObject*>(pixels32(compressed, 3)));
    ASSERT_NE(nullptr, colors.Get());
    // The sides go 32, 16, 8, 4, so mip 3 is 4 x 4 and exactly one DXT1 block: 16 colors.
    EXPECT_EQ(16, colors->Length());
    TextureWrapper* pvrtc = WrapTexture(16, 16, kTexFormatPVRTC_RGB4, kTex2DCreateMips);
    ScriptRuntime::Ref<ScriptRuntime::ArrayObject> pvrtcColors(static_cast<ScriptRuntime::ArrayObject*>(pixels32(pvrtc, 3)));
    ASSERT_NE(nullptr, pvrtcColors.Get());
    // Here the block is larger than the level: 16 >> 3 is 2, but each side counts as 8.
    EXPECT_EQ(64, pvrtcColors->Length());

    {
        // The inner scope ends this capture before the one further down begins.
        LogCapture capture;
        // The levels 32, 16, 8, 4, 2 and 1 make six, so the count itself is the first mip level
        // out of range.
        EXPECT_EQ(nullptr, pixels32(compressed, NativeOf(compressed).FullMipChainCount()));
        EXPECT_TRUE(capture.Contains("GetPixels32 failed: invalid miplevel, must be between 0 and 6"));
    }

    // Unreadable textures raise for pixels; raw data without data is empty with an error.
    NativeOf(small).SetIsReadable(false);
    bool raised = false;
    try
    {
        pixels32(small, 0);
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
    NativeOf(small).Apply(false, true);
    LogCapture capture;
    ScriptRuntime::Ref<ScriptRuntime::ArrayObject> empty(static_cast<ScriptRuntime::ArrayObject*>(rawData(small)));
    ASSERT_NE(nullptr, empty.Get());
    // The failure shows as an empty array plus a log message, not as null or an exception.
    EXPECT_EQ(0, empty->Length());
    EXPECT_TRUE(capture.Contains("Texture needs to be marked as Read/Write to be able to GetRawTextureData in player"));
}
} // namespace

namespace
{
// Takes the texture, the encoded bytes and whether the texture becomes unreadable after loading.
typedef bool LoadImageCall(ScriptingObjectPtr, ScriptingArrayPtr, bool);

TEST_F(TextureBindingsTest, LoadImageDecodesScriptBytesIntoTheTexture)
{
    LoadImageCall* loadImage = Call<LoadImageCall>("NuvroEngine.ImageConversion::LoadImage");
    ASSERT_NE(nullptr, loadImage);
    // The PNG is encoded on the spot, so the test needs no image file.
    Image image(2, 2, kRGBA32);
    image.ClearImage(ColorRGBA32(10, 20, 30, 40), 3);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodeImageToPNG(image, png));
    // The array is exactly as long as the PNG, and the reference keeps it alive through the later
    // calls that reuse it.
    ScriptRuntime::Ref<ScriptRuntime::ArrayObject> bytes(
        static_cast<ScriptRuntime::ArrayObject*>(ScriptRuntime::AllocateArray(ScriptRuntime::FindCorlibClass("System", "Byte"), int64_t(png.size()))));
    std::memcpy(bytes.Get()->Data(), png.data(), png.size());

    TextureWrapper* wrapper = WrapTexture(8, 8, kRGBA32);
    EXPECT_TRUE(loadImage(wrapper, bytes.Get(), true));
    // Loading replaces size and format: the 8 x 8 RGBA32 texture becomes 2 x 2 in format 5, which
    // is ARGB32.
    EXPECT_EQ(NativeOf(wrapper).GetDataWidth(), 2);
    EXPECT_EQ(NativeOf(wrapper).GetTextureFormat(), TextureFormat(5));
    EXPECT_FALSE(NativeOf(wrapper).GetIsReadable());

    // A missing texture or byte array raises the argument-null error with its name.
    TextureWrapper* unbound = NewWrapper();
    // No wrapper, a wrapper without a texture, and a good texture without bytes. Unlike the calls
    // on Texture2D, this one answers an unbound wrapper with the argument-null error and not with
    // the null-reference error.
    const struct
    {
        ScriptingObjectPtr texture;
        ScriptingArrayPtr data;
    } refused[] = {{nullptr, bytes.Get()}, {unbound, bytes.Get()}, {WrapTexture(4, 4, kRGBA32), nullptr}};
    for (const auto& c : refused)
    {
        bool raised = false;
        try
        {
            loadImage(c.texture, c.data, false);
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            raised = true;
            EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::GetObjectClass(exception.GetException())->FullName());
        }
        EXPECT_TRUE(raised);
    }
}
}  // namespace

// The script's request reaches the screen-capture module while it runs, and nothing
// happens without it.
TEST_F(TextureBindingsTest, CaptureScreenshotAsksTheScreenCaptureModule)
{
    auto capture = Call<void(ScriptingStringPtr, int32_t, int32_t)>("NuvroEngine.ScreenCapture::CaptureScreenshot");
    ASSERT_NE(nullptr, capture);
    // Sent before the module exists. The binding finds no module and returns, so reaching the next
    // line is the whole check.
    capture(Scripting::NewString("ignored.png"), 2, 0);
    InitializeScreenCaptureModule();
    capture(Scripting::NewString("shot.png"), 20, 1);
    CaptureScreenshotImplementation* module = GetCaptureScreenshotImplementation();
    ASSERT_NE(nullptr, module);
    EXPECT_TRUE(module->IsCapturePending());
    const std::string path(module->GetPendingPath().c_str());
    // Only the nine characters of "/shot.png" are compared, so the folder in front of the name
    // does not matter.
    EXPECT_EQ("/shot.png", path.substr(path.size() - 9));
    // The requested 20 is cut to 16, the largest factor the module keeps.
    EXPECT_EQ(16, module->GetSuperSize());
    EXPECT_EQ(1, module->GetStereoMode());
    // A later request replaces the pending one; a negative super-size is none.
    capture(Scripting::NewString("again.png"), -1, 0);
    EXPECT_EQ(0, module->GetSuperSize());
    // Ends the module so that its pending request does not carry over into another test. The
    // module pointer must not be used after this.
    CleanupScreenCaptureModule();
}
