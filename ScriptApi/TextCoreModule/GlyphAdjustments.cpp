/*
 * Binds three nested positioning records to the script runtime, innermost first: a value record of
 * four floats, a record that adds a glyph index to it, and a pair of those. Each exposes its
 * fields and a getter per field, with no setters registered.
 */
#include "ScriptApi/TextCoreModule/GlyphAdjustments.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

using NuvroEngine::TextCore::LowLevel::GlyphAdjustmentRecord;
using NuvroEngine::TextCore::LowLevel::GlyphPairAdjustmentRecord;
using NuvroEngine::TextCore::LowLevel::GlyphValueRecord;

NUVRO_SCRIPT_STRUCT(NuvroEngine::TextCore::LowLevel::GlyphValueRecord, "NuvroEngine.TextCoreModule.dll", "NuvroEngine.TextCore.LowLevel", "GlyphValueRecord")
{
    c.Field("m_XPlacement", &GlyphValueRecord::m_XPlacement);
    c.Field("m_YPlacement", &GlyphValueRecord::m_YPlacement);
    c.Field("m_XAdvance", &GlyphValueRecord::m_XAdvance);
    c.Field("m_YAdvance", &GlyphValueRecord::m_YAdvance);
    c.Method("get_xPlacement", &GlyphValueRecord::xPlacement);
    c.Method("get_yPlacement", &GlyphValueRecord::yPlacement);
    c.Method("get_xAdvance", &GlyphValueRecord::xAdvance);
    c.Method("get_yAdvance", &GlyphValueRecord::yAdvance);
}

// Holds the value record inline, so it takes 4 bytes for the index and 16 for the floats, 20 in
// all.
NUVRO_SCRIPT_STRUCT(NuvroEngine::TextCore::LowLevel::GlyphAdjustmentRecord, "NuvroEngine.TextCoreModule.dll", "NuvroEngine.TextCore.LowLevel", "GlyphAdjustmentRecord")
{
    c.Field("m_GlyphIndex", &GlyphAdjustmentRecord::m_GlyphIndex);
    c.Field("m_GlyphValueRecord", &GlyphAdjustmentRecord::m_GlyphValueRecord);
    c.Method("get_glyphIndex", &GlyphAdjustmentRecord::glyphIndex);
    c.Method("get_glyphValueRecord", &GlyphAdjustmentRecord::glyphValueRecord);
}

// Two 20-byte records give the 40 bytes the header asserts; a member added to either inner record
// changes this size too and trips that assertion.
NUVRO_SCRIPT_STRUCT(NuvroEngine::TextCore::LowLevel::GlyphPairAdjustmentRecord, "NuvroEngine.TextCoreModule.dll", "NuvroEngine.TextCore.LowLevel", "GlyphPairAdjustmentRecord")
{
    c.Field("m_FirstAdjustmentRecord", &GlyphPairAdjustmentRecord::m_FirstAdjustmentRecord);
    c.Field("m_SecondAdjustmentRecord", &GlyphPairAdjustmentRecord::m_SecondAdjustmentRecord);
    // The getters hand out copies of the nested records.
    c.Method("get_firstAdjustmentRecord", &GlyphPairAdjustmentRecord::firstAdjustmentRecord);
    c.Method("get_secondAdjustmentRecord", &GlyphPairAdjustmentRecord::secondAdjustmentRecord);
}
