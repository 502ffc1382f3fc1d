#pragma once
// Test support: the engine's side of the font, text component and text generator calls,
// as fakes of the call table. Fonts are fake engine objects with a name, a dynamic flag
// and a size. The generator lays text out on a grid: each character is 10 units wide
// and gets a quad (and, when asked, the text's end one more), lines are 20 high and break at '\n' and, when the text wraps, after
// as many characters as fit the extents' width. It keeps its records until the next
// successful layout, as the engine does, and reports in the rect extents the measured
// size on each axis that overflows with bounds asked for, else the extents times the scale.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/TextRenderingModule/TextGenerator.h"

namespace NuvroEngine
{
class TestTextCalls
{
public:
    struct FontState
    {
        std::string name;
        bool dynamic = true;
        int32_t size = 16;
    };
    struct GeneratorState
    {
        std::vector<UIVertex> vertices;
        std::vector<UICharInfo> characters;
        std::vector<UILineInfo> lines;
        Rect extents{};
        // Layouts the engine made, and the text of the last.
        int layouts = 0;
        std::string lastText;
    };

    static constexpr float kCharacterWidth = 10.0f;
    static constexpr int32_t kLineHeight = 20;

    // Registers the calls (after the runtime has started); the table belongs to this object.
    TestTextCalls();
    ~TestTextCalls();

    Ref<Font> NewFont(const std::string& name, bool dynamic, int32_t size = 16);
    FontState& Of(const Font* font) { return m_Fonts[font]; }
    // The generator behind a script generator's native pointer.
    GeneratorState& Of(const TextGenerator& generator);
    int CreatedGenerators() const { return m_Created; }
    int DestroyedGenerators() const { return m_Destroyed; }
    // Bits the next layouts report beside success (as the engine does when it ignored an
    // override); with m_FailLayouts the engine finds no font behind a live handle.
    uint32_t m_ReportedBits = 0;
    bool m_FailLayouts = false;
    // Layouts end with the engine's record past the last character: a cursor at the end of
    // the text, 0 wide, with an empty quad.
    bool m_EndOfTextRecord = false;

    ScriptRuntime::FakeInternalCalls& Fakes() { return *m_Fakes; }

private:
    void Layout(GeneratorState& state, const std::u16string& text, float scale, int32_t verticalOverflow, int32_t horizontalOverflow, bool computeBounds,
                float extentsX, float extentsY);

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::map<const ScriptRuntime::Object*, FontState> m_Fonts;
    std::map<intptr_t, GeneratorState> m_Generators;
    intptr_t m_NextGenerator = 1;
    int m_Created = 0;
    int m_Destroyed = 0;
};
} // namespace NuvroEngine
