/*
 * Checks the font transfer by writing objects to bytes and reading them back into new fonts. Plain
 * round trips go straight through the stream classes, while older versions go through ReadChecked,
 * which pairs the bytes with a type tree whose root version has been changed. StoredGridFont
 * stands in as the writer of the old grid layout, which the current font code can read but not
 * write. Objects come from Make, and the fixture destroys them after the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

using namespace TextRendering;

namespace
{
// The form a fixed-grid font was stored in (version 3): the current fields up to the
// rendering mode, the grid fields, then the two switches.
class StoredGridFont : public NamedObject
{
public:
    typedef NamedObject Super;
    StoredGridFont(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // Most values are fixed locals; the members at the end of the class are what the tests vary.
    // Kerning, font data, descent, names and fallback fonts are not written at all, so the checked
    // read has to cope with their absence from the tree.
    NUVRO_DECLARE_FIELD_TRANSFERS
    {
        fields.Version(3);
        float lineSpacing = 2.0f, fontSize = 16.0f, tracking = 1.0f, pixelScale = 0.1f, ascent = 0.5f;
        int32_t zero = 0;
        int32_t padding = 1;
        uint32_t style = 0;
        PPtr<Material> material;
        PPtr<Texture> texture;
        std::vector<int32_t> none;
        bool yes = true;
        fields.Basic("m_LineSpacing", lineSpacing);
        fields.Reference("m_DefaultMaterial", material, "Material");
        fields.Basic("m_FontSize", fontSize);
        fields.Reference("m_Texture", texture, "Texture");
        fields.Basic("m_AsciiStartOffset", asciiStartOffset);
        fields.Basic("m_Tracking", tracking);
        fields.Basic("m_CharacterSpacing", zero);
        fields.Basic("m_CharacterPadding", padding);
        fields.Basic("m_ConvertCase", zero);
        TransferBasicArray(fields, "m_CharacterRects", none);
        fields.Basic("m_PixelScale", pixelScale);
        fields.Basic("m_Ascent", ascent);
        fields.Basic("m_DefaultStyle", style);
        fields.Basic("m_FontRenderingMode", zero);
        fields.Basic("m_GridFont", gridFont);
        fields.Basic("m_FontCountX", columns);
        fields.Basic("m_FontCountY", rows);
        fields.Array("m_PerCharacterKerning", advances, [&](std::pair<int32_t, float>& pair) {
            fields.Record("data", "pair", &pair, [&] {
                fields.Basic("first", pair.first);
                fields.Basic("second", pair.second);
            });
        });
        fields.Basic("m_UseLegacyBoundsCalculation", zero);
        fields.Basic("m_ShouldRoundAdvanceValue", yes);
    }
    // The defaults describe 256 cells, with code 32 in cell 0.
    bool gridFont = true;
    int32_t columns = 16;
    int32_t rows = 16;
    int32_t asciiStartOffset = 32;
    std::vector<std::pair<int32_t, float>> advances;
};
TypeRecord StoredGridFont::s_Type;
NUVRO_DEFINE_FIELD_TRANSFERS(StoredGridFont)

dynamic_array<uint8_t> Bytes(const StreamWriteTransfer& writer)
{
    // Copies the written bytes into the array type that ReadObjectChecked is given.
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

// Registers the two classes the tests create and keeps a list of the objects made, so a test can
// use plain pointers without deleting them.
class FontTransferTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterFontClass();
        RegisterObjectClass({&StoredGridFont::s_Type, NamedObject::GetTypeStatic(), "StoredGridFont", "", "Core", 100128, sizeof(StoredGridFont),
                             &ProduceObjectOfType<StoredGridFont>});
    }
    void TearDown() override
    {
        // The objects go before the base fixture is torn down.
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        ObjectModelTest::TearDown();
    }
    // The object is reset to defaults before it is handed out, so a test sets only the fields it
    // is about.
    template<typename T>
    T* Make()
    {
        T* object = NewObject<T>();
        object->ResetToDefaults();
        m_Created.push_back(object);
        return object;
    }
    // Reads the object's own bytes back into a new font with its tree, stored as `version`.
    Font* ReadChecked(Object& source, int version)
    {
        TypeTree tree;
        BuildTypeTreeForObject(source, tree, 0);
        // Only the label changes: the bytes keep the layout the source writes. A current font
        // marked as version 1 therefore still carries a descent field, which the reader has to
        // pass over.
        tree.GetNode(tree.Root()).m_Version = uint16_t(version);
        // The root is renamed so that a tree built from a StoredGridFont describes a Font to the
        // reader; for a real font this changes nothing.
        tree.SetTypeName(tree.Root(), "Font");
        StreamWriteTransfer writer;
        source.WriteToStream(writer);
        Font* font = Make<Font>();
        // An EXPECT is needed here, since the ASSERT macros return without a value and cannot
        // stand in a function that returns a pointer.
        EXPECT_TRUE(ReadObjectChecked(*font, tree, Bytes(writer)));
        return font;
    }
    std::vector<Object*> m_Created;
};

// Covers both destinations of the record array in TransferFields: the font's own vector for a
// static font and the throwaway one for a dynamic font.
TEST_F(FontTransferTest, AStaticFontRoundTripsAndADynamicOneKeepsNoRecords)
{
    Font* font = Make<Font>();
    font->m_FontSize = 13;
    font->m_CharacterRects.resize(2);
    font->m_CharacterRects[1].index = 66;
    font->m_CharacterRects[1].advance = 7.0f;
    // The pair starting with b is put first on purpose, to give the reader something to sort.
    font->m_KerningValues = {{'b', 'a', 1.0f}, {'a', 'b', 2.0f}};
    font->GetFaceSource().names = {"Sans", "Serif"};
    font->GetFaceSource().fontData = {1, 2, 3};
    StreamWriteTransfer writer;
    font->WriteToStream(writer);

    Font* copy = Make<Font>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_EQ(13, copy->m_FontSize);
    ASSERT_EQ(2u, copy->m_CharacterRects.size());
    EXPECT_EQ(66, copy->m_CharacterRects[1].index);
    EXPECT_FLOAT_EQ(7.0f, copy->m_CharacterRects[1].advance);
    EXPECT_EQ((std::vector<std::string>{"Sans", "Serif"}), copy->GetFaceSource().names);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), copy->GetFaceSource().fontData);
    // Stored out of order, the kerning is sorted so bisection finds both pairs.
    EXPECT_FLOAT_EQ(2.0f, copy->GetKerning('a', 'b'));
    EXPECT_FLOAT_EQ(1.0f, copy->GetKerning('b', 'a'));

    // The same font, still holding its two records, is now written as dynamic; the size comparison
    // at the end shows that they are left out.
    font->m_ConvertCase = kFontDynamic;
    StreamWriteTransfer dynamicWriter;
    font->WriteToStream(dynamicWriter);
    Font* dynamicCopy = Make<Font>();
    // The copy starts with four records, a count that differs from both an emptied vector and the
    // source's two, so an unwanted change would show.
    dynamicCopy->m_CharacterRects.resize(4);
    StreamReadTransfer dynamicReader(dynamicWriter.GetData().data(), dynamicWriter.GetData().size(), 0);
    dynamicCopy->ReadFromStream(dynamicReader);
    EXPECT_EQ(kFontDynamic, dynamicCopy->m_ConvertCase);
    EXPECT_EQ(4u, dynamicCopy->m_CharacterRects.size());  // the stored records are read and dropped
    EXPECT_LT(dynamicWriter.GetData().size(), writer.GetData().size());
}

TEST_F(FontTransferTest, TheStoredSizeIsAFloatTruncatedTowardZero)
{
    // The last three cases go past the int32 range on both sides and into NaN, where a bare cast
    // would be undefined.
    struct Case
    {
        float stored;
        int32_t size;
    } cases[] = {{12.9f, 12}, {-3.7f, -3}, {0.0f, 0}, {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {std::nanf(""), 0}};
    for (const Case& c : cases)
    {
        Font* font = Make<Font>();
        // The size is patched into the written bytes because m_FontSize is an integer and could
        // not produce a fraction or NaN by itself.
        StreamWriteTransfer writer;
        font->WriteToStream(writer);
        std::vector<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        // After the name (a 4-byte count, no bytes), the line spacing and the 12-byte material.
        std::memcpy(bytes.data() + 4 + 4 + 12, &c.stored, 4);
        Font* copy = Make<Font>();
        StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
        copy->ReadFromStream(reader);
        EXPECT_EQ(c.size, copy->m_FontSize) << c.stored;
    }
}

// Version 1 adds 1 to the line spacing before the descent is worked out: 1.25 becomes 2.25, and
// 0.5 - 2.25 is -1.75. Versions 2 to 4 leave the spacing alone, giving 0.5 - 1.25 = -0.75. Version
// 5 reads the stored descent.
TEST_F(FontTransferTest, OlderVersionsMendLineSpacingAndDescent)
{
    Font* source = Make<Font>();
    source->m_LineSpacing = 1.25f;
    source->GetFaceSource().ascent = 0.5f;
    // A value the derivation cannot give here, so the result tells a stored descent from a
    // computed one.
    source->m_Descent = 9.0f;
    struct Case
    {
        int version;
        float lineSpacing;
        float descent;
    } cases[] = {{1, 2.25f, -1.75f}, {2, 1.25f, -0.75f}, {4, 1.25f, -0.75f}, {5, 1.25f, 9.0f}};
    for (const Case& c : cases)
    {
        Font* font = ReadChecked(*source, c.version);
        EXPECT_FLOAT_EQ(c.lineSpacing, font->m_LineSpacing) << c.version;
        EXPECT_FLOAT_EQ(c.descent, font->m_Descent) << c.version;
    }
}

TEST_F(FontTransferTest, AStoredGridFontBecomesOneRecordPerCell)
{
    StoredGridFont* grid = Make<StoredGridFont>();
    // Less the start offset of 32, code 33 lands in cell 1 and both pairs for code 40 in cell 8.
    grid->advances = {{33, 0.5f}, {40, 0.25f}, {40, 0.75f}};
    Font* font = ReadChecked(*grid, 3);
    ASSERT_EQ(256u, font->m_CharacterRects.size());
    // The scale is the negated column count and not the 0.1 that was stored.
    EXPECT_FLOAT_EQ(-16.0f, font->m_PixelScale);
    const CharacterInfo& first = font->m_CharacterRects[0];
    EXPECT_EQ(0, first.index);
    EXPECT_NEAR(0.0f, first.uv.x, 1e-6f);
    // The first cell is at the top left: its lower edge is one cell height below 1, so 1 - 1/16 =
    // 0.9375.
    EXPECT_NEAR(0.9375f, first.uv.y, 1e-6f);
    EXPECT_NEAR(0.0625f, first.uv.width, 1e-6f);
    EXPECT_NEAR(0.0625f, first.uv.height, 1e-6f);
    EXPECT_EQ(Rectf(0, 0, 1, -1), first.vert);
    EXPECT_FLOAT_EQ(1.0f, first.advance);
    EXPECT_FLOAT_EQ(0.5f, font->m_CharacterRects[1].advance);
    EXPECT_FLOAT_EQ(0.75f, font->m_CharacterRects[8].advance);  // the last pair wins
    // Cell 255 is column 15 of row 15, the bottom right corner, so its lower edge is 0.
    EXPECT_NEAR(0.0625f * 15.0f, font->m_CharacterRects[255].uv.x, 1e-6f);
    EXPECT_NEAR(0.0f, font->m_CharacterRects[255].uv.y, 1e-6f);

    // Without the grid flag the stored scale of 0.1 survives. A refused grid still sets the scale
    // from its columns, and 256 by 256 is exactly the largest count accepted.
    struct Case
    {
        bool gridFont;
        int32_t columns, rows;
        size_t records;
        float pixelScale;
    } cases[] = {{false, 16, 16, 0, 0.1f}, {true, 0, 16, 0, 0.0f}, {true, -4, 4, 0, 4.0f}, {true, 256, 256, 65536, -256.0f},
                 // More cells than 16-bit codes, or a product that overflows 32 bits, make none.
                 {true, 257, 256, 0, -257.0f}, {true, 65536, 65536, 0, -65536.0f}};
    for (const Case& c : cases)
    {
        StoredGridFont* stored = Make<StoredGridFont>();
        stored->gridFont = c.gridFont;
        stored->columns = c.columns;
        stored->rows = c.rows;
        Font* read = ReadChecked(*stored, 3);
        EXPECT_EQ(c.records, read->m_CharacterRects.size()) << c.columns << "x" << c.rows;
        EXPECT_FLOAT_EQ(c.pixelScale, read->m_PixelScale) << c.columns << "x" << c.rows;
    }
    // Stored as version 4 the grid fields are not looked for.
    EXPECT_TRUE(ReadChecked(*grid, 4)->m_CharacterRects.empty());
}
} // namespace
