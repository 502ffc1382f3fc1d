/*
 * Calls the font engine bindings as script code would: finds them by name, casts them to a
 * function type and passes script arrays and wrapped fonts. The fixture adds a script domain to
 * the texture fixture and shuts the font engine down before and after each test, so no test starts
 * with a loaded face. Results that go back into arrays need their element classes, so most array
 * tests open the assemblies first, and one leaves the module out on purpose to see the failure.
 */
#include "Modules/TextCore/Bindings/TextCoreBindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/TextCore/FontEngine.h"
#include "Modules/TextCore/GlyphTypes.h"
#include "Modules/TextCore/TextCoreTestSupport.h"
#include "Modules/TextRendering/Font.h"
#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace TextCoreBindingsTestClasses
{
class ObjectWrapper : public ScriptRuntime::Object
{
public:
    // The link to the native object. FontWrapper adds nothing to it, so a wrapped font carries the
    // same slot as a plain engine object.
    void* m_CachedPtr;
};
class FontWrapper : public ObjectWrapper
{
};
} // namespace TextCoreBindingsTestClasses

using TextCoreBindingsTestClasses::FontWrapper;
using TextCoreBindingsTestClasses::ObjectWrapper;

NUVRO_SCRIPT_CLASS(ObjectWrapper, ScriptRuntime::Object, "NuvroEngine.dll", "NuvroEngine", "Object")
{
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
NUVRO_SCRIPT_CLASS(FontWrapper, ObjectWrapper, "NuvroEngine.TextRenderingModule.dll", "NuvroEngine", "Font") {}
// Assembly, namespace and name must match what the bindings look up when they copy arrays back:
// GlyphRect in "NuvroEngine.TextCore", the two records below in its "LowLevel" namespace.
NUVRO_SCRIPT_STRUCT(TextCore::GlyphRect, "NuvroEngine.TextCoreModule.dll", "NuvroEngine.TextCore", "GlyphRect") {}
NUVRO_SCRIPT_STRUCT(TextCore::GlyphMarshallingStruct, "NuvroEngine.TextCoreModule.dll", "NuvroEngine.TextCore.LowLevel", "GlyphMarshallingStruct") {}
NUVRO_SCRIPT_STRUCT(TextCore::GlyphPairAdjustmentRecord, "NuvroEngine.TextCoreModule.dll", "NuvroEngine.TextCore.LowLevel", "GlyphPairAdjustmentRecord") {}

namespace
{
using namespace TextCore;
using ScriptRuntime::ExpectInternalCall;
using ScriptRuntime::Ref;

// These types must repeat the parameters of the bound functions exactly. The calls are looked up
// by a name without argument types, so a mismatch would go unnoticed by the compiler and be
// undefined behaviour when called.
typedef int32_t LoadCall(ScriptingObjectPtr, int32_t);
typedef int32_t FaceInfoCall(ScriptFaceInfo*);
typedef bool PackCall(GlyphMarshallingStruct*, int32_t, int32_t, int32_t, int32_t, int32_t, ScriptingArrayPtr, int32_t*, ScriptingArrayPtr, int32_t*);
typedef int32_t PairCall(ScriptingArrayPtr, ScriptingArrayPtr, int32_t*);
typedef uint32_t IndexCall(uint32_t);

const char* const kCallNames[] = {"InitializeFontEngine_Internal", "LoadFontFace_With_Size_FromFont_Internal", "GetFaceInfo_Internal", "GetGlyphIndex",
                                  "TryGetGlyphWithUnicodeValue_Internal", "TryGetGlyphWithIndexValue_Internal", "TryPackGlyphInAtlas_Internal",
                                  "RenderGlyphsToTexture_Internal", "TryAddGlyphToTexture_Internal", "TryAddGlyphsToTexture_Internal",
                                  "GetGlyphPairAdjustmentTable_Internal", "ResetAtlasTexture"};

std::string CallName(const char* method)
{
    return std::string("NuvroEngine.TextCore.LowLevel.FontEngine::") + method;
}

class TextCoreBindingsTest : public TextureTest
{
protected:
    void RegisterTestClasses() override
    {
        TextureTest::RegisterTestClasses();
        // Needed to make the fonts these tests load; the manager class below is needed by
        // OpenAssemblies.
        TextRendering::RegisterFontClass();
        RegisterNovaManagerClass();
    }
    void SetUp() override
    {
        TextureTest::SetUp();
        // The engine's state outlives a single test, so a face left by earlier code could still be
        // loaded. The result 41 for "no face" depends on this call.
        FontEngine::ShutdownFontEngine();
        // The hooks go in before the domain starts and come out after it has shut down, so they
        // are in place for its whole life.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("TextCore Binding Tests");
        RegisterTextCoreInternalCalls();
    }
    void TearDown() override
    {
        // Native fonts outlive their wrappers here: they are cut loose while the wrappers can
        // still be read, or they would keep pointers to objects that end with the domain. A
        // wrapper made without a font has a null pointer and is passed over.
        for (Ref<ScriptRuntime::Object>& wrapper : m_Wrappers)
            if (::Object* native = static_cast<::Object*>(Scripting::GetCachedPtr(wrapper.Get())))
                native->SetScriptWrapper(nullptr);
        // The references are dropped before the domain that owns the objects is shut down.
        m_Wrappers.clear();
        // Null unless the test called OpenAssemblies.
        if (m_Manager != nullptr)
            ::Object::DestroyPersistentAware(m_Manager);
        m_Manager = nullptr;
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        FontEngine::ShutdownFontEngine();
        TextureTest::TearDown();
    }
    // A script manager with the text core module's assembly open, or without it.
    void OpenAssemblies(bool withTextCore)
    {
        m_Manager = NewObject<NovaManager>();
        dynamic_array<core::string> assemblies(kMemTempAlloc);
        assemblies.push_back(core::string("NuvroEngine.dll", kMemString));
        if (withTextCore)
            assemblies.push_back(core::string("NuvroEngine.TextCoreModule.dll", kMemString));
        // One flag for each assembly, in the same order: with the text core module the list is 0,
        // 2, without it just 0.
        dynamic_array<int32_t> flags(kMemTempAlloc);
        for (size_t i = 0; i < assemblies.size(); ++i)
            flags.push_back(i == 0 ? 0 : 2);
        m_Manager->SetAssemblies(assemblies, flags);
        m_Manager->OpenAssemblies();
    }
    ScriptingObjectPtr FontObject(TextRendering::Font* native)
    {
        // With a null font the wrapper stays unconnected. That is a different case from passing no
        // script object at all, and the load test covers both.
        Ref<FontWrapper> wrapper = ScriptRuntime::New<FontWrapper>();
        if (native != nullptr)
            Scripting::ConnectScriptingWrapper(wrapper.Get(), native);
        // The caller gets a bare pointer, so this list has to keep the object alive after the
        // local reference is gone. TearDown also finds the wrappers to disconnect through it.
        m_Wrappers.push_back(Ref<ScriptRuntime::Object>(wrapper.Get()));
        return wrapper.Get();
    }
    ScriptingObjectPtr PlainFont()
    {
        TextRendering::Font* font = Make<TextRendering::Font>();
        // The face is built in memory, so its names, glyphs and missing metrics are known and do
        // not depend on the machine.
        font->GetFaceSource().fontData = TrueTypeWriter::PlainFace();
        return FontObject(font);
    }
    template<typename T>
    static T* Elements(const Ref<ScriptRuntime::Array<T>>& array)
    {
        // Points into the script array itself, so writes through it are seen by the calls. The
        // array needs at least one element.
        return static_cast<T*>(Scripting::GetArrayElementAddress(array.Get(), 0, int(sizeof(T))));
    }

    std::vector<Ref<ScriptRuntime::Object>> m_Wrappers;
    NovaManager* m_Manager = nullptr;
};
} // namespace

TEST_F(TextCoreBindingsTest, TheTwelveCallsAreRegisteredByNameAndAFaceInfoComesBackWhole)
{
    for (const char* method : kCallNames)
        EXPECT_NE(nullptr, ScriptRuntime::FindInternalCall(CallName(method).c_str(), nullptr)) << method;
    // Script code asks with the argument list; the bare name answers.
    EXPECT_NE(nullptr, ScriptRuntime::FindInternalCall(CallName("TryGetGlyphWithUnicodeValue_Internal(System.UInt32,NuvroEngine.TextCore.LowLevel."
                                                                "GlyphLoadFlags,NuvroEngine.TextCore.LowLevel.GlyphMarshallingStruct&)")
                                                           .c_str(),
                                                       nullptr));

    // No face: 41, and the record's numbers and strings as they were.
    ScriptFaceInfo info{};
    Ref<System::String> family = System::String::NewUtf16(u"Before");
    info.familyName = family.Get();
    // Entry 4 is the mean line in the bindings' table of numbers. It shows twice that an unwritten
    // field survives: once with no face, once with a face that has no mean line.
    info.numbers[4] = 3.5f;
    FaceInfoCall* faceInfo = ExpectInternalCall<FaceInfoCall>(CallName("GetFaceInfo_Internal").c_str());
    EXPECT_EQ(41, faceInfo(&info));
    // Compared by text, because the call returns a new string even when the name is unchanged.
    EXPECT_EQ(u"Before", std::u16string(Scripting::GetStringChars(info.familyName)));
    EXPECT_EQ(3.5f, info.numbers[4]);

    LoadCall* load = ExpectInternalCall<LoadCall>(CallName("LoadFontFace_With_Size_FromFont_Internal").c_str());
    EXPECT_EQ(4, load(nullptr, 12));
    // A wrapper without a native font gives the same code as a null object, since both reach the
    // engine as a null pointer.
    EXPECT_EQ(4, load(FontObject(nullptr), 12));
    ASSERT_EQ(0, load(PlainFont(), 10));
    EXPECT_EQ(0, faceInfo(&info));
    EXPECT_EQ(u"Plain", std::u16string(Scripting::GetStringChars(info.familyName)));
    EXPECT_EQ(10, info.pointSize);
    EXPECT_EQ(3.5f, info.numbers[4]);  // no "x": the mean line stays
    EXPECT_EQ(1u, ExpectInternalCall<IndexCall>(CallName("GetGlyphIndex").c_str())('H'));
}

TEST_F(TextCoreBindingsTest, PackingWritesIntoTheScriptArraysAndNeverPastThem)
{
    OpenAssemblies(true);
    PackCall* pack = ExpectInternalCall<PackCall>(CallName("TryPackGlyphInAtlas_Internal").c_str());
    Ref<ScriptRuntime::Array<GlyphRect>> freeRects = ScriptRuntime::NewArray<GlyphRect>(4);
    Ref<ScriptRuntime::Array<GlyphRect>> usedRects = ScriptRuntime::NewArray<GlyphRect>(2);
    Elements(freeRects)[0] = GlyphRect{0, 0, 256, 256};
    // Four free slots with one in use and two used slots with none in use: the counts, not the
    // array lengths, say what is live.
    int32_t freeCount = 1, usedCount = 0;
    GlyphMarshallingStruct glyph;
    glyph.glyphRect = GlyphRect{0, 0, 10, 12};
    ASSERT_TRUE(pack(&glyph, 2, kGlyphPackingBestShortSideFit, kGlyphRenderAntialiasedHinted, 256, 256, freeRects.Get(), &freeCount, usedRects.Get(), &usedCount));
    EXPECT_EQ(2, freeCount);
    EXPECT_EQ(1, usedCount);
    // With a padding of 2 on each side the 10 by 12 glyph takes 14 by 16 at the corner. What is
    // left is a strip below, 256 - 16 = 240 high, and one to the right, 256 - 14 = 242 wide; the
    // two overlap.
    EXPECT_EQ((GlyphRect{0, 16, 256, 240}), Elements(freeRects)[0]);
    EXPECT_EQ((GlyphRect{14, 0, 242, 256}), Elements(freeRects)[1]);
    EXPECT_EQ((GlyphRect{0, 0, 14, 16}), Elements(usedRects)[0]);
    // The glyph's own rectangle lies inside the padding: it starts at (2, 2) and keeps its size of
    // 10 by 12.
    EXPECT_EQ((GlyphRect{2, 2, 10, 12}), glyph.glyphRect);

    // A split that outgrows the free array: failure, the count of what was written.
    Ref<ScriptRuntime::Array<GlyphRect>> small = ScriptRuntime::NewArray<GlyphRect>(1);
    Elements(small)[0] = GlyphRect{0, 0, 64, 64};
    freeCount = 1;
    usedCount = 0;
    GlyphMarshallingStruct second;
    second.glyphRect = GlyphRect{0, 0, 4, 4};
    EXPECT_FALSE(pack(&second, 0, kGlyphPackingBestShortSideFit, kGlyphRenderAntialiasedHinted, 64, 64, small.Get(), &freeCount, usedRects.Get(), &usedCount));
    // Placing 4 by 4 in 64 by 64 without padding leaves two free rectangles, but the array holds
    // one. Only the strip below, 64 - 4 = 60 high, is kept.
    EXPECT_EQ(1, freeCount);
    EXPECT_EQ((GlyphRect{0, 4, 64, 60}), Elements(small)[0]);

    // Counts beyond their arrays, or below 0, are refused.
    for (int32_t bad : {2, -1})
    {
        // Set again on each pass because the call takes the count by pointer. The used count is
        // valid, so the exception can only come from the free count: 2 is more than the array's 1,
        // and -1 is below 0.
        freeCount = bad;
        usedCount = 0;
        EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] {
                      pack(&second, 0, 0, kGlyphRenderAntialiasedHinted, 64, 64, small.Get(), &freeCount, usedRects.Get(), &usedCount);
                  }))
            << bad;
    }
}

TEST_F(TextCoreBindingsTest, PairTablesOfNoGlyphsAreEmptyAndMissingElementClassesRaise)
{
    OpenAssemblies(true);
    LoadCall* load = ExpectInternalCall<LoadCall>(CallName("LoadFontFace_With_Size_FromFont_Internal").c_str());
    PairCall* pairs = ExpectInternalCall<PairCall>(CallName("GetGlyphPairAdjustmentTable_Internal").c_str());
    Ref<ScriptRuntime::Array<uint32_t>> none = ScriptRuntime::NewArray<uint32_t>(0);
    Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> records = ScriptRuntime::NewArray<GlyphPairAdjustmentRecord>(4);
    int32_t count = 3;
    // No face has been loaded yet, and the code for that comes back even though no glyphs were
    // asked for.
    EXPECT_EQ(41, pairs(none.Get(), records.Get(), &count));

    TextRendering::Font* sans = Make<TextRendering::Font>();
    // Reads a font installed on the machine, so this part needs DejaVuSans to be present.
    sans->GetFaceSource().fontData = ReadSystemFont("DejaVuSans.ttf");
    ASSERT_EQ(0, load(FontObject(sans), 24));
    // Set to a wrong value before the call, so the 0 checked afterwards must have been written by
    // it.
    count = 3;
    EXPECT_EQ(0, pairs(none.Get(), records.Get(), &count));
    EXPECT_EQ(0, count);
    ASSERT_EQ(0, load(PlainFont(), 24));
    count = 3;
    // The same empty request gives 0 with the system font and 8 with the plain face, so the code
    // depends on the face and not on the missing glyphs. The count is still written.
    EXPECT_EQ(8, pairs(none.Get(), records.Get(), &count));
    EXPECT_EQ(0, count);
}

TEST_F(TextCoreBindingsTest, WithoutTheElementClassTheResultCannotBeUnmarshalled)
{
    // Without the module's assembly the class GlyphRect cannot be found, so the call fails when it
    // copies the rectangles back.
    OpenAssemblies(false);
    PackCall* pack = ExpectInternalCall<PackCall>(CallName("TryPackGlyphInAtlas_Internal").c_str());
    Ref<ScriptRuntime::Array<GlyphRect>> freeRects = ScriptRuntime::NewArray<GlyphRect>(4);
    Ref<ScriptRuntime::Array<GlyphRect>> usedRects = ScriptRuntime::NewArray<GlyphRect>(2);
    Elements(freeRects)[0] = GlyphRect{0, 0, 64, 64};
    int32_t freeCount = 1, usedCount = 0;
    GlyphMarshallingStruct glyph;
    glyph.glyphRect = GlyphRect{0, 0, 4, 4};
    // Stays empty when nothing is thrown, so the comparison below fails in that case too.
    std::string message;
    LogCapture log;
    try
    {
        pack(&glyph, 0, 0, kGlyphRenderAntialiasedHinted, 64, 64, freeRects.Get(), &freeCount, usedRects.Get(), &usedCount);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        const auto* thrown = static_cast<const System::Exception*>(exception.GetException());
        message = thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : "";
    }
    EXPECT_EQ("Cannot unmarshal. No scripting class type for element!", message);
    // Exactly one line: the exception leaves the call while the free list is copied back, so the
    // used list is not tried and no second lookup is logged.
    EXPECT_EQ(1, log.Count("Unable to find type [NuvroEngine.TextCoreModule.dll]NuvroEngine.TextCore.GlyphRect"));
}
