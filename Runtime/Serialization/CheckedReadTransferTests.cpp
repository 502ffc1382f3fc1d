/*
 * Checks that records stored in one layout can be read into another by field name, and that
 * damaged counts are refused. The checked-read tests pair a TypeTree with a byte buffer, open a
 * MemoryCacheReader on the bytes, Init a CheckedReadTransfer with the tree's root, ask for fields
 * between BeginField and EndField, and finish with End on the cached reader. The bytes carry no
 * names or types, so tree and bytes must list the fields in the same order. Type converters and
 * renames are registered outside the transfer, so the fixture sets them up and clears them around
 * its tests. The last test reads plain streams without a tree.
 */
#include "Runtime/Serialization/CheckedReadTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/StreamingInfo.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// The layout as it was written by an older build.
struct OldHero
{
    // As int this is the bit pattern 0xFFFFFFFE, so the reader's unsigned level should come back
    // as 4294967294, far from its default of 1.
    int32_t level = -2;
    int32_t hp = 70;
    core::string name = "Rook";
    std::vector<core::string> titles = {"a", "bcdef", "gh"};
    std::vector<int32_t> scores = {5, 6, 7};
    // Too large for 32 bits, so a truncated read into the newer int field would show up as a value
    // other than the default 17.
    int64_t big = 1234567890123;

    // Describes the fields in the order in which TransferWrite emits them. The two lists must be
    // changed together, because a reader finds a field's bytes only through this description.
    void TransferTypeTree(TypeTreeTransfer& transfer)
    {
        transfer.BeginField("Base", "Hero", this, 0);
        transfer.SetVersion(1);
        transfer.TransferBasic("m_Level", "int", &level, 4);
        transfer.TransferBasic("m_Hp", "int", &hp, 4);
        transfer.TransferString("m_Name", &name);
        transfer.BeginField("m_Titles", "vector", &titles, 0);
        // The element is described once, without an address, however many elements the vector
        // holds; the count itself is in the bytes.
        transfer.BeginArray("Array", "Array", nullptr, 0);
        transfer.TransferString("data", nullptr);
        transfer.EndArray();
        transfer.EndField();
        transfer.BeginField("m_Scores", "vector", &scores, 0);
        transfer.BeginArray("Array", "Array", nullptr, 0);
        transfer.TransferBasic("data", "int", nullptr, 4);
        transfer.EndArray();
        // Mirrors the Align in TransferWrite. The scores are 4-byte ints that already end on a
        // multiple of 4, so it adds no padding with this data, but tree and stream still have to
        // agree on it.
        transfer.Align();
        transfer.EndField();
        transfer.TransferBasic("m_Big", "SInt64", &big, 8);
        transfer.EndField();
    }
    // With the default values the fields start at byte 0 (level), 4 (hp), 8 (name), 16 (titles
    // count), 48 (scores count) and 64 (big), 72 bytes in total. The three titles take 8, 12 and 8
    // bytes, each being a 4-byte length plus its characters padded to 4.
    void TransferWrite(StreamWriteTransfer& transfer) const
    {
        transfer.Write<int32_t>(level);
        transfer.Write<int32_t>(hp);
        transfer.WriteString(name.c_str(), name.size());
        transfer.Write<int32_t>(static_cast<int32_t>(titles.size()));
        for (const core::string& title : titles)
            transfer.WriteString(title.c_str(), title.size());
        transfer.Write<int32_t>(static_cast<int32_t>(scores.size()));
        for (int32_t score : scores)
            transfer.Write<int32_t>(score);
        transfer.Align();
        transfer.Write<int64_t>(big);
    }
};

// The current layout: m_Level is unsigned, m_Hp became m_Health, m_Big shrank to an
// int, m_Added is new and m_Name moved behind the arrays.
struct Hero
{
    // The defaults in this struct differ from the values in OldHero, so a field that was not read
    // can be told from one that was.
    uint32_t level = 1;
    int32_t health = 100;
    std::vector<core::string> titles;
    std::vector<int32_t> scores = {9};
    int32_t big = 17;
    float added = 0.5f;
    core::string name = "default";
    // Starts as true so that the false expected by the test can only come from DidReadLastField.
    bool addedWasRead = true;

    // Asks for fields by name in its own order, not the stored one. A field that is absent or
    // cannot be converted leaves the member at its default, and the read carries on with the next.
    void TransferCheckedRead(CheckedReadTransfer& transfer)
    {
        transfer.BeginField("Base", "Hero", nullptr, false);
        transfer.SetVersion(2);
        transfer.TransferBasic(level, "m_Level", "unsigned int");
        transfer.TransferBasic(health, "m_Health", "int");
        int32_t count = static_cast<int32_t>(titles.size());
        // The field is closed only if it was opened: EndField sits inside the branch for a
        // positive result, and the same pairing holds for BeginArray and EndArray.
        if (transfer.BeginField("m_Titles", "vector", nullptr, false) > 0)
        {
            // BeginArray replaces count with the stored number of elements, so the resize has to
            // come after it. For the scores, count goes in as 1 and comes out as 3.
            if (transfer.BeginArray("Array", "Array", count))
            {
                titles.resize(static_cast<size_t>(count));
                for (core::string& title : titles)
                    transfer.TransferString(title, "data");
                transfer.EndArray();
            }
            transfer.EndField();
        }
        if (transfer.BeginField("m_Scores", "vector", nullptr, false) > 0)
        {
            count = static_cast<int32_t>(scores.size());
            if (transfer.BeginArray("Array", "Array", count))
            {
                scores.resize(static_cast<size_t>(count));
                // An empty array has no element to open, so the element field is entered only when
                // there is at least one.
                if (count > 0)
                {
                    // Stored and requested element types are both int, so no conversion is needed
                    // and the elements can be fetched by position instead of through one transfer
                    // call apiece.
                    const int direct = transfer.BeginField("data", "int", nullptr, false);
                    EXPECT_EQ(kFieldReadDirectly, direct);
                    // Taken while the element field is open, this is where the first score lies.
                    // The others follow at 4-byte steps: with the stored record above, the scores
                    // 5, 6 and 7 are at bytes 52, 56 and 60.
                    const uint64_t first = transfer.GetCurrentPosition();
                    for (int32_t i = 0; i < count; ++i)
                        scores[static_cast<size_t>(i)] = transfer.ReadAtPosition<int32_t>(first + 4u * static_cast<uint32_t>(i));
                    transfer.EndField();
                }
                transfer.EndArray();
            }
            transfer.EndField();
        }
        transfer.TransferBasic(big, "m_Big", "int");
        transfer.TransferBasic(added, "m_Added", "float");
        // The answer concerns the latest field asked for, so it has to be taken before m_Name is
        // transferred.
        addedWasRead = transfer.DidReadLastField();
        transfer.TransferString(name, "m_Name");
        // The stored version is the 1 that OldHero put in the tree, while SetVersion(2) above
        // declared the reader's own, so the stored data is version 1 but not current.
        EXPECT_TRUE(transfer.IsStoredVersion(1));
        EXPECT_TRUE(transfer.IsStoredVersionAtMost(1));
        EXPECT_FALSE(transfer.IsCurrentVersion());
        transfer.EndField();
    }
};

// Tree and bytes of one record, to be kept together: the bytes can only be interpreted with the
// tree that was built for them.
struct StoredHero
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
};

// Fills both halves from one OldHero. The options affect only the bytes, and the same options must
// be handed to ReadBack, or the byte order will not match.
void Store(StoredHero& stored, int options)
{
    OldHero old;
    TypeTreeTransfer build(stored.tree, 0, &old, sizeof(old));
    old.TransferTypeTree(build);
    StreamWriteTransfer writer(options);
    old.TransferWrite(writer);
    const std::vector<unsigned char>& data = writer.GetData();
    stored.bytes.assign(data.begin(), data.end());
}

// Reads the whole record and returns the filled Hero. The provider is declared before the transfer
// and so is destroyed after it, and End is called once the reader's bounds state has been checked.
Hero ReadBack(const StoredHero& stored, int options)
{
    MemoryCacheReader provider(stored.bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), options);
    Hero hero;
    hero.TransferCheckedRead(transfer);
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
    return hero;
}

// Registrations are made through free functions and would outlast a test, so TearDown clears both
// kinds. A test that wants to run without the rename clears it itself after SetUp.
class CheckedReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterBuiltinTypeConverters();
        // Applies to the type name Hero, which both layouts give their Base field: a request for
        // m_Health that finds no such field may be answered by the stored m_Hp.
        RegisterRenamedSerializedField("Hero", "m_Hp", "m_Health");
    }
    void TearDown() override
    {
        ClearTypeConverters();
        ClearRenamedSerializedFields();
    }
};
} // namespace

TEST_F(CheckedReadTest, OldLayoutFillsRenamedConvertedAndMovedFields)
{
    // Writer and reader get the same options, so the expected values are the same whether or not
    // the bytes are swapped.
    for (int options : {0, static_cast<int>(kSwapEndianess)})
    {
        StoredHero stored;
        Store(stored, options);
        const Hero hero = ReadBack(stored, options);
        EXPECT_EQ(0xFFFFFFFEu, hero.level) << options; // int to unsigned
        EXPECT_EQ(70, hero.health);                    // found under its former name
        // Stops the test on a wrong size, since the next lines index into the vector.
        ASSERT_EQ(3u, hero.titles.size());
        EXPECT_EQ("bcdef", hero.titles[1]);
        EXPECT_EQ("gh", hero.titles[2]);
        EXPECT_EQ((std::vector<int32_t>{5, 6, 7}), hero.scores);
        EXPECT_EQ(17, hero.big); // no converter from SInt64
        EXPECT_EQ(0.5f, hero.added);
        EXPECT_FALSE(hero.addedWasRead);
        EXPECT_EQ("Rook", hero.name); // stored before the arrays: found by the second search
    }
}

TEST_F(CheckedReadTest, WithoutTheRenameTheFieldIsAbsent)
{
    ClearRenamedSerializedFields();
    StoredHero stored;
    Store(stored, 0);
    // The bytes still hold 70 under m_Hp, but nothing links that name to m_Health any more, so the
    // default of 100 stays.
    EXPECT_EQ(100, ReadBack(stored, 0).health);
}

TEST_F(CheckedReadTest, FormerNamesGivenForTheNextFieldFindItThereOnly)
{
    // Removes the fixture's rename, which would otherwise lead to m_Hp and give 70 in all three
    // cases.
    ClearRenamedSerializedFields();
    StoredHero stored;
    Store(stored, 0);
    // The first name is not in the stored tree, so reaching 70 requires going on to the second.
    const char* const formerNames[] = {"m_Hit", "m_Hp"};
    struct Case
    {
        const char* name;
        const char* givenFor;  // the field the names are given for
        bool askedBetween;     // another field is asked for in between
        int32_t health;
    };
    // Only the first case may find the value. In the second the names belong to m_Level, and in
    // the third the request for m_Big uses up their one chance before m_Health is asked for, so
    // both keep 100.
    const Case cases[] = {
        {"given for the field", "m_Health", false, 70},
        {"given for another field", "m_Level", false, 100},
        {"forgotten by the field asked for first", "m_Health", true, 100},
    };
    for (const Case& c : cases)
    {
        MemoryCacheReader provider(stored.bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), 0);
        transfer.BeginField("Base", "Hero", nullptr, false);
        transfer.SetNextFieldFormerNames(c.givenFor, formerNames, 2);
        int32_t big = 0;
        if (c.askedBetween)
            transfer.TransferBasic(big, "m_Big", "SInt64");
        int32_t health = 100;
        transfer.TransferBasic(health, "m_Health", "int");
        EXPECT_EQ(c.health, health) << c.name;
        // The names never reach a later field.
        transfer.SetNextFieldFormerNames("m_Health", formerNames, 2);
        // Clearing right after setting leaves nothing for the next request. Even in the first
        // case, where the same names have just produced 70, the second read keeps 100.
        transfer.ClearNextFieldFormerNames();
        int32_t again = 100;
        transfer.TransferBasic(again, "m_Health", "int");
        EXPECT_EQ(100, again) << c.name;
        transfer.EndField();
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds()) << c.name;
        transfer.GetCachedReader().End();
    }
}

TEST_F(CheckedReadTest, HandWrittenBytesAndConverters)
{
    // Stored: Base { m_A: SInt16 = -3, m_B: UInt8 = 200, m_C: float = 2.5, m_D: bool = 7 }, no padding.
    TypeTree tree;
    tree.SetName(tree.Root(), "Base");
    tree.SetTypeName(tree.Root(), "Thing");
    struct Field { const char* name; const char* type; int32_t size; };
    const Field fields[] = {{"m_A", "SInt16", 2}, {"m_B", "UInt8", 1}, {"m_C", "float", 4}, {"m_D", "bool", 1}};
    for (const Field& f : fields)
    {
        const TypeTreeIterator node = tree.AddChild(tree.Root());
        tree.SetName(node, f.name);
        tree.SetTypeName(node, f.type);
        // The sizes 2, 1, 4 and 1 put the fields at bytes 0, 2, 3 and 7, which adds up to the 8
        // bytes below. The float therefore starts at an odd offset.
        tree.GetNode(node).m_ByteSize = f.size;
    }
    // Little-endian: FD FF is 0xFFFD, or -3 as a 16-bit integer, and 00 00 20 40 is 0x40200000,
    // the float 2.5.
    const dynamic_array<uint8_t> bytes = {0xFD, 0xFF, 200, 0x00, 0x00, 0x20, 0x40, 7};
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    int64_t a = 0;
    int32_t b = 0;
    double c = 0;
    bool d = false;
    uint8_t dRaw = 0;
    transfer.BeginField("Base", "Thing", nullptr, false);
    transfer.TransferBasic(a, "m_A", "SInt64"); // sign-extended
    // 200 is above 127, so treating the byte as signed would give -56 instead.
    transfer.TransferBasic(b, "m_B", "int");    // zero-extended
    transfer.TransferBasic(c, "m_C", "double");
    // Stored and requested type names are the same here, so the raw byte arrives as 7 and is not
    // reduced to 1.
    transfer.TransferBasic(dRaw, "m_D", "bool");
    transfer.TransferBasic(d, "m_D", "UInt8");
    transfer.EndField();
    EXPECT_EQ(-3, a);
    EXPECT_EQ(200, b);
    EXPECT_EQ(2.5, c);
    EXPECT_EQ(7, dRaw);
    transfer.GetCachedReader().End();

    // The stored type comes first and the wanted type second; null means the pair has no
    // converter. The missing SInt64 to int pair is what leaves m_Big at its default in the
    // old-layout test.
    EXPECT_NE(nullptr, FindTypeConverter("unsigned int", "bool"));
    EXPECT_EQ(nullptr, FindTypeConverter("SInt64", "int"));
    EXPECT_EQ(nullptr, FindTypeConverter("float", "int"));
}

TEST_F(CheckedReadTest, MismatchedRootNameIsLoggedAndTheReadGoesOn)
{
    StoredHero stored;
    Store(stored, 0);
    MemoryCacheReader provider(stored.bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), 0);
    // Has to exist before the mismatching BeginField call, whose message is looked for afterwards.
    LogCapture capture;
    EXPECT_EQ(kFieldReadByTransfer, transfer.BeginField("Other", "Hero", nullptr, false));
    EXPECT_TRUE(capture.Contains("name != m_OldBaseType.Name()"));
    int32_t hp = 0;
    // Uses the stored name, so no rename is involved: reading 70 shows that the root's children
    // are still reachable after the mismatch.
    transfer.TransferBasic(hp, "m_Hp", "int");
    EXPECT_EQ(70, hp);
    transfer.EndField();
    transfer.GetCachedReader().End();
}

TEST_F(CheckedReadTest, CraftedCountsAreRefusedBeforeAnyResize)
{
    StoredHero stored;
    Store(stored, 0);
    // The titles count sits after level, hp and the 4-byte name "Rook" with its length.
    const size_t titlesCount = 4 + 4 + 4 + 4;
    // 56 bytes follow the count: 20 titles would fit them as single bytes, but each takes
    // at least its 4-byte length.
    ASSERT_EQ(titlesCount + 56, stored.bytes.size());
    // Read as int32 these are 2147483647, -1, 100 and 20. The last is the closest call: 20 titles
    // need at least 20 * 4 = 80 bytes for their lengths alone, more than the whole 72-byte record.
    for (uint32_t crafted : {0x7FFFFFFFu, 0xFFFFFFFFu, 100u, 20u})
    {
        StoredHero damaged;
        Store(damaged, 0);
        // Changes only the count; the titles and the fields behind them stay as written, so the
        // refusal must come from the count itself.
        std::memcpy(damaged.bytes.data() + titlesCount, &crafted, 4);
        MemoryCacheReader provider(damaged.bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, damaged.tree.Root(), 0, damaged.bytes.size(), 0);
        LogCapture capture;
        Hero hero;
        hero.TransferCheckedRead(transfer);
        EXPECT_TRUE(transfer.GetCachedReader().IsOutOfBounds()) << crafted;
        // The vector starts out empty, so this shows that no resize to the damaged count took
        // place.
        EXPECT_TRUE(hero.titles.empty()) << crafted;
        transfer.GetCachedReader().End();
    }
}

TEST_F(CheckedReadTest, CoreStringDescribesAndReadsItsOwnField)
{
    // Tree and bytes of a record with one string, written by the string's own type-tree form.
    struct Named
    {
        int32_t id = 3;
        core::string name = "Lancer";
    } stored;
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0, &stored, sizeof(stored));
        build.BeginField("Base", "Named", &stored, 0);
        build.TransferBasic("m_Id", "int", &stored.id, 4);
        // The string's own member must give the same nodes as calling TransferString on the
        // builder, which the second tree does for comparison.
        stored.name.TransferTypeTree(build, "m_Name");
        build.EndField();
    }
    TypeTree expected;
    {
        TypeTreeTransfer build(expected, 0, &stored, sizeof(stored));
        build.BeginField("Base", "Named", &stored, 0);
        build.TransferBasic("m_Id", "int", &stored.id, 4);
        build.TransferString("m_Name", &stored.name);
        build.EndField();
    }
    EXPECT_TRUE(TypeTreesEqual(tree.Root(), expected.Root()));

    // id 3, then length 6 and "Lancer", padded to 4.
    const uint8_t bytes[] = {3, 0, 0, 0, 6, 0, 0, 0, 'L', 'a', 'n', 'c', 'e', 'r', 0, 0};
    dynamic_array<uint8_t> data;
    data.assign(bytes, bytes + sizeof bytes);
    struct Case { const char* field; const char* expected; };
    // The second name is not in the tree and shows that a missing field leaves the string's
    // earlier contents alone.
    const Case cases[] = {{"m_Name", "Lancer"}, {"m_Missing", "kept"}};
    for (const Case& c : cases)
    {
        MemoryCacheReader provider(data);
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, data.size(), 0);
        core::string name("kept");
        transfer.BeginField("Base", "Named", nullptr, false);
        name.TransferCheckedRead(transfer, c.field);
        transfer.EndField();
        EXPECT_EQ(core::string(c.expected), name) << c.field;
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
        transfer.GetCachedReader().End();
    }
}

TEST_F(CheckedReadTest, StringOfAnotherElementTypeIsConvertedElementByElement)
{
    // Stored: Base { m_Name: string { Array { size: int, data: <element type> } } }.
    struct Case { const char* elementType; int32_t elementSize; const char* expected; };
    // The letters are ASCII, so they survive the narrowing from any of the integer types. For
    // float no converter exists, and the result is three zero characters: the length is still
    // taken from the stored count.
    const Case cases[] = {{"UInt8", 1, "Ok!"}, {"SInt16", 2, "Ok!"}, {"unsigned int", 4, "Ok!"}, {"float", 4, "\0\0\0"}};
    for (const Case& c : cases)
    {
        TypeTree tree;
        tree.SetName(tree.Root(), "Base");
        tree.SetTypeName(tree.Root(), "Named");
        const TypeTreeIterator field = tree.AddChild(tree.Root());
        tree.SetName(field, "m_Name");
        tree.SetTypeName(field, "string");
        // The string and Array nodes, whose length depends on the count, get -1, while size and
        // data get their real byte size.
        tree.GetNode(field).m_ByteSize = -1;
        const TypeTreeIterator array = tree.AddChild(field);
        tree.SetName(array, "Array");
        tree.SetTypeName(array, "Array");
        tree.GetNode(array).m_ByteSize = -1;
        tree.GetNode(array).m_TypeFlags = 1;
        // The children are added in stream order: the count is written first and the elements
        // follow it.
        const TypeTreeIterator size = tree.AddChild(array);
        tree.SetName(size, "size");
        tree.SetTypeName(size, "int");
        tree.GetNode(size).m_ByteSize = 4;
        const TypeTreeIterator data = tree.AddChild(array);
        tree.SetName(data, "data");
        tree.SetTypeName(data, c.elementType);
        tree.GetNode(data).m_ByteSize = c.elementSize;

        StreamWriteTransfer writer;
        writer.Write<int32_t>(3);
        for (char ch : {'O', 'k', '!'})
        {
            // Going through uint8_t keeps the upper bytes zero even where char is signed. 'O' is
            // then written as 4F, 4F 00 or 4F 00 00 00, depending on the element size.
            const uint32_t wide = static_cast<uint8_t>(ch);
            writer.WriteDirect(&wide, static_cast<size_t>(c.elementSize)); // little-endian low bytes
        }
        // Three elements of 1 byte end at byte 7 and are padded to 8, three of 2 bytes end at 10
        // and are padded to 12, and three of 4 bytes end at 16 and need nothing.
        writer.Align();
        const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
        core::string name("before");
        transfer.BeginField("Base", "Named", nullptr, false);
        name.TransferCheckedRead(transfer, "m_Name");
        transfer.EndField();
        // The length is passed explicitly because the string of zeros would otherwise end at its
        // first character.
        EXPECT_EQ(core::string(c.expected, 3), name) << c.elementType; // no converter from float: zeros
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds()) << c.elementType;
        transfer.GetCachedReader().End();
    }
}

namespace
{
// Base { m_Before: int, image data: TypelessData, m_StreamData: StreamingInfo, m_After: int }
struct StoredTexture
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;

    // Writes a record that really holds 5 pixels, then puts storedCount in place of their count.
    // With the default of 5 the bytes stay as written; another value gives a count that disagrees
    // with the data.
    explicit StoredTexture(int32_t storedCount = 5)
    {
        int32_t before = 11, after = 22, count = 5;
        StreamingInfo info;
        info.offset = 64;
        info.size = 4096;
        info.path = "archive:/tex.resS";
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Texture", nullptr, 0);
        build.TransferBasic("m_Before", "int", &before, 4);
        build.TransferTypeless(&count, "image data", 0);
        build.TransferStreamingInfo("m_StreamData", info);
        build.TransferBasic("m_After", "int", &after, 4);
        build.EndField();

        const uint8_t pixels[5] = {9, 8, 7, 6, 5};
        StreamWriteTransfer writer;
        writer.Write<int32_t>(before);
        writer.TransferTypelessData(count, pixels);
        writer.TransferStreamingInfo(info);
        writer.Write<int32_t>(after);
        bytes.assign(writer.GetData().begin(), writer.GetData().end());
        // m_Before fills the first 4 bytes, so the typeless count starts at byte 4.
        std::memcpy(bytes.data() + 4, &storedCount, 4);
    }
};
} // namespace

TEST_F(CheckedReadTest, TypelessDataAndStreamingInfoAreFoundByName)
{
    const StoredTexture stored;
    MemoryCacheReader provider(stored.bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), 0);
    transfer.BeginField("Base", "Texture", nullptr, false);
    // The streaming info first: found by the second search, before the typeless block.
    StreamingInfo info;
    // Asking for this field ahead of the typeless block must not prevent the earlier field from
    // being found afterwards.
    transfer.TransferStreamingInfo("m_StreamData", info);
    int32_t count = -1;
    // Reading typeless data takes two steps, first the count and then the bytes. The asserts on
    // both the result and the count keep the copy below within the 5-byte buffer.
    ASSERT_TRUE(transfer.TransferTypeless(count, "image data"));
    ASSERT_EQ(5, count);
    uint8_t pixels[5] = {};
    transfer.TransferTypelessData(count, pixels);
    int32_t after = 0;
    transfer.TransferBasic(after, "m_After", "int");
    int32_t missingCount = -1;
    // A missing typeless field sets the count to 0 rather than leaving the -1, whereas a missing
    // StreamingInfo keeps its old contents, here the offset 3.
    EXPECT_FALSE(transfer.TransferTypeless(missingCount, "m_Missing"));
    StreamingInfo missing;
    missing.offset = 3;
    transfer.TransferStreamingInfo("m_MissingStream", missing);
    transfer.EndField();

    EXPECT_EQ(64u, info.offset);
    EXPECT_EQ(4096u, info.size);
    EXPECT_EQ(core::string("archive:/tex.resS"), info.path);
    EXPECT_EQ(9, pixels[0]);
    EXPECT_EQ(5, pixels[4]);
    EXPECT_EQ(22, after);
    EXPECT_EQ(0, missingCount);
    EXPECT_EQ(3u, missing.offset);
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
}

TEST_F(CheckedReadTest, CraftedTypelessCountsReadNothing)
{
    for (int32_t crafted : {-1, 1000, 0x7FFFFFFF})
    {
        const StoredTexture stored(crafted);
        MemoryCacheReader provider(stored.bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), 0);
        LogCapture capture;
        transfer.BeginField("Base", "Texture", nullptr, false);
        int32_t count = -1;
        transfer.TransferTypeless(count, "image data");
        // The refused count has become 0, so no byte is copied and a null destination will do.
        transfer.TransferTypelessData(count, nullptr);
        transfer.EndField();
        EXPECT_EQ(0, count) << crafted;
        EXPECT_TRUE(transfer.GetCachedReader().IsOutOfBounds()) << crafted;
        transfer.GetCachedReader().End();
    }
}

// Needs no fixture, as plain stream reads use neither type converters nor renames.
TEST(StreamTransfer, CraftedTypelessAndStreamingInfoSizesFailUnread)
{
    // Typeless counts: negative, past the end; streaming-info path lengths likewise.
    struct Case { int32_t count; bool streamingInfo; };
    // Only 4 bytes follow the count in the stream, so 9 and 100 run past its end just as the
    // largest int does.
    const Case cases[] = {{-4, false}, {9, false}, {0x7FFFFFFF, false}, {-1, true}, {100, true}};
    for (const Case& c : cases)
    {
        StreamWriteTransfer writer;
        if (c.streamingInfo)
        {
            // Two 32-bit values come before the path length in a StreamingInfo, so c.count below
            // lands where that length is read.
            writer.Write<uint32_t>(1);
            writer.Write<uint32_t>(2);
        }
        writer.Write<int32_t>(c.count);
        writer.Write<uint32_t>(0x61616161); // four bytes that a short count could take
        const std::vector<unsigned char>& bytes = writer.GetData();
        StreamReadTransfer reader(bytes.data(), bytes.size());
        LogCapture capture;
        if (c.streamingInfo)
        {
            StreamingInfo info;
            // Filled beforehand so that the check for an empty path proves that a failed read
            // clears it.
            info.path = "kept";
            EXPECT_FALSE(reader.TransferStreamingInfo(info)) << c.count;
            EXPECT_TRUE(info.path.empty()) << c.count;
        }
        else
        {
            dynamic_array<uint8_t> data;
            EXPECT_FALSE(reader.ReadTypeless(data)) << c.count;
            EXPECT_TRUE(data.empty()) << c.count;
        }
        EXPECT_TRUE(reader.HasFailed()) << c.count;
    }
}
