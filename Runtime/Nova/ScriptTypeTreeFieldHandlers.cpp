// The type-tree handlers (kind 6) of script fields: each op declares its field's nodes
// (names, type names, byte sizes, versions, meta flags and align marks) to a
// TypeTreeTransfer. Values stored inline hand their real addresses down so that their
// byte offsets are recorded; strings, references, arrays and nested class nodes are
// declared over temporaries. No field is read and no script method runs.

#include <cstdio>
#include <cstring>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Or-ed into the op's own flags by the float and int vectors, the quaternion and the float colour;
// boxes, rectangles, matrices and packed colours pass their flags through unchanged.
constexpr uint32_t kVectorNodeFlag = 0x200000;
constexpr uint32_t kReferenceChildFlags = 0x800001;
constexpr uint32_t kLayerMaskBitsFlags = 0x400001;

// The cast is unchecked: these handlers may only run with a state whose visitor is a
// TypeTreeTransfer, so this table must not be used for another transfer kind.
TypeTreeTransfer& TreeOf(ScriptTransferState& state)
{
    return *static_cast<TypeTreeTransfer*>(state.visitor);
}

// Null stays null instead of becoming a small bogus pointer: a null base with offset 12 still
// yields null, so a composite declared without storage passes null to all its children.
const char* MemberAddress(const void* base, size_t offset)
{
    return base != nullptr ? static_cast<const char*>(base) + offset : nullptr;
}

// Declares a leaf. The size is set between BeginField and EndField because it belongs to the node
// that is open at that moment.
void DeclareBasic(TypeTreeTransfer& tree, const char* name, const char* typeName, const void* address, int32_t size, uint32_t flags)
{
    tree.BeginField(name, typeName, address, flags);
    tree.SetByteSize(size);
    tree.EndField();
}

// Declares count children of one type packed back to back, child i lying size * i bytes past
// address. For a float vector, "z" is child 2 and lands at 4 * 2 = 8. The names array must hold at
// least count entries, as nothing here checks it.
void DeclareMembers(TypeTreeTransfer& tree, const void* address, const char* typeName, int32_t size, const char* const* names, int count, uint32_t childFlags)
{
    for (int i = 0; i < count; ++i)
        DeclareBasic(tree, names[i], typeName, MemberAddress(address, static_cast<size_t>(size) * static_cast<size_t>(i)), size, childFlags);
}

// The node of one value of a row, opened under the given name; flags are the op's.
typedef void (*DeclareValue)(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags);

// Turns a type name and a size into a function with the DeclareValue signature, so that primitives
// fit the same row templates as the composite values below.
template<const char* TypeName, int32_t Size>
void DeclarePrimitive(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    DeclareBasic(tree, name, TypeName, address, Size, flags);
}

constexpr const char* kXY[] = {"x", "y"};
constexpr const char* kXYZ[] = {"x", "y", "z"};
constexpr const char* kXYZW[] = {"x", "y", "z", "w"};
constexpr const char* kRGBA[] = {"r", "g", "b", "a"};
// Shared by the float and the int rectangle, whose nodes therefore differ in type names and
// version but not in child names.
constexpr const char* kRect[] = {"x", "y", "width", "height"};

void DeclareVector3f(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "Vector3f", address, flags | kVectorNodeFlag);
    DeclareMembers(tree, address, "float", 4, kXYZ, 3, 0);
    tree.EndField();
}
void DeclareInt3(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "int3_storage", address, flags | kVectorNodeFlag);
    DeclareMembers(tree, address, "int", 4, kXYZ, 3, 0);
    tree.EndField();
}
void DeclareVector2f(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "Vector2f", address, flags | kVectorNodeFlag);
    DeclareMembers(tree, address, "float", 4, kXY, 2, 0);
    tree.EndField();
}
void DeclareInt2(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "int2_storage", address, flags | kVectorNodeFlag);
    DeclareMembers(tree, address, "int", 4, kXY, 2, 0);
    tree.EndField();
}
void DeclareVector4f(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "Vector4f", address, flags | kVectorNodeFlag);
    DeclareMembers(tree, address, "float", 4, kXYZW, 4, 0);
    tree.EndField();
}
void DeclareQuaternion(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "Quaternionf", address, flags | kVectorNodeFlag);
    DeclareMembers(tree, address, "float", 4, kXYZW, 4, 0);
    tree.EndField();
}
// Unlike the plain vectors, the four channels are declared with child flags 1 instead of 0.
void DeclareColor(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "ColorRGBA", address, flags | kVectorNodeFlag);
    DeclareMembers(tree, address, "float", 4, kRGBA, 4, 1);
    tree.EndField();
}
// Shares the type name "ColorRGBA" with the four-float colour, but is version 2 with a single
// 4-byte child instead of four floats. The version and the child list are what tell the two
// layouts apart.
void DeclareColor32(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "ColorRGBA", address, flags);
    tree.SetVersion(2);
    DeclareBasic(tree, "rgba", "unsigned int", address, 4, 1);
    tree.EndField();
}
void DeclareAABB(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "AABB", address, flags);
    DeclareVector3f(tree, "m_Center", address, 0);
    // The centre takes three floats of 4 bytes, so the extent starts at byte 12. Both children are
    // passed flags 0 and still carry the vector flag, because DeclareVector3f adds it itself.
    DeclareVector3f(tree, "m_Extent", MemberAddress(address, 12), 0);
    tree.EndField();
}
void DeclareBoundsInt(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "BoundsInt", address, flags);
    DeclareInt3(tree, "m_Position", address, 0);
    DeclareInt3(tree, "m_Size", MemberAddress(address, 12), 0);
    tree.EndField();
}
void DeclareRectf(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "Rectf", address, flags);
    // The version belongs to the open node, so it is set before any child is declared.
    // DeclareRectInt sets none.
    tree.SetVersion(2);
    DeclareMembers(tree, address, "float", 4, kRect, 4, 0);
    tree.EndField();
}
void DeclareRectInt(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "RectInt", address, flags);
    DeclareMembers(tree, address, "int", 4, kRect, 4, 0);
    tree.EndField();
}
// Node order is row by row; memory keeps the matrix column by column.
void DeclareMatrix(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "Matrix4x4f", address, flags);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Holds "e", two digits and the terminator, which is enough only while both indices
            // stay below 10.
            char child[4];
            std::snprintf(child, sizeof(child), "e%d%d", row, column);
            // The column is scaled by four, the row is not. "e01" is the second node declared but
            // lies at 4 * (0 + 4 * 1) = 16, while "e10" is the fifth node and lies at 4 * (1 + 0)
            // = 4.
            DeclareBasic(tree, child, "float", MemberAddress(address, 4 * static_cast<size_t>(row + 4 * column)), 4, 0);
        }
    tree.EndField();
}
void DeclareBitField(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "BitField", address, flags);
    tree.SetVersion(2);
    DeclareBasic(tree, "m_Bits", "unsigned int", address, 4, kLayerMaskBitsFlags);
    tree.EndField();
}
// The node is typed "string" yet holds one 4-byte int named "id" instead of characters, so a
// property name cannot be told from text by its type name alone. The align mark is set while the
// outer node is still open.
void DeclarePropertyName(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t flags)
{
    tree.BeginField(name, "string", address, flags);
    DeclareBasic(tree, "id", "int", address, 4, 0);
    tree.Align();
    tree.EndField();
}
// The address parameter is unnamed because it is ignored: it exists only to match DeclareValue,
// and a string field records no address even when its target has data.
void DeclareString(TypeTreeTransfer& tree, const char* name, const void*, uint32_t flags)
{
    tree.TransferString(name, nullptr, flags);
}

// These names are arrays with static storage because a string literal cannot be a template
// argument; DeclarePrimitive needs a named object to point at.
constexpr char kInt[] = "int";
constexpr char kUInt8[] = "UInt8";
constexpr char kFloat[] = "float";
constexpr char kSInt16[] = "SInt16";
constexpr char kSInt64[] = "SInt64";
constexpr char kUInt16[] = "UInt16";
constexpr char kSInt8[] = "SInt8";
constexpr char kUInt32[] = "unsigned int";
constexpr char kUInt64[] = "UInt64";
constexpr char kDouble[] = "double";

// One row's declaration and whether its values are 1 or 2 bytes (align after each).
template<DeclareValue Declare, bool Narrow>
struct TreeRow
{
    static void Value(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        TypeTreeTransfer& tree = TreeOf(state);
        // A target may have no data, as when the element class of an array is described. The
        // address is then null and the same nodes are declared without a place in memory.
        const void* address = state.target.data != nullptr ? state.target.FieldAddress(op.offset) : nullptr;
        Declare(tree, op.name, address, op.opFlags);
        // The mark comes after the value's node has been closed, so each 1- or 2-byte field gets
        // its own mark, even when several such fields follow one another.
        if constexpr (Narrow)
            tree.Align();
    }
    // Describes the array by its shape alone: a "vector" node, an "Array" node inside it and one
    // "data" child that stands for every element. The script array is not looked at, so null,
    // empty and filled arrays give the same nodes.
    static void Array(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        TypeTreeTransfer& tree = TreeOf(state);
        tree.BeginField(op.name, "vector", nullptr, op.opFlags);
        tree.BeginArray("Array", "Array", nullptr, 0);
        // Elements get null addresses and flags 0; the op's flags stay on the outer node. No align
        // mark is set per element, so narrow values are packed inside the array.
        Declare(tree, "data", nullptr, 0);
        tree.EndArray();
        tree.Align();
        tree.EndField();
        // Narrow rows are marked a second time after the vector node has closed, in addition to
        // the mark set inside it. Dropping either mark changes the declared tree.
        if constexpr (Narrow)
            tree.Align();
    }
};

// A fixed buffer is described by the same function as an array, so both give identical nodes. Rows
// built with false leave that handler null; in the table below only the primitive rows pass true.
template<DeclareValue Declare, bool Narrow>
constexpr ScriptRowHandlers TreeRowHandlers(bool fixedBuffer)
{
    return {&TreeRow<Declare, Narrow>::Value, &TreeRow<Declare, Narrow>::Array, fixedBuffer ? &TreeRow<Declare, Narrow>::Array : nullptr};
}

// "PPtr<$" + class name + ">", cut to the 128-byte buffer for very long names.
void ReferenceTypeName(char (&buffer)[128], ScriptingClassPtr klass)
{
    // A null class, or a class without a name, gives an empty name and so the type name "PPtr<$>".
    const char* name = klass != nullptr ? Scripting::GetClassName(klass) : "";
    // The limit of 120 fits the buffer exactly: 6 characters of prefix, 120 of name, 1 for ">" and
    // 1 for the terminator make 128. The cut therefore falls inside the name, and the closing ">"
    // is kept.
    std::snprintf(buffer, sizeof(buffer), "PPtr<$%.120s>", name != nullptr ? name : "");
}

// Declares a 4-byte file ID and an 8-byte path ID with null addresses, since this pair describes
// the serialized form and not the field's memory. The caller supplies the whole type name: script
// fields pass "PPtr<$...>", while the style nodes pass fixed names without the "$".
void DeclareReference(TypeTreeTransfer& tree, const char* name, const char* typeName, uint32_t flags)
{
    tree.BeginField(name, typeName, nullptr, flags);
    DeclareBasic(tree, "m_FileID", "int", nullptr, 4, kReferenceChildFlags);
    DeclareBasic(tree, "m_PathID", "SInt64", nullptr, 8, kReferenceChildFlags);
    tree.EndField();
}

// A GUI style's nodes, declared over a default style: its name, the eight states, the
// four offsets, the font and the layout settings. Its flags are "bool" nodes (not the
// "UInt8" of script booleans); the name and each pair of flags end aligned.
constexpr const char* kOffsetEdges[] = {"m_Left", "m_Right", "m_Top", "m_Bottom"};
constexpr const char* kStyleOffsetNames[] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
// Child order here is the order in the tree, so moving a line changes the described layout. Every
// address is null, and the colour and vector helpers keep it null for their own children.
void DeclareStyle(TypeTreeTransfer& tree, const char* name, const void*, uint32_t flags)
{
    tree.BeginField(name, "GUIStyle", nullptr, flags);
    tree.TransferString("m_Name", nullptr, 0);
    tree.Align();
    for (const char* stateName : kGUIStyleStateNames)
    {
        tree.BeginField(stateName, "GUIStyleState", nullptr, 0);
        DeclareReference(tree, "m_Background", "PPtr<Texture2D>", 0);
        DeclareColor(tree, "m_TextColor", nullptr, 0);
        tree.EndField();
    }
    for (const char* offsetName : kStyleOffsetNames)
    {
        tree.BeginField(offsetName, "RectOffset", nullptr, 0);
        DeclareMembers(tree, nullptr, "int", 4, kOffsetEdges, 4, 0);
        tree.EndField();
    }
    DeclareReference(tree, "m_Font", "PPtr<Font>", 0);
    DeclareBasic(tree, "m_FontSize", "int", nullptr, 4, 0);
    DeclareBasic(tree, "m_FontStyle", "int", nullptr, 4, 0);
    DeclareBasic(tree, "m_Alignment", "int", nullptr, 4, 0);
    DeclareBasic(tree, "m_WordWrap", "bool", nullptr, 1, 0);
    DeclareBasic(tree, "m_RichText", "bool", nullptr, 1, 0);
    // One mark serves both flags: the two single bytes stay adjacent and the mark follows the
    // second. Setting it between them would describe a different layout.
    tree.Align();
    DeclareBasic(tree, "m_TextClipping", "int", nullptr, 4, 0);
    DeclareBasic(tree, "m_ImagePosition", "int", nullptr, 4, 0);
    DeclareVector2f(tree, "m_ContentOffset", nullptr, 0);
    DeclareBasic(tree, "m_FixedWidth", "float", nullptr, 4, 0);
    DeclareBasic(tree, "m_FixedHeight", "float", nullptr, 4, 0);
    DeclareBasic(tree, "m_StretchWidth", "bool", nullptr, 1, 0);
    DeclareBasic(tree, "m_StretchHeight", "bool", nullptr, 1, 0);
    tree.Align();
    tree.EndField();
}

// The type name comes from the class recorded in the op, not from the object the field refers to,
// so a null reference is described like any other.
void ReferenceValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    char typeName[128];
    ReferenceTypeName(typeName, op.elementClass);
    DeclareReference(TreeOf(state), op.name, typeName, op.opFlags);
}

// Same nesting as TreeRow::Array, but without an align mark. Each element is 4 + 8 = 12 bytes, so
// the element data stays a multiple of four whatever the count.
void ReferenceArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    TypeTreeTransfer& tree = TreeOf(state);
    char typeName[128];
    ReferenceTypeName(typeName, op.elementClass);
    tree.BeginField(op.name, "vector", nullptr, op.opFlags);
    tree.BeginArray("Array", "Array", nullptr, 0);
    DeclareReference(tree, "data", typeName, 0);
    tree.EndArray();
    tree.EndField();
}

// Hands the op to the shared array routine with an accessor that lives on this stack frame, so it
// is valid only until the call returns.
void TreeArrayField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    ScriptArrayFieldAccessor accessor;
    RunArrayFieldOp(op, state, accessor, false);
}

// Runs the ops of the nested class between BeginField and EndField, which makes their nodes
// children of this one. The class node has no address; the nested ops work on their own target,
// derived from the outer one.
void TreeClassField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    ScriptTransferTarget nested = MakeNestedFieldTarget(op, state.target);
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    TypeTreeTransfer& tree = TreeOf(state);
    tree.BeginField(op.name, op.typeName, nullptr, op.opFlags);
    RunScriptFieldOps(first, op.nestedOpCount, state.visitor, nested);
    tree.EndField();
}

// Runs the element class's ops once, whatever the array's length, and declares the result as the
// "data" node.
void TreeClassArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    TypeTreeTransfer& tree = TreeOf(state);
    // The element's name types both the outer node and "data", where arrays of primitives and
    // references use "vector" for the outer one. Without a name both fall back to the same generic
    // text.
    const char* elementName = op.elementClassName != nullptr ? op.elementClassName : "Generic Nova";
    tree.BeginField(op.name, elementName, nullptr, op.opFlags);
    tree.BeginArray("Array", "Array", nullptr, 0);
    tree.BeginField("data", elementName, nullptr, 0);
    // Only the class is filled in, because there is no element object to point at. Handlers that
    // compute an address must cope with this, as TreeRow::Value does with its check for null data.
    ScriptTransferTarget element;
    element.klass = op.elementClass;
    RunScriptFieldOps(first, op.nestedOpCount, state.visitor, element);
    tree.EndField();
    tree.EndArray();
    tree.EndField();
}

// Both callbacks are skipped: describing a class runs none of its methods.
void TreeCallback(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    if (op.beforeSerialize || op.afterDeserialize)
        return;
    // Reached only by an op with neither flag set.
    InvokeSerializationCallback(op, state.target);
}

// Curves, gradients and rectangle offsets declare a default native value; the script
// object behind the field is not consulted.
template<typename Native>
struct TreeWrappedValue
{
    static void Value(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        // A default-built value is enough because only its node layout is wanted. The native type
        // declares its own children, so a change to its TransferTypeTree changes the tree of every
        // script field of that type.
        const Native value;
        value.TransferTypeTree(TreeOf(state), op.name, op.opFlags);
    }
    static void Array(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        TypeTreeTransfer& tree = TreeOf(state);
        const Native sample;
        tree.BeginField(op.name, "vector", nullptr, op.opFlags);
        tree.BeginArray("Array", "Array", nullptr, 0);
        sample.TransferTypeTree(tree, "data", 0);
        tree.EndArray();
        tree.Align();
        tree.EndField();
    }
    // The last handler is null: wrapped values have no fixed-buffer form.
    static constexpr ScriptRowHandlers kRow = {&Value, &Array, nullptr};
};

} // namespace

// Fills the table in two parts: the standard rows, which are matched by position, and the separate
// handlers for callbacks, array fields, nested classes, class arrays and engine object references.
void BuildTypeTreeHandlerTable(ScriptTransferHandlerTable& table)
{
    // Position is the only link between a row and its script type, so the order must match the one
    // AddStandardTypeRows expects. An extra row fails to compile, but a missing one leaves null
    // handlers at the end without an error. UInt8 and UInt16 rows appear twice because different
    // script types share one node type.
    const ScriptRowHandlers rows[kScriptTypeRowCount] = {
        TreeRowHandlers<&DeclarePrimitive<kInt, 4>, false>(true),
        TreeRowHandlers<&DeclarePrimitive<kUInt8, 1>, true>(true),
        TreeRowHandlers<&DeclarePrimitive<kFloat, 4>, false>(true),
        TreeRowHandlers<&DeclareString, false>(false),
        TreeRowHandlers<&DeclareVector3f, false>(false),
        TreeRowHandlers<&DeclareInt3, false>(false),
        TreeRowHandlers<&DeclareVector2f, false>(false),
        TreeRowHandlers<&DeclareInt2, false>(false),
        TreeRowHandlers<&DeclareQuaternion, false>(false),
        TreeRowHandlers<&DeclareColor, false>(false),
        TreeRowHandlers<&DeclareAABB, false>(false),
        TreeRowHandlers<&DeclareBoundsInt, false>(false),
        TreeRowHandlers<&DeclarePrimitive<kUInt8, 1>, true>(true),
        TreeRowHandlers<&DeclarePrimitive<kSInt16, 2>, true>(true),
        TreeRowHandlers<&DeclarePrimitive<kSInt64, 8>, false>(true),
        TreeRowHandlers<&DeclarePrimitive<kUInt16, 2>, true>(true),
        TreeRowHandlers<&DeclareVector4f, false>(false),
        TreeRowHandlers<&DeclareRectf, false>(false),
        TreeRowHandlers<&DeclareRectInt, false>(false),
        TreeRowHandlers<&DeclareMatrix, false>(false),
        TreeRowHandlers<&DeclareColor32, false>(false),
        TreeRowHandlers<&DeclareBitField, false>(false),
        TreeRowHandlers<&DeclarePropertyName, false>(false),
        TreeWrappedValue<AnimationCurve>::kRow,
        TreeWrappedValue<Gradient>::kRow,
        TreeWrappedValue<RectOffset>::kRow,
        TreeRowHandlers<&DeclarePrimitive<kSInt8, 1>, true>(true),
        TreeRowHandlers<&DeclarePrimitive<kUInt16, 2>, true>(true),
        TreeRowHandlers<&DeclarePrimitive<kUInt32, 4>, false>(true),
        TreeRowHandlers<&DeclarePrimitive<kUInt64, 8>, false>(true),
        TreeRowHandlers<&DeclarePrimitive<kDouble, 8>, false>(true),
        TreeRowHandlers<&DeclareStyle, false>(false)};
    AddStandardTypeRows(table, rows);
    table.callbackHandler = &TreeCallback;
    table.arrayFieldHandler = &TreeArrayField;
    table.classFieldHandler = &TreeClassField;
    table.classArrayHandler = &TreeClassArray;
    // The object class is read when the table is built, so the core module's host entries must be
    // filled in before this runs. Single references and arrays of them have handlers; the
    // fixed-buffer one is null.
    table.engineObjectRow = ScriptTypeHandlers{GetCoreModuleHostEntries().objectClass, &ReferenceValue, &ReferenceArray, nullptr, 0, 1};
}
