// Pair keys, value record sums, the older kerning table and the sorting of pair records.

#include "ScriptApi/RichText/Fonts/RichKerning.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"

namespace
{
using namespace RichText;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Each test gets its own runtime domain, set up before the body and shut down after it. References
// held in local variables of a test body are gone by the time TearDown runs.
class RichKerningTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Rich text kerning tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }

    // Lists the code pairs in table order, so one comparison checks both which pairs are present
    // and how they are arranged.
    static std::vector<std::pair<uint32_t, uint32_t>> Codes(RichKerningTable& table)
    {
        std::vector<std::pair<uint32_t, uint32_t>> codes;
        for (int32_t i = 0; i < table.m_KerningPairs->Count(); ++i)
            codes.emplace_back((*table.m_KerningPairs)[i]->firstCharacter(), (*table.m_KerningPairs)[i]->secondCharacter());
        return codes;
    }
    // The first glyph's advance doubles as a tag: it plays no part in the sort key, so it can tell
    // records with equal indices apart.
    static Ref<RichGlyphPairAdjustmentRecord> Record(uint32_t first, uint32_t second, float firstAdvance)
    {
        return New<RichGlyphPairAdjustmentRecord>(RichGlyphAdjustmentRecord{first, {0, 0, firstAdvance, 0}}, RichGlyphAdjustmentRecord{second, {}});
    }
};

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(RichKerningTest, KeysOfBothForms)
{
    // The right code lands in the upper 16 bits: (1, 2) gives 131073 and (2, 1) gives 65538, so
    // swapping the codes changes the key.
    EXPECT_EQ(1u + 2u * 65536u, RichKerningPairKey::FromCodes(1, 2).m_Key);
    EXPECT_EQ(2u + 65536u, RichKerningPairKey::FromCodes(2, 1).m_Key);
    // The older key overlaps once a code passes 0xFFFF.
    EXPECT_EQ(RichKerningPairKey::FromCodes(0x10000, 0).m_Key, RichKerningPairKey::FromCodes(0, 1).m_Key);

    const RichGlyphPairKey key = RichGlyphPairKey::FromIndices(3, 5);
    // 5 times 2^32 is 21474836480, and adding the first index 3 gives the expected value.
    EXPECT_EQ(21474836483ull, key.m_Key);
    EXPECT_EQ(3u, key.m_FirstIndex);
    EXPECT_EQ(5u, key.m_SecondIndex);
    // The largest second index must keep all its bits, which holds only if it is widened to 64
    // bits before the shift.
    EXPECT_EQ(0xFFFFFFFF00000001ull, RichGlyphPairKey::FromIndices(1, 0xFFFFFFFFu).m_Key);
    EXPECT_EQ(key.m_Key, RichGlyphPairKey::FromRecord(*Record(3, 5, 0)).m_Key);
}

TEST_F(RichKerningTest, ValueRecordsAddFieldByField)
{
    // The four sums 1.5, 2, 0 and 5 all differ, so a mixed-up field would show. The inputs and
    // sums are exactly representable as floats, which makes exact comparison valid.
    const RichGlyphValueRecord sum = RichGlyphValueRecord{1, 2, 3, 4} + RichGlyphValueRecord{0.5f, 0, -3, 1};
    EXPECT_EQ(1.5f, sum.m_XPlacement);
    EXPECT_EQ(2.0f, sum.m_YPlacement);
    EXPECT_EQ(0.0f, sum.m_XAdvance);
    EXPECT_EQ(5.0f, sum.m_YAdvance);
    const RichLegacyValueRecord legacy = RichLegacyValueRecord::op_Addition({1, 2, 3, 4}, {0.5f, 0, -3, 1});
    EXPECT_EQ(1.5f, legacy.m_XPlacement);
    EXPECT_EQ(2.0f, legacy.m_YPlacement);
    EXPECT_EQ(0.0f, legacy.m_XAdvance);
    EXPECT_EQ(5.0f, legacy.m_YAdvance);
}

TEST_F(RichKerningTest, EngineRecordsConvertFieldByField)
{
    namespace LowLevel = NuvroEngine::TextCore::LowLevel;
    // All eight values differ, and the second record's are negative, so a swapped field or a
    // swapped record cannot pass.
    const LowLevel::GlyphPairAdjustmentRecord engine{{7, {1, 2, 3, 4}}, {9, {-5, -6, -7, -8}}};
    Ref<RichGlyphPairAdjustmentRecord> record = New<RichGlyphPairAdjustmentRecord>(engine);
    struct Case
    {
        const char* what;
        RichGlyphAdjustmentRecord converted;
        uint32_t index;
        float values[4];
    } cases[] = {
        {"first", record->m_FirstAdjustmentRecord, 7, {1, 2, 3, 4}},
        {"second", record->m_SecondAdjustmentRecord, 9, {-5, -6, -7, -8}},
    };
    for (const Case& c : cases)
    {
        // The trace adds the case's name to a failure message, since both records go through the
        // same expectations.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.index, c.converted.m_GlyphIndex);
        EXPECT_EQ(c.values[0], c.converted.m_GlyphValueRecord.m_XPlacement);
        EXPECT_EQ(c.values[1], c.converted.m_GlyphValueRecord.m_YPlacement);
        EXPECT_EQ(c.values[2], c.converted.m_GlyphValueRecord.m_XAdvance);
        EXPECT_EQ(c.values[3], c.converted.m_GlyphValueRecord.m_YAdvance);
    }
    EXPECT_EQ(0, record->m_LookupFlags);
    // Both sides should be 9 times 2^32 plus 7, so converted indices feed the same key formula as
    // plain ones.
    EXPECT_EQ(RichGlyphPairKey::FromIndices(7, 9).m_Key, RichGlyphPairKey::FromRecord(*record).m_Key);

    const RichLegacyValueRecord legacy = RichLegacyValueRecord::FromEngine(LowLevel::GlyphValueRecord{1, 2, 3, 4});
    EXPECT_EQ(1.0f, legacy.m_XPlacement);
    EXPECT_EQ(2.0f, legacy.m_YPlacement);
    EXPECT_EQ(3.0f, legacy.m_XAdvance);
    EXPECT_EQ(4.0f, legacy.m_YAdvance);
}

TEST_F(RichKerningTest, AddingAPairTwiceKeepsTheFirst)
{
    Ref<RichKerningTable> table = New<RichKerningTable>();
    EXPECT_EQ(0, table->AddKerningPair(65, 86, -2.5f));
    EXPECT_EQ(-1, table->AddKerningPair(65, 86, 7.0f));
    // The first pair was added by offset alone, so this shows that the duplicate check covers both
    // kinds of pair.
    EXPECT_EQ(-1, table->AddAdjustmentPair(65, {1, 1, 1, 1}, 86, {}));
    EXPECT_EQ(0, table->AddKerningPair(86, 65, 1.0f)) << "the reversed pair is another pair";
    ASSERT_EQ(2, table->m_KerningPairs->Count());
    // The rejected call passed 7, so an offset still at -2.5 proves that the stored pair was not
    // overwritten.
    EXPECT_EQ(-2.5f, (*table->m_KerningPairs)[0]->m_XOffset);

    table->RemovePair(1, 2);
    EXPECT_EQ(2, table->m_KerningPairs->Count()) << "removing an absent pair changes nothing";
    table->RemovePair(65, 86);
    EXPECT_EQ((Pairs{{86, 65}}), Codes(*table));
}

TEST_F(RichKerningTest, AddingFromTheLastCopiesCodesAndOffsetOnly)
{
    Ref<RichKerningTable> table = New<RichKerningTable>();
    // There is no last pair to copy yet, so this takes the branch that appends a zero pair.
    table->AddPairFromLast();
    ASSERT_EQ(1, table->m_KerningPairs->Count());
    Ref<RichKerningPair> zero = (*table->m_KerningPairs)[0];
    EXPECT_EQ(0u, zero->firstCharacter());
    EXPECT_EQ(0u, zero->secondCharacter());
    EXPECT_EQ(0.0f, zero->m_XOffset);

    // The codes (7, 9) differ from those of the zero pair at index 0, so the add succeeds and the
    // new pair lands at index 1.
    table->AddAdjustmentPair(7, {1, 2, 3, 4}, 9, {5, 6, 7, 8});
    (*table->m_KerningPairs)[1]->m_XOffset = 1.5f;
    table->AddPairFromLast();
    ASSERT_EQ(3, table->m_KerningPairs->Count());
    Ref<RichKerningPair> copy = (*table->m_KerningPairs)[2];
    EXPECT_EQ(7u, copy->firstCharacter());
    EXPECT_EQ(9u, copy->secondCharacter());
    EXPECT_EQ(1.5f, copy->m_XOffset);
    // The source pair holds 1 and 8 in these two fields, so zeros here show that the adjustments
    // were not copied.
    EXPECT_EQ(0.0f, copy->firstPairAdjustments().m_XPlacement);
    EXPECT_EQ(0.0f, copy->secondPairAdjustments().m_YAdvance);

    // The copy's first advance was still 0, so the 1.5 read next can only come from its offset.
    copy->ConvertLegacy();
    EXPECT_EQ(1.5f, copy->firstPairAdjustments().m_XAdvance);
}

TEST_F(RichKerningTest, SortingIsByFirstThenSecondAndStable)
{
    Ref<RichKerningTable> table = New<RichKerningTable>();
    for (auto [first, second] : Pairs{{3, 1}, {1, 5}, {1, 2}})
        table->AddKerningPair(first, second, 0);
    // Pairs equal in both codes come only from direct list edits; they keep their order.
    table->m_KerningPairs->Add(New<RichKerningPair>(1u, 2u, 9.0f));
    // Keeps the list from before the sort so that its identity can be compared with the list the
    // table holds afterwards.
    auto before = table->m_KerningPairs;
    table->SortPairs();
    EXPECT_EQ((Pairs{{1, 2}, {1, 2}, {1, 5}, {3, 1}}), Codes(*table));
    // The two (1, 2) pairs differ only in offset. The one with 0 was added first, so it must still
    // come before the one with 9.
    EXPECT_EQ(0.0f, (*table->m_KerningPairs)[0]->m_XOffset);
    EXPECT_EQ(9.0f, (*table->m_KerningPairs)[1]->m_XOffset);
    EXPECT_NE(before.Get(), table->m_KerningPairs.Get()) << "a sort hands over a new list";

    // An empty table takes the early return in SortPairs, so the very same list object must
    // remain.
    Ref<RichKerningTable> empty = New<RichKerningTable>();
    auto emptyList = empty->m_KerningPairs;
    empty->SortPairs();
    EXPECT_EQ(emptyList.Get(), empty->m_KerningPairs.Get());
}

TEST_F(RichKerningTest, PairRecordsSortByFirstIndexThenSecond)
{
    Ref<RichPairAdjustmentTable> table = New<RichPairAdjustmentTable>();
    ASSERT_NE(nullptr, table->pairRecords().Get());
    ASSERT_NE(nullptr, table->m_PairRecordLookup.Get());
    auto emptyList = table->pairRecords();
    table->SortPairRecords();
    EXPECT_EQ(emptyList.Get(), table->pairRecords().Get()) << "an empty table keeps its list";

    // Second index 9 beside 2 shows a key compared with its halves in pair-key order.
    const std::vector<std::pair<uint32_t, uint32_t>> stored = {{3, 5}, {1, 9}, {3, 2}, {1, 9}};
    // Each record's position in the stored list goes into its advance, so the order after sorting
    // can be traced back to it.
    for (size_t i = 0; i < stored.size(); ++i)
        table->pairRecords()->Add(Record(stored[i].first, stored[i].second, float(i)));
    table->SortPairRecords();
    Pairs sorted;
    std::vector<float> order;
    for (int32_t i = 0; i < table->pairRecords()->Count(); ++i)
    {
        const RichGlyphPairAdjustmentRecord& record = *(*table->pairRecords())[i];
        sorted.emplace_back(record.m_FirstAdjustmentRecord.m_GlyphIndex, record.m_SecondAdjustmentRecord.m_GlyphIndex);
        order.push_back(record.m_FirstAdjustmentRecord.m_GlyphValueRecord.m_XAdvance);
        EXPECT_EQ(0, record.m_LookupFlags);
    }
    // The records at positions 1 and 3 share the pair (1, 9) and keep that order, followed by (3,
    // 2) from position 2 and (3, 5) from position 0. Sorting by RichGlyphPairKey would give
    // positions 2, 0, 1, 3 instead.
    EXPECT_EQ((Pairs{{1, 9}, {1, 9}, {3, 2}, {3, 5}}), sorted);
    EXPECT_EQ((std::vector<float>{1, 3, 2, 0}), order);
    // Nothing was put into the lookup, and sorting must not fill it from the list.
    EXPECT_EQ(0, table->m_PairRecordLookup->Count());
}
TEST_F(RichKerningTest, OlderStoredNamesReachTheKerningPairsFields)
{
    // The last case expects no former name, which shows that the attribute is attached only to the
    // fields that ask for it.
    const struct
    {
        const char* field;
        std::vector<std::string> formerNames;
    } cases[] = {
        {"m_FirstGlyph", {"AscII_Left"}},
        {"m_SecondGlyph", {"AscII_Right"}},
        {"xOffset", {"XadvanceOffset"}},
        {"m_FirstGlyphAdjustments", {}},
    };
    for (const auto& c : cases)
    {
        const ScriptRuntime::Field* field = ScriptRuntime::FindField(ScriptRuntime::ClassOf<RichKerningPair>(), c.field);
        // The assertion ends the test on a missing field, before the null pointer could be used to
        // read its attributes.
        ASSERT_NE(nullptr, field) << c.field;
        std::vector<std::string> names;
        for (const Ref<ScriptRuntime::Object>& attribute :
             ScriptRuntime::GetFieldCustomAttributes(field, ScriptRuntime::ClassOf<NuvroEngine::Serialization::FormerlySerializedAsAttribute>()))
            names.push_back(static_cast<NuvroEngine::Serialization::FormerlySerializedAsAttribute*>(attribute.Get())->oldName()->ToUtf8());
        // The whole list is compared, so an extra or repeated former name fails as well as a
        // missing one.
        EXPECT_EQ(c.formerNames, names) << c.field;
    }
}
} // namespace
