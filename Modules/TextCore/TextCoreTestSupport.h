/*
 * Builds a complete TrueType font in memory, one byte vector per table, then joins the tables
 * behind a directory of checksums, offsets and lengths. The tables depend on one another: the
 * glyph count of 4 recurs in several of them, and the bounds and the largest advance repeat values
 * from the outlines and advances. A change to a glyph therefore has to be carried through by hand.
 * A separate helper loads an installed font file as raw bytes.
 */
#pragma once
// Test support of the glyph atlas font engine: a hand-made TrueType face written from the
// format's layout, family "Plain", style "Regular", 1000 units per em, ascender 800,
// descender -200, with four glyphs (0 an empty missing-glyph box, 1 "H" a 400 x 700
// box, 2 the space, 3 "A" a 600 x 500 box), no kerning and no "x"; and reading of the
// system's DejaVu faces.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TextCore
{
class TrueTypeWriter
{
public:
    static std::vector<uint8_t> PlainFace()
    {
        struct Table
        {
            const char* tag;
            std::vector<uint8_t> data;
        };
        std::vector<Table> tables;  // in tag order
        tables.push_back({"cmap", Cmap()});
        std::vector<uint8_t> glyf;
        std::vector<uint16_t> loca{0};
        for (int glyph = 0; glyph < 4; ++glyph)
        {
            if (glyph == 1)
                Box(glyf, 100, 0, 500, 700);
            else if (glyph == 3)
                Box(glyf, 0, 0, 600, 500);
            // Offsets are stored halved, as the short format chosen in the head table requires, so
            // glyph data must have an even length. A box takes 34 bytes, which gives 0, 0, 17, 17,
            // 34; two equal neighbours mean a glyph without an outline.
            loca.push_back(uint16_t(glyf.size() / 2));
        }
        tables.push_back({"glyf", glyf});
        tables.push_back({"head", Head()});
        tables.push_back({"hhea", Hhea()});
        std::vector<uint8_t> hmtx;
        for (uint16_t advance : {500, 600, 250, 650})
        {
            U16(hmtx, advance);
            U16(hmtx, 0);
        }
        tables.push_back({"hmtx", hmtx});
        std::vector<uint8_t> locaBytes;
        for (uint16_t offset : loca)
            U16(locaBytes, offset);
        tables.push_back({"loca", locaBytes});
        tables.push_back({"maxp", Maxp()});
        tables.push_back({"name", Name()});

        std::vector<uint8_t> font;
        U32(font, 0x00010000);
        U16(font, uint16_t(tables.size()));
        U16(font, 128);  // search range for 8 tables
        // The base-2 logarithm of 8. This and the search range hold for 8 to 15 tables; fewer
        // would make the subtraction below wrap.
        U16(font, 3);
        U16(font, uint16_t(tables.size() * 16 - 128));
        uint32_t offset = uint32_t(12 + 16 * tables.size());
        for (const Table& table : tables)
        {
            for (int i = 0; i < 4; ++i)
                font.push_back(uint8_t(table.tag[i]));
            U32(font, Checksum(table.data));
            U32(font, offset);
            U32(font, uint32_t(table.data.size()));
            // The directory records the true length, while the next offset is rounded up to a
            // multiple of 4: head has 54 bytes and takes up 56. The loop below pads the same way,
            // and both agree because the first table starts at 12 + 16 * 8 = 140, itself a
            // multiple of 4.
            offset += uint32_t((table.data.size() + 3) & ~size_t(3));
        }
        for (const Table& table : tables)
        {
            font.insert(font.end(), table.data.begin(), table.data.end());
            while (font.size() % 4 != 0)
                font.push_back(0);
        }
        return font;
    }

private:
    static void U16(std::vector<uint8_t>& out, uint16_t value)
    {
        out.push_back(uint8_t(value >> 8));
        out.push_back(uint8_t(value));
    }
    static void U32(std::vector<uint8_t>& out, uint32_t value)
    {
        U16(out, uint16_t(value >> 16));
        U16(out, uint16_t(value));
    }
    static uint32_t Checksum(const std::vector<uint8_t>& data)
    {
        uint32_t sum = 0;
        for (size_t i = 0; i < data.size(); i += 4)
        {
            // Bytes past the end count as zero, matching the padding written after the table, and
            // the sum wraps at 32 bits.
            uint32_t word = 0;
            for (size_t b = 0; b < 4; ++b)
                word = (word << 8) | (i + b < data.size() ? data[i + b] : 0);
            sum += word;
        }
        return sum;
    }
    // One clockwise contour of four on-curve points.
    static void Box(std::vector<uint8_t>& glyf, int16_t x0, int16_t y0, int16_t x1, int16_t y1)
    {
        U16(glyf, 1);
        for (int16_t v : {x0, y0, x1, y1})
            U16(glyf, uint16_t(v));
        U16(glyf, 3);  // last point of the contour
        U16(glyf, 0);  // no instructions
        // On the curve, with neither the short nor the repeat bits set, so the coordinates that
        // follow are full 16-bit differences.
        for (int i = 0; i < 4; ++i)
            glyf.push_back(0x01);
        // Differences from the previous point, starting at the origin. For "H" the points are
        // 100,0 then 100,700 then 500,700 then 500,0.
        for (int16_t dx : {x0, int16_t(0), int16_t(x1 - x0), int16_t(0)})
            U16(glyf, uint16_t(dx));
        for (int16_t dy : {y0, int16_t(y1 - y0), int16_t(0), int16_t(y0 - y1)})
            U16(glyf, uint16_t(dy));
    }
    static std::vector<uint8_t> Cmap()
    {
        std::vector<uint8_t> cmap;
        U16(cmap, 0);
        U16(cmap, 1);
        U16(cmap, 3);
        U16(cmap, 1);
        U32(cmap, 12);
        const uint16_t codes[] = {32, 65, 72, 0xFFFF};
        // The glyph is code plus delta modulo 65536: 32 + 65506 gives 2, and the closing 0xFFFF
        // segment wraps to glyph 0.
        const uint16_t deltas[] = {uint16_t(2 - 32), uint16_t(3 - 65), uint16_t(1 - 72), 1};
        U16(cmap, 4);
        // Length in bytes: 14 of header, four arrays of 8 and 2 of padding. Another segment
        // changes this and the three search values below.
        U16(cmap, 48);
        U16(cmap, 0);
        U16(cmap, 8);  // 2 x 4 segments
        U16(cmap, 8);
        U16(cmap, 2);
        U16(cmap, 0);
        for (uint16_t code : codes)
            U16(cmap, code);
        U16(cmap, 0);
        // The same codes serve as end and start, so a segment covers one character. They must stay
        // ascending and finish with 0xFFFF.
        for (uint16_t code : codes)
            U16(cmap, code);
        for (uint16_t delta : deltas)
            U16(cmap, delta);
        for (int i = 0; i < 4; ++i)
            U16(cmap, 0);
        return cmap;
    }
    static std::vector<uint8_t> Head()
    {
        std::vector<uint8_t> head;
        U32(head, 0x00010000);
        U32(head, 0x00010000);
        U32(head, 0);
        U32(head, 0x5F0F3CF5);
        U16(head, 0x000B);
        U16(head, 1000);
        for (int i = 0; i < 4; ++i)
            U32(head, 0);  // created, modified
        // The union of both boxes: "A" reaches 600 across and "H" reaches 700 up.
        for (int16_t v : {int16_t(0), int16_t(0), int16_t(600), int16_t(700)})
            U16(head, uint16_t(v));
        U16(head, 0);
        U16(head, 8);
        U16(head, 2);
        U16(head, 0);  // short offsets
        U16(head, 0);
        return head;
    }
    static std::vector<uint8_t> Hhea()
    {
        std::vector<uint8_t> hhea;
        U32(hhea, 0x00010000);
        U16(hhea, 800);
        U16(hhea, uint16_t(-200));
        U16(hhea, 0);
        // The largest advance in hmtx.
        U16(hhea, 650);
        U16(hhea, 0);
        U16(hhea, 0);
        U16(hhea, 600);
        U16(hhea, 1);
        U16(hhea, 0);
        U16(hhea, 0);
        for (int i = 0; i < 4; ++i)
            U16(hhea, 0);
        U16(hhea, 0);
        // One advance pair per glyph, matching the four that hmtx holds.
        U16(hhea, 4);
        return hhea;
    }
    static std::vector<uint8_t> Maxp()
    {
        std::vector<uint8_t> maxp;
        U32(maxp, 0x00010000);
        U16(maxp, 4);
        U16(maxp, 4);
        U16(maxp, 1);
        U16(maxp, 0);
        U16(maxp, 0);
        U16(maxp, 2);
        for (int i = 0; i < 8; ++i)
            U16(maxp, 0);
        return maxp;
    }
    static std::vector<uint8_t> Name()
    {
        const char16_t* strings[] = {u"Plain", u"Regular"};
        std::vector<uint8_t> text;
        std::vector<uint8_t> name;
        U16(name, 0);
        U16(name, 2);
        U16(name, 6 + 12 * 2);
        for (uint16_t id = 1; id <= 2; ++id)
        {
            const std::u16string value = strings[id - 1];
            U16(name, 3);
            U16(name, 1);
            U16(name, 0x409);
            U16(name, id);
            U16(name, uint16_t(value.size() * 2));
            // Taken before the string is appended, so it is where this string starts: 0 for
            // "Plain", then 10, since its five characters take two bytes apiece.
            U16(name, uint16_t(text.size()));
            for (char16_t unit : value)
                U16(text, uint16_t(unit));
        }
        name.insert(name.end(), text.begin(), text.end());
        return name;
    }
};

// A file that cannot be opened yields an empty vector rather than an error, so a caller can test
// for the font's presence.
inline std::vector<uint8_t> ReadSystemFont(const char* fileName)
{
    std::ifstream file(std::string("/usr/share/fonts/truetype/dejavu/") + fileName, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace TextCore
