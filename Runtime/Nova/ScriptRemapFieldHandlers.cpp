// The reference-remap handlers (kind 7) of script fields: each engine-object reference
// among the fields (direct, in arrays and lists, inside nested classes) is handed to the
// transfer's functor as an instance ID and, on a write-back pass, replaced by the
// functor's answer. Values that hold no reference are left alone.

#include <vector>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/SerializableManagedRef.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/ScriptValueConversions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialization/RemapTransfer.h"

namespace
{
// The cast from the untyped visitor pointer is unchecked, so the handlers of this table must be
// run with a RemapTransfer as the visitor.
RemapTransfer& RemapperOf(ScriptTransferState& state)
{
    return *static_cast<RemapTransfer*>(state.visitor);
}

// Pushes the op's flags for the life of a scope when they are not 0.
class OpFlagsScope
{
public:
    // m_Pushed records whether flags were pushed, so the destructor pops exactly when there is
    // something to pop. With flags 0 neither side touches the transfer.
    OpFlagsScope(RemapTransfer& transfer, uint32_t flags) : m_Transfer(transfer), m_Pushed(flags != 0)
    {
        if (m_Pushed)
            m_Transfer.PushMetaFlags(flags);
    }
    ~OpFlagsScope()
    {
        if (m_Pushed)
            m_Transfer.PopMetaFlags();
    }
    // A copy would pop the same flags a second time, so copying is ruled out.
    OpFlagsScope(const OpFlagsScope&) = delete;
    OpFlagsScope& operator=(const OpFlagsScope&) = delete;

private:
    RemapTransfer& m_Transfer;
    bool m_Pushed;
};

// The functor is called on every pass that has one, so it sees the reference even when its answer
// is dropped. If it maps 10 to 25, a write-back pass returns 25 and any other pass returns 10.
// Without a functor the ID comes back unchanged.
int32_t RemapID(RemapTransfer& transfer, int32_t instanceID)
{
    GenerateIDFunctor* functor = transfer.GetGenerateIDFunctor();
    if (functor == nullptr)
        return instanceID;
    // The flags are read at the moment of the call, so a caller's OpFlagsScope must already be
    // open here.
    const int32_t mapped = functor->GenerateID(instanceID, transfer.GetMetaFlags());
    return transfer.IsWriteBack() ? mapped : instanceID;
}

// The reference goes from script object to instance ID, through RemapID, and back to an object
// that is stored in the field.
void RemapReferenceValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    if (state.target.data == nullptr)
        return;
    RemapTransfer& transfer = RemapperOf(state);
    int32_t instanceID = Scripting::GetInstanceIDFromScriptingWrapper(GetFieldObject(state.target, op.offset));
    {
        // The inner block ends the scope right after the functor call, so the flags are popped
        // before the object is looked up and stored.
        OpFlagsScope flags(transfer, op.opFlags);
        instanceID = RemapID(transfer, instanceID);
    }
    // Stored even without write back, so a reference to a destroyed object becomes null.
    StoreFieldObject(state.target, op.offset, ScriptObjectForReference(instanceID, transfer.GetOptions(), op.fieldClass));
}

void RemapReferenceArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    RemapTransfer& transfer = RemapperOf(state);
    const ScriptArrayRef& ref = *state.arrayRef;
    // A null array or a length of 0 or less gives a count of 0, which turns the loops below into
    // no-ops and keeps the vector size from going negative.
    const int32_t count = ref.array != nullptr && ref.length > 0 ? ref.length : 0;
    std::vector<int32_t> instanceIDs(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        instanceIDs[static_cast<size_t>(i)] = Scripting::GetInstanceIDFromScriptingWrapper(Scripting::GetArrayElementPointer(ref.array, i));
    {
        OpFlagsScope flags(transfer, op.opFlags);
        for (int32_t& instanceID : instanceIDs)
            instanceID = RemapID(transfer, instanceID);
    }
    for (int32_t i = 0; i < count; ++i)
        Scripting::SetArrayElementPointer(ref.array, i, ScriptObjectForReference(instanceIDs[static_cast<size_t>(i)], transfer.GetOptions(), op.elementClass));
}

// Numbers, strings and inline structs hold no reference.
void RemapNothing(const ScriptFieldOpData&, ScriptTransferState&)
{
}

// The element handler works on the array reference inside RunArrayFieldOp. The resulting array is
// put back into the field on a write-back pass only, although a handler may already have changed
// elements in place.
void RemapArrayField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    ScriptArrayFieldAccessor accessor;
    const ScriptArrayRef ref = RunArrayFieldOp(op, state, accessor, true);
    if (RemapperOf(state).IsWriteBack())
        StoreScriptArray(accessor, ref);
}

// Runs the op.nestedOpCount ops that belong to the nested object against its own target. The flags
// scope stays open for the whole run, so functor calls for references inside the object happen
// within it.
void RemapClassField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    ScriptTransferTarget nested = MakeNestedFieldTarget(op, state.target);
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    OpFlagsScope flags(RemapperOf(state), op.opFlags);
    RunScriptFieldOps(first, op.nestedOpCount, state.visitor, nested);
}

void RemapClassArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    // Called ahead of the loop and without a condition, so the nested ops are dealt with even when
    // the array is null or empty and no element runs them.
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    OpFlagsScope flags(RemapperOf(state), op.opFlags);
    const ScriptArrayRef& ref = *state.arrayRef;
    // The same nested ops are run again for each element, with a target made for that element. A
    // null array or a length of 0 runs nothing.
    for (int32_t i = 0; ref.array != nullptr && i < ref.length; ++i)
        RunScriptFieldOps(first, op.nestedOpCount, state.visitor, MakeArrayElementTarget(ref.array, i, op.elementClass));
}

// An after-deserialize callback runs only on a write-back pass, the one on which fields take the
// functor's answers. A before-serialize callback runs on both kinds of pass unless the options
// skip callbacks; that option is not consulted for after-deserialize here.
void RemapCallback(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    RemapTransfer& transfer = RemapperOf(state);
    if (op.afterDeserialize && !transfer.IsWriteBack())
        return;
    if (op.beforeSerialize && (transfer.GetOptions() & kTransferOptionSkipSerializationCallbacks) != 0)
        return;
    InvokeSerializationCallback(op, state.target);
}

// The slots are the single value, the array and the fixed buffer, in that order. Types that cannot
// be fixed buffer elements leave the third slot null.
constexpr ScriptRowHandlers kRemapNothing = {&RemapNothing, &RemapNothing, &RemapNothing};
constexpr ScriptRowHandlers kRemapNothingWithoutBuffer = {&RemapNothing, &RemapNothing, nullptr};

// Curves, gradients and rectangle offsets hold no reference, so references-only lists
// never reach these; run all the same, they copy the native value out and back (a null
// field or element receives a new default object), and a rectangle offset pushes the
// op's flags around the copy.
template<typename Native, bool PushFlags>
struct RemapWrappedValue
{
    static void Value(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        if (state.target.data == nullptr)
            return;
        Native value;
        // The object returned here is the one the copy back is given, and the result of that copy
        // is what gets stored, since it can be a new object.
        ScriptingObjectPtr object = ScriptValueConversions::CopyFromScript(GetFieldObject(state.target, op.offset), op.fieldClass, value);
        {
            OpFlagsScope flags(RemapperOf(state), PushFlags ? op.opFlags : 0);
            object = ScriptValueConversions::CopyToScript(object, op.fieldClass, value);
        }
        StoreFieldObject(state.target, op.offset, object);
    }
    static void Array(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        // Held by non-const reference because the converted array replaces ref.array below;
        // RemapArrayField then stores it on a write-back pass.
        ScriptArrayRef& ref = *state.arrayRef;
        if (ref.array == nullptr)
            return;
        std::vector<Native> values;
        ScriptValueConversions::ArrayFromScript(ref.array, values);
        ref.array = ScriptValueConversions::ArrayToScript(ref.array, op.elementClass, values);
    }
    static constexpr ScriptRowHandlers kRow = {&Value, &Array, nullptr};
};
// A style's references: the eight state backgrounds in state order, then the font.
void RemapStyleReferences(RemapTransfer& transfer, GUIStyle& style)
{
    // IDs are passed on without a test for empty references, so a style makes nine functor calls:
    // eight backgrounds and one font.
    for (GUIStyleState GUIStyle::*state : kGUIStyleStates)
        (style.*state).m_Background = RemapID(transfer, (style.*state).m_Background);
    style.m_Font = RemapID(transfer, style.m_Font);
}

// The style is remapped in a local copy, and the script's object changes only through
// CopyToScript. When the field holds no wrapped style, a default one is remapped and stored
// instead.
void RemapStyleValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    if (state.target.data == nullptr)
        return;
    RemapTransfer& transfer = RemapperOf(state);
    GUIStyle style;
    if (const GUIStyle* wrapped = ScriptValueConversions::GetWrappedValue<GUIStyle>(GetFieldObject(state.target, op.offset)))
        style = *wrapped;
    {
        OpFlagsScope flags(transfer, op.opFlags);
        RemapStyleReferences(transfer, style);
    }
    // Runs on every pass; without write back the IDs are unchanged, so the style's own values go
    // back in.
    StoreFieldObject(state.target, op.offset, ScriptValueConversions::CopyToScript(GetFieldObject(state.target, op.offset), op.fieldClass, style));
}

void RemapStyleArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    ScriptArrayRef& ref = *state.arrayRef;
    if (ref.array == nullptr)
        return;
    RemapTransfer& transfer = RemapperOf(state);
    std::vector<GUIStyle> styles;
    ScriptValueConversions::ArrayFromScript(ref.array, styles);
    {
        // One scope covers the whole array, so the flags are pushed once and not per style.
        OpFlagsScope flags(transfer, op.opFlags);
        for (GUIStyle& style : styles)
            RemapStyleReferences(transfer, style);
    }
    ref.array = ScriptValueConversions::ArrayToScript(ref.array, op.elementClass, styles);
}
constexpr ScriptRowHandlers kRemapStyle = {&RemapStyleValue, &RemapStyleArray, nullptr};
} // namespace

void BuildRemapHandlerTable(ScriptTransferHandlerTable& table)
{
    // Rows are matched by position with those of the stream tables, so a type must keep its index
    // in all of them; curves are at 23 and styles at 31. A row left out at the end would compile
    // and leave null handlers.
    const ScriptRowHandlers rows[kScriptTypeRowCount] = {
        kRemapNothing, kRemapNothing, kRemapNothing, kRemapNothingWithoutBuffer,
        kRemapNothingWithoutBuffer, kRemapNothingWithoutBuffer, kRemapNothingWithoutBuffer, kRemapNothingWithoutBuffer,
        kRemapNothingWithoutBuffer, kRemapNothingWithoutBuffer, kRemapNothingWithoutBuffer, kRemapNothingWithoutBuffer,
        kRemapNothing, kRemapNothing, kRemapNothing, kRemapNothing,
        kRemapNothingWithoutBuffer, kRemapNothingWithoutBuffer, kRemapNothingWithoutBuffer, kRemapNothingWithoutBuffer,
        kRemapNothingWithoutBuffer, kRemapNothingWithoutBuffer, kRemapNothingWithoutBuffer,
        RemapWrappedValue<AnimationCurve, false>::kRow, RemapWrappedValue<Gradient, false>::kRow, RemapWrappedValue<RectOffset, true>::kRow,
        kRemapNothing, kRemapNothing, kRemapNothing, kRemapNothing, kRemapNothing,
        kRemapStyle};
    AddStandardTypeRows(table, rows);
    table.callbackHandler = &RemapCallback;
    table.arrayFieldHandler = &RemapArrayField;
    table.classFieldHandler = &RemapClassField;
    table.classArrayHandler = &RemapClassArray;
    // Engine-object references have their own row outside the standard ones, keyed by the engine
    // object class and without a fixed buffer handler.
    table.engineObjectRow = ScriptTypeHandlers{GetCoreModuleHostEntries().objectClass, &RemapReferenceValue, &RemapReferenceArray, nullptr, 0, 1};
}
