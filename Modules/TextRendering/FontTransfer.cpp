/*
 * Passes a font's fields through a visitor type, so that one template body serves writing, plain
 * stream reading and checked reading against a stored tree. The order of the calls is the stored
 * layout, and some fields feed later steps: line spacing goes into the derived descent, the case
 * mode decides whether character records are kept, and the start offset places the grid advances.
 * The branches under kChecked bring older stored versions up to the current form, down to turning
 * a fixed-grid font into ordinary character records. Reads end by sorting the kerning pairs.
 */
#include "Modules/TextRendering/Font.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace TextRendering
{
namespace
{
// The checks in TransferFields are written against this number: version 1 shifts the line spacing,
// versions up to 3 carry the grid fields, and versions up to 4 derive the descent.
constexpr int kFontVersion = 5;
constexpr int kCharacterInfoVersion = 2;
constexpr uint32_t kHiddenMeta = 0x1;
// The largest grid a stored fixed-grid font may turn into records: one per 16-bit code.
constexpr int64_t kMaxGridCells = 65536;

// The stored size is a float; one that is not a number or beyond the int32 range reads
// as the nearest representable size instead of an undefined conversion.
int32_t FontSizeFromStored(float size)
{
    // NaN has to go first, because it fails both comparisons below and would reach the cast.
    if (std::isnan(size))
        return 0;
    // This is the largest float below 2^31, since floats there lie 128 apart; from it upward the
    // result is the int32 maximum, so 3e9 gives 2147483647.
    if (size >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (size <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    // The cast drops the fraction toward zero: 12.9 gives 12 and -3.7 gives -3.
    return static_cast<int32_t>(size);
}

template<typename Fields>
void TransferCharacterInfo(Fields& fields, CharacterInfo& info)
{
    fields.Record("data", "CharacterInfo", &info, [&] {
        fields.Version(kCharacterInfoVersion);
        // The index is stored unsigned but held signed, so it passes through a local and is copied
        // back; on a write this leaves it unchanged.
        uint32_t index = static_cast<uint32_t>(info.index);
        fields.Basic("index", index);
        info.index = static_cast<int32_t>(index);
        fields.Value("uv", info.uv);
        fields.Value("vert", info.vert);
        fields.Basic("advance", info.advance);
        fields.Basic("flipped", info.flipped);
        fields.Align();
        if constexpr (Fields::kChecked)
        {
            // A record stored under another version takes its advance from the width of vert,
            // which is why this runs after both fields have been transferred.
            if (!fields.GetTransfer().IsStoredVersion(kCharacterInfoVersion))
                info.advance = info.vert.width;
        }
    });
}

// The records of a fixed-grid font of X columns and Y rows, row by row from the top.
void AppendGridRecords(std::vector<CharacterInfo>& records, int32_t columns, int32_t rows, int32_t asciiStartOffset,
                       const std::vector<std::pair<int32_t, float>>& advances)
{
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits, while here it is
    // 2^32 and fails the limit below.
    const int64_t cells = int64_t(columns) * int64_t(rows);
    // This return also keeps a zero count of columns or rows away from the divisions below.
    if (cells <= 0 || cells > kMaxGridCells)
        return;
    const float cellWidth = 1.0f / float(columns);
    const float cellHeight = 1.0f / float(rows);
    for (int32_t i = 0; i < int32_t(cells); ++i)
    {
        const int16_t column = static_cast<int16_t>(i % columns);
        const int16_t row = static_cast<int16_t>(i / columns);
        const float u = cellWidth * float(column);
        // Rows count down from v = 1. In a 16 by 16 grid, cell 17 is column 1 of row 1, so u is
        // 0.0625, top is 0.9375 and y is 0.875.
        const float top = 1.0f - float(row) * cellHeight;
        const float y = top - cellHeight;
        CharacterInfo info;
        info.uv = Rectf(u, y, (cellWidth + u) - u, top - y);
        info.vert = Rectf(0, 0, 1, -1);
        info.index = i;
        info.advance = 1.0f;
        // The loop runs on after a match, so the last of several pairs for one code wins. With a
        // start offset of 32, code 33 sets cell 1; a code that falls outside the grid matches no
        // cell.
        for (const std::pair<int32_t, float>& advance : advances)
            if (int64_t(advance.first) - asciiStartOffset == i)
                info.advance = advance.second;
        records.push_back(info);
    }
}
} // namespace

// The kChecked branches are compiled only for visitors that can tell the stored version; a plain
// stream read takes the bytes as the current layout and mends nothing.
template<typename Fields>
void Font::TransferFields(Fields& fields)
{
    fields.Version(kFontVersion);
    fields.Basic("m_LineSpacing", m_LineSpacing);
    fields.Reference("m_DefaultMaterial", m_DefaultMaterial, "Material");
    if constexpr (Fields::kChecked)
    {
        // This must come before the descent is derived below, which subtracts the mended value: a
        // stored 1.25 becomes 2.25 first.
        if (fields.GetTransfer().IsStoredVersion(1))
            m_LineSpacing += 1.0f;
    }
    float fontSize = static_cast<float>(m_FontSize);
    fields.Basic("m_FontSize", fontSize, kHiddenMeta);
    m_FontSize = FontSizeFromStored(fontSize);
    fields.Reference("m_Texture", m_Texture, "Texture", kHiddenMeta);
    fields.Align();
    fields.Basic("m_AsciiStartOffset", m_AsciiStartOffset);
    fields.Basic("m_Tracking", m_Tracking);
    fields.Basic("m_CharacterSpacing", m_CharacterSpacing);
    fields.Basic("m_CharacterPadding", m_CharacterPadding);
    fields.Basic("m_ConvertCase", m_ConvertCase);

    // A dynamic font keeps no stored records: its atlas is rebuilt after load.
    std::vector<CharacterInfo> discarded;
    // The choice is made only now because m_ConvertCase, read just above, is what marks a font as
    // dynamic. On a write the empty vector stores no records; on a read it takes the stored ones,
    // and m_CharacterRects stays as it was.
    std::vector<CharacterInfo>& records = IsDynamic() ? discarded : m_CharacterRects;
    fields.Array("m_CharacterRects", records, [&](CharacterInfo& info) { TransferCharacterInfo(fields, info); });
    fields.Align();

    fields.Array(
        "m_KerningValues", m_KerningValues,
        [&](KerningEntry& entry) {
            // The stored form is a map entry whose key is itself a pair, while KerningEntry is
            // flat; both records therefore point at the same entry, and the outer "second" is the
            // kerning value.
            fields.Record("data", "pair", &entry, [&] {
                fields.Record("first", "pair", &entry, [&] {
                    fields.Basic("first", entry.first);
                    fields.Basic("second", entry.second);
                });
                fields.Basic("second", entry.value);
            });
        },
        "map", kHiddenMeta);
    fields.Basic("m_PixelScale", m_PixelScale, kHiddenMeta);
    fields.Align();

    fields.Array(
        "m_FontData", m_Faces.fontData, [&](uint8_t& byte) { fields.Basic("data", byte, 0, "char"); }, "vector", kHiddenMeta);
    fields.Align();
    fields.Basic("m_Ascent", m_Faces.ascent, kHiddenMeta);
    // The stored version is known only at run time, so a flag carries the decision out of the
    // compile-time branch.
    bool readDescent = true;
    if constexpr (Fields::kChecked)
    {
        if (fields.GetTransfer().IsStoredVersionAtMost(4))
        {
            // With an ascent of 0.5 and a line spacing of 1.25 the descent becomes -0.75; a
            // descent field in such old data is not consulted.
            m_Descent = m_Faces.ascent - m_LineSpacing;
            readDescent = false;
        }
    }
    if (readDescent)
        fields.Basic("m_Descent", m_Descent, kHiddenMeta);
    fields.Basic("m_DefaultStyle", m_DefaultStyle, kHiddenMeta);
    fields.Array(
        "m_FontNames", m_Faces.names,
        [&](std::string& name) {
            core::string text(name.data(), name.size());
            fields.String("data", text);
            fields.Align();
            name.assign(text.data(), text.size());
        },
        "vector", kHiddenMeta);
    fields.Align();
    fields.Array("m_FallbackFonts", m_FallbackFonts, [&](PPtr<Font>& font) { fields.Reference("data", font, "Font", kHiddenMeta); }, "vector",
                 kHiddenMeta);
    fields.Align();
    fields.Basic("m_FontRenderingMode", m_Faces.renderingMode);

    if constexpr (Fields::kChecked)
    {
        if (fields.GetTransfer().IsStoredVersionAtMost(3))
        {
            bool gridFont = false;
            fields.Basic("m_GridFont", gridFont);
            if (gridFont)
            {
                int32_t columns = 0;
                int32_t rows = 0;
                fields.Basic("m_FontCountX", columns);
                fields.Basic("m_FontCountY", rows);
                // Replaces the scale read earlier with the negated column count, so 16 columns
                // give -16. This happens even when the grid is then refused for its size.
                m_PixelScale = -static_cast<float>(columns);
                std::vector<std::pair<int32_t, float>> advances;
                fields.Array("m_PerCharacterKerning", advances, [&](std::pair<int32_t, float>& pair) {
                    fields.Record("data", "pair", &pair, [&] {
                        fields.Basic("first", pair.first);
                        fields.Basic("second", pair.second);
                    });
                });
                // The records are added behind those already in the vector, and the start offset
                // has been read by now.
                AppendGridRecords(m_CharacterRects, columns, rows, m_AsciiStartOffset, advances);
            }
        }
    }

    fields.Basic("m_UseLegacyBoundsCalculation", m_UseLegacyBoundsCalculation, kHiddenMeta);
    fields.Basic("m_ShouldRoundAdvanceValue", m_ShouldRoundAdvanceValue, kHiddenMeta);

    // Stored kerning may come unsorted; lookups bisect, so it is put in order once.
    if constexpr (Fields::kChecked || std::is_same_v<Fields, StreamReadFields>)
        SortKerning();
}

NUVRO_DEFINE_FIELD_TRANSFERS(Font)
} // namespace TextRendering
