// The script field serialization: which fields become ops, the byte form the stream
// handlers write and read back, arrays and lists, nested classes, references to engine
// objects, serialization callbacks, fixed buffers and the depth limit.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Nova/ScriptTransferTestSupport.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

// Checks how script objects become field ops and how the stream, type-tree, remap and checked-read
// visitors move their values. The script classes come first, then their registration, whose flags,
// attributes and names decide which fields get ops; the tests compare op names, exact bytes and
// the objects read back. Write and Read run a transfer without a method cache, while StoreInstance
// and ReadStoredInstance pair a type tree with bytes, so that data of one class can be read into
// another. The last fixture does the same through NovaBehaviour, whose own fields precede the
// script's. Type converters and renamed-field registrations live outside the transfer objects, so
// the tests that set them need them cleared again.
template<typename T>
using ScriptList = System::Collections::Generic::List<T>;

namespace FieldSerializationTestClasses
{

// Which fields are serialized.
class FieldSelection : public ScriptRuntime::Object
{
public:
    // The members are plain ints for the most part because the C++ type does not decide the
    // outcome here: the flags, attribute or name given at registration do. Of this class, m_Public
    // and m_Marked are expected to get an op.
    int32_t m_Public;
    int32_t m_Private;
    int32_t m_Marked;
    int32_t m_NotSerialized;
    int32_t m_ReadOnly;
    // A field of the holder's own class cannot be flattened: a nested class's ops are copied in
    // right after the holder's op, so the list of FieldSelection would have to contain itself.
    ScriptRuntime::Ref<FieldSelection> m_Self;
    int32_t m_Dotted;
    static inline int32_t s_Static = 0;
};
// Adds a public and a private field on top of the base's, to show two things at once: base ops
// come before derived ones, and the private-variables attribute registered on this class brings in
// m_DerivedPrivate but leaves the base's m_Private out.
class FieldDerivedSelection : public FieldSelection
{
public:
    int32_t m_Derived;
    int32_t m_DerivedPrivate;
};

// Packing and round trips.
class FieldPacked : public ScriptRuntime::Object
{
public:
    // The member order sets up the alignment cases. A one-byte bool stands before an int, so the
    // stream needs three padding bytes after it; m_Byte does the same before the string length,
    // and m_Short before m_Long. Reordering the members and their registration changes the literal
    // bytes and the offsets 12, 16 and 17 that the tests use.
    bool m_Flag;
    int32_t m_Count;
    uint8_t m_Byte;
    ScriptRuntime::Ref<System::String> m_Text;
    // The array and the list hold the same element type, so their stored forms can be compared:
    // both are a count followed by the elements. Tests leave m_Numbers null to see a null array
    // written as count 0.
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Numbers;
    ScriptRuntime::Ref<ScriptList<int32_t>> m_List;
    NovaTestClasses::Vector3 m_Position;
    double m_Ratio;
    int16_t m_Short;
    int64_t m_Long;
};

// A nested reference class. Its string makes the stored size variable and brings alignment inside
// the element, which is why the type tree reports size -1 for an array of leaves. Being a
// reference type, it can also be null in a field or an array element, unlike FieldPair.
class FieldLeaf : public ScriptRuntime::Object
{
public:
    int32_t m_Value;
    ScriptRuntime::Ref<System::String> m_Name;
};
// A nested value type, stored inline in its holder or array. There is no object to create when it
// is read, so the handlers have to address it by its position within the holder.
struct FieldPair
{
    int32_t m_First;
    int32_t m_Second;
};
class FieldTree : public ScriptRuntime::Object
{
public:
    // Pairs up the nested cases: a class and a struct, each as a single field and as an array
    // element.
    ScriptRuntime::Ref<FieldLeaf> m_Leaf;
    FieldPair m_Pair;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<FieldLeaf>>> m_Leaves;
    ScriptRuntime::Ref<ScriptRuntime::Array<FieldPair>> m_Pairs;
    // Collections of collections get no op. Both fields stay null in the tests, and the op list of
    // this class ends with the ops of m_Pairs.
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>>>> m_Jagged;
    ScriptRuntime::Ref<ScriptList<ScriptRuntime::Ref<ScriptList<int32_t>>>> m_Lists;
};

class FieldLinked : public ScriptRuntime::Object
{
public:
    // Engine objects are stored as references and not by their fields. m_Number follows the array
    // so that a read that consumed the wrong number of bytes for the references would show up as a
    // wrong number.
    ScriptRuntime::Ref<NovaTestClasses::EngineObject> m_Target;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NovaTestClasses::EngineObject>>> m_Targets;
    int32_t m_Number;
};

// Counts its callbacks.
class FieldReceiver : public ScriptRuntime::Object
{
public:
    // The counters are raised by the callbacks themselves, so a test can tell a skipped callback
    // (0) from one that ran twice (2).
    void OnBeforeSerialize() { ++m_Before; }
    void OnAfterDeserialize() { ++m_After; }
    int32_t m_Value;
    // Registered as private and without an attribute, so the counters get no op: they do not
    // travel with m_Value, and a copy's counts show what happened to the copy alone.
    int32_t m_Before;
    int32_t m_After;
};

struct FieldBuffer4
{
    // Elements are addressed from FixedElementField onward, and it is the one member registered
    // below. m_Rest gives the struct room for the other three, so that the four-element writes and
    // reads of the tests stay within 16 bytes.
    int32_t FixedElementField;
    int32_t m_Rest[3];
};
struct FieldPacket
{
    FieldBuffer4 m_Values;
};
// Wraps the packet in a class, so the buffer lies two levels deep: the op list is m_Packet
// followed by its nested m_Values, which carries the fixed-buffer flag.
class FieldBufferHolder : public ScriptRuntime::Object
{
public:
    FieldPacket m_Packet;
};

// A behaviour script with fields.
class FieldScripted : public NovaTestClasses::NovaBehaviourScript
{
public:
    // Registered under the class name "Scripted", which the tests pass to MakeScript. They then
    // read these fields through a static_cast to FieldScripted, so that name and this class have
    // to stay paired.
    int32_t m_Health;
    ScriptRuntime::Ref<System::String> m_Title;
};

// A stored layout and the class that now reads it.
class FieldOldLayout : public ScriptRuntime::Object
{
public:
    // Differs from FieldNewLayout's m_Count in width, 16 against 32 bits. The stored 300 does not
    // fit in one byte, so a read that took just the low byte would give 44 and be noticed.
    int16_t m_Count;
    // An int where the new layout has a string of the same name; the two types have no usable
    // conversion in the test, and the field is expected to come back as an empty string.
    int32_t m_Text;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Numbers;
    ScriptRuntime::Ref<FieldLeaf> m_Leaf;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<FieldLeaf>>> m_Leaves;
    NovaTestClasses::Vector3 m_Position;
    // Has no counterpart in FieldNewLayout. It is stored last and must be passed over without
    // disturbing the fields that were found.
    int32_t m_Removed;
};
// Shares names with FieldOldLayout but adds m_Kept and m_Name, changes two types and receives
// callbacks, so one read covers fields that are found, converted, mismatched and absent.
class FieldNewLayout : public ScriptRuntime::Object
{
public:
    void OnBeforeSerialize() { ++m_Before; }
    void OnAfterDeserialize() { ++m_After; }
    int32_t m_Kept;
    int32_t m_Count;
    ScriptRuntime::Ref<System::String> m_Text;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Numbers;
    ScriptRuntime::Ref<FieldLeaf> m_Leaf;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<FieldLeaf>>> m_Leaves;
    NovaTestClasses::Vector3 m_Position;
    ScriptRuntime::Ref<System::String> m_Name;
    int32_t m_Before;
    int32_t m_After;
};

// The nodes a type tree declares.
class FieldShapes : public ScriptRuntime::Object
{
public:
    bool m_Flag;
    uint8_t m_Byte;
    ScriptRuntime::Ref<ScriptRuntime::Array<bool>> m_Flags;
    ScriptRuntime::Ref<NovaTestClasses::EngineObject> m_Target;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NovaTestClasses::EngineObject>>> m_Targets;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<FieldLeaf>>> m_Leaves;
    NovaTestClasses::Vector3 m_Position;
};

// A stored layout and the layout that renamed its fields and now names the old ones as
// former names: a plain value, a nested class (whose own field was renamed too), a list
// and a field whose stored name was neither.
class FormerStoredInner : public ScriptRuntime::Object
{
public:
    // Carries a former name on the reading side in FormerRenamedInner, so the lookup has to work
    // inside a nested class as well as at the top level.
    int32_t inner;
};
class FormerStored : public ScriptRuntime::Object
{
public:
    int32_t m_Older;
    ScriptRuntime::Ref<FormerStoredInner> m_Group;
    ScriptRuntime::Ref<ScriptList<int32_t>> m_Items;
    ScriptRuntime::Ref<System::String> m_Label;
    // Keeps its name in both layouts. Placed after the renamed fields, it shows that the search by
    // former names leaves the reader able to find the next field.
    int32_t m_Kept;
};
class FormerRenamedInner : public ScriptRuntime::Object
{
public:
    int32_t m_Value;
};
class FormerRenamed : public ScriptRuntime::Object
{
public:
    // Each member lines up with the FormerStored member in the same position, but just m_Kept has
    // the same name. The former names are attached at registration, not here.
    int32_t m_Count;
    ScriptRuntime::Ref<FormerRenamedInner> m_Entries;
    ScriptRuntime::Ref<ScriptList<int32_t>> m_List;
    ScriptRuntime::Ref<System::String> m_Title;
    int32_t m_Kept;
};

// A stored layout whose field the behaviour script "Scripted" now calls m_Health.
class FieldRenamedHealth : public ScriptRuntime::Object
{
public:
    // Read as if it were a behaviour's data: its root is given the type name "NovaBehaviour", and
    // m_Hp is to land in FieldScripted's m_Health once the renaming has been registered.
    int32_t m_Hp;
};

// Values held as script objects over native values.
class FieldWrapped : public ScriptRuntime::Object
{
public:
    // The script objects here are holders of a native value, reached through NativeOf. They are
    // stored in the native value's form, not by listing script fields, and unlike FieldLeaf a null
    // one stays null when it is written.
    ScriptRuntime::Ref<NovaTestClasses::CurveObject> m_Curve;
    ScriptRuntime::Ref<NovaTestClasses::GradientObject> m_Gradient;
    ScriptRuntime::Ref<NovaTestClasses::RectOffsetObject> m_Offset;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NovaTestClasses::RectOffsetObject>>> m_Offsets;
    // Left null by MakeWrappedSource, so it covers the null array of wrapped values: written as
    // count 0 and read back as an array of length 0.
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NovaTestClasses::CurveObject>>> m_Curves;
};
// A stored offset whose node holds only two of the four members.
struct FieldHalfOffset
{
    // Named like two of RectOffset's members so that a read by name matches them: the stored {7,
    // 9} becomes the offset (7, 0, 0, 9).
    int32_t m_Left;
    int32_t m_Bottom;
};
class FieldHalfOffsetHolder : public ScriptRuntime::Object
{
public:
    FieldHalfOffset m_Offset;
};

// The 64-bit underlying type is what matters: a field of this type is refused with a log message,
// while the byte-sized enum below gets an op.
enum class FieldWideEnum : int64_t
{
    kOne = 1
};
enum class FieldSmallEnum : uint8_t
{
    kTwo = 2
};
class FieldEnums : public ScriptRuntime::Object
{
public:
    FieldWideEnum m_Wide;
    FieldSmallEnum m_Small;
};
} // namespace FieldSerializationTestClasses

using namespace FieldSerializationTestClasses;
using NovaTestClasses::kGameImage;

namespace
{
// Set on the classes that are transferred or nested below. FieldBuffer4 and the two enums are
// registered without it, since their fields are handled as a fixed buffer and as enum values.
constexpr uint32_t kSerializable = ScriptRuntime::kClassSerializable;
}

NUVRO_SCRIPT_CLASS(FieldSelection, ScriptRuntime::Object, kGameImage, "Game", "Selection")
{
    // Fields are registered in member order, and the expected op names below have that same order.
    c.Flags(kSerializable);
    c.Field("m_Public", &FieldSelection::m_Public);
    c.Field("m_Private", &FieldSelection::m_Private, ScriptRuntime::kFieldPrivate);
    // Private, but given the SerializeField marker, which overrides the private flag: m_Marked
    // gets an op while m_Private, registered with the same flag and no attribute, does not.
    c.Field("m_Marked", &FieldSelection::m_Marked, ScriptRuntime::kFieldPrivate).attributes.push_back(ScriptRuntime::ClassOf<NovaTestClasses::SerializeFieldMarker>());
    c.Field("m_NotSerialized", &FieldSelection::m_NotSerialized, ScriptRuntime::kFieldPublic | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_ReadOnly", &FieldSelection::m_ReadOnly, ScriptRuntime::kFieldPublic | ScriptRuntime::kFieldInitOnly);
    c.Field("m_Self", &FieldSelection::m_Self);
    // The angle brackets and the dot are the point of this name. The field is public by default
    // and of a supported type, so its name is the one thing that can exclude it.
    c.Field("<Dotted>k.BackingField", &FieldSelection::m_Dotted);
    c.StaticField("s_Static", &FieldSelection::s_Static);
}
NUVRO_SCRIPT_CLASS(FieldDerivedSelection, FieldSelection, kGameImage, "Game", "DerivedSelection")
{
    c.Flags(kSerializable);
    // A class attribute in place of a marker on the field: m_DerivedPrivate has no attribute of
    // its own and gets its op through this line.
    c.Attribute(ScriptRuntime::ClassOf<NovaTestClasses::SerializePrivateVariablesMarker>());
    c.Field("m_Derived", &FieldDerivedSelection::m_Derived);
    c.Field("m_DerivedPrivate", &FieldDerivedSelection::m_DerivedPrivate, ScriptRuntime::kFieldPrivate);
}
NUVRO_SCRIPT_CLASS(FieldPacked, ScriptRuntime::Object, kGameImage, "Game", "Packed")
{
    c.Flags(kSerializable);
    c.Field("m_Flag", &FieldPacked::m_Flag);
    c.Field("m_Count", &FieldPacked::m_Count);
    c.Field("m_Byte", &FieldPacked::m_Byte);
    c.Field("m_Text", &FieldPacked::m_Text);
    c.Field("m_Numbers", &FieldPacked::m_Numbers);
    c.Field("m_List", &FieldPacked::m_List);
    c.Field("m_Position", &FieldPacked::m_Position);
    c.Field("m_Ratio", &FieldPacked::m_Ratio);
    c.Field("m_Short", &FieldPacked::m_Short);
    c.Field("m_Long", &FieldPacked::m_Long);
}
NUVRO_SCRIPT_CLASS(FieldLeaf, ScriptRuntime::Object, kGameImage, "Game", "Leaf")
{
    c.Flags(kSerializable);
    c.Field("m_Value", &FieldLeaf::m_Value);
    c.Field("m_Name", &FieldLeaf::m_Name);
}
NUVRO_SCRIPT_STRUCT(FieldPair, kGameImage, "Game", "Pair")
{
    c.Flags(kSerializable);
    c.Field("m_First", &FieldPair::m_First);
    c.Field("m_Second", &FieldPair::m_Second);
}
NUVRO_SCRIPT_CLASS(FieldTree, ScriptRuntime::Object, kGameImage, "Game", "Tree")
{
    c.Flags(kSerializable);
    c.Field("m_Leaf", &FieldTree::m_Leaf);
    c.Field("m_Pair", &FieldTree::m_Pair);
    c.Field("m_Leaves", &FieldTree::m_Leaves);
    c.Field("m_Pairs", &FieldTree::m_Pairs);
    c.Field("m_Jagged", &FieldTree::m_Jagged);
    c.Field("m_Lists", &FieldTree::m_Lists);
}
NUVRO_SCRIPT_CLASS(FieldLinked, ScriptRuntime::Object, kGameImage, "Game", "Linked")
{
    c.Flags(kSerializable);
    c.Field("m_Target", &FieldLinked::m_Target);
    c.Field("m_Targets", &FieldLinked::m_Targets);
    c.Field("m_Number", &FieldLinked::m_Number);
}
NUVRO_SCRIPT_CLASS(FieldReceiver, ScriptRuntime::Object, kGameImage, "Game", "Receiver")
{
    c.Flags(kSerializable);
    // The interface is registered together with both methods. The expected ops show the result:
    // OnBeforeSerialize becomes the first op of the class and OnAfterDeserialize the last.
    c.Implements<NovaTestClasses::SerializationCallbackReceiverTag>();
    c.Method("OnBeforeSerialize", &FieldReceiver::OnBeforeSerialize).Virtual();
    c.Method("OnAfterDeserialize", &FieldReceiver::OnAfterDeserialize).Virtual();
    c.Field("m_Value", &FieldReceiver::m_Value);
    c.Field("m_Before", &FieldReceiver::m_Before, ScriptRuntime::kFieldPrivate);
    c.Field("m_After", &FieldReceiver::m_After, ScriptRuntime::kFieldPrivate);
}
NUVRO_SCRIPT_STRUCT(FieldBuffer4, kGameImage, "Game", "Packet/<m_Values>e__FixedBuffer")
{
    // Registers the first element alone. The element type of the buffer can be read from this
    // field, while the three other ints are not visible to the field scan.
    c.Field("FixedElementField", &FieldBuffer4::FixedElementField);
}
NUVRO_SCRIPT_STRUCT(FieldPacket, kGameImage, "Game", "Packet")
{
    c.Flags(kSerializable);
    // The attribute is what tells the buffer from an ordinary nested struct. It is looked up in
    // the core library by name, as there is no C++ type for it here.
    c.Field("m_Values", &FieldPacket::m_Values).attributes.push_back(ScriptRuntime::FindCorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute"));
}
NUVRO_SCRIPT_CLASS(FieldBufferHolder, ScriptRuntime::Object, kGameImage, "Game", "BufferHolder")
{
    c.Flags(kSerializable);
    c.Field("m_Packet", &FieldBufferHolder::m_Packet);
}
NUVRO_SCRIPT_CLASS(FieldScripted, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "Scripted")
{
    c.Flags(kSerializable);
    c.Field("m_Health", &FieldScripted::m_Health);
    c.Field("m_Title", &FieldScripted::m_Title);
}
NUVRO_SCRIPT_CLASS(FieldOldLayout, ScriptRuntime::Object, kGameImage, "Game", "OldLayout")
{
    c.Flags(kSerializable);
    c.Field("m_Count", &FieldOldLayout::m_Count);
    c.Field("m_Text", &FieldOldLayout::m_Text);
    c.Field("m_Numbers", &FieldOldLayout::m_Numbers);
    c.Field("m_Leaf", &FieldOldLayout::m_Leaf);
    c.Field("m_Leaves", &FieldOldLayout::m_Leaves);
    c.Field("m_Position", &FieldOldLayout::m_Position);
    c.Field("m_Removed", &FieldOldLayout::m_Removed);
}
NUVRO_SCRIPT_CLASS(FieldNewLayout, ScriptRuntime::Object, kGameImage, "Game", "NewLayout")
{
    c.Flags(kSerializable);
    // The callbacks let the checked-read test confirm that OnAfterDeserialize runs once and
    // OnBeforeSerialize does not run when data of another layout is read.
    c.Implements<NovaTestClasses::SerializationCallbackReceiverTag>();
    c.Method("OnBeforeSerialize", &FieldNewLayout::OnBeforeSerialize).Virtual();
    c.Method("OnAfterDeserialize", &FieldNewLayout::OnAfterDeserialize).Virtual();
    c.Field("m_Kept", &FieldNewLayout::m_Kept);
    c.Field("m_Count", &FieldNewLayout::m_Count);
    c.Field("m_Text", &FieldNewLayout::m_Text);
    c.Field("m_Numbers", &FieldNewLayout::m_Numbers);
    c.Field("m_Leaf", &FieldNewLayout::m_Leaf);
    c.Field("m_Leaves", &FieldNewLayout::m_Leaves);
    c.Field("m_Position", &FieldNewLayout::m_Position);
    c.Field("m_Name", &FieldNewLayout::m_Name);
    c.Field("m_Before", &FieldNewLayout::m_Before, ScriptRuntime::kFieldPrivate);
    c.Field("m_After", &FieldNewLayout::m_After, ScriptRuntime::kFieldPrivate);
}
NUVRO_SCRIPT_CLASS(FieldShapes, ScriptRuntime::Object, kGameImage, "Game", "Shapes")
{
    c.Flags(kSerializable);
    c.Field("m_Flag", &FieldShapes::m_Flag);
    c.Field("m_Byte", &FieldShapes::m_Byte);
    c.Field("m_Flags", &FieldShapes::m_Flags);
    c.Field("m_Target", &FieldShapes::m_Target);
    c.Field("m_Targets", &FieldShapes::m_Targets);
    c.Field("m_Leaves", &FieldShapes::m_Leaves);
    c.Field("m_Position", &FieldShapes::m_Position);
}
NUVRO_SCRIPT_CLASS(FormerStoredInner, ScriptRuntime::Object, kGameImage, "Game", "FormerStoredInner")
{
    c.Flags(kSerializable);
    c.Field("inner", &FormerStoredInner::inner);
}
NUVRO_SCRIPT_CLASS(FormerStored, ScriptRuntime::Object, kGameImage, "Game", "FormerStored")
{
    c.Flags(kSerializable);
    c.Field("m_Older", &FormerStored::m_Older);
    c.Field("m_Group", &FormerStored::m_Group);
    c.Field("m_Items", &FormerStored::m_Items);
    c.Field("m_Label", &FormerStored::m_Label);
    c.Field("m_Kept", &FormerStored::m_Kept);
}
NUVRO_SCRIPT_CLASS(FormerRenamedInner, ScriptRuntime::Object, kGameImage, "Game", "FormerRenamedInner")
{
    c.Flags(kSerializable);
    // FormerName takes the registered field and adds a name it used to be stored under. The
    // current name stays m_Value, so newly written data uses that.
    NovaTestClasses::FormerName(c.Field("m_Value", &FormerRenamedInner::m_Value), "inner");
}
NUVRO_SCRIPT_CLASS(FormerRenamed, ScriptRuntime::Object, kGameImage, "Game", "FormerRenamed")
{
    c.Flags(kSerializable);
    // Two former names on one field. The stored data has m_Older, the second one added, so a
    // lookup that stopped after the first name would leave m_Count at 0.
    NovaTestClasses::FormerName(NovaTestClasses::FormerName(c.Field("m_Count", &FormerRenamed::m_Count), "m_Old"), "m_Older");
    NovaTestClasses::FormerName(c.Field("m_Entries", &FormerRenamed::m_Entries), "m_Group");
    NovaTestClasses::FormerName(c.Field("m_List", &FormerRenamed::m_List), "m_Items");
    // A deliberate miss: the stored field is called m_Label, which is neither the current nor the
    // former name, so m_Title must keep the value it had before the read.
    NovaTestClasses::FormerName(c.Field("m_Title", &FormerRenamed::m_Title), "m_Caption");
    c.Field("m_Kept", &FormerRenamed::m_Kept);
}
NUVRO_SCRIPT_CLASS(FieldRenamedHealth, ScriptRuntime::Object, kGameImage, "Game", "RenamedHealth")
{
    c.Flags(kSerializable);
    c.Field("m_Hp", &FieldRenamedHealth::m_Hp);
}
NUVRO_SCRIPT_CLASS(FieldWrapped, ScriptRuntime::Object, kGameImage, "Game", "Wrapped")
{
    c.Flags(kSerializable);
    c.Field("m_Curve", &FieldWrapped::m_Curve);
    c.Field("m_Gradient", &FieldWrapped::m_Gradient);
    c.Field("m_Offset", &FieldWrapped::m_Offset);
    c.Field("m_Offsets", &FieldWrapped::m_Offsets);
    c.Field("m_Curves", &FieldWrapped::m_Curves);
}
NUVRO_SCRIPT_STRUCT(FieldHalfOffset, kGameImage, "Game", "HalfOffset")
{
    c.Flags(kSerializable);
    c.Field("m_Left", &FieldHalfOffset::m_Left);
    c.Field("m_Bottom", &FieldHalfOffset::m_Bottom);
}
NUVRO_SCRIPT_CLASS(FieldHalfOffsetHolder, ScriptRuntime::Object, kGameImage, "Game", "HalfOffsetHolder")
{
    c.Flags(kSerializable);
    c.Field("m_Offset", &FieldHalfOffsetHolder::m_Offset);
}
// Registered with an empty body: an enum needs a script class to be named in messages
// (Game.WideEnum) but has no fields to transfer.
NUVRO_SCRIPT_STRUCT(FieldWideEnum, kGameImage, "Game", "WideEnum") {}
NUVRO_SCRIPT_STRUCT(FieldSmallEnum, kGameImage, "Game", "SmallEnum") {}
NUVRO_SCRIPT_CLASS(FieldEnums, ScriptRuntime::Object, kGameImage, "Game", "Enums")
{
    c.Flags(kSerializable);
    c.Field("m_Wide", &FieldEnums::m_Wide);
    c.Field("m_Small", &FieldEnums::m_Small);
}

namespace
{
// Helpers shared by the tests. Their transfers pass a null cache, so the op list is generated for
// that one call and no test depends on lists another one has built.
class ScriptFieldSerializationTest : public ScriptTransferTest
{
protected:
    template<typename T>
    static ScriptingClassPtr Class()
    {
        return ScriptRuntime::ClassOf<T>();
    }
    // Generates the ops for one class and flattens them to names, nested ops included, in list
    // order. The default key describes the stream write; pass another key to see a different kind
    // or the references-only form.
    static std::vector<std::string> OpNames(ScriptingClassPtr klass, OpListKey key = {kScriptTransferStreamWrite, 0})
    {
        ScriptFieldOpList list;
        bool issued = false;
        GenerateScriptFieldOps(klass, key, list, issued);
        std::vector<std::string> names;
        // Callback ops are told apart by their method, and their name is not read: they stand for
        // a method and not a field, and building a std::string from a null name would be
        // undefined.
        for (const ScriptFieldOp& op : list.ops)
            names.push_back(op.data.callbackMethod != nullptr ? std::string(op.data.beforeSerialize ? "<before>" : "<after>") : std::string(op.data.name));
        return names;
    }
    // Transfers with the class of T, not the instance's runtime class, so an object of a derived
    // class would be written with the fields of T. Writing may change the source: callbacks run,
    // and null class fields or elements receive default instances.
    template<typename T>
    static std::vector<unsigned char> Write(const ScriptRuntime::Ref<T>& instance, int options = 0)
    {
        StreamWriteTransfer writer(options);
        TransferScriptInstance(kScriptTransferStreamWrite, &writer, instance.Get(), Class<T>(), nullptr);
        return writer.GetData();
    }
    // Fills an existing instance from bytes written for the same class; the stream has no names to
    // check against. A failed read is not reported here, so a test about failures has to create
    // its own StreamReadTransfer and ask it.
    template<typename T>
    static void Read(const ScriptRuntime::Ref<T>& instance, const std::vector<unsigned char>& bytes, int options = 0)
    {
        StreamReadTransfer reader(bytes.data(), bytes.size(), options);
        TransferScriptInstance(kScriptTransferStreamRead, &reader, instance.Get(), Class<T>(), nullptr);
    }
    // Copies the value in the machine's own byte order. The literal bytes in StreamWriteForm,
    // where 0x01020304 is 4, 3, 2, 1, assume a little-endian one.
    static std::vector<unsigned char> Int32(int32_t value)
    {
        std::vector<unsigned char> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    }
};

TEST_F(ScriptFieldSerializationTest, FieldSelectionKeepsPublicAndMarkedFieldsBaseClassFirst)
{
    struct Case
    {
        ScriptingClassPtr klass;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        // Private without the attribute, not-serialized, read-only, static, a field of the
        // class's own type and a compiler-made name are left out.
        {Class<FieldSelection>(), {"m_Public", "m_Marked"}},
        // The derived class's attribute reaches its own private fields only.
        {Class<FieldDerivedSelection>(), {"m_Public", "m_Marked", "m_Derived", "m_DerivedPrivate"}},
        {Class<FieldReceiver>(), {"<before>", "m_Value", "<after>"}},
    };
    // The class name is added to the message because the loop shares one expectation between the
    // cases.
    for (const Case& c : cases)
        EXPECT_EQ(c.names, OpNames(c.klass)) << Scripting::GetClassName(c.klass);
}

TEST_F(ScriptFieldSerializationTest, NestedClassesFollowTheirHolderAndUnsupportedCollectionsHaveNoOp)
{
    // The leaf's and the pair's fields follow their holders' ops; arrays of arrays and
    // lists of lists are left out.
    EXPECT_EQ((std::vector<std::string>{"m_Leaf", "m_Value", "m_Name", "m_Pair", "m_First", "m_Second", "m_Leaves", "m_Value", "m_Name", "m_Pairs", "m_First",
                                        "m_Second"}),
              OpNames(Class<FieldTree>()));
    ScriptFieldOpList list;
    bool issued = false;
    GenerateScriptFieldOps(Class<FieldTree>(), {kScriptTransferStreamWrite, 0}, list, issued);
    // An ASSERT, since the next checks index into the list. The order is m_Leaf (0) with 1 and 2,
    // m_Pair (3) with 4 and 5, m_Leaves (6) with 7 and 8, m_Pairs (9) with 10 and 11.
    ASSERT_EQ(12u, list.ops.size());
    // The count is what lets a run step over a nested class: from op 0, two nested ops lead to the
    // next sibling at 0 + 1 + 2 = 3, which is m_Pair.
    EXPECT_EQ(2u, list.ops[0].data.nestedOpCount);
    EXPECT_EQ(2u, list.ops[6].data.nestedOpCount);
    EXPECT_STREQ("Leaf", list.ops[6].data.elementClassName);
}

TEST_F(ScriptFieldSerializationTest, ReferencesOnlyListsKeepReferencesAndCallbacks)
{
    // The 1 in the key asks for the references-only list. m_Number drops out, while the single
    // reference and the array of references stay.
    EXPECT_EQ((std::vector<std::string>{"m_Target", "m_Targets"}), OpNames(Class<FieldLinked>(), {kScriptTransferRemap, 1}));
    EXPECT_EQ((std::vector<std::string>{"<before>", "<after>"}), OpNames(Class<FieldReceiver>(), {kScriptTransferRemap, 1}));
    // A nested class that holds no references leaves nothing behind, not even its holder's op:
    // leaf and pair contain ints and a string, so all twelve ops disappear.
    EXPECT_TRUE(OpNames(Class<FieldTree>(), {kScriptTransferRemap, 1}).empty());
}

TEST_F(ScriptFieldSerializationTest, EnumFieldsUseTheirUnderlyingRowAndWideEnumsAreRefused)
{
    // Created before the op list is generated, so that the message about the wide enum is
    // captured.
    LogCapture log;
    EXPECT_EQ((std::vector<std::string>{"m_Small"}), OpNames(Class<FieldEnums>()));
    EXPECT_TRUE(log.Contains("Unsupported enum type 'Game.WideEnum' used for field 'm_Wide' in class 'Enums'"));
    // Generated a second time to reach the op itself, as OpNames gives back just names. The
    // refused m_Wide leaves no gap: m_Small is op 0.
    ScriptFieldOpList list;
    bool issued = false;
    GenerateScriptFieldOps(Class<FieldEnums>(), {kScriptTransferStreamWrite, 0}, list, issued);
    ASSERT_EQ(1u, list.ops.size());
    EXPECT_EQ(0u, list.ops[0].data.opFlags);
}

TEST_F(ScriptFieldSerializationTest, StreamWriteForm)
{
    auto packed = ScriptRuntime::New<FieldPacked>();
    // Values are chosen so that misplaced bytes show: the four bytes of 0x01020304 all differ, and
    // -2 checks that a negative short is stored in two bytes and then padded with zeros rather
    // than widened.
    packed->m_Flag = true;
    packed->m_Count = 0x01020304;
    packed->m_Byte = 7;
    packed->m_Text = System::String::New("abc");
    packed->m_List = ScriptRuntime::New<ScriptList<int32_t>>();
    for (int32_t value : {5, 6, 7})
        packed->m_List->Add(value);
    packed->m_Position = {1.0f, 2.0f, 3.0f};
    packed->m_Ratio = 0.5;
    packed->m_Short = -2;
    packed->m_Long = 9;
    // Traced by offset: the flag at 0 with three zeros, the count at 4, the byte at 8 with three
    // zeros, the string length 3 at 12, its characters at 16 and one zero to reach 20.
    std::vector<unsigned char> expected = {1, 0, 0, 0, 4, 3, 2, 1, 7, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0};
    auto append = [&expected](const void* data, size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        expected.insert(expected.end(), bytes, bytes + size);
    };
    const int32_t emptyArray = 0;
    append(&emptyArray, 4);  // a null array is written empty
    const int32_t listItems[] = {3, 5, 6, 7};  // the list's size, not its capacity
    append(listItems, sizeof(listItems));
    const float position[] = {1.0f, 2.0f, 3.0f};
    append(position, sizeof(position));
    const double ratio = 0.5;
    append(&ratio, 8);
    const int16_t shortValue = -2;
    append(&shortValue, 2);
    // The short ends at offset 62 (20 for the prefix, 4, 16, 12, 8 and 2), so two zeros bring the
    // long to 64. The whole form is 72 bytes.
    expected.insert(expected.end(), {0, 0});
    const int64_t longValue = 9;
    append(&longValue, 8);
    // Guards the test itself: if the list's capacity were exactly 3, the count written could not
    // be told apart from the capacity.
    ASSERT_LT(3, packed->m_List->Capacity());
    EXPECT_EQ(expected, Write(packed));
    // Writing count 0 for a null array must not put an empty array into the source object.
    EXPECT_EQ(nullptr, packed->m_Numbers.Get());

    packed->m_Text = nullptr;
    const std::vector<unsigned char> written = Write(packed);
    // A null string is written like an empty one, as length 0. Offset 12 is still right because
    // the flag, count and byte before it take four bytes each with their padding.
    EXPECT_EQ(Int32(0), std::vector<unsigned char>(written.begin() + 12, written.begin() + 16));
}

TEST_F(ScriptFieldSerializationTest, StreamRoundTripRestoresEveryField)
{
    auto source = ScriptRuntime::New<FieldTree>();
    source->m_Leaf = ScriptRuntime::New<FieldLeaf>();
    source->m_Leaf->m_Value = 11;
    source->m_Leaf->m_Name = System::String::New("leaf");
    source->m_Pair = {3, 4};
    // Element 0 is left null on purpose, to see what writing does with a missing instance in an
    // array of a nested class.
    source->m_Leaves = ScriptRuntime::NewArray<ScriptRuntime::Ref<FieldLeaf>>(2);
    (*source->m_Leaves)[1] = ScriptRuntime::New<FieldLeaf>();
    (*source->m_Leaves)[1]->m_Value = 22;
    source->m_Pairs = ScriptRuntime::NewArray<FieldPair>(1);
    (*source->m_Pairs)[0] = {5, 6};
    // Written before the target exists; these bytes are kept to be compared at the end with what
    // the restored object writes.
    const std::vector<unsigned char> bytes = Write(source);
    // Writing gives a null element of a class array a default instance.
    ASSERT_NE(nullptr, (*source->m_Leaves)[0].Get());

    auto target = ScriptRuntime::New<FieldTree>();
    Read(target, bytes);
    ASSERT_NE(nullptr, target->m_Leaf.Get());
    EXPECT_EQ(11, target->m_Leaf->m_Value);
    EXPECT_EQ("leaf", target->m_Leaf->m_Name->ToUtf8());
    EXPECT_EQ(3, target->m_Pair.m_First);
    EXPECT_EQ(4, target->m_Pair.m_Second);
    ASSERT_NE(nullptr, target->m_Leaves.Get());
    ASSERT_EQ(2, target->m_Leaves->Length());
    EXPECT_EQ(0, (*target->m_Leaves)[0]->m_Value);
    EXPECT_EQ("", (*target->m_Leaves)[0]->m_Name->ToUtf8());  // a null string comes back empty
    EXPECT_EQ(22, (*target->m_Leaves)[1]->m_Value);
    ASSERT_EQ(1, target->m_Pairs->Length());
    EXPECT_EQ(6, (*target->m_Pairs)[0].m_Second);
    // Works as a check on the fields not compared one by one. The strings that were null and are
    // now empty do not upset it, since both are stored as length 0.
    EXPECT_EQ(bytes, Write(target));
}

TEST_F(ScriptFieldSerializationTest, StreamReadReusesArraysOfTheStoredLengthAndCutsStringsAtZero)
{
    auto source = ScriptRuntime::New<FieldPacked>();
    source->m_Numbers = ScriptRuntime::NewArray<int32_t>(4);
    for (int32_t i = 0; i < 4; ++i)
        (*source->m_Numbers)[i] = i + 1;
    source->m_List = ScriptRuntime::New<ScriptList<int32_t>>();
    for (int32_t value : {1, 2, 3})
        source->m_List->Add(value);
    source->m_Text = System::String::New("ab");
    std::vector<unsigned char> bytes = Write(source);
    // The characters begin at offset 16, so 17 is the 'b'. The stored length remains 2, but the
    // script string is expected to end at the zero and be "a".
    bytes[16 + 1] = 0;  // "a\0": the stored string holds a zero byte

    struct Case
    {
        const char* name;
        int32_t arrayLength;  // -1: a null array
        bool sameArray;
    };
    const Case cases[] = {{"same length", 4, true}, {"other length", 5, false}, {"null", -1, false}};
    for (const Case& c : cases)
    {
        auto target = ScriptRuntime::New<FieldPacked>();
        if (c.arrayLength >= 0)
            target->m_Numbers = ScriptRuntime::NewArray<int32_t>(c.arrayLength);
        // Kept to compare identity after the read: an array of the stored length must be filled in
        // place, so that other references to it see the new values. With length 5, or with none, a
        // new array of 4 is expected.
        ScriptRuntime::Array<int32_t>* before = target->m_Numbers.Get();
        Read(target, bytes);
        ASSERT_NE(nullptr, target->m_Numbers.Get()) << c.name;
        EXPECT_EQ(c.sameArray, target->m_Numbers.Get() == before) << c.name;
        ASSERT_EQ(4, target->m_Numbers->Length()) << c.name;
        EXPECT_EQ(4, (*target->m_Numbers)[3]) << c.name;
        // The target's list started out null, so the read has to create the list object as well as
        // the array behind it.
        ASSERT_NE(nullptr, target->m_List.Get()) << c.name;
        EXPECT_EQ(3, target->m_List->Count()) << c.name;
        EXPECT_EQ("a", target->m_Text->ToUtf8()) << c.name;
    }
}

TEST_F(ScriptFieldSerializationTest, StreamReadRefusesCountsBeyondTheData)
{
    // m_Flag, m_Count, m_Byte, an empty m_Text, then an array count far beyond the bytes.
    std::vector<unsigned char> bytes = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    // The largest int32. Allocating an array for it before comparing it with the bytes left, which
    // are none, would ask for about 8 GB of ints.
    const std::vector<unsigned char> count = Int32(0x7fffffff);
    bytes.insert(bytes.end(), count.begin(), count.end());
    auto target = ScriptRuntime::New<FieldPacked>();
    // Built here and not through Read, because the test needs the reader afterwards to ask whether
    // it failed.
    StreamReadTransfer reader(bytes.data(), bytes.size());
    LogCapture log;
    TransferScriptInstance(kScriptTransferStreamRead, &reader, target.Get(), Class<FieldPacked>(), nullptr);
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_TRUE(log.Contains("is corrupted"));
    // The refused array leaves the field as it was, null in a new object, while the fields read
    // before the bad count keep their values. A failed read can therefore leave an instance half
    // filled.
    EXPECT_EQ(nullptr, target->m_Numbers.Get());
    EXPECT_EQ(1, target->m_Count);
}

TEST_F(ScriptFieldSerializationTest, CallbacksRunOnceAroundTheirTransferUnlessSkipped)
{
    struct Case
    {
        int options;
        int32_t before;
        int32_t after;
    };
    const Case cases[] = {{0, 1, 1}, {kTransferOptionSkipSerializationCallbacks, 0, 0}};
    for (const Case& c : cases)
    {
        auto receiver = ScriptRuntime::New<FieldReceiver>();
        receiver->m_Value = 42;
        const std::vector<unsigned char> bytes = Write(receiver, c.options);
        // Four bytes for m_Value alone: the callbacks add nothing to the stream, and the counters,
        // being private, are not stored. The skip option leaves the form unchanged.
        EXPECT_EQ(Int32(42), bytes);
        EXPECT_EQ(c.before, receiver->m_Before);
        // Writing must not run the after-callback, just as the read below must not run the
        // before-callback; the op lists hold both, so it is the kind of transfer that decides
        // which one is invoked.
        EXPECT_EQ(0, receiver->m_After);
        auto copy = ScriptRuntime::New<FieldReceiver>();
        Read(copy, bytes, c.options);
        EXPECT_EQ(42, copy->m_Value);
        EXPECT_EQ(0, copy->m_Before);
        EXPECT_EQ(c.after, copy->m_After);
    }
}

TEST_F(ScriptFieldSerializationTest, FixedBuffersWriteTheirCapacityAndReadWhatFits)
{
    ScriptFieldOpList list;
    bool issued = false;
    GenerateScriptFieldOps(Class<FieldBufferHolder>(), {kScriptTransferStreamWrite, 0}, list, issued);
    ASSERT_EQ(2u, list.ops.size());
    // Op 0 is m_Packet and op 1 its nested buffer. The flag belongs to the buffer's op.
    EXPECT_EQ(kScriptFieldFixedBufferFlag, list.ops[1].data.opFlags);

    auto holder = ScriptRuntime::New<FieldBufferHolder>();
    holder->m_Packet.m_Values = {1, {2, 3, 4}};
    // A fixed buffer is stored like an array, with its count in front. That count is the capacity,
    // as the buffer has no notion of how many elements are in use.
    std::vector<unsigned char> expected = Int32(4);
    for (int32_t value : {1, 2, 3, 4})
    {
        const std::vector<unsigned char> bytes = Int32(value);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(expected, Write(holder));

    struct Case
    {
        std::vector<int32_t> stored;
        FieldBuffer4 result;
    };
    // Six stored into four keeps 9, 8, 7, 6 and must not write past the struct. Two stored into
    // four replaces the first two and leaves 3 and 4 from the target's earlier contents.
    const Case cases[] = {{{9, 8, 7, 6, 5, 4}, {9, {8, 7, 6}}}, {{9, 8}, {9, {8, 3, 4}}}};
    for (const Case& c : cases)
    {
        std::vector<unsigned char> bytes = Int32(static_cast<int32_t>(c.stored.size()));
        for (int32_t value : c.stored)
        {
            const std::vector<unsigned char> element = Int32(value);
            bytes.insert(bytes.end(), element.begin(), element.end());
        }
        auto target = ScriptRuntime::New<FieldBufferHolder>();
        // Set before the read so that untouched elements can be recognised; with zeros, keeping an
        // element and clearing it would look the same.
        target->m_Packet.m_Values = {1, {2, 3, 4}};
        Read(target, bytes);
        EXPECT_EQ(0, std::memcmp(&c.result, &target->m_Packet.m_Values, sizeof(FieldBuffer4))) << c.stored.size();
    }
}

TEST_F(ScriptFieldSerializationTest, EngineObjectReferencesTravelAsInstanceIDs)
{
    // The Player script asset is made first, so that SetScriptByClass can bind the host to the
    // class and GetInstance has a script object to give.
    MakeScript("Player");
    GameObject* owner = MakeGameObject("Owner");
    NovaTestClasses::ScriptHost* host = MakeHost(owner);
    host->m_Reference.SetScriptByClass(*host, ScriptRuntime::ClassOf<NovaTestClasses::Player>(), nullptr);
    // The script object belonging to the host. References to it are stored as the host's ID and
    // must resolve to this same object, so identity is compared below, not contents.
    ScriptingObjectPtr wrapper = host->m_Reference.GetInstance(*host);
    ASSERT_NE(nullptr, wrapper);

    auto source = ScriptRuntime::New<FieldLinked>();
    source->m_Target = ScriptRuntime::Ref<NovaTestClasses::EngineObject>(static_cast<NovaTestClasses::EngineObject*>(wrapper));
    source->m_Targets = ScriptRuntime::NewArray<ScriptRuntime::Ref<NovaTestClasses::EngineObject>>(3);
    (*source->m_Targets)[0] = source->m_Target;
    (*source->m_Targets)[2] = source->m_Target;
    source->m_Number = 5;
    const std::vector<unsigned char> bytes = Write(source);
    // 12 bytes for the single reference, 4 for the count, 3 × 12 for the elements (the null one
    // takes as much room as the others) and 4 for m_Number: 56 in all.
    ASSERT_EQ(12u + 4 + 36 + 4, bytes.size());
    // Within the 12 bytes, the first four hold the host's instance ID, unchanged, as no remapping
    // was set up on the writer.
    EXPECT_EQ(Int32(host->GetInstanceID()), std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4));

    auto target = ScriptRuntime::New<FieldLinked>();
    Read(target, bytes);
    EXPECT_EQ(wrapper, target->m_Target.Get());
    ASSERT_EQ(3, target->m_Targets->Length());
    EXPECT_EQ(wrapper, (*target->m_Targets)[0].Get());
    EXPECT_EQ(nullptr, (*target->m_Targets)[1].Get());
    EXPECT_EQ(5, target->m_Number);
}

TEST_F(ScriptFieldSerializationTest, OpListSetIsBuiltOnceWithEveryRegisteredKind)
{
    // The cache owns the op lists, so it has to stay acquired while the list pointers taken from
    // it are in use; Release comes after the last look at write.
    NovaScriptCache* cache = AcquireScriptCache(Class<FieldPacked>(), nullptr, 0);
    ASSERT_NE(nullptr, cache);
    bool issued = false;
    const ScriptFieldOpList* write = GetScriptFieldOpList(cache, {kScriptTransferStreamWrite, 0}, issued);
    ASSERT_NE(nullptr, write);
    // Pointer equality shows that the second request gets the stored list and not a new one with
    // the same ops.
    EXPECT_EQ(write, GetScriptFieldOpList(cache, {kScriptTransferStreamWrite, 0}, issued));
    EXPECT_NE(nullptr, GetScriptFieldOpList(cache, {kScriptTransferStreamRead, 0}, issued));
    // There is no references-only list for the stream writer, and asking for one gives null
    // instead of falling back to the full list. A null cache gives null too, so callers need to
    // handle a missing list.
    EXPECT_EQ(nullptr, GetScriptFieldOpList(cache, {kScriptTransferStreamWrite, 1}, issued));
    EXPECT_EQ(nullptr, GetScriptFieldOpList(nullptr, {kScriptTransferStreamWrite, 0}, issued));
    EXPECT_EQ(10u, write->ops.size());
    cache->Release();
}

TEST_F(ScriptFieldSerializationTest, DepthLimitLeavesDeepClassFieldsOutWithOneWarning)
{
    // Level0 .. Level9, each with a number, a text and the next level.
    ScriptingClassPtr levels[10] = {};
    // Counts down because the type of a "next" field must exist before the class that contains it:
    // Level9 is built without one, then Level8 refers to it, and so on up to Level0.
    for (int i = 9; i >= 0; --i)
    {
        ScriptRuntime::ClassBuilder builder(kGameImage, "Deep", ("Level" + std::to_string(i)).c_str());
        builder.Parent(ScriptRuntime::FindCorlibClass("System", "Object")).Flags(ScriptRuntime::kClassPublic | kSerializable);
        builder.AddField("number", ScriptRuntime::TypeOf<int32_t>());
        builder.AddField("text", ScriptRuntime::TypeOf<ScriptRuntime::Ref<System::String>>());
        if (i < 9)
            builder.AddField("next", ScriptRuntime::TypeOfClass(levels[i + 1]));
        levels[i] = builder.Get();
    }
    LogCapture log;
    std::vector<std::string> names = OpNames(levels[0]);
    // Nine levels of number, text and next, the ninth level without its next field.
    EXPECT_EQ(9u * 3 - 1, names.size());
    ASSERT_EQ(1, log.Count("Serialization depth limit 7 exceeded at 'Deep::Level8.next'"));
    std::string hierarchy = "Serialization hierarchy:\n";
    // The hierarchy is printed from the field that was refused back to the root, so the loop
    // counts down from 8 to 0, and each line's number equals that of its level.
    for (int i = 8; i >= 0; --i)
        hierarchy += std::to_string(i) + ": Deep::Level" + std::to_string(i) + ".next\n";
    EXPECT_TRUE(log.Contains(hierarchy));
}
TEST_F(ScriptFieldSerializationTest, TypeTreeDeclaresEachFieldsNodes)
{
    auto shapes = ScriptRuntime::New<FieldShapes>();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    // Opens the root node that the fields become children of; EndField closes it once the instance
    // has been described.
    transfer.BeginField("Base", "Shapes", nullptr, 0);
    TransferScriptInstance(kScriptTransferTypeTree, &transfer, shapes.Get(), Class<FieldShapes>(), nullptr);
    transfer.EndField();

    struct Case
    {
        const char* path;
        const char* typeName;
        int32_t byteSize;
        uint32_t metaFlags;
    };
    // Sizes follow from the children: a reference is 12 (4 + 8), a Vector3f is 3 × 4 = 12, and -1
    // stands where the size varies, as for vectors. Flags accumulate upwards: the aligned array
    // inside m_Flags has 0x4100, and the vector around it shows 0xc100, which is 0x8000 more.
    const Case cases[] = {
        {"m_Flag", "UInt8", 1, 0x4100},  // a Boolean is a byte with 0x100, aligned
        {"m_Byte", "UInt8", 1, 0x4000},
        // A null bool[] still declares its array; both the array and the vector align.
        {"m_Flags", "vector", -1, 0xc100},
        {"m_Flags.Array", "Array", -1, 0x4100},
        {"m_Flags.Array.size", "int", 4, 0x100},
        {"m_Flags.Array.data", "UInt8", 1, 0x100},
        {"m_Target", "PPtr<$Object>", 12, 0},
        {"m_Target.m_FileID", "int", 4, 0x800001},
        {"m_Target.m_PathID", "SInt64", 8, 0x800001},
        {"m_Targets", "vector", -1, 0},
        {"m_Targets.Array.data", "PPtr<$Object>", 12, 0},
        // An empty array of a nested class declares the element's fields once (its
        // string aligns inside).
        {"m_Leaves", "Leaf", -1, 0x8000},
        {"m_Leaves.Array.data", "Leaf", -1, 0x8000},
        {"m_Leaves.Array.data.m_Value", "int", 4, 0},
        {"m_Position", "Vector3f", 12, 0x200000},
        {"m_Position.z", "float", 4, 0x200000},
    };
    for (const Case& c : cases)
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        // An ASSERT, so that a missing path ends the test here with its name in place of reading
        // through a null node.
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(c.typeName, node.GetTypeName()) << c.path;
        EXPECT_EQ(c.byteSize, node.GetNode().m_ByteSize) << c.path;
        EXPECT_EQ(c.metaFlags, node.GetNode().m_MetaFlag) << c.path;
    }

    // Describing a class is no serialization of its values, so it must leave both counters at 0
    // even though the callback ops are in the class's list.
    auto receiver = ScriptRuntime::New<FieldReceiver>();
    TypeTree receiverTree;
    TypeTreeTransfer receiverTransfer(receiverTree, 0);
    receiverTransfer.BeginField("Base", "Receiver", nullptr, 0);
    TransferScriptInstance(kScriptTransferTypeTree, &receiverTransfer, receiver.Get(), Class<FieldReceiver>(), nullptr);
    receiverTransfer.EndField();
    EXPECT_FALSE(receiverTree.Root().FindChildByPath("m_Value").IsNull());
    EXPECT_EQ(0, receiver->m_Before);
    EXPECT_EQ(0, receiver->m_After);
}

TEST_F(ScriptFieldSerializationTest, RemapReplacesReferencesOnlyWhenWritingBack)
{
    MakeScript("Player");
    NovaTestClasses::ScriptHost* first = MakeHost(MakeGameObject("First"));
    NovaTestClasses::ScriptHost* second = MakeHost(MakeGameObject("Second"));
    for (NovaTestClasses::ScriptHost* host : {first, second})
        host->m_Reference.SetScriptByClass(*host, ScriptRuntime::ClassOf<NovaTestClasses::Player>(), nullptr);
    ScriptingObjectPtr firstWrapper = first->m_Reference.GetInstance(*first);
    ScriptingObjectPtr secondWrapper = second->m_Reference.GetInstance(*second);

    // Replaces one ID and hands back the others as they came, recording the order of the calls. A
    // null reference arrives as ID 0 and is returned as 0, so it stays null.
    struct Functor : GenerateIDFunctor
    {
        int32_t GenerateID(int32_t instanceID, uint32_t) override
        {
            seen.push_back(instanceID);
            return instanceID == from ? to : instanceID;
        }
        int32_t from = 0;
        int32_t to = 0;
        std::vector<int32_t> seen;
    };
    // The two passes differ in whether the transfer stores the new references. Objects and functor
    // are new in each pass, so nothing replaced in one can be seen in the other.
    for (bool writeBack : {false, true})
    {
        auto linked = ScriptRuntime::New<FieldLinked>();
        linked->m_Target = ScriptRuntime::Ref<NovaTestClasses::EngineObject>(static_cast<NovaTestClasses::EngineObject*>(firstWrapper));
        linked->m_Targets = ScriptRuntime::NewArray<ScriptRuntime::Ref<NovaTestClasses::EngineObject>>(3);
        (*linked->m_Targets)[0] = linked->m_Target;
        (*linked->m_Targets)[2] = linked->m_Target;
        Functor functor;
        functor.from = first->GetInstanceID();
        functor.to = second->GetInstanceID();
        RemapTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        TransferScriptInstance(kScriptTransferRemap, &transfer, linked.Get(), Class<FieldLinked>(), nullptr);
        // m_Target first, then the three elements with 0 for the null one. The order is the same
        // without writing back: the visitor still reports each reference, which lets it serve to
        // collect them.
        EXPECT_EQ((std::vector<int32_t>{functor.from, functor.from, 0, functor.from}), functor.seen) << writeBack;
        ScriptingObjectPtr expected = writeBack ? secondWrapper : firstWrapper;
        EXPECT_EQ(expected, linked->m_Target.Get()) << writeBack;
        EXPECT_EQ(expected, (*linked->m_Targets)[0].Get()) << writeBack;
        EXPECT_EQ(nullptr, (*linked->m_Targets)[1].Get()) << writeBack;
        EXPECT_EQ(expected, (*linked->m_Targets)[2].Get()) << writeBack;

        auto receiver = ScriptRuntime::New<FieldReceiver>();
        TransferScriptInstance(kScriptTransferRemap, &transfer, receiver.Get(), Class<FieldReceiver>(), nullptr);
        // Looking at references needs up-to-date fields, so OnBeforeSerialize runs in both modes.
        // OnAfterDeserialize follows just when references were written back, as otherwise nothing
        // in the object has changed.
        EXPECT_EQ(1, receiver->m_Before) << writeBack;
        EXPECT_EQ(writeBack ? 1 : 0, receiver->m_After) << writeBack;
    }
}
TEST_F(ScriptFieldSerializationTest, ScriptReferenceWritesAndReadsTheInstanceFieldsAfterTheScript)
{
    NovaScript* script = MakeScript("Scripted");
    NovaTestClasses::ScriptHost* source = MakeHost(nullptr);
    source->m_Reference.SetScriptByID(*source, script->GetInstanceID(), nullptr);
    auto* instance = static_cast<FieldScripted*>(source->m_Reference.GetInstance(*source));
    ASSERT_NE(nullptr, instance);
    instance->m_Health = 30;
    instance->m_Title = System::String::New("Hero");
    StreamWriteTransfer writer;
    // The script reference goes first and the fields after it, because the reader needs the script
    // to create an instance before it can know which fields to read.
    source->m_Reference.WriteScript(writer);
    source->m_Reference.WriteScriptFields(*source, writer);
    const std::vector<unsigned char> bytes = writer.GetData();
    // 12 bytes for the script reference, 4 for m_Health and 8 for m_Title: the length, then the
    // four letters of "Hero", which need no padding.
    EXPECT_EQ(12u + 4 + 8, bytes.size());

    NovaTestClasses::ScriptHost* target = MakeHost(nullptr);
    StreamReadTransfer reader(bytes.data(), bytes.size());
    target->m_Reference.ReadScript(*target, reader);
    target->m_Reference.ReadScriptFields(*target, reader);
    auto* copy = static_cast<FieldScripted*>(target->m_Reference.GetInstance(*target));
    ASSERT_NE(nullptr, copy);
    // The two hosts must not share an instance, otherwise the values below would match without
    // having been read.
    EXPECT_NE(instance, copy);
    EXPECT_EQ(30, copy->m_Health);
    EXPECT_EQ("Hero", copy->m_Title->ToUtf8());
    // The transfer through a script reference uses the class's cache, so its op lists have been
    // built and stored by now, unlike in the tests that pass a null cache.
    EXPECT_NE(nullptr, target->m_Reference.GetCache()->fieldOpLists.load());
}
// Written where the script could not be resolved, a reference stores its script and no
// fields; a reader that can make the instance keeps the class's defaults and reports nothing.
TEST_F(ScriptFieldSerializationTest, AReferenceStoredWithoutAnInstanceReadsAsTheDefaults)
{
    NovaScript* script = MakeScript("Scripted");
    StreamWriteTransfer writer;
    // Writes the script reference alone, giving the 12 bytes that a host without an instance would
    // store. The reader will find no data left for the fields.
    PPtr<NovaScript>(script->GetInstanceID()).TransferStreamWrite(writer);
    const std::vector<unsigned char> bytes = writer.GetData();

    NovaTestClasses::ScriptHost* target = MakeHost(nullptr);
    LogCapture log;
    StreamReadTransfer reader(bytes.data(), bytes.size());
    target->m_Reference.ReadScript(*target, reader);
    target->m_Reference.ReadScriptFields(*target, reader);
    auto* instance = static_cast<FieldScripted*>(target->m_Reference.GetInstance(*target));
    ASSERT_NE(nullptr, instance);
    // The fields are read from an empty remainder: they must keep the new instance's defaults, and
    // the end of the data counts as neither an overrun nor an error.
    EXPECT_EQ(0, instance->m_Health);
    EXPECT_EQ(nullptr, instance->m_Title.Get());
    EXPECT_FALSE(reader.GetCachedReader().IsOutOfBounds());
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
}
// The stored form of an instance as a loader sees it: its type tree and its bytes.
struct StoredInstance
{
    // The tree describes exactly the bytes beside it. The checked reader uses it to find fields by
    // name, so the two have to come from the same instance and class.
    TypeTree tree;
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
};

// Describes first, then writes, with T's class in both passes so that the nodes and the bytes
// agree. The type name is given to the root node only; tests use it to present one class's data
// under another name. Pass a StoredInstance that is still empty, since the tree is added to.
template<typename T>
void StoreInstance(StoredInstance& stored, const ScriptRuntime::Ref<T>& instance, const char* typeName)
{
    TypeTreeTransfer describe(stored.tree, 0);
    describe.BeginField("Base", typeName, nullptr, 0);
    TransferScriptInstance(kScriptTransferTypeTree, &describe, instance.Get(), ScriptRuntime::ClassOf<T>(), nullptr);
    describe.EndField();
    StreamWriteTransfer writer;
    TransferScriptInstance(kScriptTransferStreamWrite, &writer, instance.Get(), ScriptRuntime::ClassOf<T>(), nullptr);
    const std::vector<unsigned char>& written = writer.GetData();
    stored.bytes.assign(written.begin(), written.end());
}

// Reads the stored form into an instance whose class may differ from the one that wrote it. The
// result tells whether the reader stayed within the bytes, not whether the fields were found: a
// missing or mismatched field still gives true.
template<typename T>
bool ReadStoredInstance(const StoredInstance& stored, const ScriptRuntime::Ref<T>& instance, const char* typeName, int options = 0)
{
    // The reader works on the stored bytes through this provider, so both it and the stored
    // instance must outlive the transfer.
    MemoryCacheReader provider(stored.bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), options);
    transfer.BeginField("Base", typeName, nullptr, false);
    TransferScriptInstance(kScriptTransferCheckedRead, &transfer, instance.Get(), ScriptRuntime::ClassOf<T>(), nullptr);
    transfer.EndField();
    // Asked before End, which finishes the cached reading; the answer is kept in a local so that
    // End is reached on failure as well.
    const bool failed = transfer.GetCachedReader().IsOutOfBounds();
    transfer.GetCachedReader().End();
    return !failed;
}

TEST_F(ScriptFieldSerializationTest, CheckedReadOfTheSameLayoutRestoresEveryField)
{
    auto source = ScriptRuntime::New<FieldPacked>();
    source->m_Flag = true;
    source->m_Count = 12;
    source->m_Text = System::String::New("text");
    source->m_Numbers = ScriptRuntime::NewArray<int32_t>(3);
    (*source->m_Numbers)[2] = 9;
    source->m_List = ScriptRuntime::New<ScriptList<int32_t>>();
    for (int32_t value : {4, 5})
        source->m_List->Add(value);
    source->m_Position = {1.5f, 2.5f, 3.5f};
    source->m_Ratio = 0.25;
    source->m_Short = -7;
    // Larger than 32 bits, so a read that moved just the low half of the 64-bit field would be
    // caught.
    source->m_Long = 1234567890123;
    StoredInstance stored;
    StoreInstance(stored, source, "Packed");

    auto target = ScriptRuntime::New<FieldPacked>();
    ASSERT_TRUE(ReadStoredInstance(stored, target, "Packed"));
    EXPECT_TRUE(target->m_Flag);
    EXPECT_EQ(12, target->m_Count);
    EXPECT_EQ("text", target->m_Text->ToUtf8());
    ASSERT_EQ(3, target->m_Numbers->Length());
    EXPECT_EQ(9, (*target->m_Numbers)[2]);
    ASSERT_EQ(2, target->m_List->Count());
    EXPECT_EQ(5, (*target->m_List)[1]);
    EXPECT_EQ(2.5f, target->m_Position.y);
    EXPECT_EQ(0.25, target->m_Ratio);
    EXPECT_EQ(-7, target->m_Short);
    EXPECT_EQ(1234567890123, target->m_Long);
}

TEST_F(ScriptFieldSerializationTest, CheckedReadsFindFieldsUnderTheirFormerNames)
{
    auto old = ScriptRuntime::New<FormerStored>();
    old->m_Older = 41;
    old->m_Group = ScriptRuntime::New<FormerStoredInner>();
    old->m_Group->inner = 5;
    old->m_Items = ScriptRuntime::New<ScriptList<int32_t>>();
    old->m_Items->Add(7);
    old->m_Items->Add(8);
    old->m_Label = System::String::New("stored label");
    old->m_Kept = 3;
    StoredInstance stored;
    StoreInstance(stored, old, "FormerStored");

    auto target = ScriptRuntime::New<FormerRenamed>();
    // Something to lose: if the read cleared fields it cannot find, this text would be gone
    // afterwards.
    target->m_Title = System::String::New("default");
    ASSERT_TRUE(ReadStoredInstance(stored, target, "FormerRenamed"));
    EXPECT_EQ(41, target->m_Count) << "the second of two former names";
    ASSERT_NE(nullptr, target->m_Entries.Get());
    EXPECT_EQ(5, target->m_Entries->m_Value) << "a renamed field of a nested class under a renamed field";
    ASSERT_NE(nullptr, target->m_List.Get());
    ASSERT_EQ(2, target->m_List->Count());
    EXPECT_EQ(8, (*target->m_List)[1]);
    EXPECT_EQ("default", target->m_Title->ToUtf8()) << "stored under a name that is no former name of it";
    EXPECT_EQ(3, target->m_Kept) << "a field under its own name, after the renamed ones";

    // Data written under the current names read back as before.
    StoredInstance current;
    // Writes the renamed object under its current names and reads it again, to show that having
    // former names does not get in the way of a field stored under its own.
    StoreInstance(current, target, "FormerRenamed");
    auto again = ScriptRuntime::New<FormerRenamed>();
    ASSERT_TRUE(ReadStoredInstance(current, again, "FormerRenamed"));
    EXPECT_EQ(41, again->m_Count);
    EXPECT_EQ(5, again->m_Entries->m_Value);
    EXPECT_EQ(2, again->m_List->Count());
    EXPECT_EQ("default", again->m_Title->ToUtf8());

    // Only the checked read knows former names; the stream form is the current one.
    std::vector<std::string> checkedOps = OpNames(Class<FormerRenamed>(), {kScriptTransferCheckedRead, 0});
    // Former names change how the checked read looks a field up, but not which fields get ops or
    // in which order or under which name they appear.
    EXPECT_EQ(OpNames(Class<FormerRenamed>()), checkedOps);
}

TEST_F(ScriptFieldSerializationTest, CheckedReadOfAnotherLayoutReadsByNameAndKeepsWhatIsMissing)
{
    auto old = ScriptRuntime::New<FieldOldLayout>();
    old->m_Count = 300;
    old->m_Text = 5;
    old->m_Numbers = ScriptRuntime::NewArray<int32_t>(3);
    for (int32_t i = 0; i < 3; ++i)
        (*old->m_Numbers)[i] = 10 + i;
    old->m_Leaf = ScriptRuntime::New<FieldLeaf>();
    old->m_Leaf->m_Value = 11;
    old->m_Leaf->m_Name = System::String::New("leaf");
    old->m_Leaves = ScriptRuntime::NewArray<ScriptRuntime::Ref<FieldLeaf>>(2);
    (*old->m_Leaves)[1] = ScriptRuntime::New<FieldLeaf>();
    (*old->m_Leaves)[1]->m_Value = 22;
    old->m_Position = {4.0f, 5.0f, 6.0f};
    old->m_Removed = 99;
    StoredInstance stored;
    StoreInstance(stored, old, "OldLayout");

    struct Case
    {
        const char* name;
        bool converters;
        int32_t numbersLength;  // of the array the field holds before reading
        int32_t count;          // expected after reading
        bool sameArray;
    };
    const Case cases[] = {
        {"with converters, array of the stored length", true, 3, 300, true},
        {"without converters, longer array", false, 5, 7, false},
    };
    for (const Case& c : cases)
    {
        // Converters are registered for one case and cleared after its read, so the second case
        // runs without them. The order of read, clear and checks matters: an ASSERT that fails
        // further down would otherwise leave them registered for later tests.
        if (c.converters)
            RegisterBuiltinTypeConverters();
        auto target = ScriptRuntime::New<FieldNewLayout>();
        target->m_Kept = 9;
        // Neither 0 nor the stored 300, so the three outcomes can be told apart: converted (300),
        // kept (7) or cleared (0).
        target->m_Count = 7;
        target->m_Numbers = ScriptRuntime::NewArray<int32_t>(c.numbersLength);
        ScriptRuntime::Array<int32_t>* before = target->m_Numbers.Get();
        EXPECT_TRUE(ReadStoredInstance(stored, target, "NewLayout")) << c.name;
        ClearTypeConverters();

        EXPECT_EQ(c.count, target->m_Count) << c.name;  // SInt16 into int only through a converter
        EXPECT_EQ(9, target->m_Kept) << c.name;         // absent: kept
        EXPECT_EQ(nullptr, target->m_Name.Get()) << c.name;
        ASSERT_NE(nullptr, target->m_Text.Get()) << c.name;  // a number where a string is: read as empty
        EXPECT_EQ("", target->m_Text->ToUtf8()) << c.name;
        ASSERT_EQ(3, target->m_Numbers->Length()) << c.name;
        EXPECT_EQ(c.sameArray, target->m_Numbers.Get() == before) << c.name;
        // The last of 10, 11, 12, which shows that the elements and not just the length were taken
        // over.
        EXPECT_EQ(12, (*target->m_Numbers)[2]) << c.name;
        ASSERT_NE(nullptr, target->m_Leaf.Get()) << c.name;
        EXPECT_EQ(11, target->m_Leaf->m_Value) << c.name;
        EXPECT_EQ("leaf", target->m_Leaf->m_Name->ToUtf8()) << c.name;
        ASSERT_EQ(2, target->m_Leaves->Length()) << c.name;
        EXPECT_EQ(22, (*target->m_Leaves)[1]->m_Value) << c.name;
        EXPECT_EQ(6.0f, target->m_Position.z) << c.name;
        EXPECT_EQ(0, target->m_Before) << c.name;
        EXPECT_EQ(1, target->m_After) << c.name;
    }
}

// The native value a wrapping script object holds in its first field.
template<typename T, typename U>
T& NativeOf(const ScriptRuntime::Ref<U>& object)
{
    return *static_cast<T*>(*reinterpret_cast<void* const*>(reinterpret_cast<const char*>(object.Get()) + 16));
}

// A source whose curve has two keys, gradient is stepped, offset is (1, 2, 3, 4) and
// offset array holds (5, 6, 7, 8) and a null element; its curve array is null.
ScriptRuntime::Ref<FieldWrapped> MakeWrappedSource()
{
    auto source = ScriptRuntime::New<FieldWrapped>();
    source->m_Curve = ScriptRuntime::New<NovaTestClasses::CurveObject>();
    // The second key, at time 2 with value 5, is the one compared after reading, so a stream that
    // lost its place inside the first key would be noticed.
    NativeOf<AnimationCurve>(source->m_Curve).AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
    NativeOf<AnimationCurve>(source->m_Curve).AddKey(AnimationCurve::Keyframe(2.0f, 5.0f));
    source->m_Gradient = ScriptRuntime::New<NovaTestClasses::GradientObject>();
    NativeOf<Gradient>(source->m_Gradient).m_Mode = kGradientModeFixed;
    source->m_Offset = ScriptRuntime::New<NovaTestClasses::RectOffsetObject>();
    NativeOf<RectOffset>(source->m_Offset) = RectOffset{1, 2, 3, 4};
    source->m_Offsets = ScriptRuntime::NewArray<ScriptRuntime::Ref<NovaTestClasses::RectOffsetObject>>(2);
    (*source->m_Offsets)[0] = ScriptRuntime::New<NovaTestClasses::RectOffsetObject>();
    NativeOf<RectOffset>((*source->m_Offsets)[0]) = RectOffset{5, 6, 7, 8};
    return source;
}

// Shared by the stream and the checked read, with the caller's text in each message to tell them
// apart. An ASSERT in here ends this function but not the calling test, so a caller still
// continues after a failure.
void ExpectWrappedSourceValues(const FieldWrapped& target, const char* what)
{
    ASSERT_NE(nullptr, target.m_Curve.Get()) << what;
    const AnimationCurve& curve = NativeOf<AnimationCurve>(target.m_Curve);
    ASSERT_EQ(2, curve.GetKeyCount()) << what;
    EXPECT_EQ(2.0f, curve.GetKey(1).time) << what;
    EXPECT_EQ(5.0f, curve.GetKey(1).value) << what;
    ASSERT_NE(nullptr, target.m_Gradient.Get()) << what;
    EXPECT_EQ(kGradientModeFixed, NativeOf<Gradient>(target.m_Gradient).m_Mode) << what;
    ASSERT_NE(nullptr, target.m_Offset.Get()) << what;
    EXPECT_EQ((RectOffset{1, 2, 3, 4}), NativeOf<RectOffset>(target.m_Offset)) << what;
    // The null element travels as a default offset and comes back as a new object.
    ASSERT_NE(nullptr, target.m_Offsets.Get()) << what;
    ASSERT_EQ(2, target.m_Offsets->Length()) << what;
    EXPECT_EQ((RectOffset{5, 6, 7, 8}), NativeOf<RectOffset>((*target.m_Offsets)[0])) << what;
    ASSERT_NE(nullptr, (*target.m_Offsets)[1].Get()) << what;
    EXPECT_EQ(RectOffset(), NativeOf<RectOffset>((*target.m_Offsets)[1])) << what;
    ASSERT_NE(nullptr, target.m_Curves.Get()) << what;
    EXPECT_EQ(0, target.m_Curves->Length()) << what;
}

TEST_F(ScriptFieldSerializationTest, WrappedValuesTravelInTheirNativeValuesForms)
{
    auto source = MakeWrappedSource();
    const std::vector<unsigned char> bytes = Write(source);
    // Curve: count, two 28-byte keys, three modes; gradient: 168 bytes; the offset's four
    // ints; the offset array; an empty curve array.
    ASSERT_EQ(72u + 168 + 16 + (4 + 32) + 4, bytes.size());
    int32_t offset[4];
    std::memcpy(offset, bytes.data() + 72 + 168, sizeof(offset));
    EXPECT_EQ(1, offset[0]);
    EXPECT_EQ(4, offset[3]);
    // Writing keeps null fields and elements null.
    EXPECT_EQ(nullptr, source->m_Curves.Get());
    // In contrast to arrays of a nested script class, where writing fills null elements with new
    // instances, the wrapped element stays null and a default value is written in its place.
    EXPECT_EQ(nullptr, (*source->m_Offsets)[1].Get());

    auto target = ScriptRuntime::New<FieldWrapped>();
    // Held separately, so that after the read the identity of the object in the field can be
    // compared with the one put there.
    auto keptOffset = ScriptRuntime::New<NovaTestClasses::RectOffsetObject>();
    target->m_Offset = keptOffset;
    Read(target, bytes);
    ExpectWrappedSourceValues(*target, "stream read");
    EXPECT_EQ(keptOffset.Get(), target->m_Offset.Get());  // the field's object is filled, not replaced
    EXPECT_EQ(bytes, Write(target));

    // The checked reader reads the same values by name.
    StoredInstance stored;
    StoreInstance(stored, source, "Wrapped");
    auto checked = ScriptRuntime::New<FieldWrapped>();
    ASSERT_TRUE(ReadStoredInstance(stored, checked, "Wrapped"));
    ExpectWrappedSourceValues(*checked, "checked read");
}

TEST_F(ScriptFieldSerializationTest, WrappedValuesDeclareTheirNativeNodesAndReadByName)
{
    auto wrapped = ScriptRuntime::New<FieldWrapped>();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    transfer.BeginField("Base", "Wrapped", nullptr, 0);
    TransferScriptInstance(kScriptTransferTypeTree, &transfer, wrapped.Get(), Class<FieldWrapped>(), nullptr);
    transfer.EndField();
    struct Case
    {
        const char* path;
        const char* typeName;
        int32_t byteSize;
    };
    // The gradient declares 166 bytes although it takes 168 in the stream: the two further bytes
    // bring it to a multiple of four and are not part of the node's size.
    const Case cases[] = {
        {"m_Curve", "AnimationCurve", -1},
        {"m_Curve.m_Curve.Array.data", "Keyframe", 28},
        {"m_Gradient", "Gradient", 166},
        {"m_Offset", "RectOffset", 16},
        {"m_Offset.m_Bottom", "int", 4},
        {"m_Offsets", "vector", -1},
        {"m_Offsets.Array.data", "RectOffset", 16},
        {"m_Curves.Array.data", "AnimationCurve", -1},
    };
    for (const Case& c : cases)
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(c.typeName, node.GetTypeName()) << c.path;
        EXPECT_EQ(c.byteSize, node.GetNode().m_ByteSize) << c.path;
    }
    // The fields were null throughout, so the nodes of curve, gradient and offset are declared
    // without needing a value to look at.
    EXPECT_EQ(nullptr, wrapped->m_Curve.Get());  // describing creates no object

    // A stored node of another type is accepted by name: the members it lacks take
    // their defaults, not the values the field's object held.
    auto half = ScriptRuntime::New<FieldHalfOffsetHolder>();
    half->m_Offset = {7, 9};
    StoredInstance stored;
    // The root is called "Wrapped" to match the reader's expectation, while the m_Offset node
    // inside keeps its own, different type and just two members.
    StoreInstance(stored, half, "Wrapped");
    auto target = ScriptRuntime::New<FieldWrapped>();
    target->m_Offset = ScriptRuntime::New<NovaTestClasses::RectOffsetObject>();
    NativeOf<RectOffset>(target->m_Offset) = RectOffset{1, 2, 3, 4};
    ASSERT_TRUE(ReadStoredInstance(stored, target, "Wrapped"));
    // Left 7 and bottom 9 come from the data. The middle two are 0 and not the 2 and 3 held
    // before, so the value is reset before its members are read.
    EXPECT_EQ((RectOffset{7, 0, 0, 9}), NativeOf<RectOffset>(target->m_Offset));
    // Fields the data does not hold stay null.
    EXPECT_EQ(nullptr, target->m_Curve.Get());
    EXPECT_EQ(nullptr, target->m_Offsets.Get());
}

// Script behaviours themselves: their stored form around the script's fields.
class NovaBehaviourStoredFormTest : public ScriptTransferTest
{
protected:
    // Replaces the host class the base fixture would register with the real NovaBehaviour, so that
    // these tests run its own transfer code.
    void RegisterScriptHostClass() override { RegisterNovaBehaviourClass(); }
    void TearDown() override
    {
        // Renamed fields are registered by class name and outlast the objects of a test. Clearing
        // them here also covers tests that stop at a failed ASSERT.
        ClearRenamedSerializedFields();
        ScriptTransferTest::TearDown();
    }
    // Creates a behaviour bound to the script with the given instance ID. It is not attached to a
    // game object.
    NovaBehaviour* MakeScripted(int32_t scriptID)
    {
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        behaviour->GetManagedReference().SetScriptByID(*behaviour, scriptID, nullptr);
        return behaviour;
    }
    // The cast is unchecked, so it is meant for behaviours whose script is "Scripted". The result
    // may be null, which the first test asserts against before using it.
    static FieldScripted* InstanceOf(NovaBehaviour& behaviour)
    {
        return static_cast<FieldScripted*>(behaviour.GetManagedReference().GetInstance(behaviour));
    }
};

TEST_F(NovaBehaviourStoredFormTest, TypeTreeAndCheckedReadCarryTheSwitchTheScriptAndItsFields)
{
    NovaScript* script = MakeScript("Scripted");
    NovaBehaviour* source = MakeScripted(script->GetInstanceID());
    ASSERT_NE(nullptr, InstanceOf(*source));
    InstanceOf(*source)->m_Health = 30;
    InstanceOf(*source)->m_Title = System::String::New("Hero");
    // Both are set away from what a new behaviour would be expected to have, so that the checks on
    // the target cannot pass without a read.
    source->SetEnabled(false);
    source->SetName("Guard");
    TypeTree tree;
    // Tree and bytes are made from the same unchanged object with the same options (0), as the
    // reader below walks the bytes by the tree.
    BuildTypeTreeForObject(*source, tree, 0);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*source, bytes, 0);

    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().FirstChild(); child.IsValid(); child = child.NextSibling())
        names.push_back(child.GetName());
    // The behaviour's own four nodes come first and the script's fields follow as their siblings,
    // not inside a node of their own. A script field's name therefore shares one level with
    // m_Enabled, m_Script and m_Name.
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Script", "m_Name", "m_Health", "m_Title"}), names);
    EXPECT_STREQ("NovaBehaviour", tree.Root().GetTypeName());
    const TypeTreeIterator enabled = tree.Root().FindChildByPath("m_Enabled");
    EXPECT_STREQ("UInt8", enabled.GetTypeName());
    EXPECT_EQ(0x4101u, enabled.GetNode().m_MetaFlag);  // a boolean byte, aligned after
    EXPECT_STREQ("PPtr<NovaScript>", tree.Root().FindChildByPath("m_Script").GetTypeName());
    EXPECT_EQ(0x80001u, tree.Root().FindChildByPath("m_Name").GetNode().m_MetaFlag & 0x80001u);

    NovaBehaviour* target = NewObject<NovaBehaviour>();
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    transfer.BeginField("Base", "NovaBehaviour", nullptr, false);
    // The target has no script yet. It has to take it from m_Script before the script's fields can
    // be read, since these depend on the instance's class.
    target->ReadWithTypeTree(transfer);
    transfer.EndField();
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
    EXPECT_EQ(script->GetInstanceID(), target->GetManagedReference().GetScriptID());
    EXPECT_FALSE(target->GetEnabled());
    EXPECT_STREQ("Guard", target->GetName());
    FieldScripted* copy = InstanceOf(*target);
    ASSERT_NE(nullptr, copy);
    // Makes sure the values compared next were read into a new instance and are not the source's
    // own.
    EXPECT_NE(InstanceOf(*source), copy);
    EXPECT_EQ(30, copy->m_Health);
    EXPECT_EQ("Hero", copy->m_Title->ToUtf8());
}

TEST_F(NovaBehaviourStoredFormTest, AFormerFieldNameOfTheScriptClassFindsTheRenamedField)
{
    NovaScript* script = MakeScript("Scripted");
    auto old = ScriptRuntime::New<FieldRenamedHealth>();
    old->m_Hp = 45;
    StoredInstance stored;
    StoreInstance(stored, old, "NovaBehaviour");
    // The pass without the registration has to come first: once registered, the renaming stays in
    // effect until TearDown.
    for (bool registered : {false, true})
    {
        if (registered)
            RegisterRenamedSerializedField("Scripted", "m_Hp", "m_Health");
        NovaBehaviour* target = MakeScripted(script->GetInstanceID());
        // Marks the value as untouched. Without the renaming m_Hp matches no field and 1 remains;
        // with it the stored 45 arrives.
        InstanceOf(*target)->m_Health = 1;
        MemoryCacheReader provider(stored.bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), 0);
        transfer.BeginField("Base", "NovaBehaviour", nullptr, false);
        // Reads just the script's fields into the open root node, without the behaviour's own,
        // since the stored data has no m_Script. The renaming is looked up by the script class's
        // name, which the transfer carries while the fields are read.
        target->GetManagedReference().ReadScriptFieldsChecked(*target, transfer);
        EXPECT_EQ(nullptr, transfer.GetCurrentClassName()) << registered;  // restored after the fields
        transfer.EndField();
        transfer.GetCachedReader().End();
        EXPECT_EQ(registered ? 45 : 1, InstanceOf(*target)->m_Health) << registered;
    }
}
} // namespace
