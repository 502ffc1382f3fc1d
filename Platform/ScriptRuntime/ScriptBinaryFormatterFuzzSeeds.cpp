#include "Platform/ScriptRuntime/ScriptBinaryFormatterFuzzSeeds.h"

#include "Platform/ScriptRuntime/ScriptBinaryFormat.h"
#include "Platform/ScriptRuntime/ScriptSerializationTestSupport.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"

namespace
{
using ScriptRuntime::BinaryFormat::kArraySingle;
using ScriptRuntime::BinaryFormat::kArraySingleObject;
using ScriptRuntime::BinaryFormat::kArraySinglePrimitive;
using ScriptRuntime::BinaryFormat::kArraySingleString;
using ScriptRuntime::BinaryFormat::kBinaryArray;
using ScriptRuntime::BinaryFormat::kClassWithId;
using ScriptRuntime::BinaryFormat::kClassWithMembersAndTypes;
using ScriptRuntime::BinaryFormat::kMemberClass;
using ScriptRuntime::BinaryFormat::kMemberObject;
using ScriptRuntime::BinaryFormat::kMemberPrimitive;
using ScriptRuntime::BinaryFormat::kMemberPrimitiveTyped;
using ScriptRuntime::BinaryFormat::kMemberString;
using ScriptRuntime::BinaryFormat::kObjectNullMultiple256;
using ScriptRuntime::BinaryFormat::kObjectNullMultiple;
using SerializationTests::StreamLayout;

// A node record with a count, a label and a next node member, under the library id 2.
StreamLayout& SeedNode(StreamLayout& out, int32_t id)
{
    out.Byte(kClassWithMembersAndTypes).Int32(id).Text(SerializationTests::kNodeStreamName).Int32(3);
    out.Text("m_Count").Text("m_Label").Text("m_Next").Byte(kMemberPrimitive).Byte(kMemberString).Byte(kMemberObject).Byte(8).Int32(2);
    return out;
}
} // namespace

void WriteScriptBinaryFormatterFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Platform/ScriptRuntime", "ScriptBinaryReaderFuzz");

    // A pair holding an array of two nodes, the second sharing the first's layout and
    // pointing back at it.
    StreamLayout pair;
    pair.Header(1).Library(2, SerializationTests::kTestLibrary);
    pair.Byte(kClassWithMembersAndTypes).Int32(1).Text(SerializationTests::kPairStreamName).Int32(2).Text("first").Text("nodes");
    pair.Byte(kMemberPrimitive).Byte(kMemberObject).Byte(8).Int32(2).Int32(7);
    pair.Byte(kBinaryArray).Int32(3).Byte(kArraySingle).Int32(1).Int32(2).Byte(kMemberClass).Text(SerializationTests::kNodeStreamName).Int32(2);
    SeedNode(pair, 4).Int32(1).String(5, "first").Null();
    pair.Byte(kClassWithId).Int32(6).Int32(4).Int32(2).Reference(5).Reference(4);
    seeds.Add("pair", pair.End().Bytes());

    // An object[] with a forward reference, runs of nulls and a boxed number.
    StreamLayout objects;
    objects.Header(1).Library(2, "Another.Library").Byte(kArraySingleObject).Int32(1).Int32(5);
    objects.Reference(3).Byte(kObjectNullMultiple256).Byte(2).Byte(kMemberPrimitiveTyped).Byte(9).Int64(-1).Null();
    SeedNode(objects, 3).Int32(5).Null().Reference(1);
    seeds.Add("objects", objects.End().Bytes());

    // Arrays of strings and of numbers.
    StreamLayout arrays;
    arrays.Header(1).Byte(kArraySingleObject).Int32(1).Int32(2);
    arrays.Byte(kArraySingleString).Int32(2).Int32(3).String(3, "a").Reference(3).Byte(kObjectNullMultiple).Int32(1);
    arrays.Byte(kArraySinglePrimitive).Int32(4).Int32(3).Byte(8).Int32(1).Int32(-2).Int32(3);
    seeds.Add("arrays", arrays.End().Bytes());

    // A class that is not listed.
    StreamLayout unlisted;
    unlisted.Header(1).Library(2, SerializationTests::kTestLibrary);
    unlisted.Byte(kClassWithMembersAndTypes).Int32(1).Text("Tests.UnlistedNode").Int32(1).Text("m_Value").Byte(kMemberPrimitive).Byte(8).Int32(2).Int32(3);
    seeds.Add("unlisted", unlisted.End().Bytes());
}
