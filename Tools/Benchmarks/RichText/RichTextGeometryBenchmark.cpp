// The text component's character preparation and layout pass beside simpler work:
//   the layout pass of a 2,000-character text wrapped in a 400-unit rectangle (prepared
//   once)                                      vs preparing the same text alone
//                                              and vs the same layout written plainly
//                                                over the same prepared glyphs
//   the auto-size chain of ten characters that fit only below 22.3 between 10 and 40
//   (13 passes)                                vs 13 single passes at the chain's sizes
//   preparing 2,000 characters over the font and two fallback fonts (3 materials)
//                                              vs a bare FindCharacter loop over the
//                                                same codes in the same fonts
// Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/FakeRichAssetWorld.h"
#include "ScriptApi/RichText/Fonts/RichFontAssetSearch.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace RichText
{
// A component that prepares its characters as the drawing components do; it is on no
// canvas and has no meshes of its own, so marks and uploads go nowhere.
class BenchmarkPreparedText : public RichTextBase
{
public:
    void FlagVerticesDirty() override {}
    void FlagLayoutDirty() override {}
    void FlagMaterialDirty() override {}
    int32_t SizeCharacterStorage(ScriptRuntime::Ref<ParsingBuffer> buffer) override { return PrepareCharacters(std::move(buffer)); }
    // Counts a pass for each virtual call. A call written as RichTextBase::BuildTextMesh() goes
    // past this override and leaves the counter alone.
    void BuildTextMesh() override
    {
        ++passes;
        RichTextBase::BuildTextMesh();
    }
    // SetUpPlainLayout takes the engine's own factor from here, because the second UVs of the two
    // layouts are compared for exact equality.
    float SecondUvScale() { return Uv1ScaleFactor(); }
    int32_t passes = 0;
};
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::BenchmarkPreparedText, RichText::RichTextBase, "Benchmarks.dll", "RichText.Benchmarks", "BenchmarkPreparedText") {}

namespace
{
template<typename T>
using Ref = ScriptRuntime::Ref<T>;

// At 10 units per character and 400 per line, the wrapped text breaks into lines of 35 characters:
// five words of six letters, each with its space. That gives 57 full lines and a last one of five
// letters, 58 in all.
constexpr int kWrappedCharacters = 2000;
// A bisection between 10 and 40 with midpoints rounded up to steps of 0.05: after 40 comes (10 +
// 40) / 2 = 25, then 17.5, and later (21.25 + 25) / 2 = 23.125 gives 23.15. Ten characters advance
// ten times the size, so 22.25 needs 222.5 of the 222.7 units and fits, while 22.3 needs 223 and
// does not. The list depends on the chain's limits, its width and the font's advance, and has to
// change with them.
const float kChainSizes[] = {40.0f, 25.0f, 17.5f, 21.25f, 23.15f, 22.2f, 22.7f, 22.45f, 22.35f, 22.3f, 22.25f, 22.3f, 22.25f};

// The layout pass written plainly for what the wrapped text uses: one font at one size,
// left and top aligned, words wrapped at spaces, no tags. It writes what the engine's
// pass leaves for this text: per character its corners, vertical metrics, advance, line
// and four vertices (position, UV, packed second UV, colour) in a record of its own; per
// line its indices, counts and metrics; the words; and the mesh buffers' four arrays.
struct PlainGlyph
{
    // Metrics are in units of the face's point size; Run multiplies them by its scale.
    float width, height, bearingX, bearingY, advance;
    float left, bottom, right, top; // atlas UVs with the padding
};

struct PlainVertex
{
    NuvroEngine::Vector3 position;
    NuvroEngine::Vector2 uv;
    NuvroEngine::Vector2 uv2;
    NuvroEngine::Color32 color;
};

// The same items as the engine's character record (what the preparation left: the source
// position, the element, font, sprite and material; what the layout writes), so that both
// sides sweep records of one size.
struct PlainCharacter
{
    uint32_t code;
    int32_t sourceIndex, sourceLength, elementType;
    // Run follows this pointer for each character, so the glyph table it points into must outlive
    // the record and keep its storage in place.
    const PlainGlyph* glyph;
    const void* font;
    const void* sprite;
    int32_t spriteIndex;
    const void* material;
    int32_t materialIndex;
    bool alternate;
    float pointSize;
    int32_t line, page, vertexIndex;
    // Filled only for visible characters: the first sweep of Run writes the corners unanchored,
    // the second moves them and copies them to the mesh arrays.
    PlainVertex vertices[4]; // bottom-left, top-left, top-right, bottom-right
    NuvroEngine::Vector3 topLeft, bottomLeft, topRight, bottomRight;
    float origin, ascender, baseLine, descender, xAdvance, aspectRatio, scale;
    NuvroEngine::Color32 color, underlineColor, strikethroughColor, highlightColor;
    int32_t style;
    bool visible;
};

// The indices first and last are inclusive, and the space at which a line breaks belongs to the
// line it ends. The next line starts at last + 1, so the lines cover the text without gaps.
struct PlainLine
{
    int32_t first, last, lastVisible, characterCount, visibleCount, spaceCount, wordCount;
    float ascender, descender, baseline, maxAdvance, width;
    NuvroEngine::Vector2 extentsMin, extentsMax;
};

// Both ends are inclusive: six letters followed by a space at index 6 give {0, 5, 6}.
struct PlainWord
{
    int32_t first, last, count;
};

// Run works in two sweeps. The first places the characters with the pen starting at x = 0 and the
// first baseline at y = 0, and finds the line breaks. The second shifts everything to the anchor,
// fills the mesh arrays and counts words. Each Run computes positions afresh from the glyphs and
// settings, so the shift does not add up over repeated runs.
struct PlainLayout
{
    // Inputs: the glyph of every character (the preparation's share) and the settings.
    std::vector<PlainCharacter> characters;
    float fontSize = 10.0f, scale = 1.0f, padding = 0.0f, width = 0.0f, rectWidth = 0.0f, rectHeight = 0.0f;
    float ascentLine = 0.0f, descentLine = 0.0f, lineGap = 0.0f, uvScale = 1.0f;
    NuvroEngine::Color32 color{255, 255, 255, 255};
    // Outputs.
    std::vector<PlainLine> lines;
    std::vector<PlainWord> words;
    // Run writes these arrays by index and does not grow them, so they need room for four entries
    // per character beforehand. Only the first vertexCount entries belong to the latest result.
    std::vector<NuvroEngine::Vector3> vertices;
    std::vector<NuvroEngine::Vector2> uv0, uv2;
    std::vector<NuvroEngine::Color32> colors;
    int32_t vertexCount = 0;

    // The state a break point keeps: where to start again and the pen and line counts then.
    struct Break
    {
        // -1 lies below every possible line start, so no break can be taken before a space has
        // been placed.
        int32_t index = -1;
        float advance = 0.0f;
        int32_t visibleCount = 0, lastVisible = 0, spaceCount = 0;
    };

    // Needs the settings, the character records with their glyphs, and sized mesh arrays. With no
    // characters it leaves no lines, no words and a vertex count of zero.
    void Run()
    {
        const int32_t n = static_cast<int32_t>(characters.size());
        // Clearing keeps the capacity, so runs after the first one push their lines and words
        // without allocating again.
        lines.clear();
        words.clear();
        float advance = 0.0f, lineOffset = 0.0f;
        int32_t line = 0, lineFirst = 0, visibleCount = 0, lastVisible = 0, spaceCount = 0;
        Break saved;
        // Reads the running counts and lineFirst by reference, so it must be called while they
        // still describe the line being closed. The word count stays zero here and is added in the
        // second sweep.
        const auto closeLine = [&](int32_t last) {
            PlainLine l{};
            l.first = lineFirst;
            l.last = last;
            // lastVisible is not reset at a line start, so on a line of spaces alone it still
            // points into an earlier line; the maximum keeps the index inside this one.
            l.lastVisible = std::max(lastVisible, lineFirst);
            l.characterCount = last - lineFirst + 1;
            l.visibleCount = visibleCount;
            l.spaceCount = spaceCount;
            l.ascender = ascentLine * scale - lineOffset;
            l.descender = descentLine * scale - lineOffset;
            l.baseline = -lineOffset;
            l.maxAdvance = characters[l.lastVisible].xAdvance;
            l.width = width;
            l.extentsMin = NuvroEngine::Vector2{characters[lineFirst].bottomLeft.x, l.descender};
            l.extentsMax = NuvroEngine::Vector2{characters[l.lastVisible].topRight.x, l.ascender};
            lines.push_back(l);
        };
        for (int32_t i = 0; i < n; ++i)
        {
            PlainCharacter& c = characters[i];
            const PlainGlyph& g = *c.glyph;
            // The padding widens the box on all four sides. With the pen at 0, scale 1, bearings 0
            // and 8, a 10 by 10 glyph and padding p, left is -p, top 8 + p, right 10 + p and
            // bottom -2 - p.
            const float left = advance + (g.bearingX - padding) * scale;
            const float top = (padding + g.bearingY) * scale - lineOffset;
            const float bottom = top - scale * (2.0f * padding + g.height);
            const float right = left + scale * (2.0f * padding + g.width);
            c.topLeft = NuvroEngine::Vector3{left, top, 0.0f};
            c.bottomLeft = NuvroEngine::Vector3{left, bottom, 0.0f};
            c.topRight = NuvroEngine::Vector3{right, top, 0.0f};
            c.bottomRight = NuvroEngine::Vector3{right, bottom, 0.0f};
            c.origin = advance;
            c.baseLine = -lineOffset;
            c.ascender = ascentLine * scale - lineOffset;
            c.descender = descentLine * scale - lineOffset;
            c.scale = scale;
            c.elementType = 0;
            c.pointSize = fontSize;
            c.color = color;
            c.underlineColor = color;
            c.strikethroughColor = color;
            c.highlightColor = color;
            c.style = 0;
            c.aspectRatio = (right - left) / (top - bottom);
            c.line = line;
            c.page = 0;
            c.visible = c.code != u' ';
            if (!c.visible)
                ++spaceCount;
            else
            {
                // Only visible characters can overflow, so a space may hang past the edge. The
                // saved space must lie on the current line: for a word longer than the whole line
                // it is still the one that ended the line before, and breaking there again would
                // loop forever. Such a word runs on past the width instead.
                if (advance + g.advance * scale > width && i != lineFirst && saved.index >= lineFirst)
                {
                    // Back to the last space: the line ends there and the word starts the next.
                    i = saved.index;
                    advance = saved.advance;
                    visibleCount = saved.visibleCount;
                    lastVisible = saved.lastVisible;
                    spaceCount = saved.spaceCount;
                    // Has to come after the counts are restored and before lineOffset and
                    // lineFirst move on, or the line would take in the carried word or the next
                    // line's position.
                    closeLine(i);
                    ++line;
                    lineOffset += (ascentLine - descentLine) * scale + lineGap * scale;
                    lineFirst = i + 1;
                    advance = 0.0f;
                    visibleCount = 0;
                    spaceCount = 0;
                    // The loop's increment lands on the new lineFirst. Records already written for
                    // the carried word are overwritten when the loop reaches them again.
                    continue;
                }
                c.vertices[0] = PlainVertex{c.bottomLeft, {g.left, g.bottom}, {}, color};
                c.vertices[1] = PlainVertex{c.topLeft, {g.left, g.top}, {}, color};
                c.vertices[2] = PlainVertex{c.topRight, {g.right, g.top}, {}, color};
                c.vertices[3] = PlainVertex{c.bottomRight, {g.right, g.bottom}, {}, color};
                ++visibleCount;
                lastVisible = i;
            }
            advance += g.advance * scale;
            c.xAdvance = advance;
            // Saved after the advance, so the space itself counts as part of the line it may end.
            // At index 34 this holds advance 350, 30 visible characters, last visible 33 and 5
            // spaces.
            if (!c.visible)
                saved = Break{i, advance, visibleCount, lastVisible, spaceCount};
            // The break branch can skip this check: it goes back to an earlier index, so the last
            // character is still to come.
            if (i == n - 1)
                closeLine(i);
        }

        // Top-left anchor; every line starts at the left margin.
        const NuvroEngine::Vector3 anchor{-rectWidth / 2.0f, rectHeight / 2.0f - ascentLine * scale, 0.0f};
        // Positions are relative to the rectangle's centre. For a rectangle of 400 by 1,000,000
        // and an ascent of 8 the anchor is (-200, 499992), which puts the first line's ascender on
        // the top edge at 500000.
        const auto moved = [&](NuvroEngine::Vector3 p) { return NuvroEngine::Vector3{p.x + anchor.x, p.y + anchor.y, p.z + anchor.z}; };
        const float packedScale = uvScale * scale;
        vertexCount = 0;
        bool inWord = false;
        int32_t wordStart = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            PlainCharacter& c = characters[i];
            if (c.visible)
            {
                c.vertexIndex = vertexCount;
                // Per-character mapping: (0, 0), (0, 1), (1, 1), (1, 0) packed into one float.
                c.vertices[0].uv2 = NuvroEngine::Vector2{0.0f, packedScale};
                // x is multiplied by 4096 and y added, each truncated to 0 or 511: (0, 1) gives
                // 511, (1, 0) gives 2093056 and (1, 1) gives 2093567. These are below 2^24, so a
                // float holds them exactly.
                c.vertices[1].uv2 = NuvroEngine::Vector2{static_cast<float>(std::trunc(1.0 * 511.0)), packedScale};
                c.vertices[2].uv2 = NuvroEngine::Vector2{static_cast<float>(std::trunc(1.0 * 511.0) * 4096.0 + std::trunc(1.0 * 511.0)), packedScale};
                c.vertices[3].uv2 = NuvroEngine::Vector2{static_cast<float>(std::trunc(1.0 * 511.0) * 4096.0), packedScale};
                for (PlainVertex& v : c.vertices)
                {
                    // The vertices hold their own copies of the corners, so they are shifted here
                    // and the record's corners are shifted separately below, each once.
                    v.position = moved(v.position);
                    vertices[vertexCount] = v.position;
                    uv0[vertexCount] = v.uv;
                    uv2[vertexCount] = v.uv2;
                    colors[vertexCount] = v.color;
                    ++vertexCount;
                }
            }
            c.topLeft = moved(c.topLeft);
            c.bottomLeft = moved(c.bottomLeft);
            c.topRight = moved(c.topRight);
            c.bottomRight = moved(c.bottomRight);
            c.origin += anchor.x;
            c.xAdvance += anchor.x;
            c.ascender += anchor.y;
            c.descender += anchor.y;
            c.baseLine += anchor.y;
            if (std::iswalnum(static_cast<wint_t>(c.code)) != 0)
            {
                if (!inWord)
                    wordStart = i;
                inWord = true;
                // No character follows to end this word, so it is closed here with its own last
                // index; the final five letters of the wrapped text, 1995 to 1999, are counted
                // this way.
                if (i == n - 1)
                {
                    words.push_back(PlainWord{wordStart, i, i - wordStart + 1});
                    ++lines[c.line].wordCount;
                }
            }
            else if (inWord)
            {
                words.push_back(PlainWord{wordStart, i - 1, i - wordStart});
                // The character here is the one after the word. A line breaks behind its space, so
                // in this text that space lies on the word's own line and the count goes to the
                // right place.
                ++lines[c.line].wordCount;
                inWord = false;
            }
        }
        for (PlainLine& l : lines)
        {
            l.ascender += anchor.y;
            l.descender += anchor.y;
            l.baseline += anchor.y;
            // The extents are taken again from the shifted corners, so this loop must follow the
            // sweep over the characters, and the line's own ascender and descender must be shifted
            // first.
            l.extentsMin = NuvroEngine::Vector2{characters[l.first].bottomLeft.x, l.descender};
            l.extentsMax = NuvroEngine::Vector2{characters[l.lastVisible].topRight.x, l.ascender};
        }
    }
};

// The shared state of all the benchmarks, built once by Bench. The wrapped component is both
// prepared and laid out by different benchmarks, while chain and single hold the same ten letters
// so that their passes compare.
struct GeometryBench
{
    std::unique_ptr<RichText::FakeRichAssetWorld> world;
    std::vector<std::string> meshCalls;
    Ref<RichText::RichFontAsset> font;
    Ref<RichText::RichFontAsset> fallback;
    Ref<RichText::RichFontAsset> greek;
    Ref<RichText::BenchmarkPreparedText> wrapped;
    Ref<RichText::BenchmarkPreparedText> chain;
    Ref<RichText::BenchmarkPreparedText> single;
    Ref<RichText::BenchmarkPreparedText> materials;
    std::vector<uint32_t> codes;
    PlainLayout plain;
    int32_t chainPasses = 0;
};

// Builds a font with one glyph per code from first to last, both included. All glyphs have the
// same metrics and atlas rectangle, so positions follow from character counts alone. Each font
// gets a material of its own, which makes the materials of a text follow the fonts it draws from.
Ref<RichText::RichFontAsset> MakeFont(RichText::FakeRichAssetWorld& world, const std::string& name, uint32_t first, uint32_t last)
{
    auto font = world.Make<RichText::RichFontAsset>(name);
    font->m_Version = System::String::New(RichText::RichFontAsset::kVersion);
    font->m_AtlasWidth = 256;
    font->m_AtlasHeight = 256;
    font->m_Material = world.Make<NuvroEngine::Material>(name + " Material");
    font->m_FallbackFonts = ScriptRuntime::New<RichText::RichFontAsset::FontList>();
    for (uint32_t code = first; code <= last; ++code)
    {
        auto glyph = ScriptRuntime::New<NuvroEngine::TextCore::Glyph>();
        glyph->ctor(code, {10, 10, 0, 8, 10}, {0, 0, 10, 10}, 1.0f, 0);
        font->m_GlyphTable->Add(glyph);
        // The glyph was created with its code as index, so the same number serves here as
        // character code and glyph index.
        font->m_CharacterTable->Add(ScriptRuntime::New<RichText::RichCharacterEntry>(code, code));
    }
    NuvroEngine::TextCore::FaceInfo face{};
    face.m_PointSize = 10;
    face.m_Numbers[RichText::kFaceScale] = 1.0f;
    // Equal to ascent minus descent, 8 - (-2), so lines follow each other at 10 units with no gap
    // at size 10.
    face.m_Numbers[RichText::kFaceLineHeight] = 10.0f;
    face.m_Numbers[RichText::kFaceAscentLine] = 8.0f;
    face.m_Numbers[RichText::kFaceDescentLine] = -2.0f;
    font->m_FaceInfo = face;
    // Comes after the tables and the face are filled, since the definition is loaded from them.
    font->LoadDefinition();
    return font;
}

// Creates a text at size 10 with margins equal to its rectangle. Callers set wrapping or
// auto-sizing afterwards, as these act in the layout and not in the conversion.
Ref<RichText::BenchmarkPreparedText> MakeText(GeometryBench& bench, const char* name, const std::u16string& source, float width, float height)
{
    auto text = bench.world->Make<RichText::BenchmarkPreparedText>(name);
    text->set_font(bench.font);
    text->set_fontSharedMaterial(bench.font->m_Material);
    text->set_isOrthographic(true);
    text->set_fontSize(10.0f);
    text->set_rectSize(NuvroEngine::Vector2{width, height});
    text->marginWidth = width;
    text->m_marginHeight = height;
    text->set_text(System::String::NewUtf16(source));
    // Last, so that the font, material, size and source text are all in place when the characters
    // are prepared.
    text->ConvertInputText();
    return text;
}

// The plain record may be at most eight bytes smaller than the engine's. A larger engine record
// can stop the build here until the plain one grows too.
static_assert(sizeof(PlainCharacter) + 8 >= sizeof(RichText::RichCharacterInfo), "the plain record holds what the engine's does");

// The plain layout's inputs: one glyph record per code of the font, the settings of the
// wrapped text; then one run of each side, whose results must agree.
void SetUpPlainLayout(GeometryBench& bench, const std::u16string& text)
{
    // Static because the plain character records keep pointers into it, and not resized later,
    // which would leave them dangling.
    static std::vector<PlainGlyph> glyphs(128);
    RichText::BenchmarkPreparedText& engine = *bench.wrapped;
    const float padding = engine.m_padding;
    const float atlasWidth = static_cast<float>(bench.font->m_AtlasWidth);
    const float atlasHeight = static_cast<float>(bench.font->m_AtlasHeight);
    for (uint32_t code = 32; code < 127; ++code)
    {
        Ref<RichText::RichCharacterEntry> entry;
        if (!bench.font->characterLookup()->TryGetValue(code, &entry))
            continue;
        const NuvroEngine::TextCore::GlyphMetrics m = entry->glyph()->metrics();
        const NuvroEngine::TextCore::GlyphRect r = entry->glyph()->glyphRect();
        glyphs[code] = PlainGlyph{m.m_Width,
                                  m.m_Height,
                                  m.m_HorizontalBearingX,
                                  m.m_HorizontalBearingY,
                                  m.m_HorizontalAdvance,
                                  (static_cast<float>(r.m_X) - padding) / atlasWidth,
                                  (static_cast<float>(r.m_Y) - padding) / atlasHeight,
                                  (static_cast<float>(r.m_X) + padding + static_cast<float>(r.m_Width)) / atlasWidth,
                                  (static_cast<float>(r.m_Y) + padding + static_cast<float>(r.m_Height)) / atlasHeight};
    }
    PlainLayout& plain = bench.plain;
    for (char16_t c : text)
    {
        PlainCharacter character{};
        character.code = c;
        // The code is used as an index without a check, so the text must stay below 128, and below
        // 127 and from 32 up to meet a filled glyph.
        character.glyph = &glyphs[c];
        character.font = bench.font.Get();
        character.material = bench.font->m_Material.Get();
        character.sourceIndex = static_cast<int32_t>(plain.characters.size());
        character.sourceLength = 1;
        plain.characters.push_back(character);
    }
    const NuvroEngine::TextCore::FaceInfo face = bench.font->faceInfo();
    plain.fontSize = engine.fontSize();
    // Size 10 over a face of point size 10 and scale 1 gives a scale of 1.
    plain.scale = engine.fontSize() / static_cast<float>(face.m_PointSize) * face.m_Numbers[RichText::kFaceScale];
    plain.padding = padding;
    // The small slack keeps rounding in the summed advances from pushing out a character that ends
    // exactly at the margin, as the fortieth does at 400.
    plain.width = engine.marginWidth + 0.0001f;
    plain.rectWidth = engine.rectSize().x;
    plain.rectHeight = engine.rectSize().y;
    plain.ascentLine = face.m_Numbers[RichText::kFaceAscentLine];
    plain.descentLine = face.m_Numbers[RichText::kFaceDescentLine];
    plain.lineGap = face.m_Numbers[RichText::kFaceLineHeight] - (plain.ascentLine - plain.descentLine);
    plain.uvScale = engine.SecondUvScale();
    plain.color = NuvroEngine::Color32::op_Implicit(engine.color());
    // Four vertices for every character, spaces included, so 8000 entries; the 1715 letters use
    // 6860 of them.
    const size_t vertexRoom = 4 * text.size();
    plain.vertices.resize(vertexRoom);
    plain.uv0.resize(vertexRoom);
    plain.uv2.resize(vertexRoom);
    plain.colors.resize(vertexRoom);

    // Both layouts must have run before their results are read below. The qualified call keeps
    // this pass out of the component's counter.
    engine.RichTextBase::BuildTextMesh();
    plain.Run();
    const RichText::RichTextInfo& info = *engine.textInfo();
    const RichText::RichMeshInfo& mesh = (*info.meshInfo)[0];
    bool same = info.lineCount == static_cast<int32_t>(plain.lines.size()) && info.wordCount == static_cast<int32_t>(plain.words.size()) &&
                mesh.vertexCount == plain.vertexCount;
    // The counts were compared first, so the index is valid in both meshes, and the loop ends at
    // the first vertex that differs.
    for (int32_t i = 0; same && i < plain.vertexCount; ++i)
    {
        const NuvroEngine::Vector3 a = (*mesh.vertices)[i];
        const NuvroEngine::Vector3 b = plain.vertices[i];
        // Positions may differ by rounding, while UVs must match exactly. Near y = 500000
        // neighbouring floats are 1/32 apart, so there the tolerance amounts to equality.
        same = std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && (*mesh.uv0)[i].x == plain.uv0[i].x && (*mesh.uv0)[i].y == plain.uv0[i].y &&
               (*mesh.uv2)[i].x == plain.uv2[i].x && (*mesh.uv2)[i].y == plain.uv2[i].y && (*mesh.colors)[i].r == plain.colors[i].r &&
               (*mesh.colors)[i].a == plain.colors[i].a;
        if (!same)
            std::fprintf(stderr, "vertex %d: engine (%g, %g) uv2 (%g, %g), plain (%g, %g) uv2 (%g, %g)\n", i, a.x, a.y, (*mesh.uv2)[i].x, (*mesh.uv2)[i].y, b.x, b.y,
                         plain.uv2[i].x, plain.uv2[i].y);
    }
    if (!same)
    {
        std::fprintf(stderr, "the plain layout differs from the engine's: lines %d / %zu, words %d / %zu, vertices %d / %d\n", info.lineCount, plain.lines.size(),
                     info.wordCount, plain.words.size(), mesh.vertexCount, plain.vertexCount);
        // Ends the program before any timing, since a ratio between two different layouts would
        // mean nothing.
        std::exit(1);
    }
}

// The first call builds everything and checks the plain layout; later calls return the same
// object. It is not freed, so references from it last until the program ends.
GeometryBench& Bench()
{
    static GeometryBench* bench = [] {
        ScriptRuntime::InitializeDomain("Rich text geometry benchmark");
        auto* made = new GeometryBench;
        made->world = std::make_unique<RichText::FakeRichAssetWorld>();
        RichText::FakeRichAssetWorld& world = *made->world;
        NuvroEngine::AddRecordingMeshCalls(world.fakes, &made->meshCalls);
        auto settings = world.Make<RichText::RichTextSettings>("Settings");
        world.resources[RichText::RichTextSettings::kResourcePath] = Ref<ScriptRuntime::Object>(settings.Get());
        made->font = MakeFont(world, "Mono", 32, 126);
        made->fallback = MakeFont(world, "Accents", 0xC0, 0xFF);
        made->font->m_FallbackFonts->Add(made->fallback);

        std::u16string words;
        for (int i = 0; static_cast<int>(words.size()) < kWrappedCharacters; ++i)
            words += (i % 7 == 6) ? u' ' : static_cast<char16_t>(u'a' + i % 26);
        words.resize(kWrappedCharacters);
        made->wrapped = MakeText(*made, "Wrapped", words, 400.0f, 1.0e6f);
        made->wrapped->set_enableWordWrapping(true);
        // Runs the engine's pass for comparison, so wrapping must already be switched on.
        SetUpPlainLayout(*made, words);

        made->chain = MakeText(*made, "Chain", u"abcdefghij", 222.7f, 100.0f);
        made->chain->set_fontSize(40.0f);
        made->chain->set_enableAutoSizing(true);
        made->chain->set_fontSizeMin(10.0f);
        made->chain->set_fontSizeMax(40.0f);
        made->single = MakeText(*made, "Single", u"abcdefghij", 222.7f, 100.0f);

        // Three materials: the font's and those of two fallbacks (accented and Greek letters).
        made->greek = MakeFont(world, "Greek", 0x391, 0x3A9);
        made->font->m_FallbackFonts->Add(made->greek);
        std::u16string mixed;
        // Of each nine characters one is accented, and some of the others are Greek: index 4 gives
        // 0xC4 and index 7 gives 0x398. Where both rules apply, as at index 85, the accented
        // letter wins. The offsets stop at 0xFB and 0x3A8, inside the ranges of the two fallback
        // fonts.
        for (int i = 0; static_cast<int>(mixed.size()) < kWrappedCharacters; ++i)
            mixed += i % 9 == 4 ? static_cast<char16_t>(0xC0 + i % 60) : i % 13 == 7 ? static_cast<char16_t>(0x391 + i % 24) : static_cast<char16_t>(u'a' + i % 26);
        made->materials = MakeText(*made, "Materials", mixed, 400.0f, 1.0e6f);
        for (char16_t c : mixed)
            made->codes.push_back(c);
        return made;
    }();
    return *bench;
}

void BM_RichBuildTextGeometry(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
    {
        // Lays out the characters already prepared, without preparing them again; the qualified
        // call also leaves out the counting override.
        bench.wrapped->RichTextBase::BuildTextMesh();
        benchmark::DoNotOptimize(bench.wrapped->textInfo()->lineCount);
    }
}

void BM_RichPrepareWrappedText(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.wrapped->PrepareCharacters(bench.wrapped->parsingBuffer()));
}

// The same layout written plainly over the same glyphs (the preparation's share left out,
// as the engine's pass leaves it out).
void BM_PlainWrappedLayout(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
    {
        bench.plain.Run();
        benchmark::DoNotOptimize(bench.plain.lines.size());
        // Makes the compiler treat the written arrays as observed, so it cannot drop the stores
        // that the layout consists of.
        benchmark::ClobberMemory();
    }
}

void BM_RichAutoSizeChain(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
    {
        bench.chain->passes = 0;
        // Auto-sizing leaves its final size behind, so each iteration goes back to 40 to walk the
        // same chain of sizes.
        bench.chain->set_fontSize(40.0f);
        bench.chain->RegenerateLayout();
        benchmark::DoNotOptimize(bench.chain->fontSize());
    }
    // The counter is cleared in each iteration, so this is the number of passes of the last chain,
    // not a sum.
    bench.chainPasses = bench.chain->passes;
}

void BM_RichThirteenSinglePasses(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
    {
        for (const float size : kChainSizes)
        {
            bench.single->m_fontSize = size;
            // The same entry point as in the chain, so both sides pay for the work around the
            // layout pass.
            bench.single->RegenerateLayout();
        }
        benchmark::DoNotOptimize(bench.single->textInfo()->characterCount);
    }
}

void BM_RichPrepareThreeMaterials(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.materials->PrepareCharacters(bench.materials->parsingBuffer()));
}

// The same codes looked up in the font and else in its fallbacks.
void BM_BareFindCharacterLoop(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
    {
        int32_t found = 0;
        for (uint32_t code : bench.codes)
        {
            bool alternative = false;
            Ref<RichText::RichFontAsset> in;
            Ref<RichText::RichCharacterEntry> entry = RichText::RichFontAssetSearch::FindCharacter(code, bench.font, false, 0, 400, &alternative, &in);
            if (entry.Get() == nullptr)
                entry = RichText::RichFontAssetSearch::FindCharacterInList(code, bench.font->m_FallbackFonts, true, 0, 400, &alternative, &in);
            // Counting the hits makes the result of every lookup matter, so the loop cannot be
            // optimised away.
            found += entry.Get() != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Builds the fonts and texts and checks the plain layout before any benchmark runs, which
    // keeps that cost out of the first timing.
    Bench();
    RegisterAlternatingRounds({
        {"BM_RichBuildTextGeometry", &BM_RichBuildTextGeometry},
        {"BM_RichPrepareWrappedText", &BM_RichPrepareWrappedText},
        {"BM_PlainWrappedLayout", &BM_PlainWrappedLayout},
        {"BM_RichAutoSizeChain", &BM_RichAutoSizeChain},
        {"BM_RichThirteenSinglePasses", &BM_RichThirteenSinglePasses},
        {"BM_RichPrepareThreeMaterials", &BM_RichPrepareThreeMaterials},
        {"BM_BareFindCharacterLoop", &BM_BareFindCharacterLoop},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\npreparation and layout beside simpler work (time per pass; ratio = first / second)\n");
        reporter.PrintPair("BM_RichBuildTextGeometry", "BM_RichPrepareWrappedText");
        reporter.PrintPair("BM_RichBuildTextGeometry", "BM_PlainWrappedLayout");
        reporter.PrintPair("BM_RichAutoSizeChain", "BM_RichThirteenSinglePasses");
        reporter.PrintPair("BM_RichPrepareThreeMaterials", "BM_BareFindCharacterLoop");
        // These figures show whether the intended work was done, such as 13 passes and 58 lines.
        // The pass count stays 0 if the chain benchmark was not run.
        GeometryBench& bench = Bench();
        std::printf("auto-size chain: %d passes, final size %.2f; wrapped text: %d lines; three-material text: %d materials\n", bench.chainPasses,
                    bench.chain->fontSize(), bench.wrapped->textInfo()->lineCount, bench.materials->textInfo()->materialCount);
    });
}
