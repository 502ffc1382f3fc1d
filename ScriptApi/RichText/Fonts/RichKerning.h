#pragma once
// Pair positioning records of the rich-text package's font assets: glyph value records
// and their sums, the glyph pair adjustment records with their 64-bit pair key and the
// table a font asset keeps them in, and the older kerning pairs keyed by character codes
// that older font data stores and a font asset converts once.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/TextCoreModule/GlyphAdjustments.h"

namespace RichText
{
// How a glyph's placement and advance change, in this field order.
struct RichGlyphValueRecord
{
    float m_XPlacement;
    float m_YPlacement;
    float m_XAdvance;
    float m_YAdvance;

    friend RichGlyphValueRecord operator+(const RichGlyphValueRecord& a, const RichGlyphValueRecord& b)
    {
        return {a.m_XPlacement + b.m_XPlacement, a.m_YPlacement + b.m_YPlacement, a.m_XAdvance + b.m_XAdvance, a.m_YAdvance + b.m_YAdvance};
    }
    static RichGlyphValueRecord op_Addition(RichGlyphValueRecord a, RichGlyphValueRecord b) { return a + b; }
    static RichGlyphValueRecord FromEngine(const NuvroEngine::TextCore::LowLevel::GlyphValueRecord& record)
    {
        return {record.xPlacement(), record.yPlacement(), record.xAdvance(), record.yAdvance()};
    }
};

struct RichGlyphAdjustmentRecord
{
    uint32_t m_GlyphIndex;
    RichGlyphValueRecord m_GlyphValueRecord;

    static RichGlyphAdjustmentRecord FromEngine(const NuvroEngine::TextCore::LowLevel::GlyphAdjustmentRecord& record)
    {
        return {record.glyphIndex(), RichGlyphValueRecord::FromEngine(record.glyphValueRecord())};
    }
};

class RichGlyphPairAdjustmentRecord : public ScriptRuntime::Object
{
public:
    void ctor(RichGlyphAdjustmentRecord first, RichGlyphAdjustmentRecord second)
    {
        m_FirstAdjustmentRecord = first;
        m_SecondAdjustmentRecord = second;
        m_LookupFlags = 0;
    }
    // Both adjustment records converted field by field; flags 0.
    void ctor(NuvroEngine::TextCore::LowLevel::GlyphPairAdjustmentRecord record)
    {
        ctor(RichGlyphAdjustmentRecord::FromEngine(record.firstAdjustmentRecord()), RichGlyphAdjustmentRecord::FromEngine(record.secondAdjustmentRecord()));
    }

    RichGlyphAdjustmentRecord m_FirstAdjustmentRecord;
    RichGlyphAdjustmentRecord m_SecondAdjustmentRecord;
    // 0 when made here; the layout tests bit 0x100.
    int32_t m_LookupFlags;
};

// The pair's key as every producer and consumer of pair records forms it: the following
// glyph's index in the high 32 bits, the preceding glyph's in the low.
struct RichGlyphPairKey
{
    uint32_t m_FirstIndex;
    uint32_t m_SecondIndex;
    uint64_t m_Key;

    static RichGlyphPairKey FromIndices(uint32_t first, uint32_t second) { return {first, second, (uint64_t(second) << 32) | first}; }
    static RichGlyphPairKey FromRecord(const RichGlyphPairAdjustmentRecord& record)
    {
        return FromIndices(record.m_FirstAdjustmentRecord.m_GlyphIndex, record.m_SecondAdjustmentRecord.m_GlyphIndex);
    }
};

class RichPairAdjustmentTable : public ScriptRuntime::Object
{
public:
    using RecordList = System::Collections::Generic::List<ScriptRuntime::Ref<RichGlyphPairAdjustmentRecord>>;
    using RecordLookup = System::Collections::Generic::Dictionary<uint64_t, ScriptRuntime::Ref<RichGlyphPairAdjustmentRecord>>;

    void ctor();
    ScriptRuntime::Ref<RecordList> pairRecords() const { return m_PairRecords; }
    void set_pairRecords(ScriptRuntime::Ref<RecordList> value) { m_PairRecords = std::move(value); }
    // A new list of the same records ordered by first glyph index, then second; equal
    // pairs keep their order. An empty list stays in place; the lookup is not touched.
    void SortPairRecords();

    ScriptRuntime::Ref<RecordList> m_PairRecords;
    ScriptRuntime::Ref<RecordLookup> m_PairRecordLookup;
};

// The older form of a value record, used only inside kerning pairs.
struct RichLegacyValueRecord
{
    float m_XPlacement;
    float m_YPlacement;
    float m_XAdvance;
    float m_YAdvance;

    friend RichLegacyValueRecord operator+(const RichLegacyValueRecord& a, const RichLegacyValueRecord& b)
    {
        return {a.m_XPlacement + b.m_XPlacement, a.m_YPlacement + b.m_YPlacement, a.m_XAdvance + b.m_XAdvance, a.m_YAdvance + b.m_YAdvance};
    }
    static RichLegacyValueRecord op_Addition(RichLegacyValueRecord a, RichLegacyValueRecord b) { return a + b; }
    static RichLegacyValueRecord FromEngine(const NuvroEngine::TextCore::LowLevel::GlyphValueRecord& record)
    {
        return {record.xPlacement(), record.yPlacement(), record.xAdvance(), record.yAdvance()};
    }
};

// The older pair key: the right code shifted by 16 bits plus the left, in 32 bits, so
// codes above 0xFFFF overlap.
struct RichKerningPairKey
{
    uint32_t m_AscIILeft;
    uint32_t m_AscIIRight;
    uint32_t m_Key;

    static RichKerningPairKey FromCodes(uint32_t left, uint32_t right) { return {left, right, left + (right << 16)}; }
};

class RichKerningPair : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(uint32_t firstCode, uint32_t secondCode, float xOffset);
    void ctor(uint32_t firstCode, RichLegacyValueRecord firstAdjustments, uint32_t secondCode, RichLegacyValueRecord secondAdjustments);

    uint32_t firstCharacter() const { return m_FirstCharacter; }
    void set_firstCharacter(uint32_t value) { m_FirstCharacter = value; }
    uint32_t secondCharacter() const { return m_SecondCharacter; }
    void set_secondCharacter(uint32_t value) { m_SecondCharacter = value; }
    RichLegacyValueRecord firstPairAdjustments() const { return m_FirstPairAdjustments; }
    RichLegacyValueRecord secondPairAdjustments() const { return m_SecondPairAdjustments; }
    bool ignoreSpacingAdjustments() const { return m_IgnoreSpacingAdjustments; }
    // The older data kept only the offset: it becomes the first glyph's advance.
    void ConvertLegacy() { m_FirstPairAdjustments.m_XAdvance = m_XOffset; }

    uint32_t m_FirstCharacter;
    RichLegacyValueRecord m_FirstPairAdjustments;
    uint32_t m_SecondCharacter;
    RichLegacyValueRecord m_SecondPairAdjustments;
    float m_XOffset;
    bool m_IgnoreSpacingAdjustments;
};

class RichKerningTable : public ScriptRuntime::Object
{
public:
    using PairList = System::Collections::Generic::List<ScriptRuntime::Ref<RichKerningPair>>;

    void ctor();
    // A pair copying the last pair's codes and offset (adjustments zero), or a zero pair
    // on an empty table.
    void AddPairFromLast();
    // 0 when the pair was appended; -1, and nothing changed, when one with the same two
    // codes is already there.
    int32_t AddKerningPair(uint32_t first, uint32_t second, float offset);
    int32_t AddAdjustmentPair(uint32_t first, RichLegacyValueRecord firstAdjustments, uint32_t second, RichLegacyValueRecord secondAdjustments);
    // The first pair with these codes, if any.
    void RemovePair(uint32_t left, uint32_t right);
    void RemovePairAt(int32_t index) { m_KerningPairs->RemoveAt(index); }
    // A new list ordered by first code, then second; equal pairs keep their order.
    void SortPairs();

    ScriptRuntime::Ref<PairList> m_KerningPairs;

private:
    bool HasPair(uint32_t first, uint32_t second) const;
};
} // namespace RichText
