/*
 * Turns a laid-out text into lines that can be compared as strings, and holds sample texts with
 * the lines expected for them. GoldenLayout configures a component, runs the regeneration passed
 * in by the caller and hands the resulting text info to DumpLayout. The texts and the expected
 * dumps are two parallel arrays matched by position alone, so they must be changed together. Any
 * change to a format string here changes what every expected line has to look like.
 */
#pragma once
// Test support: a laid-out text written as lines of text to compare against expectations
// kept with the tests. One line per character record (character, line, visibility, the
// quad's corners, the baseline and the advance) and one per quad of the first mesh buffer
// of every mesh buffer the text uses (its four positions, uv0 of the first and third vertex
// and the first vertex's colour), with the totals first. Numbers are printed with two decimals, in the text's own space.

#include <cstdio>
#include <string>
#include <vector>

#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"

namespace RichText
{
// Reads the counts from the info and not from the array lengths, so entries beyond the counts are
// left out. The arrays must be there for whatever the counts cover.
inline std::vector<std::string> DumpLayout(const RichTextInfo& info)
{
    std::vector<std::string> lines;
    // One buffer serves every line, as emplace_back copies it into a string. snprintf cuts a
    // longer line at 255 characters and still terminates it.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "characters %d lines %d words %d", info.characterCount, info.lineCount, info.wordCount);
    lines.emplace_back(buffer);
    // Characters without a quad get a line too: the wrapped text has 13 records but 10 quads, as
    // its three spaces are blank.
    for (int32_t i = 0; i < info.characterCount; ++i)
    {
        const RichCharacterInfo& r = (*info.characterInfo)[i];
        // Widened to an unsigned 32-bit value to suit the hexadecimal format below.
        const uint32_t code = r.character;
        // Printable ASCII is shown as itself and anything else as a dot, followed by at least four
        // hex digits: 'a' gives "a0061", a space gives " 0020" and the sprite's private-use code
        // gives ".E001". This keeps the dump plain ASCII whatever the text contains.
        std::snprintf(buffer, sizeof buffer, "%c%04X L%d %s (%.2f %.2f)-(%.2f %.2f) base %.2f adv %.2f", code >= 0x20 && code < 0x7F ? char(code) : '.', code,
                      r.lineNumber, r.isVisible ? "shown" : "blank", r.bottomLeft.x, r.bottomLeft.y, r.topRight.x, r.topRight.y, r.baseLine, r.xAdvance);
        lines.emplace_back(buffer);
    }
    // Bounded by both the materials in use and the array's length, so neither spare mesh entries
    // nor a count larger than the array is read.
    for (int32_t k = 0; k < info.materialCount && k < info.meshInfo->Length(); ++k)
    {
        const RichMeshInfo& mesh = (*info.meshInfo)[k];
        // The first buffer's quads carry no buffer number.
        const std::string prefix = k == 0 ? std::string() : "mesh " + std::to_string(k) + " ";
        // Steps over whole quads only: with 10 vertices it prints those starting at 0 and 4 and
        // leaves out the last two. The count sets the end because the vertex arrays may be longer
        // than what is used.
        for (int32_t v = 0; v + 3 < mesh.vertexCount; v += 4)
        {
            const NuvroEngine::Vector3* p = &(*mesh.vertices)[v];
            // Vertices 0 and 2 are opposite corners, since a quad runs bottom left, top left, top
            // right, bottom right. The two together give the whole uv rectangle of an upright
            // quad.
            const NuvroEngine::Vector2 uvStart = (*mesh.uv0)[v], uvEnd = (*mesh.uv0)[v + 2];
            const NuvroEngine::Color32 c = (*mesh.colors)[v];
            // The uv gets three decimals, one more than the positions, because its steps are
            // small: 0.016 and 0.031 would shrink to 0.02 and 0.03. Quad numbers start again at 0
            // in each mesh, so the prefix is what tells the sprite's quad from the first letter's.
            std::snprintf(buffer, sizeof buffer, "%squad %d (%.2f %.2f) (%.2f %.2f) (%.2f %.2f) (%.2f %.2f) uv (%.3f %.3f)-(%.3f %.3f) rgba %d %d %d %d", prefix.c_str(),
                          v / 4, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, uvStart.x, uvStart.y, uvEnd.x, uvEnd.y, c.r, c.g, c.b, c.a);
            lines.emplace_back(buffer);
        }
    }
    return lines;
}
} // namespace RichText

namespace RichText
{
// Three texts laid out the same way by both components over a monospaced font of 'a', 'b',
// ' ' and '_' (advance 10, ascent 8, descent -2) at size 10 in a 100 by 50 rectangle around
// the origin: a wrapped text, an auto-sized one and one with tags, an underline and a sprite
// of the three-sprite asset (drawn by a sub-mesh of its own).
struct GoldenLayoutText
{
    // A label for the case; the layout does not use it.
    const char* name;
    // The source text with its tags. Tags make no character records: the tagged text dumps as 8
    // characters, the sprite counting as one.
    const char* text;
    bool wrap;
    // Also picks the starting size in GoldenLayout: 40 when true, 10 when false.
    bool autoSize;
};
// Each text works one feature against the width of 100. In the first, "ab ab abab" takes exactly
// 10 advances of 10, the next space hangs from 50 to 60 past the edge, and "ba" goes to the second
// line. In the second, 12 letters would need 120 at size 10, so the size drops to 8.3, where 12
// times 8.3 is 99.6. In the third, the size 20 letter has an ascent of 16, which lowers the whole
// line's baseline from 17 to 9. A new entry needs its dump at the same position.
inline const GoldenLayoutText kGoldenLayoutTexts[] = {
    {"wrapped", "ab ab abab ba", true, false},
    {"auto-sized", "abababababab", false, true},
    {"tagged", "<u>ab</u> <color=#FF000080>ba</color> <size=20>a</size><sprite=1>", false, false},
};

// Lays the text out through the component's own regeneration.
template<typename Component, typename Regenerate>
std::vector<std::string> GoldenLayout(Component& component, const GoldenLayoutText& golden, ScriptRuntime::Ref<RichSpriteAsset> sprites, Regenerate regenerate)
{
    // The sprite tag of the third text is resolved against this asset, so it has to be in place
    // before the layout runs. The other two texts do not use it.
    component.set_spriteAsset(std::move(sprites));
    component.set_enableWordWrapping(golden.wrap);
    // These bounds leave room on both sides of the 8.3 that the auto-sized text settles on, so
    // neither limit decides the result.
    component.set_fontSizeMin(5.0f);
    component.set_fontSizeMax(40.0f);
    component.set_enableAutoSizing(golden.autoSize);
    // The auto-sized text starts at the upper bound and has to shrink to fit; the other two keep a
    // fixed 10, at which the font's advance is a round 10 units.
    component.set_fontSize(golden.autoSize ? 40.0f : 10.0f);
    component.set_text(System::String::New(golden.text));
    // Runs after all the setters, so one pass sees the complete configuration. The caller supplies
    // it because each component has its own way to regenerate.
    regenerate();
    // The text info is dereferenced unchecked and is read only now, as before the regeneration it
    // would not describe this text.
    return DumpLayout(*component.textInfo());
}
} // namespace RichText

namespace RichText
{
// What both components lay the three texts out as, in the order of kGoldenLayoutTexts.
inline const std::vector<std::string> kGoldenLayoutDumps[] = {
    {
        "characters 13 lines 2 words 4",
        "a0061 L0 shown (-50.00 15.00)-(-40.00 25.00) base 17.00 adv -40.00",
        "b0062 L0 shown (-40.00 15.00)-(-30.00 25.00) base 17.00 adv -30.00",
        " 0020 L0 blank (-30.00 15.00)-(-20.00 25.00) base 17.00 adv -20.00",
        "a0061 L0 shown (-20.00 15.00)-(-10.00 25.00) base 17.00 adv -10.00",
        "b0062 L0 shown (-10.00 15.00)-(0.00 25.00) base 17.00 adv 0.00",
        " 0020 L0 blank (0.00 15.00)-(10.00 25.00) base 17.00 adv 10.00",
        "a0061 L0 shown (10.00 15.00)-(20.00 25.00) base 17.00 adv 20.00",
        "b0062 L0 shown (20.00 15.00)-(30.00 25.00) base 17.00 adv 30.00",
        "a0061 L0 shown (30.00 15.00)-(40.00 25.00) base 17.00 adv 40.00",
        "b0062 L0 shown (40.00 15.00)-(50.00 25.00) base 17.00 adv 50.00",
        " 0020 L0 blank (50.00 15.00)-(60.00 25.00) base 17.00 adv 60.00",
        "b0062 L1 shown (-50.00 5.00)-(-40.00 15.00) base 7.00 adv -40.00",
        "a0061 L1 shown (-40.00 5.00)-(-30.00 15.00) base 7.00 adv -30.00",
        "quad 0 (-50.00 15.00) (-50.00 25.00) (-40.00 25.00) (-40.00 15.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 1 (-40.00 15.00) (-40.00 25.00) (-30.00 25.00) (-30.00 15.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 2 (-20.00 15.00) (-20.00 25.00) (-10.00 25.00) (-10.00 15.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 3 (-10.00 15.00) (-10.00 25.00) (0.00 25.00) (0.00 15.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 4 (10.00 15.00) (10.00 25.00) (20.00 25.00) (20.00 15.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 5 (20.00 15.00) (20.00 25.00) (30.00 25.00) (30.00 15.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 6 (30.00 15.00) (30.00 25.00) (40.00 25.00) (40.00 15.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 7 (40.00 15.00) (40.00 25.00) (50.00 25.00) (50.00 15.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 8 (-50.00 5.00) (-50.00 15.00) (-40.00 15.00) (-40.00 5.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 9 (-40.00 5.00) (-40.00 15.00) (-30.00 15.00) (-30.00 5.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
    },
    {
        "characters 12 lines 1 words 1",
        "a0061 L0 shown (-50.00 16.70)-(-41.70 25.00) base 18.36 adv -41.70",
        "b0062 L0 shown (-41.70 16.70)-(-33.40 25.00) base 18.36 adv -33.40",
        "a0061 L0 shown (-33.40 16.70)-(-25.10 25.00) base 18.36 adv -25.10",
        "b0062 L0 shown (-25.10 16.70)-(-16.80 25.00) base 18.36 adv -16.80",
        "a0061 L0 shown (-16.80 16.70)-(-8.50 25.00) base 18.36 adv -8.50",
        "b0062 L0 shown (-8.50 16.70)-(-0.20 25.00) base 18.36 adv -0.20",
        "a0061 L0 shown (-0.20 16.70)-(8.10 25.00) base 18.36 adv 8.10",
        "b0062 L0 shown (8.10 16.70)-(16.40 25.00) base 18.36 adv 16.40",
        "a0061 L0 shown (16.40 16.70)-(24.70 25.00) base 18.36 adv 24.70",
        "b0062 L0 shown (24.70 16.70)-(33.00 25.00) base 18.36 adv 33.00",
        "a0061 L0 shown (33.00 16.70)-(41.30 25.00) base 18.36 adv 41.30",
        "b0062 L0 shown (41.30 16.70)-(49.60 25.00) base 18.36 adv 49.60",
        "quad 0 (-50.00 16.70) (-50.00 25.00) (-41.70 25.00) (-41.70 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 1 (-41.70 16.70) (-41.70 25.00) (-33.40 25.00) (-33.40 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 2 (-33.40 16.70) (-33.40 25.00) (-25.10 25.00) (-25.10 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 3 (-25.10 16.70) (-25.10 25.00) (-16.80 25.00) (-16.80 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 4 (-16.80 16.70) (-16.80 25.00) (-8.50 25.00) (-8.50 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 5 (-8.50 16.70) (-8.50 25.00) (-0.20 25.00) (-0.20 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 6 (-0.20 16.70) (-0.20 25.00) (8.10 25.00) (8.10 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 7 (8.10 16.70) (8.10 25.00) (16.40 25.00) (16.40 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 8 (16.40 16.70) (16.40 25.00) (24.70 25.00) (24.70 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 9 (24.70 16.70) (24.70 25.00) (33.00 25.00) (33.00 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 10 (33.00 16.70) (33.00 25.00) (41.30 25.00) (41.30 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 11 (41.30 16.70) (41.30 25.00) (49.60 25.00) (49.60 16.70) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
    },
    {
        "characters 8 lines 1 words 3",
        "a0061 L0 shown (-50.00 7.00)-(-40.00 17.00) base 9.00 adv -40.00",
        "b0062 L0 shown (-40.00 7.00)-(-30.00 17.00) base 9.00 adv -30.00",
        " 0020 L0 blank (-30.00 7.00)-(-20.00 17.00) base 9.00 adv -20.00",
        "b0062 L0 shown (-20.00 7.00)-(-10.00 17.00) base 9.00 adv -10.00",
        "a0061 L0 shown (-10.00 7.00)-(0.00 17.00) base 9.00 adv 0.00",
        " 0020 L0 blank (0.00 7.00)-(10.00 17.00) base 9.00 adv 10.00",
        "a0061 L0 shown (10.00 5.00)-(30.00 25.00) base 9.00 adv 30.00",
        ".E001 L0 shown (30.00 7.40)-(38.00 15.40) base 9.00 adv 38.00",
        "quad 0 (-50.00 7.00) (-50.00 17.00) (-40.00 17.00) (-40.00 7.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 1 (-40.00 7.00) (-40.00 17.00) (-30.00 17.00) (-30.00 7.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 2 (-20.00 7.00) (-20.00 17.00) (-10.00 17.00) (-10.00 7.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 0 0 128",
        "quad 3 (-10.00 7.00) (-10.00 17.00) (0.00 17.00) (0.00 7.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 0 0 128",
        "quad 4 (10.00 5.00) (10.00 25.00) (30.00 25.00) (30.00 5.00) uv (0.000 0.000)-(0.031 0.031) rgba 255 255 255 255",
        "quad 5 (-50.00 9.00) (-50.00 9.00) (-45.00 9.00) (-45.00 9.00) uv (0.000 0.000)-(0.016 0.031) rgba 255 255 255 255",
        "quad 6 (-45.00 9.00) (-45.00 9.00) (-35.00 9.00) (-35.00 9.00) uv (0.016 0.000)-(0.016 0.031) rgba 255 255 255 255",
        "quad 7 (-35.00 9.00) (-35.00 9.00) (-30.00 9.00) (-30.00 9.00) uv (0.016 0.000)-(0.031 0.031) rgba 255 255 255 255",
        // The sprite, at 0.8 of its size so that its height is the font's ascent.
        "mesh 1 quad 0 (30.00 7.40) (30.00 15.40) (38.00 15.40) (38.00 7.40) uv (0.333 0.000)-(0.667 1.000) rgba 255 255 255 255",
    },
};
} // namespace RichText
