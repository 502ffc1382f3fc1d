// The text generator and font script classes over the engine's own calls: records copied
// exactly as the engine laid them out, what the engine keeps after a failed layout, the
// errors of a disposed generator and of a list of the wrong kind, the fonts' answers and
// the rebuild event of a dynamic font's texture.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Modules/TextRendering/Bindings/TextRenderingBindings.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextLayoutTestFixture.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Shaders/Material/Material.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/TextRenderingModule/Font.h"
#include "ScriptApi/TextRenderingModule/TextGenerator.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// The tests drive the script classes through the engine's registered calls and check the answers
// against the native objects behind them. The fixture brings up the script runtime, wraps a native
// fixed font and makes one generator, then takes this down in the opposite direction. A test
// usually starts from Settings(), populates the generator and compares its lists with Native(),
// which reads the engine's generator through m_NativePtr. RaisedBy turns a script exception into
// text that a test can compare, and the rebuild event reports through two file-level variables
// that SetUp resets.
template<typename T>
using ScriptList = System::Collections::Generic::List<T>;

// The engine's list fill, reached with a list of any kind.
ScriptRuntime::InternalCall<void(ScriptRuntime::Object*, ScriptRuntime::Object*)> s_GetVertices("NuvroEngine.TextGenerator::GetVerticesInternal(System.Object)");

// Reads the raw bytes of the font file. If the file cannot be opened, both iterators are at the
// end straight away and the result is an empty vector.
std::vector<uint8_t> ReadDejaVuSans()
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// What the body raised, "class: message|parameter" for argument errors, or "".
std::string RaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        auto* thrown = static_cast<System::Exception*>(exception.GetException());
        std::string text = ScriptRuntime::GetObjectClass(thrown)->FullName() + ": " + (thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : "");
        // Subclasses of ArgumentException count too. The bar is added even when no parameter is
        // named, so such an error ends in a bare "|".
        if (ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(thrown), ScriptRuntime::ClassOf<System::ArgumentException>()))
        {
            auto* argument = static_cast<System::ArgumentException*>(thrown);
            text += "|" + (System::String::Utf8Of(argument->m_ParamName));
        }
        return text;
    }
    return "";
}

// These live outside the fixture because the event handler is a plain function with no access to a
// test's members.
int s_RebuiltFonts = 0;
Script::Font* s_LastRebuiltFont = nullptr;
void CountRebuiltFont(Ref<Script::Font> font)
{
    ++s_RebuiltFonts;
    // The raw pointer does not keep the font alive; it serves to compare identity while the test
    // still holds the wrapper.
    s_LastRebuiltFont = font.Get();
}

class TextGeneratorEngineTest : public TextRendering::TextLayoutTest
{
protected:
    // The material class joins the base set because the font test creates a native Material.
    void RegisterTestClasses() override
    {
        TextLayoutTest::RegisterTestClasses();
        RegisterMaterialClass();
    }
    // The order matters: the hooks, the domain and the internal calls must be in place before
    // ScriptOf and New create script objects that rely on them.
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Text generator engine tests");
        RegisterTextRenderingInternalCalls();
        m_Font = MakeFixedFont();
        m_ScriptFont = ScriptOf<Script::Font>(m_Font);
        m_Generator = ScriptRuntime::New<Script::TextGenerator>();
        s_RebuiltFonts = 0;
        s_LastRebuiltFont = nullptr;
    }
    // The event handlers go first, then the script references, so that the generator's finaliser
    // can still reach the engine before the runtime shuts down. Removing CountRebuiltFont also
    // runs for tests that never added it.
    void TearDown() override
    {
        Script::Font::remove_TextureRebuilt(&CountRebuiltFont);
        TextRendering::SetFontTextureRebuiltEvent(nullptr);
        m_Generator = nullptr;
        m_ScriptFont = nullptr;
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        TextLayoutTest::TearDown();
    }
    // Allocates the wrapper without running its constructor, since constructing a script font
    // would create an engine font of its own instead of adopting the given one. m_Wrappers then
    // holds a reference, so the wrapper lives until that list is cleared.
    template<typename Wrapper>
    Ref<Wrapper> ScriptOf(::Object* native)
    {
        Ref<Wrapper> wrapper(static_cast<Wrapper*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<Wrapper>())));
        Scripting::ConnectScriptingWrapper(wrapper.Get(), native);
        m_Wrappers.push_back(Ref<ScriptRuntime::Object>(wrapper.Get()));
        return wrapper;
    }
    // Fields not set here are zero: the font's own size, normal style and no best fit, which a
    // font that is not dynamic can honour. The extents are far larger than the short test strings,
    // so lines break at "\n" and not by wrapping.
    Script::TextGenerationSettings Settings() const
    {
        Script::TextGenerationSettings settings{};
        settings.font = m_ScriptFont;
        settings.color = Script::Color{1.0f, 0.5f, 0.0f, 1.0f};
        settings.lineSpacing = 1.0f;
        settings.scaleFactor = 1.0f;
        settings.richText = true;
        settings.extents = Script::Vector2{1000.0f, 1000.0f};
        // The origin at the top left of the block.
        settings.pivot = Script::Vector2{0.0f, 1.0f};
        return settings;
    }
    // Valid only while the generator is not disposed, because Dispose clears m_NativePtr.
    const TextRendering::TextGenerator& Native() const { return *reinterpret_cast<const TextRendering::TextGenerator*>(m_Generator->m_NativePtr); }

    TextRendering::Font* m_Font = nullptr;
    Ref<Script::Font> m_ScriptFont;
    Ref<Script::TextGenerator> m_Generator;
    std::vector<Ref<ScriptRuntime::Object>> m_Wrappers;
};

// Compares the counts first and then the raw bytes of each pair, so floats must match bit for bit.
// The size assertion ensures that memcmp never reads past the native record.
template<typename Script, typename Native>
bool SameRecords(ScriptList<Script>* list, const std::vector<Native>& records)
{
    static_assert(sizeof(Script) == sizeof(Native));
    if (list->Count() != int32_t(records.size()))
        return false;
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        const Script item = (*list)[i];
        if (std::memcmp(&item, &records[size_t(i)], sizeof(Script)) != 0)
            return false;
    }
    return true;
}

TEST_F(TextGeneratorEngineTest, TheScriptListsHoldTheEnginesRecordsOfTheLayout)
{
    ASSERT_TRUE(m_Generator->Populate(System::String::New("AB\nC"), Settings()));
    // Each character and the end of the text get a record, two lines.
    EXPECT_EQ(m_Generator->characterCount(), 5);
    EXPECT_EQ(m_Generator->lineCount(), 2);
    EXPECT_TRUE(SameRecords(m_Generator->verts().Get(), Native().GetVertices()));
    EXPECT_TRUE(SameRecords(m_Generator->characters().Get(), Native().GetCharacters()));
    EXPECT_TRUE(SameRecords(m_Generator->lines().Get(), Native().GetLines()));
    // Five records of four vertices each: "A", "B", the line break, "C" and the end of the text.
    ASSERT_EQ(m_Generator->verts()->Count(), 20);
    // "B" follows "A" by the fixed font's advance of 10; y points up from the block's top.
    EXPECT_FLOAT_EQ((*m_Generator->characters())[1].position.x - (*m_Generator->characters())[0].position.x, 10.0f);
    EXPECT_LT((*m_Generator->lines())[1].top, (*m_Generator->lines())[0].top);
    const Script::UIVertex first = (*m_Generator->verts())[0];
    // The green of 0.5 becomes 127.5 on the byte scale and is expected rounded up to 128.
    EXPECT_EQ((std::vector<int>{first.color.r, first.color.g, first.color.b, first.color.a}), (std::vector<int>{255, 128, 0, 255}));
    const Script::Rect extents = m_Generator->rectExtents();
    // Floats near 1000 are about 0.00006 apart and this comparison allows four such steps, so a
    // tiny enlargement of the requested 1000 is accepted.
    EXPECT_FLOAT_EQ(extents.width, 1000.0001f);
    EXPECT_FLOAT_EQ(extents.height, 1000.0001f);
}

TEST_F(TextGeneratorEngineTest, AFailedLayoutCountsNothingButTheEngineKeepsTheLastRecords)
{
    ASSERT_TRUE(m_Generator->Populate(System::String::New("ABC"), Settings()));
    // The form without the script side's font check reaches the engine with no font.
    uint32_t result = 0;
    Script::TextGenerationSettings settings = Settings();
    // The separate extents and pivot floats and the unsigned result select the overload that skips
    // the font check.
    EXPECT_FALSE(m_Generator->Populate_Internal(System::String::New("X"), nullptr, settings.color, 0, 1.0f, 1.0f, Script::FontStyle::Normal, true, false, 0, 0, 0, 0,
                                                false, Script::TextAnchor::UpperLeft, 100.0f, 100.0f, 0.0f, 1.0f, false, false, &result));
    EXPECT_EQ(result, uint32_t(Script::TextGenerationResult::NoFont));
    EXPECT_EQ(Native().GetCharacterCount(), 0);
    auto vertices = ScriptRuntime::New<ScriptList<Script::UIVertex>>();
    m_Generator->GetVertices(vertices);
    // The vertices of "ABC" are still there: three characters and the end of the text, four
    // vertices each.
    EXPECT_EQ(vertices->Count(), 16);
}

TEST_F(TextGeneratorEngineTest, ListsOfTheRightLengthAreKeptAndShorterOnesReplaced)
{
    ASSERT_TRUE(m_Generator->Populate(System::String::New("AB"), Settings()));
    auto roomy = ScriptRuntime::New<ScriptList<Script::UICharInfo>>();
    roomy->set_Capacity(10);
    // Kept to show later that the fill reused this very array and did not allocate another of the
    // same length.
    auto* roomyItems = roomy->_items.Get();
    auto tight = ScriptRuntime::New<ScriptList<Script::UICharInfo>>();
    tight->set_Capacity(1);
    const int32_t versionBefore = tight->_version;
    m_Generator->GetCharacters(roomy);
    m_Generator->GetCharacters(tight);
    EXPECT_EQ(roomy->_items.Get(), roomyItems);
    EXPECT_EQ(roomy->Count(), 3);
    // "AB" needs three records, one being the end of the text, so a capacity of 1 grows to exactly
    // 3.
    EXPECT_EQ(tight->Capacity(), 3);
    EXPECT_EQ(tight->Count(), 3);
    // One fill advances the list's version by one, the number by which enumerators notice a
    // change.
    EXPECT_EQ(tight->_version, versionBefore + 1);
}

TEST_F(TextGeneratorEngineTest, ADisposedGeneratorAndBadListsRaise)
{
    ASSERT_TRUE(m_Generator->Populate(System::String::New("AB"), Settings()));
    // A list of another record never has the generator's records written into its items.
    auto integers = ScriptRuntime::New<ScriptList<int32_t>>();
    // With room for 64 items the list is not refused for lack of space, so the error must come
    // from its element type.
    integers->set_Capacity(64);
    const struct
    {
        const char* what;
        std::function<void()> body;
        std::string raised;
    } cases[] = {
        {"null vertices", [&] { m_Generator->GetVertices(nullptr); }, "System.ArgumentException: The vertices list cannot be null|"},
        {"null characters", [&] { m_Generator->GetCharacters(nullptr); }, "System.ArgumentException: The characters list cannot be null|"},
        {"null lines", [&] { m_Generator->GetLines(nullptr); }, "System.ArgumentException: The lines list cannot be null|"},
        {"a list of integers",
         [&] { s_GetVertices(m_Generator.Get(), integers.Get()); },
         "System.ArgumentException: The list does not hold records of this kind|"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(RaisedBy(entry.body), entry.raised) << entry.what;
    // The refused call must leave the list's count untouched as well.
    EXPECT_EQ(integers->Count(), 0);

    m_Generator->Dispose();
    // Only the parameter name at the end is compared for a disposed generator; the message before
    // it is left open.
    EXPECT_TRUE(RaisedBy([&] { m_Generator->Populate(System::String::New("C"), Settings()); }).ends_with("|_nuvro_self"));
    EXPECT_TRUE(RaisedBy([&] { m_Generator->characterCount(); }).ends_with("|_nuvro_self"));
    EXPECT_TRUE(RaisedBy([&] { m_Generator->rectExtents(); }).ends_with("|_nuvro_self"));
    EXPECT_TRUE(RaisedBy([&] { m_Generator->GetLines(m_Generator->m_Lines); }).ends_with("|_nuvro_self"));
}

TEST_F(TextGeneratorEngineTest, FontsAnswerForTheirEngineFont)
{
    // A font made by a script is an engine font without a name, not dynamic.
    Ref<Script::Font> made = ScriptRuntime::New<Script::Font>();
    auto* native = Scripting::GetNativeOrNull<TextRendering::Font>(made.Get());
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ(native->GetName(), "");
    EXPECT_FALSE(made->dynamic());
    EXPECT_EQ(made->material(), nullptr);

    EXPECT_EQ(m_ScriptFont->fontSize(), 10);
    EXPECT_FALSE(m_ScriptFont->dynamic());
    const struct
    {
        char16_t code;
        bool present;
    } characters[] = {{u'A', true}, {u'z', true}, {u'~', false}, {u' ', true}, {u'\t', false}};
    for (const auto& entry : characters)
        EXPECT_EQ(m_ScriptFont->HasCharacter(entry.code), entry.present) << int(entry.code);

    // The font's material answers through the wrapper the material already has.
    ::Material* material = NewObject<::Material>();
    Ref<Script::Material> materialWrapper = ScriptOf<Script::Material>(material);
    m_Font->m_DefaultMaterial = PPtr<Material>(material);
    EXPECT_EQ(m_ScriptFont->material().Get(), materialWrapper.Get());
    // The font lets go of the material, and the wrapper references are dropped, before the native
    // material is destroyed. Clearing m_Wrappers does not free m_ScriptFont, which the fixture
    // holds separately.
    m_Font->m_DefaultMaterial = PPtr<Material>();
    EXPECT_EQ(m_ScriptFont->material(), nullptr);
    materialWrapper = nullptr;
    m_Wrappers.clear();
    Object::DestroyPersistentAware(material);

    // Destroys the engine font while its script object lives on, the state in which a property
    // read must raise.
    Object::DestroyPersistentAware(native);
    EXPECT_TRUE(RaisedBy([&] { made->fontSize(); }).starts_with("System.NullReferenceException")) << "a font whose engine font is gone";
}

TEST_F(TextGeneratorEngineTest, ADynamicFontsRebuiltTextureRaisesTheScriptEvent)
{
    // The handler is added and the wrapper connected before OnLoaded, because loading is what
    // raises the event and the event hands over the font's wrapper.
    Script::Font::add_TextureRebuilt(&CountRebuiltFont);
    TextRendering::Font* dynamic = Make<TextRendering::Font>();
    dynamic->ResetToDefaults();
    dynamic->m_ConvertCase = TextRendering::kFontDynamic;
    dynamic->m_FontSize = 16;
    dynamic->GetFaceSource().fontData = ReadDejaVuSans();
    dynamic->GetFaceSource().names = {"DejaVu Sans"};
    dynamic->m_Texture = Make<Texture2D>();
    Ref<Script::Font> scriptFont = ScriptOf<Script::Font>(dynamic);
    dynamic->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(s_RebuiltFonts, 1);
    EXPECT_EQ(s_LastRebuiltFont, scriptFont.Get());
    // Every printable character is there for a dynamic font, none below the space.
    EXPECT_TRUE(scriptFont->HasCharacter(u'\u4e00'));
    // This is code 31, the last one below the space at 32.
    EXPECT_FALSE(scriptFont->HasCharacter(u'\x1f'));
}
} // namespace
