// The text generator's script side against the engine stand-in: the layout cache and
// what takes part in it, the settings a font that is not dynamic cannot honour, the
// lists refilled only when read, measuring, failures and disposal.

#include "ScriptApi/TextRenderingModule/TextGenerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/TextRenderingModule/TestTextCalls.h"

namespace
{
using namespace NuvroEngine;
using ScriptRuntime::Ref;

constexpr const char* kPopulate =
    "NuvroEngine.TextGenerator::Populate_Internal_Injected(System.String,NuvroEngine.Font,NuvroEngine.Color&,System.Int32,System.Single,"
    "System.Single,NuvroEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
    "NuvroEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)";
// The fakes look calls up by this full signature, so it must match the name the script class binds
// to, character for character.
constexpr const char* kGetVertices = "NuvroEngine.TextGenerator::GetVerticesInternal(System.Object)";

// A null pointer becomes a null string reference, which is distinct from an empty string.
Ref<System::String> Text(const char* text)
{
    return text != nullptr ? System::String::New(text) : Ref<System::String>();
}

class TextGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Text generator tests");
        m_Calls = std::make_unique<TestTextCalls>();
        AddFakeLogCall(m_Calls->Fakes(), &m_Log);
        m_Font = m_Calls->NewFont("Sans", true);
        m_Generator = ScriptRuntime::New<TextGenerator>();
    }
    void TearDown() override
    {
        m_Generator = nullptr;
        m_Font = nullptr;
        m_Calls.reset();
        ScriptRuntime::Shutdown();
    }

    // Unset fields are zero, which means the font's own size, normal style, no best fit and text
    // bounded by the extents.
    TextGenerationSettings Settings() const
    {
        TextGenerationSettings settings{};
        settings.font = m_Font;
        settings.color = Color{1.0f, 1.0f, 1.0f, 1.0f};
        settings.lineSpacing = 1.0f;
        settings.scaleFactor = 1.0f;
        settings.extents = Vector2{200.0f, 100.0f};
        settings.pivot = Vector2{0.5f, 0.5f};
        return settings;
    }
    // Counts the layouts of the fixture's own generator, whereas PopulateCalls counts the calls
    // recorded for all generators since the last ClearCalls.
    int Layouts() { return m_Calls->Of(*m_Generator).layouts; }
    size_t PopulateCalls() const { return m_Calls->Fakes().CountOf(kPopulate); }

    // What the body raised, "class: message|parameter", or "" when it returned.
    static std::string RaisedBy(const std::function<void()>& body)
    {
        try
        {
            body();
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            auto* thrown = static_cast<System::Exception*>(exception.GetException());
            std::string text = ScriptRuntime::GetObjectClass(thrown)->FullName() + ": " + (thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : "");
            // An argument error gets the bar even without a parameter name, so the expected text
            // for a refused null list ends in "|".
            if (ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(thrown), ScriptRuntime::ClassOf<System::ArgumentException>()))
            {
                auto* argument = static_cast<System::ArgumentException*>(thrown);
                text += "|" + (System::String::Utf8Of(argument->m_ParamName));
            }
            return text;
        }
        return "";
    }

    std::unique_ptr<TestTextCalls> m_Calls;
    // Each entry is the log type as a number, a colon and the message; the tests expect 2 for
    // warnings and 0 for errors. The log fake writes through a pointer to this vector.
    std::vector<std::string> m_Log;
    Ref<Font> m_Font;
    Ref<TextGenerator> m_Generator;
};
} // namespace

TEST_F(TextGeneratorTest, ANewGeneratorOwnsOneEngineGeneratorAndListsSizedForItsCapacity)
{
    struct Case
    {
        int32_t capacity;  // -1: the parameterless constructor
        int32_t vertices, characters, lines;
    };
    // Vertex room is four times the capacity plus one, and character room is the capacity plus
    // one: 10 gives 44 and 11, while the default of 50 gives 204 and 51. Line room stays at 20
    // whatever the capacity.
    for (const Case& c : {Case{-1, 204, 51, 20}, Case{0, 4, 1, 20}, Case{10, 44, 11, 20}})
    {
        Ref<TextGenerator> generator = c.capacity < 0 ? ScriptRuntime::New<TextGenerator>() : ScriptRuntime::New<TextGenerator>(c.capacity);
        EXPECT_NE(0, generator->m_NativePtr);
        EXPECT_EQ(c.vertices, generator->m_Vertices->Capacity()) << c.capacity;
        EXPECT_EQ(c.characters, generator->m_Characters->Capacity()) << c.capacity;
        EXPECT_EQ(c.lines, generator->m_Lines->Capacity()) << c.capacity;
        EXPECT_FALSE(generator->m_Generated);
        EXPECT_EQ(0, generator->characterCount());
        // The visible count is the character count minus one, so it is -1 before the first layout
        // and not clamped to 0.
        EXPECT_EQ(-1, generator->characterCountVisible());
        EXPECT_EQ(0, generator->lineCount());
    }
    // Three generators from the loop and the one made in SetUp.
    EXPECT_EQ(4, m_Calls->CreatedGenerators());
}

TEST_F(TextGeneratorTest, AnEqualRequestIsAnsweredFromTheCache)
{
    struct Case
    {
        const char* change;
        std::function<void(TextGenerationSettings&)> apply;
        bool laysOutAgain;
    };
    // The two rounding cases really do differ in their bits: 1 - 1e-7 is stored two float steps
    // below 1, and 200.00001 one step above 200. A bitwise comparison would therefore lay out
    // again, while the approximate one does not. The font case uses another dynamic font, so
    // object identity is what differs.
    const std::vector<Case> cases = {
        {"nothing", [](TextGenerationSettings&) {}, false},
        {"includeOutOfBounds", [](TextGenerationSettings& s) { s.includeOutOfBounds = true; }, false},
        {"colour within rounding", [](TextGenerationSettings& s) { s.color.g = 1.0f - 1e-7f; }, false},
        {"extents within rounding", [](TextGenerationSettings& s) { s.extents.x = 200.00001f; }, false},
        {"colour", [](TextGenerationSettings& s) { s.color.a = 0.5f; }, true},
        {"fontSize", [](TextGenerationSettings& s) { s.fontSize = 12; }, true},
        {"scaleFactor", [](TextGenerationSettings& s) { s.scaleFactor = 2.0f; }, true},
        {"bestFitMinSize", [](TextGenerationSettings& s) { s.bestFitMinSize = 4; }, true},
        {"bestFitMaxSize", [](TextGenerationSettings& s) { s.bestFitMaxSize = 40; }, true},
        {"lineSpacing", [](TextGenerationSettings& s) { s.lineSpacing = 1.5f; }, true},
        {"fontStyle", [](TextGenerationSettings& s) { s.fontStyle = FontStyle::Bold; }, true},
        {"richText", [](TextGenerationSettings& s) { s.richText = true; }, true},
        {"anchor", [](TextGenerationSettings& s) { s.anchor = TextAnchor::LowerRight; }, true},
        {"alignToGeometry", [](TextGenerationSettings& s) { s.alignToGeometry = true; }, true},
        {"bestFit", [](TextGenerationSettings& s) { s.bestFit = true; }, true},
        {"computeBounds", [](TextGenerationSettings& s) { s.computeBounds = true; }, true},
        {"horizontalOverflowMode", [](TextGenerationSettings& s) { s.horizontalOverflowMode = 1; }, true},
        {"verticalOverflowMode", [](TextGenerationSettings& s) { s.verticalOverflowMode = 1; }, true},
        {"pivot", [](TextGenerationSettings& s) { s.pivot.y = 0.0f; }, true},
        {"font", [this](TextGenerationSettings& s) { s.font = m_Calls->NewFont("Serif", true); }, true},
    };
    for (const Case& c : cases)
    {
        Ref<TextGenerator> generator = ScriptRuntime::New<TextGenerator>();
        EXPECT_TRUE(generator->Populate(Text("Hello"), Settings()));
        TextGenerationSettings changed = Settings();
        c.apply(changed);
        EXPECT_TRUE(generator->Populate(Text("Hello"), changed));
        EXPECT_EQ(c.laysOutAgain ? 2 : 1, m_Calls->Of(*generator).layouts) << c.change;
    }
}

TEST_F(TextGeneratorTest, OtherTextOrAnInvalidatedGeneratorLaysOutAgain)
{
    m_Generator->Populate(Text("Hello"), Settings());
    m_Generator->Populate(Text("Hello"), Settings());
    EXPECT_EQ(1, Layouts());
    m_Generator->Populate(Text("Hello!"), Settings());
    EXPECT_EQ(2, Layouts());
    // Null text is a request like any other: the first call differs from "Hello!" and lays out,
    // the second equals it and is answered from the cache, which takes the count from 2 to 3.
    m_Generator->Populate(nullptr, Settings());
    m_Generator->Populate(nullptr, Settings());
    EXPECT_EQ(3, Layouts());
    m_Generator->Invalidate();
    m_Generator->Populate(nullptr, Settings());
    EXPECT_EQ(4, Layouts());
}

TEST_F(TextGeneratorTest, FontsCompareAsEngineObjects)
{
    Ref<Font> destroyed = m_Calls->NewFont("Gone", true);
    // The script object stays referenced here while its engine side is gone, and such a font must
    // compare equal to null.
    DestroyFakeEngineObject(destroyed.Get());
    TextGenerationSettings withDestroyed = Settings();
    withDestroyed.font = destroyed;
    TextGenerationSettings withNull = Settings();
    withNull.font = nullptr;
    EXPECT_TRUE(withDestroyed.Equals(withNull));
    EXPECT_FALSE(withNull.Equals(Settings()));
    EXPECT_TRUE(Settings().Equals(Settings()));
}

// Neighbouring parameters of the same type get different values where a swap could go unnoticed:
// scale 2 before line spacing 1.25, vertical overflow 1 before horizontal 0, and out-of-bounds
// true before geometry alignment false.
TEST_F(TextGeneratorTest, TheEngineGetsTheSettingsInItsParameterOrder)
{
    TextGenerationSettings settings = Settings();
    settings.fontSize = 14;
    settings.scaleFactor = 2.0f;
    settings.lineSpacing = 1.25f;
    settings.fontStyle = FontStyle::Italic;
    settings.richText = true;
    settings.bestFit = true;
    settings.bestFitMinSize = 6;
    settings.bestFitMaxSize = 30;
    settings.verticalOverflowMode = 1;
    settings.horizontalOverflowMode = 0;
    settings.computeBounds = true;
    settings.anchor = TextAnchor::MiddleCenter;
    settings.extents = Vector2{120.0f, 40.0f};
    settings.pivot = Vector2{0.25f, 0.75f};
    settings.includeOutOfBounds = true;
    settings.alignToGeometry = false;
    m_Generator->Populate(Text("Hi"), settings);
    const auto calls = m_Calls->Fakes().CallsOf(kPopulate);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(m_Generator.Get(), calls[0].receiver);
    // Values passed by reference, the colour and the result, are recorded as "&", and enums as
    // their numbers, so Italic is 2 and MiddleCenter is 4. The extents and the pivot arrive as two
    // floats each.
    EXPECT_EQ((std::vector<std::string>{"\"Hi\"", "NuvroEngine.Font", "&", "14", "2", "1.25", "2", "true", "true", "6", "30", "1", "0", "true", "4", "120", "40",
                                        "0.25", "0.75", "true", "false", "&"}),
              calls[0].arguments);
}

// Asks a font that is not dynamic for a size, a style and best fit together. Size and style share
// one warning and best fit has its own, so one layout logs two lines.
TEST_F(TextGeneratorTest, AFontThatIsNotDynamicGetsNoSizeStyleOrBestFitAndWarnsOncePerLayout)
{
    Ref<Font> bitmap = m_Calls->NewFont("Pixel", false);
    TextGenerationSettings settings = Settings();
    settings.font = bitmap;
    settings.fontSize = 20;
    settings.fontStyle = FontStyle::Bold;
    settings.bestFit = true;
    EXPECT_TRUE(m_Generator->Populate(Text("abc"), settings));
    const auto calls = m_Calls->Fakes().CallsOf(kPopulate);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("0", calls[0].arguments[3]);      // size
    EXPECT_EQ("0", calls[0].arguments[6]);      // style
    EXPECT_EQ("false", calls[0].arguments[8]);  // best fit
    EXPECT_EQ((std::vector<std::string>{"2: Font size and style overrides are only supported for dynamic fonts. Font 'Pixel' is not dynamic.",
                                        "2: Best fit is only supported for dynamic fonts. Font 'Pixel' is not dynamic."}),
              m_Log);
    // The stored settings are the ones the caller passed, not the reduced copy sent to the engine.
    // With the reduced copy as key, size 20 would never equal the stored 0, and each repeat would
    // lay out and warn again.
    EXPECT_EQ(20, m_Generator->m_LastSettings.fontSize);
    EXPECT_EQ(FontStyle::Bold, m_Generator->m_LastSettings.fontStyle);
    EXPECT_TRUE(m_Generator->m_LastSettings.bestFit);

    // The caller's own settings are the cache key: the same request is a hit, silently.
    EXPECT_TRUE(m_Generator->Populate(Text("abc"), settings));
    EXPECT_EQ(1u, PopulateCalls());
    EXPECT_EQ(2u, m_Log.size());

    // Nothing to turn off: no warning.
    settings.fontSize = 0;
    settings.fontStyle = FontStyle::Normal;
    settings.bestFit = false;
    // The engine would receive the same size, style and best fit as before, but the request
    // differs from the stored one, so it is not a cache hit. The log staying at two lines shows
    // that a plain request passes without a warning.
    EXPECT_TRUE(m_Generator->Populate(Text("abc"), settings));
    EXPECT_EQ(2u, m_Log.size());
}

TEST_F(TextGeneratorTest, WithoutAFontTheEngineIsNotAskedAndTheFailureIsCached)
{
    Ref<Font> destroyed = m_Calls->NewFont("Gone", false);
    DestroyFakeEngineObject(destroyed.Get());
    // Covers both ways of having no font: a null reference and a script object whose engine font
    // is destroyed.
    for (const Ref<Font>& font : {Ref<Font>(), destroyed})
    {
        Ref<TextGenerator> generator = ScriptRuntime::New<TextGenerator>();
        TextGenerationSettings settings = Settings();
        settings.font = font;
        // A size that a font that is not dynamic could not honour; the empty log at the end shows
        // that no warning is given when there is no font at all.
        settings.fontSize = 20;
        m_Calls->Fakes().ClearCalls();
        EXPECT_EQ(TextGenerationResult::NoFont, generator->PopulateIfChanged(Text("abc"), settings));
        EXPECT_FALSE(generator->Populate(Text("abc"), settings));
        // Answered from the cached NoFont result. That result logs no error, and a null context is
        // accepted.
        EXPECT_FALSE(generator->PopulateAndLogErrors(Text("abc"), settings, nullptr));
        EXPECT_EQ(0u, PopulateCalls());
        // A failed layout counts as generated too, which is what lets the repeated calls return
        // the stored result.
        EXPECT_TRUE(generator->m_Generated);
        EXPECT_EQ(TextGenerationResult::NoFont, generator->m_LastResult);
    }
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(TextGeneratorTest, AFailedLayoutServesNoRecordsOfTheOneBefore)
{
    ASSERT_TRUE(m_Generator->Populate(Text("abc\nde"), Settings()));
    EXPECT_EQ(6, m_Generator->characterCount());
    EXPECT_EQ(2, m_Generator->lineCount());
    EXPECT_EQ(24, m_Generator->verts()->Count());

    TextGenerationSettings noFont = Settings();
    noFont.font = nullptr;
    EXPECT_FALSE(m_Generator->Populate(Text("xyz"), noFont));
    EXPECT_EQ(0, m_Generator->characterCount());
    EXPECT_EQ(-1, m_Generator->characterCountVisible());
    EXPECT_EQ(0, m_Generator->lineCount());
    EXPECT_EQ(0, m_Generator->verts()->Count());
    EXPECT_EQ(0, m_Generator->characters()->Count());
    EXPECT_EQ(0, m_Generator->lines()->Count());

    // A failure of the engine itself, too; the next good layout serves its own records.
    ASSERT_TRUE(m_Generator->Populate(Text("ab"), Settings()));
    EXPECT_EQ(2, m_Generator->characters()->Count());
    m_Calls->m_FailLayouts = true;
    EXPECT_FALSE(m_Generator->Populate(Text("abcd"), Settings()));
    EXPECT_EQ(0, m_Generator->characterCount());
    EXPECT_EQ(0, m_Generator->characters()->Count());
    m_Calls->m_FailLayouts = false;
    // The failure for "abcd" is cached under the same text and settings, so without this call the
    // next request would return it again and never reach the engine.
    m_Generator->Invalidate();
    ASSERT_TRUE(m_Generator->Populate(Text("abcd"), Settings()));
    EXPECT_EQ(4, m_Generator->characterCount());
    EXPECT_EQ(4, m_Generator->characters()->Count());
}

TEST_F(TextGeneratorTest, IgnoredOverridesTheEngineReportsAreLoggedWithTheContext)
{
    struct Case
    {
        uint32_t bits;
        bool populated;
        size_t errors;
    };
    Ref<GameObject> context = NewFakeEngineObject<GameObject>();
    m_Calls->Fakes().Add<Ref<ScriptRuntime::Object>(ScriptRuntime::Object*)>("NuvroEngine.Object::ToString(NuvroEngine.Object)", [](ScriptRuntime::Object*) {
        return Ref<ScriptRuntime::Object>(System::String::New("Sans"));
    });
    // Bit 1 is an ignored size and bit 2 an ignored style, so 3 logs two errors. Any set bit also
    // makes the call return false.
    for (const Case& c : {Case{0, true, 0}, Case{1, false, 1}, Case{2, false, 1}, Case{3, false, 2}})
    {
        m_Log.clear();
        m_Calls->m_ReportedBits = c.bits;
        // Text and settings are the same for each case, so a cached result would hide the newly
        // reported bits.
        m_Generator->Invalidate();
        EXPECT_EQ(c.populated, m_Generator->PopulateAndLogErrors(Text("abc"), Settings(), context)) << c.bits;
        EXPECT_EQ(c.errors, m_Log.size()) << c.bits;
        // The first 29 characters are the log type and the part both messages share; the wording
        // after it is left open.
        for (const std::string& line : m_Log)
            EXPECT_EQ("0: Font 'Sans' is not dynamic", line.substr(0, 29)) << c.bits;
    }
}

TEST_F(TextGeneratorTest, ListsAreRefilledOnlyWhenReadAfterALayout)
{
    // Capacity 2 gives vertex room for (2 + 1) * 4 = 12, too little for the 20 vertices of five
    // characters, so the first read has to grow the list.
    Ref<TextGenerator> generator = ScriptRuntime::New<TextGenerator>(2);
    Ref<TextGenerator::List<UIVertex>> vertices = generator->m_Vertices;
    generator->Populate(Text("abcde"), Settings());
    // Populating alone copies nothing; the first verts() call fetches the vertices and the second
    // finds them current.
    EXPECT_EQ(0u, m_Calls->Fakes().CountOf(kGetVertices));
    EXPECT_EQ(vertices.Get(), generator->verts().Get());
    EXPECT_EQ(vertices.Get(), generator->verts().Get());
    EXPECT_EQ(1u, m_Calls->Fakes().CountOf(kGetVertices));
    EXPECT_EQ(20, vertices->Count());
    EXPECT_EQ(20, vertices->Capacity());  // grown from 12 to exactly the count
    EXPECT_EQ(5, generator->characters()->Count());
    EXPECT_EQ(1, generator->lines()->Count());
    // Vertices 4 to 7 belong to the second character, so index 5 is a corner on its right edge,
    // two character widths from the start.
    const UIVertex& corner = (*vertices)[5];
    EXPECT_EQ(TestTextCalls::kCharacterWidth * 2.0f, corner.position.x);
    EXPECT_EQ(-1.0f, corner.normal.z);
    EXPECT_EQ(255, corner.color.a);

    // A cache hit keeps the lists as they are; a smaller layout keeps the larger storage.
    generator->Populate(Text("abcde"), Settings());
    generator->verts();
    EXPECT_EQ(1u, m_Calls->Fakes().CountOf(kGetVertices));
    // A new layout makes the lists stale again, so the next read fetches once more; one character
    // needs 4 vertices and the room for 20 stays.
    generator->Populate(Text("a"), Settings());
    EXPECT_EQ(4, generator->verts()->Count());
    EXPECT_EQ(20, vertices->Capacity());
    EXPECT_EQ(2u, m_Calls->Fakes().CountOf(kGetVertices));
}

TEST_F(TextGeneratorTest, PreferredWidthIgnoresWrappingAndPreferredHeightKeepsIt)
{
    TextGenerationSettings narrow = Settings();
    narrow.extents = Vector2{30.0f, 10.0f};
    // Ten characters of width 10 fit on one line once the horizontal limit of 30 is lifted, which
    // gives 100.
    EXPECT_EQ(100.0f, m_Generator->GetPreferredWidth(Text("abcdefghij"), narrow));
    EXPECT_EQ(1, m_Generator->lineCount());
    // Here the width of 30 still applies: three characters fit on a line, so ten need four lines
    // (3 + 3 + 3 + 1). The height goes beyond the extents' 10 because the vertical limit is
    // lifted.
    EXPECT_EQ(float(4 * TestTextCalls::kLineHeight), m_Generator->GetPreferredHeight(Text("abcdefghij"), narrow));
    EXPECT_EQ(4, m_Generator->lineCount());
    // The measurement's settings became the cache key; the caller's own are not.
    EXPECT_EQ(1, m_Generator->m_LastSettings.verticalOverflowMode);
    EXPECT_TRUE(m_Generator->m_LastSettings.computeBounds);
    EXPECT_EQ(0, narrow.verticalOverflowMode);
}

TEST_F(TextGeneratorTest, DisposingReleasesTheEngineGeneratorOnce)
{
    m_Generator->Dispose();
    // The second call finds the pointer already cleared, so the engine is not asked to release the
    // generator twice.
    m_Generator->Dispose();
    EXPECT_EQ(0, m_Generator->m_NativePtr);
    EXPECT_EQ(1, m_Calls->DestroyedGenerators());
    for (const auto& body : std::vector<std::function<void()>>{[this] { m_Generator->characterCount(); }, [this] { m_Generator->lineCount(); },
                                                                [this] { m_Generator->rectExtents(); }, [this] { m_Generator->verts(); },
                                                                [this] { m_Generator->Populate(Text("a"), Settings()); }})
    {
        // The exception class at the start and the parameter name at the end are fixed; the
        // message between them is left open.
        const std::string raised = RaisedBy(body);
        EXPECT_EQ(0u, raised.find("System.ArgumentNullException: ")) << raised;
        EXPECT_TRUE(raised.ends_with("|_nuvro_self")) << raised;
    }
    // Dropping the last reference runs the finaliser, which must not release a disposed generator
    // again.
    m_Generator = nullptr;
    EXPECT_EQ(1, m_Calls->DestroyedGenerators());

    // An undisposed generator is released by its finaliser.
    Ref<TextGenerator> other = ScriptRuntime::New<TextGenerator>();
    other = nullptr;
    EXPECT_EQ(2, m_Calls->DestroyedGenerators());
}

// The null list passes through the script method and is refused by the call below it. The
// parameter name is empty, hence nothing after the bar.
TEST_F(TextGeneratorTest, ANullListIsRefusedByTheEngine)
{
    m_Generator->Populate(Text("a"), Settings());
    EXPECT_EQ("System.ArgumentException: The vertices list cannot be null|", RaisedBy([this] { m_Generator->GetVertices(nullptr); }));
    EXPECT_EQ("System.ArgumentException: The characters list cannot be null|", RaisedBy([this] { m_Generator->GetCharacters(nullptr); }));
    EXPECT_EQ("System.ArgumentException: The lines list cannot be null|", RaisedBy([this] { m_Generator->GetLines(nullptr); }));
}

TEST_F(TextGeneratorTest, TheDefaultVertexFacesTheCamera)
{
    // The vertex is opaque white at the origin. Its normal points along negative z, towards a
    // camera that looks along positive z, and the tangent runs along x with -1 in w.
    const UIVertex vertex = UIVertex::defaultVertex();
    EXPECT_EQ(0.0f, vertex.position.x);
    EXPECT_EQ(-1.0f, vertex.normal.z);
    EXPECT_EQ(1.0f, vertex.tangent.x);
    EXPECT_EQ(-1.0f, vertex.tangent.w);
    EXPECT_EQ(255, vertex.color.r);
    EXPECT_EQ(255, vertex.color.a);
    EXPECT_EQ(0.0f, vertex.uv3.y);
}
