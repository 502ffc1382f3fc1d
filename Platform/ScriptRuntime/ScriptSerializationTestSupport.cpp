/*
 * Registers the test classes with the runtime and builds the list that tells the formatter how to
 * handle three of them. SavedNode and SavedLeaf are listed as field classes, so their registered
 * fields describe them. SavedPair is listed with a pair of functions instead: WritePair fills a
 * SerializationInfo and ReadPair builds a new object from one, both using the same two name
 * constants.
 */
#include "Platform/ScriptRuntime/ScriptSerializationTestSupport.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace SerializationTests
{
namespace
{
constexpr const char* kPairFirst = "first";
constexpr const char* kPairNodes = "nodes";

// The cast is unchecked. It relies on this function being listed for SavedPair alone.
void WritePair(ScriptRuntime::Object* object, ScriptRuntime::SerializationInfo& info)
{
    auto* pair = static_cast<SavedPair*>(object);
    info.AddValue(kPairFirst, pair->m_First);
    // Wrapping the array as a Ref<Object> picks the object overload of AddValue; a null array is
    // stored as a null member.
    info.AddValue(kPairNodes, ScriptRuntime::Ref<ScriptRuntime::Object>(pair->m_Nodes.Get()));
}

ScriptRuntime::Ref<ScriptRuntime::Object> ReadPair(ScriptRuntime::SerializationInfo& info)
{
    auto pair = ScriptRuntime::New<SavedPair>();
    pair->m_First = info.GetInt32(kPairFirst);
    // GetValue has to come before the static cast below, since it is what raises an exception when
    // the member is not null and not an array of SavedNode references.
    ScriptRuntime::Ref<ScriptRuntime::Object> nodes = info.GetValue(kPairNodes, ScriptRuntime::ArrayClassOf<ScriptRuntime::Ref<SavedNode>>());
    pair->m_Nodes = ScriptRuntime::StaticRefCast<ScriptRuntime::Array<ScriptRuntime::Ref<SavedNode>>>(nodes);
    return pair;
}
} // namespace

// UnlistedNode is registered below but deliberately absent here, which gives tests a class the
// runtime knows and the list does not.
ScriptRuntime::SerializableClassList SerializationTestClasses()
{
    ScriptRuntime::SerializableClassList classes;
    classes.AddFieldClass(ScriptRuntime::ClassOf<SavedNode>(), kNodeStreamName, kTestLibrary);
    classes.AddFieldClass(ScriptRuntime::ClassOf<SavedLeaf>(), kLeafStreamName, kTestLibrary);
    classes.AddMemberClass(ScriptRuntime::ClassOf<SavedPair>(), kPairStreamName, kTestLibrary, &WritePair, &ReadPair);
    return classes;
}
} // namespace SerializationTests

using SerializationTests::SavedLeaf;
using SerializationTests::SavedNode;
using SerializationTests::SavedPair;
using SerializationTests::UnlistedNode;

NUVRO_SCRIPT_CLASS(SavedNode, ScriptRuntime::Object, "Serialization.Tests.dll", "Tests", "SavedNode")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Flag", &SavedNode::m_Flag);
    c.Field("m_Small", &SavedNode::m_Small);
    c.Field("m_Count", &SavedNode::m_Count);
    c.Field("m_Large", &SavedNode::m_Large);
    c.Field("m_Weight", &SavedNode::m_Weight);
    c.Field("m_Ratio", &SavedNode::m_Ratio);
    c.Field("m_Label", &SavedNode::m_Label);
    c.Field("m_Next", &SavedNode::m_Next);
    c.Field("m_Numbers", &SavedNode::m_Numbers);
    c.Field("m_Texts", &SavedNode::m_Texts);
    c.Field("m_Anything", &SavedNode::m_Anything);
    // Keeps the field public while marking it as left out of serialization.
    c.Field("m_Transient", &SavedNode::m_Transient, ScriptRuntime::kFieldPublic | ScriptRuntime::kFieldNotSerialized);
}

NUVRO_SCRIPT_CLASS(SavedLeaf, SavedNode, "Serialization.Tests.dll", "Tests", "SavedLeaf")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // Just the field SavedLeaf adds; the inherited ones are registered with SavedNode, named above
    // as its base.
    c.Field("m_Depth", &SavedLeaf::m_Depth);
}

NUVRO_SCRIPT_CLASS(SavedPair, ScriptRuntime::Object, "Serialization.Tests.dll", "Tests", "SavedPair")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_First", &SavedPair::m_First);
    c.Field("m_Nodes", &SavedPair::m_Nodes);
}

NUVRO_SCRIPT_CLASS(UnlistedNode, ScriptRuntime::Object, "Serialization.Tests.dll", "Tests", "UnlistedNode")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Value", &UnlistedNode::m_Value);
}
