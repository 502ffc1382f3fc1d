/*
 * Edits and sorts two pair tables, one of glyph pair adjustment records and one of kerning pairs
 * identified by character codes, and registers their types with the script runtime. Both sorts go
 * through one helper that builds a new list, and the table then switches its reference to it. A
 * list reference taken before sorting a non-empty table therefore still shows the old order. The
 * kerning table's two explicit add methods share one linear duplicate check, which AddPairFromLast
 * skips. The registration blocks at the end bind script names to C++ members, several of which are
 * named differently.
 */
#include "ScriptApi/RichText/Fonts/RichKerning.h"

#include <algorithm>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"

namespace RichText
{
namespace
{
// A new list holding the list's items in a stable order by the key.
template<typename Item, typename KeyOf>
ScriptRuntime::Ref<System::Collections::Generic::List<Item>> StablySortedCopy(System::Collections::Generic::List<Item>& list, KeyOf keyOf)
{
    // The sort runs on a separate vector, so the list passed in keeps its order. Both callers
    // store references, so the sorted list shares the same record objects and does not clone them.
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i)
        items.push_back(list[i]);
    // The comparison must stay a strict less-than: with <= equal keys would break the ordering
    // std::stable_sort requires. The key is computed anew for both sides of each comparison, so
    // keyOf should stay cheap and free of side effects.
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return keyOf(a) < keyOf(b); });
    auto sorted = ScriptRuntime::New<System::Collections::Generic::List<Item>>();
    for (const Item& item : items)
        sorted->Add(item);
    return sorted;
}
} // namespace

// Both collections are created up front because SortPairRecords calls through m_PairRecords
// without a null check.
void RichPairAdjustmentTable::ctor()
{
    m_PairRecords = ScriptRuntime::New<RecordList>();
    m_PairRecordLookup = ScriptRuntime::New<RecordLookup>();
}

// The lookup can stay as it is because it maps pair keys to record references, not to list
// positions, so a new order does not invalidate its entries.
void RichPairAdjustmentTable::SortPairRecords()
{
    if (m_PairRecords->Count() == 0)
        return;
    // First index, then second: the pair key with its halves swapped.
    m_PairRecords = StablySortedCopy(*m_PairRecords, [](const ScriptRuntime::Ref<RichGlyphPairAdjustmentRecord>& record) {
        // The first index is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. Pair (1, 9) gives 0x100000009 and (3, 2) gives 0x300000002, so (1, 9) sorts
        // first. RichGlyphPairKey would give 0x900000001 and 0x200000003, the opposite order.
        return (uint64_t(record->m_FirstAdjustmentRecord.m_GlyphIndex) << 32) | record->m_SecondAdjustmentRecord.m_GlyphIndex;
    });
}

// The adjustment records and the spacing flag are not assigned, so they keep the values of a new
// object. ConvertLegacy is what later carries the offset into the first record's advance.
void RichKerningPair::ctor(uint32_t firstCode, uint32_t secondCode, float xOffset)
{
    m_FirstCharacter = firstCode;
    m_SecondCharacter = secondCode;
    m_XOffset = xOffset;
}

// The offset is not assigned. Calling ConvertLegacy on a pair built this way replaces the given
// first advance with that offset, so an advance of 3 becomes 0 unless m_XOffset was set meanwhile.
void RichKerningPair::ctor(uint32_t firstCode, RichLegacyValueRecord firstAdjustments, uint32_t secondCode, RichLegacyValueRecord secondAdjustments)
{
    m_FirstCharacter = firstCode;
    m_FirstPairAdjustments = firstAdjustments;
    m_SecondCharacter = secondCode;
    m_SecondPairAdjustments = secondAdjustments;
}

void RichKerningTable::ctor()
{
    m_KerningPairs = ScriptRuntime::New<PairList>();
}

// No duplicate check runs here, so on a non-empty table the result is a second pair with the same
// codes as the last one. RemovePair then takes out the earlier of the two.
void RichKerningTable::AddPairFromLast()
{
    const int32_t count = m_KerningPairs->Count();
    if (count == 0)
    {
        // The default constructor has an empty body, so the zero pair relies on a new object's
        // fields starting at zero.
        m_KerningPairs->Add(ScriptRuntime::New<RichKerningPair>());
        return;
    }
    // The reference is copied out of the list, so it does not depend on list storage that may move
    // when Add grows it.
    const ScriptRuntime::Ref<RichKerningPair> last = (*m_KerningPairs)[count - 1];
    m_KerningPairs->Add(ScriptRuntime::New<RichKerningPair>(last->m_FirstCharacter, last->m_SecondCharacter, last->m_XOffset));
}

// Order counts: (65, 86) and (86, 65) are different pairs. The scan is linear, so filling a table
// of n pairs through the add methods takes on the order of n squared comparisons.
bool RichKerningTable::HasPair(uint32_t first, uint32_t second) const
{
    PairList& pairs = *m_KerningPairs;
    for (int32_t i = 0; i < pairs.Count(); ++i)
        if (pairs[i]->m_FirstCharacter == first && pairs[i]->m_SecondCharacter == second)
            return true;
    return false;
}

// Only the codes are compared. Adding an existing pair with another offset returns -1 and leaves
// the stored offset as it was.
int32_t RichKerningTable::AddKerningPair(uint32_t first, uint32_t second, float offset)
{
    if (HasPair(first, second))
        return -1;
    m_KerningPairs->Add(ScriptRuntime::New<RichKerningPair>(first, second, offset));
    return 0;
}

// The duplicate check is shared with AddKerningPair, so a pair added with an offset also blocks
// one with full adjustments for the same codes.
int32_t RichKerningTable::AddAdjustmentPair(uint32_t first, RichLegacyValueRecord firstAdjustments, uint32_t second, RichLegacyValueRecord secondAdjustments)
{
    if (HasPair(first, second))
        return -1;
    m_KerningPairs->Add(ScriptRuntime::New<RichKerningPair>(first, firstAdjustments, second, secondAdjustments));
    return 0;
}

void RichKerningTable::RemovePair(uint32_t left, uint32_t right)
{
    PairList& pairs = *m_KerningPairs;
    for (int32_t i = 0; i < pairs.Count(); ++i)
        if (pairs[i]->m_FirstCharacter == left && pairs[i]->m_SecondCharacter == right)
        {
            // Removal shifts later items down and makes index i stale, so the method returns at
            // once. Further pairs with the same codes stay in the list.
            pairs.RemoveAt(i);
            return;
        }
}

void RichKerningTable::SortPairs()
{
    if (m_KerningPairs->Count() == 0)
        return;
    m_KerningPairs = StablySortedCopy(*m_KerningPairs, [](const ScriptRuntime::Ref<RichKerningPair>& pair) {
        // Each code gets its own 32 bits, so codes above 0xFFFF do not collide as they can in
        // RichKerningPairKey. Pair (1, 5) becomes 0x100000005 and sorts before (3, 1), which is
        // 0x300000001.
        return (uint64_t(pair->m_FirstCharacter) << 32) | pair->m_SecondCharacter;
    });
}
} // namespace RichText

using RichText::RichGlyphAdjustmentRecord;
using RichText::RichGlyphPairAdjustmentRecord;
using RichText::RichGlyphPairKey;
using RichText::RichGlyphValueRecord;
using RichText::RichKerningPair;
using RichText::RichKerningPairKey;
using RichText::RichKerningTable;
using RichText::RichLegacyValueRecord;
using RichText::RichPairAdjustmentTable;

NUVRO_SCRIPT_STRUCT(RichText::RichGlyphValueRecord, "Nuvro.RichText.dll", "RichText", "RichGlyphValueRecord")
{
    c.Field("m_XPlacement", &RichGlyphValueRecord::m_XPlacement);
    c.Field("m_YPlacement", &RichGlyphValueRecord::m_YPlacement);
    c.Field("m_XAdvance", &RichGlyphValueRecord::m_XAdvance);
    c.Field("m_YAdvance", &RichGlyphValueRecord::m_YAdvance);
    // op_Addition is the .NET method name for an overloaded plus operator. The static wrapper
    // exists beside operator+ so that there is a plain member function to register.
    c.Method("op_Addition", &RichGlyphValueRecord::op_Addition);
}

NUVRO_SCRIPT_STRUCT(RichText::RichGlyphAdjustmentRecord, "Nuvro.RichText.dll", "RichText", "RichGlyphAdjustmentRecord")
{
    c.Field("m_GlyphIndex", &RichGlyphAdjustmentRecord::m_GlyphIndex);
    c.Field("m_GlyphValueRecord", &RichGlyphAdjustmentRecord::m_GlyphValueRecord);
}

NUVRO_SCRIPT_CLASS(RichText::RichGlyphPairAdjustmentRecord, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichGlyphPairAdjustmentRecord")
{
    c.Field("m_FirstAdjustmentRecord", &RichGlyphPairAdjustmentRecord::m_FirstAdjustmentRecord);
    c.Field("m_SecondAdjustmentRecord", &RichGlyphPairAdjustmentRecord::m_SecondAdjustmentRecord);
    c.Field("m_LookupFlags", &RichGlyphPairAdjustmentRecord::m_LookupFlags);
    // The cast picks one overload, because the address of an overloaded ctor is ambiguous by
    // itself.
    c.Method(".ctor", static_cast<void (RichGlyphPairAdjustmentRecord::*)(RichGlyphAdjustmentRecord, RichGlyphAdjustmentRecord)>(&RichGlyphPairAdjustmentRecord::ctor));
    c.Method(".ctor", static_cast<void (RichGlyphPairAdjustmentRecord::*)(NuvroEngine::TextCore::LowLevel::GlyphPairAdjustmentRecord)>(&RichGlyphPairAdjustmentRecord::ctor));
}

NUVRO_SCRIPT_STRUCT(RichText::RichGlyphPairKey, "Nuvro.RichText.dll", "RichText", "RichGlyphPairKey")
{
    c.Field("firstGlyphIndex", &RichGlyphPairKey::m_FirstIndex);
    c.Field("secondGlyphIndex", &RichGlyphPairKey::m_SecondIndex);
    c.Field("key", &RichGlyphPairKey::m_Key);
}

NUVRO_SCRIPT_CLASS(RichText::RichPairAdjustmentTable, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichPairAdjustmentTable")
{
    c.Field("m_GlyphPairAdjustmentRecords", &RichPairAdjustmentTable::m_PairRecords);
    c.Field("m_GlyphPairAdjustmentRecordLookup", &RichPairAdjustmentTable::m_PairRecordLookup);
    c.Method("get_glyphPairAdjustmentRecords", &RichPairAdjustmentTable::pairRecords);
    c.Method("set_glyphPairAdjustmentRecords", &RichPairAdjustmentTable::set_pairRecords);
    c.Method("SortGlyphPairAdjustmentRecords", &RichPairAdjustmentTable::SortPairRecords);
}

NUVRO_SCRIPT_STRUCT(RichText::RichLegacyValueRecord, "Nuvro.RichText.dll", "RichText", "RichLegacyValueRecord")
{
    c.Field("m_XPlacement", &RichLegacyValueRecord::m_XPlacement);
    c.Field("m_YPlacement", &RichLegacyValueRecord::m_YPlacement);
    c.Field("m_XAdvance", &RichLegacyValueRecord::m_XAdvance);
    c.Field("m_YAdvance", &RichLegacyValueRecord::m_YAdvance);
    c.Method("op_Addition", &RichLegacyValueRecord::op_Addition);
}

NUVRO_SCRIPT_STRUCT(RichText::RichKerningPairKey, "Nuvro.RichText.dll", "RichText", "RichKerningPairKey")
{
    c.Field("ascii_Left", &RichKerningPairKey::m_AscIILeft);
    c.Field("ascii_Right", &RichKerningPairKey::m_AscIIRight);
    c.Field("key", &RichKerningPairKey::m_Key);
}

using NuvroEngine::Serialization::FormerlySerializedAs;

NUVRO_SCRIPT_CLASS(RichText::RichKerningPair, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichKerningPair")
{
    // Older data stored the two codes and the offset under other names.
    FormerlySerializedAs(c.Field("m_FirstGlyph", &RichKerningPair::m_FirstCharacter), "AscII_Left");
    c.Field("m_FirstGlyphAdjustments", &RichKerningPair::m_FirstPairAdjustments);
    FormerlySerializedAs(c.Field("m_SecondGlyph", &RichKerningPair::m_SecondCharacter), "AscII_Right");
    c.Field("m_SecondGlyphAdjustments", &RichKerningPair::m_SecondPairAdjustments);
    FormerlySerializedAs(c.Field("xOffset", &RichKerningPair::m_XOffset), "XadvanceOffset");
    c.Field("m_IgnoreSpacingAdjustments", &RichKerningPair::m_IgnoreSpacingAdjustments);
    c.Method(".ctor", static_cast<void (RichKerningPair::*)(uint32_t, uint32_t, float)>(&RichKerningPair::ctor));
    c.Method(".ctor", static_cast<void (RichKerningPair::*)(uint32_t, RichLegacyValueRecord, uint32_t, RichLegacyValueRecord)>(&RichKerningPair::ctor));
    c.Method("get_firstGlyph", &RichKerningPair::firstCharacter);
    c.Method("set_firstGlyph", &RichKerningPair::set_firstCharacter);
    c.Method("get_secondGlyph", &RichKerningPair::secondCharacter);
    c.Method("set_secondGlyph", &RichKerningPair::set_secondCharacter);
    c.Method("get_firstGlyphAdjustments", &RichKerningPair::firstPairAdjustments);
    c.Method("get_secondGlyphAdjustments", &RichKerningPair::secondPairAdjustments);
    c.Method("get_ignoreSpacingAdjustments", &RichKerningPair::ignoreSpacingAdjustments);
    c.Method("ConvertLegacyKerningData", &RichKerningPair::ConvertLegacy);
}

NUVRO_SCRIPT_CLASS(RichText::RichKerningTable, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichKerningTable")
{
    c.Field("kerningPairs", &RichKerningTable::m_KerningPairs);
    c.Method("AddPairFromLast", &RichKerningTable::AddPairFromLast);
    c.Method("AddKerningPair", &RichKerningTable::AddKerningPair);
    // Despite its script name, this appends a RichKerningPair to the kerning table and does not
    // touch RichPairAdjustmentTable.
    c.Method("AddGlyphPairAdjustmentRecord", &RichKerningTable::AddAdjustmentPair);
    c.Method("RemoveKerningPair", &RichKerningTable::RemovePair);
    c.Method("RemoveKerningPairAt", &RichKerningTable::RemovePairAt);
    c.Method("SortKerningPairs", &RichKerningTable::SortPairs);
}
