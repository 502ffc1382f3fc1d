// Registers the script classes of ScriptFieldFuzzRecord.h with the script runtime, once
// per program.

#include "Runtime/Nova/ScriptFieldFuzzRecord.h"

// Describes the record, its nested class and its nested struct to the script runtime by namespace,
// name, flag and field. All three carry the serializable flag and the image name that StartDomain
// hands to the manager, and IsSerializableScriptClass demands both: without either, the Item and
// Span fields would yield no ops and drop out of the data.
NUVRO_SCRIPT_CLASS(ScriptFieldFuzz::Item, ScriptRuntime::Object, ScriptFieldFuzz::kImage, "Fuzz", "Item")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Count", &ScriptFieldFuzz::Item::m_Count);
    c.Field("m_Name", &ScriptFieldFuzz::Item::m_Name);
}
NUVRO_SCRIPT_STRUCT(ScriptFieldFuzz::Span, ScriptFieldFuzz::kImage, "Fuzz", "Span")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Low", &ScriptFieldFuzz::Span::m_Low);
    c.Field("m_High", &ScriptFieldFuzz::Span::m_High);
}
NUVRO_SCRIPT_CLASS(ScriptFieldFuzz::Record, ScriptRuntime::Object, ScriptFieldFuzz::kImage, "Fuzz", "Record")
{
    using ScriptFieldFuzz::Record;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Flag", &Record::m_Flag);
    c.Field("m_Ratio", &Record::m_Ratio);
    c.Field("m_Text", &Record::m_Text);
    c.Field("m_Numbers", &Record::m_Numbers);
    c.Field("m_Texts", &Record::m_Texts);
    c.Field("m_Values", &Record::m_Values);
    c.Field("m_Items", &Record::m_Items);
    c.Field("m_Spans", &Record::m_Spans);
    c.Field("m_Span", &Record::m_Span);
    c.Field("m_Style", &Record::m_Style);
    c.Field("m_Styles", &Record::m_Styles);
}
