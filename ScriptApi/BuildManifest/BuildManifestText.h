#pragma once
// The manifest's JSON reader and writer. Values read are null, bool, 64-bit integers
// (numbers without a full stop), doubles, strings, lists of values and dictionaries
// from string to value, boxed as script objects. Malformed input gives null for the
// object or array that fails; only a \u escape without four hex digits raises
// (FormatException). Nesting deeper than kMaxDepth fails like malformed input. The
// writer writes no whitespace and escapes every character outside 32-126 as \uXXXX.

#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;
using ManifestList = System::Collections::Generic::List<Ref<ScriptRuntime::Object>>;
using ManifestDictionary = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<ScriptRuntime::Object>>;

class BuildManifestText : public ScriptRuntime::Object
{
public:
    static constexpr int kMaxDepth = 512;

    static Ref<ScriptRuntime::Object> Deserialize(Ref<System::String> json);
    static Ref<System::String> Serialize(Ref<ScriptRuntime::Object> value);
    static Ref<ScriptRuntime::Object> Parse(std::u16string_view json);
    static void Write(ScriptRuntime::Object* value, std::u16string& out);
};
} // namespace NuvroEngine
