/*
 * Plays the engine's part behind the script text calls, so that TextGenerator can run against
 * predictable numbers. The constructor registers the calls, and their lambdas work on two maps
 * held by the object: font states keyed by object address, and generator states keyed by the
 * number handed out at creation. A populate call looks up the generator's state and, when the font
 * is usable, has Layout rewrite it. The list, count and extents calls then only read what that
 * layout left behind.
 */
#include "ScriptApi/TextRenderingModule/TestTextCalls.h"

#include <algorithm>
#include <cmath>

#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace NuvroEngine
{
namespace
{
using ScriptObject = ScriptRuntime::Object;

// The engine's fill of a script list: storage of exactly the count when it is short,
// then the count and the modification counter.
template<typename T>
void FillList(ScriptObject* listObject, const std::vector<T>& records, const char* nullMessage)
{
    if (listObject == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", nullMessage);
    // The cast is unchecked, so T has to be the element type of the list that the script passed.
    auto* list = static_cast<System::Collections::Generic::List<T>*>(listObject);
    const int32_t count = int32_t(records.size());
    // A list with enough room keeps its array, and slots past the new count keep their old
    // contents. A short one gets a new array with nothing copied over, because the loop writes
    // each slot: capacity 4 and 6 records give an array of 6.
    if (list->Capacity() < count)
        list->_items = ScriptRuntime::NewArray<T>(count);
    for (int32_t i = 0; i < count; ++i)
        (*list->_items.Get())[i] = records[size_t(i)];
    list->_size = count;
    // Script enumerators compare this counter, so one started before the fill notices that the
    // list changed.
    ++list->_version;
}

[[noreturn]] void RaiseNoSelf()
{
    ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("_nuvro_self").Get());
}
} // namespace

// Indexing the map inserts an empty state for a pointer it does not hold, so a lookup here does
// not raise, unlike the lookup the fake calls use.
TestTextCalls::GeneratorState& TestTextCalls::Of(const TextGenerator& generator)
{
    return m_Generators[generator.m_NativePtr];
}

Ref<Font> TestTextCalls::NewFont(const std::string& name, bool dynamic, int32_t size)
{
    Ref<Font> font = NewFakeEngineObject<Font>();
    // The map holds the bare address and does not keep the font alive; the caller's reference does
    // that.
    m_Fonts[font.Get()] = FontState{name, dynamic, size};
    return font;
}

// The lambdas capture this object's address, so it has to stay in place and alive for as long as
// the calls can be made.
TestTextCalls::TestTextCalls() : m_Fakes(std::make_unique<ScriptRuntime::FakeInternalCalls>())
{
    auto& fakes = *m_Fakes;
    fakes.Add<void(ScriptObject*, ScriptObject*)>("NuvroEngine.Font::Internal_CreateFont(NuvroEngine.Font,System.String)",
                                                  [this](ScriptObject* font, ScriptObject* name) {
                                                      // Populate treats a font without a native object as
                                                      // no font, so a font created by script needs this
                                                      // pointer before it can be laid out. Its dynamic
                                                      // flag and size stay at the FontState defaults, true
                                                      // and 16.
                                                      static_cast<Font*>(font)->m_CachedPtr = FakeNativeObject();
                                                      m_Fonts[font].name = name != nullptr ? static_cast<System::String*>(name)->ToUtf8() : "";
                                                  })
        .Static();
    fakes.Add<Ref<ScriptObject>(ScriptObject*)>("NuvroEngine.Object::GetName(NuvroEngine.Object)",
                                    [this](ScriptObject* object) -> Ref<ScriptObject> { return System::String::New(m_Fonts[object].name); });
    fakes.Add<bool(ScriptObject*)>("NuvroEngine.Font::get_dynamic()", [this](ScriptObject* font) { return m_Fonts[font].dynamic; });
    fakes.Add<int32_t(ScriptObject*)>("NuvroEngine.Font::get_fontSize()", [this](ScriptObject* font) { return m_Fonts[font].size; });
    fakes.Add<ScriptObject*(ScriptObject*)>("NuvroEngine.Font::get_material()");
    // A dynamic font rasterises every printable character on demand.
    fakes.Add<bool(ScriptObject*, int32_t)>("NuvroEngine.Font::HasCharacter(System.Int32)",
                                      [this](ScriptObject* font, int32_t character) { return m_Fonts[font].dynamic && character >= 32; });
    fakes.Add<void(ScriptObject*, System::String*)>("NuvroEngine.GUIText::set_text(System.String)");
    fakes.Add<void(ScriptObject*, ScriptObject*)>("NuvroEngine.TextMesh::set_text(System.String)");

    // Numbers start at 1, which leaves 0 free to mean a disposed generator.
    fakes.Add<intptr_t()>("NuvroEngine.TextGenerator::Internal_Create()", [this] {
        ++m_Created;
        const intptr_t generator = m_NextGenerator++;
        m_Generators[generator] = GeneratorState{};
        return generator;
    });
    fakes.Add<void(intptr_t)>("NuvroEngine.TextGenerator::Internal_Destroy(System.IntPtr)", [this](intptr_t generator) {
        ++m_Destroyed;
        m_Generators.erase(generator);
    });
    // Resolves the script object to its state and raises for a disposed one. The reference stays
    // good while other generators come and go, since a std::map does not move its entries.
    auto self = [this](ScriptObject* generator) -> GeneratorState& {
        const intptr_t native = static_cast<TextGenerator*>(generator)->m_NativePtr;
        if (native == 0)
            RaiseNoSelf();
        return m_Generators[native];
    };
    fakes.Add<bool(ScriptObject*, ScriptObject*, ScriptObject*, const ColorRGBAf*, int32_t, float, float, int32_t, bool, bool, int32_t, int32_t, int32_t, int32_t, bool,
                   int32_t, float, float, float, float, bool, bool, uint32_t*)>(
        "NuvroEngine.TextGenerator::Populate_Internal_Injected(System.String,NuvroEngine.Font,NuvroEngine.Color&,System.Int32,System.Single,"
        "System.Single,NuvroEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
        "NuvroEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)",
        [this, self](ScriptObject* generator, ScriptObject* textObject, ScriptObject* font, const ColorRGBAf*, int32_t, float scale, float, int32_t, bool, bool,
                     int32_t, int32_t, int32_t verticalOverflow, int32_t horizontalOverflow, bool computeBounds, int32_t, float extentsX, float extentsY, float,
                     float, bool, bool, uint32_t* result) {
            const System::String* text = static_cast<const System::String*>(textObject);
            // Looked up before the font is examined, so a disposed generator raises even when the
            // font is null as well.
            GeneratorState& state = self(generator);
            *result = 0;
            if (font == nullptr || static_cast<Font*>(font)->m_CachedPtr == nullptr)
            {
                *result = uint32_t(TextGenerationResult::NoFont);
                return false;
            }
            // Both failure paths return before Layout, so the records of the previous layout stay
            // readable, and lastText and the layout count do not move.
            if (m_FailLayouts)
            {
                *result = uint32_t(TextGenerationResult::NoFont);
                return false;
            }
            *result = m_ReportedBits;
            // A null text is laid out like an empty one, which still gives one line.
            Layout(state, text != nullptr ? std::u16string(text->View()) : std::u16string(), scale, verticalOverflow, horizontalOverflow, computeBounds,
                   extentsX, extentsY);
            state.lastText = text != nullptr ? text->ToUtf8() : "";
            return true;
        });
    // The state is looked up as an argument, ahead of the null check in FillList, so a disposed
    // generator raises for itself before a null list is reported.
    fakes.Add<void(ScriptObject*, ScriptObject*)>("NuvroEngine.TextGenerator::GetVerticesInternal(System.Object)", [self](ScriptObject* generator, ScriptObject* list) {
        FillList(list, self(generator).vertices, "The vertices list cannot be null");
    });
    fakes.Add<void(ScriptObject*, ScriptObject*)>("NuvroEngine.TextGenerator::GetCharactersInternal(System.Object)", [self](ScriptObject* generator, ScriptObject* list) {
        FillList(list, self(generator).characters, "The characters list cannot be null");
    });
    fakes.Add<void(ScriptObject*, ScriptObject*)>("NuvroEngine.TextGenerator::GetLinesInternal(System.Object)",
                                      [self](ScriptObject* generator, ScriptObject* list) { FillList(list, self(generator).lines, "The lines list cannot be null"); });
    // Counts records rather than visible characters: line breaks are included, and so is the end
    // of text record when it is switched on.
    fakes.Add<int32_t(ScriptObject*)>("NuvroEngine.TextGenerator::get_characterCount()",
                                [self](ScriptObject* generator) { return int32_t(self(generator).characters.size()); });
    fakes.Add<int32_t(ScriptObject*)>("NuvroEngine.TextGenerator::get_lineCount()", [self](ScriptObject* generator) { return int32_t(self(generator).lines.size()); });
    // Writes a script Rect through the engine's pointer type, which relies on both having the same
    // four floats in the same order.
    fakes.Add<void(ScriptObject*, Rectf*)>("NuvroEngine.TextGenerator::get_rectExtents_Injected(NuvroEngine.Rect&)",
                                           [self](ScriptObject* generator, Rectf* extents) { *reinterpret_cast<Rect*>(extents) = self(generator).extents; });
}

TestTextCalls::~TestTextCalls() = default;

// With extents 25 wide and wrapping on, two characters fit, so "abc" puts a at (0, 0), b at (10,
// 0) and c at (0, -20), on a second line whose first index is 2.
void TestTextCalls::Layout(GeneratorState& state, const std::u16string& text, float scale, int32_t verticalOverflow, int32_t horizontalOverflow,
                           bool computeBounds, float extentsX, float extentsY)
{
    ++state.layouts;
    state.vertices.clear();
    state.characters.clear();
    state.lines.clear();
    const bool wraps = horizontalOverflow == 0;
    // At least one character per line: at width 4 the division gives 0, which would match column 0
    // before the first character and leave an empty line above it.
    const int32_t perLine = std::max(1, int32_t(std::floor(extentsX / kCharacterWidth)));
    int32_t column = 0;
    int32_t longest = 0;
    state.lines.push_back(UILineInfo{0, kLineHeight, 0.0f, 0.0f});
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A line break that falls just past a full line stays on that line. With two per line,
        // "ab\nc" gives two lines; breaking before the '\n' too would put an empty one between
        // them.
        if (wraps && column == perLine && text[i] != u'\n')
        {
            // The size is read before the new line is added, so the second line gets top -20 and
            // the third -40; y grows upwards.
            state.lines.push_back(UILineInfo{int32_t(i), kLineHeight, -float(kLineHeight) * float(state.lines.size()), 0.0f});
            column = 0;
        }
        const float x = float(column) * kCharacterWidth;
        const float top = state.lines.back().top;
        state.characters.push_back(UICharInfo{Vector2{x, top}, kCharacterWidth});
        // Corners run clockwise from the top left: (x, top), (x + 10, top), (x + 10, top - 20),
        // (x, top - 20). A '\n' gets a quad as well, which keeps vertices at four per character
        // record.
        for (int corner = 0; corner < 4; ++corner)
        {
            UIVertex vertex = UIVertex::defaultVertex();
            vertex.position = Vector3{x + (corner == 1 || corner == 2 ? kCharacterWidth : 0.0f), top - (corner >= 2 ? float(kLineHeight) : 0.0f), 0.0f};
            state.vertices.push_back(vertex);
        }
        if (text[i] == u'\n')
        {
            // The next line starts after the break, so for a text ending in '\n' its first index
            // equals the text length.
            state.lines.push_back(UILineInfo{int32_t(i + 1), kLineHeight, -float(kLineHeight) * float(state.lines.size()), 0.0f});
            column = 0;
            continue;
        }
        ++column;
        longest = std::max(longest, column);
    }
    if (m_EndOfTextRecord)
    {
        const float x = float(column) * kCharacterWidth;
        const float top = state.lines.back().top;
        state.characters.push_back(UICharInfo{Vector2{x, top}, 0.0f});
        for (int corner = 0; corner < 4; ++corner)
        {
            UIVertex vertex = UIVertex::defaultVertex();
            vertex.position = Vector3{x, top, 0.0f};
            state.vertices.push_back(vertex);
        }
    }
    state.extents.x = 0.0f;
    state.extents.y = 0.0f;
    // Each axis is decided on its own, and a measured size is not scaled. "abc\nabcde" overflowing
    // both ways with bounds on gives 50 by 40, while extents of 100 at scale 2 give 200.
    state.extents.width = computeBounds && horizontalOverflow == 1 ? float(longest) * kCharacterWidth : extentsX * scale;
    state.extents.height = computeBounds && verticalOverflow == 1 ? float(state.lines.size() * kLineHeight) : extentsY * scale;
}
} // namespace NuvroEngine
