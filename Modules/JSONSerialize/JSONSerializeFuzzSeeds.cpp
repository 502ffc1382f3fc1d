#include "Modules/JSONSerialize/JSONSerializeFuzzSeeds.h"

#include <filesystem>
#include <string>

#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Nova/ScriptFieldFuzzRecord.h"

namespace
{
// The JSON utility's text of a filled and of an empty script record, written by the
// engine's writer, beside a few texts of their own: nesting past any recursion limit,
// flagged-looking hex words, numbers of every kind and a text that does not parse.
void WriteFromJsonSeeds(const std::filesystem::path& root)
{
    using ScriptFieldFuzz::Record;
    RegisterJsonTransferHandlers();
    const FuzzSeedFolder seeds(root, "Modules/JSONSerialize", "JsonFromJsonFuzz");
    seeds.Add("filled", std::string(JsonUtility::ToJson(ScriptFieldFuzz::MakeFilledRecord().Get(), false).c_str()));
    seeds.Add("filled-pretty", std::string(JsonUtility::ToJson(ScriptFieldFuzz::MakeFilledRecord().Get(), true).c_str()));
    seeds.Add("empty", std::string("{}"));
    std::string deep;
    for (int i = 0; i < 2000; ++i)
        deep += "{\"m_Span\":";
    deep += "1";
    for (int i = 0; i < 2000; ++i)
        deep += "}";
    seeds.Add("deep", deep);
    seeds.Add("numbers", std::string("{\"m_Flag\":\"TRUE\",\"m_Ratio\":-Infinity,\"m_Numbers\":[1e10,-5.9,\"12abc\",NaN,true,null],"
                                     "\"m_Span\":{\"m_Low\":70000,\"m_High\":\"0100000000000000\"},\"m_Values\":{}}"));
    seeds.Add("broken", std::string("{\"m_Text\":\"\\uD800\",\"m_Items\":[{\"m_Count\":"));
}
}  // namespace

void WriteJSONSerializeFuzzSeeds(const std::filesystem::path& root)
{
    WriteFromJsonSeeds(root);
}
