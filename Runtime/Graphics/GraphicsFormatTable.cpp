// The 147 rows of the graphics format table, built at compile time.
//
// Rows 1-52 are 13 groups of four (R, RG, RGB, RGBA) sharing one channel type; the other
// rows are listed one by one. Swizzles are written as four letters: R G B A for the
// source channels, 0 and 1 for the constants.

#include <array>

#include "Runtime/Graphics/GraphicsFormat.h"

namespace
{
// Maps one swizzle letter to its FormatSwizzle code. '1' has no case of its own: the default takes
// it, along with any other character.
constexpr uint32_t SwizzleCode(char c)
{
    switch (c)
    {
        case 'R': return kFormatSwizzleR;
        case 'G': return kFormatSwizzleG;
        case 'B': return kFormatSwizzleB;
        case 'A': return kFormatSwizzleA;
        case '0': return kFormatSwizzle0;
        default: return kFormatSwizzle1;
    }
}

// Written form of one row outside the groups, using swizzle letters in place of codes.
// MakeListedRow turns it into a FormatDesc.
struct Row
{
    // Place in the finished table. BuildTable stores by this number, so the order of the list
    // itself carries no meaning.
    GraphicsFormat index;
    // GetFormatName appends this text only for packed and compressed rows. Depth and stencil rows
    // are flagged packed too, and since they get no type suffix, their text already holds it, as
    // in "D16 UNorm".
    const char* name;
    uint8_t bytes, blockWidth, blockHeight, blockDepth;
    // At least four letters, in the order red, green, blue, alpha; MakeListedRow reads exactly the
    // first four.
    const char* swizzle;
    GraphicsFormat fallback, alpha;
    TextureFormat textureFormat;
    RenderTextureFormat renderTextureFormat;
    // GetFormatName divides the block bits by the sum of these two. They also separate rows 53 and
    // 54, which share the swizzle "000R": 53 counts one colour, 54 counts one alpha and is
    // therefore named "Alpha8".
    uint8_t colors, alphas;
    uint32_t flags;
};

// Holds row 0 and rows 53 to 146, each once. A fallback names another row, and following it from
// row to row must end at 0: 67 leads to 66, then 8, then 0. A loop among the fallbacks would leave
// a walk over unsupported formats without an end.
constexpr Row kListedRows[] = {
    {0, "None", 0, 0, 0, 0, "0001", 0, 0, 0, 29, 0, 0, 0x0},
    {53, "", 1, 1, 1, 1, "000R", 8, 8, 0, 29, 1, 0, 0x18},
    {54, "", 1, 1, 1, 1, "000R", 8, 54, 1, 29, 0, 1, 0x18},
    {55, "", 2, 1, 1, 1, "000R", 54, 55, 0, 29, 0, 1, 0x18},
    {56, "", 3, 1, 1, 1, "BGR1", 3, 57, 8, 29, 3, 0, 0x1C},
    {57, "", 4, 1, 1, 1, "BGRA", 4, 57, 14, 20, 3, 1, 0x101C},
    {58, "", 3, 1, 1, 1, "BGR1", 7, 59, 8, 29, 3, 0, 0x18},
    {59, "", 4, 1, 1, 1, "BGRA", 8, 59, 14, 20, 3, 1, 0x18},
    {60, "", 3, 1, 1, 1, "BGR1", 11, 61, 0, 29, 3, 0, 0x28},
    {61, "", 4, 1, 1, 1, "BGRA", 12, 61, 0, 29, 3, 1, 0x28},
    {62, "", 3, 1, 1, 1, "BGR1", 15, 63, 0, 29, 3, 0, 0x50},
    {63, "", 4, 1, 1, 1, "BGRA", 16, 63, 0, 29, 3, 1, 0x50},
    {64, "", 3, 1, 1, 1, "BGR1", 19, 65, 0, 29, 3, 0, 0x60},
    {65, "", 4, 1, 1, 1, "BGRA", 20, 65, 0, 29, 3, 1, 0x60},
    {66, "RGBA4", 2, 1, 1, 1, "RGBA", 8, 66, 13, 29, 3, 1, 0x101A},
    {67, "BGRA4", 2, 1, 1, 1, "BGRA", 66, 67, 2, 5, 3, 1, 0x101A},
    {68, "R5G6B5", 2, 1, 1, 1, "RGB1", 7, 66, 0, 29, 3, 0, 0x101A},
    {69, "B5G6B5", 2, 1, 1, 1, "RGB1", 68, 67, 7, 4, 3, 0, 0x101A},
    {70, "RGB5A1", 2, 1, 1, 1, "RGBA", 8, 66, 0, 29, 3, 1, 0x101A},
    {71, "BGR5A1", 2, 1, 1, 1, "BGRA", 70, 67, 0, 6, 3, 1, 0x101A},
    {72, "A1RGB5", 2, 1, 1, 1, "RGBA", 71, 66, 0, 29, 3, 1, 0x101A},
    {73, "RGB9E5", 4, 1, 1, 1, "RGB1", 47, 48, 22, 29, 3, 0, 0x92},
    {74, "RG11B10", 4, 1, 1, 1, "RGB1", 47, 48, 0, 22, 3, 0, 0x92},
    {75, "RGB10A2", 4, 1, 1, 1, "RGBA", 0, 75, 0, 8, 3, 1, 0x1A},
    {76, "RGB10A2", 4, 1, 1, 1, "RGBA", 0, 76, 0, 29, 3, 1, 0x52},
    {77, "RGB10A2", 4, 1, 1, 1, "RGBA", 0, 77, 0, 29, 3, 1, 0x62},
    {78, "BGR10A2", 4, 1, 1, 1, "BGRA", 75, 78, 0, 8, 3, 1, 0x1A},
    {79, "BGR10A2", 4, 1, 1, 1, "BGRA", 76, 79, 0, 29, 3, 1, 0x52},
    {80, "BGR10A2", 4, 1, 1, 1, "BGRA", 77, 80, 0, 29, 3, 1, 0x62},
    {81, "BGR10A2XR", 4, 1, 1, 1, "BGRA", 0, 81, 0, 29, 3, 1, 0x1E},
    {82, "BGR10A2XR", 4, 1, 1, 1, "BGRA", 0, 82, 0, 29, 3, 1, 0x1A},
    {83, "BGR10XR", 4, 1, 1, 1, "BGR1", 0, 85, 0, 29, 3, 0, 0x1E},
    {84, "BGR10XR", 4, 1, 1, 1, "BGR1", 0, 86, 0, 27, 3, 0, 0x1A},
    {85, "BGRA10XR", 8, 1, 1, 1, "BGRA", 0, 85, 0, 29, 3, 1, 0x1E},
    {86, "BGRA10XR", 8, 1, 1, 1, "BGRA", 0, 86, 0, 26, 3, 1, 0x1A},
    {87, "", 4, 1, 1, 1, "ARGB", 4, 87, 5, 29, 3, 1, 0x1C},
    {88, "", 4, 1, 1, 1, "ARGB", 8, 88, 5, 29, 3, 1, 0x18},
    {89, "", 16, 1, 1, 1, "ARGB", 52, 89, 6, 29, 3, 1, 0xA0},
    {90, "D16 UNorm", 2, 1, 1, 1, "RGBA", 0, 0, 0, 29, 1, 0, 0x10A},
    {91, "D24 UNorm", 3, 1, 1, 1, "RGBA", 0, 0, 0, 29, 1, 0, 0x10A},
    {92, "D24 UNorm S8 UInt", 4, 1, 1, 1, "RGBA", 0, 0, 0, 29, 2, 0, 0x30A},
    {93, "D32 SFloat", 4, 1, 1, 1, "RGBA", 0, 0, 0, 29, 1, 0, 0x182},
    {94, "D32 SFloat S8 UInt", 8, 1, 1, 1, "RGBA", 0, 0, 0, 29, 2, 0, 0x382},
    {95, "S8 UInt", 1, 1, 1, 1, "RGBA", 0, 0, 0, 29, 1, 0, 0x242},
    {96, "DXT1", 8, 4, 4, 1, "RGB1", 4, 100, 10, 29, 3, 0, 0x1D},
    {97, "DXT1", 8, 4, 4, 1, "RGB1", 8, 101, 10, 29, 3, 0, 0x19},
    {98, "DXT3", 16, 4, 4, 1, "RGBA", 4, 98, 11, 29, 3, 1, 0x1D},
    {99, "DXT3", 16, 4, 4, 1, "RGBA", 8, 99, 11, 29, 3, 1, 0x19},
    {100, "DXT5", 16, 4, 4, 1, "RGBA", 4, 100, 12, 29, 3, 1, 0x1D},
    {101, "DXT5", 16, 4, 4, 1, "RGBA", 8, 101, 12, 29, 3, 1, 0x19},
    {102, "BC4", 8, 4, 4, 1, "R001", 8, 0, 26, 29, 1, 0, 0x19},
    {103, "BC4", 8, 4, 4, 1, "R001", 12, 0, 0, 29, 1, 0, 0x29},
    {104, "BC5", 16, 4, 4, 1, "RG01", 8, 0, 27, 29, 2, 0, 0x19},
    {105, "BC5", 16, 4, 4, 1, "RG01", 12, 0, 0, 29, 2, 0, 0x29},
    {106, "BC6H", 16, 4, 4, 1, "RGB1", 48, 0, 24, 29, 3, 0, 0x91},
    {107, "BC6H", 16, 4, 4, 1, "RGB1", 48, 0, 0, 29, 3, 0, 0xA1},
    {108, "BC7", 16, 4, 4, 1, "RGBA", 4, 108, 25, 29, 3, 1, 0x1D},
    {109, "BC7", 16, 4, 4, 1, "RGBA", 8, 109, 25, 29, 3, 1, 0x19},
    {110, "PVRTC 2BPP", 32, 16, 8, 1, "RGB1", 4, 114, 30, 29, 3, 0, 0x41D},
    {111, "PVRTC 2BPP", 32, 16, 8, 1, "RGB1", 8, 115, 30, 29, 3, 0, 0x419},
    {112, "PVRTC 4BPP", 32, 8, 8, 1, "RGB1", 4, 116, 32, 29, 3, 0, 0x41D},
    {113, "PVRTC 4BPP", 32, 8, 8, 1, "RGB1", 8, 117, 32, 29, 3, 0, 0x419},
    {114, "PVRTC 2BPP", 32, 16, 8, 1, "RGBA", 4, 114, 31, 29, 3, 1, 0x41D},
    {115, "PVRTC 2BPP", 32, 16, 8, 1, "RGBA", 8, 115, 31, 29, 3, 1, 0x419},
    {116, "PVRTC 4BPP", 32, 8, 8, 1, "RGBA", 4, 116, 33, 29, 3, 1, 0x41D},
    {117, "PVRTC 4BPP", 32, 8, 8, 1, "RGBA", 8, 117, 33, 29, 3, 1, 0x419},
    {118, "ETC", 8, 4, 4, 1, "RGB1", 8, 124, 34, 29, 3, 0, 0x419},
    {119, "ETC2", 8, 4, 4, 1, "RGB1", 4, 123, 45, 29, 3, 0, 0x41D},
    {120, "ETC2", 8, 4, 4, 1, "RGB1", 8, 124, 45, 29, 3, 0, 0x419},
    {121, "ETC2 punchthrough", 8, 4, 4, 1, "RGBA", 4, 123, 46, 29, 3, 1, 0x41D},
    {122, "ETC2 punchthrough", 8, 4, 4, 1, "RGBA", 8, 124, 46, 29, 3, 1, 0x419},
    {123, "ETC2", 16, 4, 4, 1, "RGBA", 4, 123, 47, 29, 3, 1, 0x41D},
    {124, "ETC2", 16, 4, 4, 1, "RGBA", 8, 124, 47, 29, 3, 1, 0x419},
    {125, "EAC", 8, 4, 4, 1, "R001", 5, 0, 41, 29, 1, 0, 0x419},
    {126, "EAC", 8, 4, 4, 1, "R001", 10, 0, 42, 29, 1, 0, 0x429},
    {127, "EAC", 16, 4, 4, 1, "RG01", 6, 0, 43, 29, 2, 0, 0x419},
    {128, "EAC", 16, 4, 4, 1, "RG01", 10, 0, 44, 29, 2, 0, 0x429},
    {129, "ASTC4X4", 16, 4, 4, 1, "RGBA", 4, 129, 48, 29, 3, 1, 0x1D},
    {130, "ASTC4X4", 16, 4, 4, 1, "RGBA", 8, 130, 48, 29, 3, 1, 0x19},
    {131, "ASTC5X5", 16, 5, 5, 1, "RGBA", 4, 131, 49, 29, 3, 1, 0x1D},
    {132, "ASTC5X5", 16, 5, 5, 1, "RGBA", 8, 132, 49, 29, 3, 1, 0x19},
    {133, "ASTC6X6", 16, 6, 6, 1, "RGBA", 4, 133, 50, 29, 3, 1, 0x1D},
    {134, "ASTC6X6", 16, 6, 6, 1, "RGBA", 8, 134, 50, 29, 3, 1, 0x19},
    {135, "ASTC8X8", 16, 8, 8, 1, "RGBA", 4, 135, 51, 29, 3, 1, 0x1D},
    {136, "ASTC8X8", 16, 8, 8, 1, "RGBA", 8, 136, 51, 29, 3, 1, 0x19},
    {137, "ASTC10X10", 16, 10, 10, 1, "RGBA", 4, 137, 52, 29, 3, 1, 0x1D},
    {138, "ASTC10X10", 16, 10, 10, 1, "RGBA", 8, 138, 52, 29, 3, 1, 0x19},
    {139, "ASTC12X12", 16, 12, 12, 1, "RGBA", 4, 139, 53, 29, 3, 1, 0x1D},
    {140, "ASTC12X12", 16, 12, 12, 1, "RGBA", 8, 140, 53, 29, 3, 1, 0x19},
    {141, "YUV", 2, 2, 2, 2, "0001", 0, 0, 21, 29, 3, 0, 0x0},
    {142, "RGBA4", 2, 1, 1, 1, "RGBA", 66, 142, 13, 7, 3, 1, 0x1A},
    {143, "RGBA4", 2, 1, 1, 1, "RGBA", 66, 143, 13, 9, 3, 1, 0x1A},
    {144, "RGBA4", 2, 1, 1, 1, "RGBA", 66, 0, 13, 1, 3, 1, 0x11A},
    {145, "RGBA4", 2, 1, 1, 1, "RGBA", 66, 0, 13, 3, 3, 1, 0x11A},
    {146, "Video", 2, 2, 2, 2, "0001", 0, 0, 0, 21, 3, 0, 0x0},
};

// What the four rows of one group have in common. Everything else about a group row follows from
// its number.
struct ChannelGroup
{
    uint8_t bytesPerChannel;
    uint32_t flags;
};

// Indexed by (row - 1) / 4, so the order is tied to the row numbers: entry 0 serves rows 1-4,
// entry 11 rows 45-48 and entry 12 rows 49-52. Inserting an entry in the middle would shift the
// channel type of every later group.
constexpr ChannelGroup kGroups[13] = {
    {1, 0x1C}, {1, 0x18}, {1, 0x28}, {1, 0x50}, {1, 0x60}, {2, 0x18}, {2, 0x28},
    {2, 0x50}, {2, 0x60}, {4, 0x50}, {4, 0x60}, {2, 0xA0}, {4, 0xA0},
};

// Legacy texture format of a group row, 0 when there is none. The sRGB and linear rows of the same
// layout share a number, so 4 and 8 both give 4. The way back can therefore land on another row:
// row 1 gives 63, whose pair in kTextureFormatTable names only row 5.
constexpr TextureFormat GroupTextureFormat(int row)
{
    switch (row)
    {
        case 1: case 5: return 63;
        case 2: case 6: return 62;
        case 3: case 7: return 3;
        case 4: case 8: return 4;
        case 21: return 9;
        case 45: return 15;
        case 46: return 16;
        case 48: return 17;
        case 49: return 18;
        case 50: return 19;
        case 51: return 23;
        case 52: return 20;
        default: return 0;
    }
}

// Legacy render-texture format of a group row. Here 0 is a real format, the one of rows 4 and 8,
// so "none" has to be 29 and not 0 as for texture formats.
constexpr RenderTextureFormat GroupRenderTextureFormat(int row)
{
    switch (row)
    {
        case 1: case 5: return 16;
        case 2: case 6: return 25;
        case 4: case 8: return 0;
        case 21: return 28;
        case 22: return 23;
        case 24: return 10;
        case 32: return 24;
        case 41: return 19;
        case 42: return 18;
        case 44: return 17;
        case 45: return 15;
        case 46: return 13;
        case 48: return 2;
        case 49: return 14;
        case 50: return 12;
        case 52: return 11;
        default: return 29;
    }
}

// Derives a whole row from its number, which must be from 1 to 52. Row 22 is in group 5 with 2
// channels and has 24 as its RGBA row; at 2 bytes per channel its block is 4 bytes, and both its
// fallback and its alpha format are 24.
constexpr FormatDesc MakeGroupRow(int row)
{
    const int group = (row - 1) / 4;
    const int channels = (row - 1) % 4 + 1;
    const int rgbaRow = 4 * group + 4;
    constexpr const char* kSwizzles[4] = {"R001", "RG01", "RGB1", "RGBA"};
    const char* swizzle = kSwizzles[channels - 1];
    // Rows with one to three channels fall back to the RGBA row of their own group, which keeps
    // the channel type. The RGBA row ends the chain unless it is changed below.
    GraphicsFormat fallback = channels < 4 ? rgbaRow : 0;
    // The 32-bit integer rows, groups 9 and 10, have no fallback at all, not even to their own
    // RGBA row.
    if (row >= 37 && row <= 44)
        fallback = 0;
    // The one group row that falls back into another group: 16-bit float RGBA widens to 32-bit
    // float RGBA. Row 47 thus reaches 48, then 52, and stops there.
    if (row == 48)
        fallback = 52;
    uint32_t flags = kGroups[group].flags;
    // The group flags are shared by four rows, so this bit has to be added per row. Row 4 goes
    // from 0x1C to 0x101C, while rows 1 to 3 stay at 0x1C.
    if (row == 4 || row == 8 || row == 48 || row == 52)
        flags |= kFormatExtraRenderUsage;
    FormatDesc desc{};
    desc.blockSize = uint8_t(channels * kGroups[group].bytesPerChannel);
    desc.blockWidth = desc.blockHeight = desc.blockDepth = 1;
    for (int i = 0; i < 4; ++i)
        desc.swizzle[i] = SwizzleCode(swizzle[i]);
    desc.fallbackFormat = fallback;
    // An RGBA row is its own alpha format, so asking again for the alpha format of the result
    // changes nothing.
    desc.alphaFormat = rgbaRow;
    desc.textureFormat = GroupTextureFormat(row);
    desc.renderTextureFormat = GroupRenderTextureFormat(row);
    // The fourth channel is counted as alpha, so the colour count stops at 3 and the two counts
    // always add up to the channel count.
    desc.colorComponents = uint8_t(channels < 3 ? channels : 3);
    desc.alphaComponents = channels == 4 ? 1 : 0;
    desc.name = "";
    desc.flags = flags;
    return desc;
}

// Copies a listed row field by field; only the swizzle changes form. The name stays a pointer,
// which is sound because the rows use string literals that live as long as the program.
constexpr FormatDesc MakeListedRow(const Row& row)
{
    FormatDesc desc{};
    desc.blockSize = row.bytes;
    desc.blockWidth = row.blockWidth;
    desc.blockHeight = row.blockHeight;
    desc.blockDepth = row.blockDepth;
    for (int i = 0; i < 4; ++i)
        desc.swizzle[i] = SwizzleCode(row.swizzle[i]);
    desc.fallbackFormat = row.fallback;
    desc.alphaFormat = row.alpha;
    desc.textureFormat = row.textureFormat;
    desc.renderTextureFormat = row.renderTextureFormat;
    desc.colorComponents = row.colors;
    desc.alphaComponents = row.alphas;
    desc.name = row.name;
    desc.flags = row.flags;
    return desc;
}

// Fills the table from both sources by row number. The array starts zeroed, so a row that neither
// loop writes keeps a block width of 0, which is what EveryRowFilled looks for.
constexpr std::array<FormatDesc, kGraphicsFormatCount> BuildTable()
{
    std::array<FormatDesc, kGraphicsFormatCount> table{};
    for (int row = 1; row <= 52; ++row)
        table[row] = MakeGroupRow(row);
    // An index beyond the table would be an out-of-bounds access during constant evaluation, so it
    // stops the build.
    for (const Row& row : kListedRows)
        table[row.index] = MakeListedRow(row);
    return table;
}

// Being constexpr, the table is ready before any code runs, and start-up code may read it in any
// order.
constexpr std::array<FormatDesc, kGraphicsFormatCount> kFormatTable = BuildTable();

// Starts at 1 because row 0 has a zero block on purpose.
constexpr bool EveryRowFilled()
{
    for (int row = 1; row < kGraphicsFormatCount; ++row)
        if (kFormatTable[row].blockWidth == 0)
            return false;
    return true;
}
// 147 - 52 = 95 entries: row 0 plus the 94 rows from 53 to 146. The count alone would accept an
// index typed twice in place of another; the next check finds the row from 53 to 146 left empty by
// that.
static_assert(sizeof(kListedRows) / sizeof(kListedRows[0]) == kGraphicsFormatCount - 52, "every row outside the groups is listed once");
static_assert(EveryRowFilled(), "every row but 0 has a block");

// Indexed by TextureFormat, each pair being the linear row and then the sRGB row. Several numbers
// may share a pair: 10 and 28 both hold {97, 96}, while row 97 itself names only 10. Entry 34
// pairs the ETC row 118 with the ETC2 row 119 for sRGB. Entries 35 to 40 are empty and give 0.
constexpr GraphicsFormatPair kTextureFormatTable[66] = {
    {0, 0}, {54, 0}, {67, 0}, {7, 3}, {8, 4}, {88, 87}, {89, 0}, {69, 0}, {58, 56}, {21, 0},
    {97, 96}, {99, 98}, {101, 100}, {66, 0}, {59, 57}, {45, 0}, {46, 0}, {48, 0}, {49, 0}, {50, 0},
    {52, 0}, {141, 0}, {73, 0}, {51, 0}, {106, 0}, {109, 108}, {102, 0}, {104, 0}, {97, 96}, {101, 100},
    {111, 110}, {115, 114}, {113, 112}, {117, 116}, {118, 119}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    {0, 0}, {125, 0}, {126, 0}, {127, 0}, {128, 0}, {120, 119}, {122, 121}, {124, 123}, {130, 129}, {132, 131},
    {134, 133}, {136, 135}, {138, 137}, {140, 139}, {130, 129}, {132, 131}, {134, 133}, {136, 135}, {138, 137}, {140, 139},
    {118, 0}, {124, 0}, {6, 0}, {5, 0}, {118, 119}, {124, 123},
};

// Indexed by RenderTextureFormat, in the same pair order. Only 0, 20, 26 and 27 have an sRGB row.
// The way back is again not one to one: rows 75 and 78 both name 8, but 8 leads to 75.
constexpr GraphicsFormatPair kRenderTextureFormatTable[29] = {
    {8, 4}, {144, 0}, {48, 0}, {145, 0}, {69, 0}, {67, 0}, {71, 0}, {142, 0}, {75, 0}, {143, 0},
    {24, 0}, {52, 0}, {50, 0}, {46, 0}, {49, 0}, {45, 0}, {5, 0}, {44, 0}, {42, 0}, {41, 0},
    {59, 57}, {146, 0}, {74, 0}, {22, 0}, {32, 0}, {6, 0}, {86, 85}, {84, 83}, {21, 0},
};
}

// Row 0 is a valid answer whose block sizes are 0, so a caller that divides by them must test for
// that first.
const FormatDesc& GetGraphicsFormatDesc(GraphicsFormat format) { return kFormatTable[format]; }

const GraphicsFormatPair* GetTextureFormatTable() { return kTextureFormatTable; }
const GraphicsFormatPair* GetRenderTextureFormatTable() { return kRenderTextureFormatTable; }

GraphicsFormat GetGraphicsFormat(TextureFormat format, bool sRGB)
{
    // The bound has to match the array size above. Format numbers can be negative, so both ends
    // are tested.
    if (format < 0 || format >= 66)
        return kFormatNone;
    const GraphicsFormatPair& pair = kTextureFormatTable[format];
    // An sRGB request for a format without an sRGB row gets the linear one: format 1 gives 54
    // either way.
    return sRGB && pair.srgb != 0 ? pair.srgb : pair.linear;
}

GraphicsFormat GetGraphicsFormatForRenderTextureFormat(RenderTextureFormat format, bool sRGB)
{
    // 29 is both the table size and the "none" value stored in the rows, so a row without a
    // render-texture format comes back as format 0.
    if (format < 0 || format >= 29)
        return kFormatNone;
    const GraphicsFormatPair& pair = kRenderTextureFormatTable[format];
    return sRGB && pair.srgb != 0 ? pair.srgb : pair.linear;
}
