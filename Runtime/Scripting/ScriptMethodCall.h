#pragma once
// A prepared call of a script method from native code: the method, its target and up
// to kMaxArguments typed arguments, built on the stack without allocation (a string
// made by AddString is the only new object). Invoke never lets a script exception
// into native code: it comes back in the caller's exception slot and is logged
// against the context object unless logExceptions is cleared.
//
//   ScriptMethodCall call(target, "OnValidate");
//   call.AddInt(3);
//   call.AddString("hello");
//   call.contextInstanceID = owner.GetInstanceID();
//   ScriptingExceptionPtr exception = nullptr;
//   ScriptingObjectPtr result = call.Invoke(&exception);
//
// Value arguments live in the call's own slots, so their addresses stay valid for the
// whole call; reference arguments are passed as they are. Only the first
// GetArgumentCount() argument pointers are set. A method that is missing
// logs "Failed to call function because it was null" and the call answers null, 0 or
// false. A method with more parameters than the call has arguments is not run: the
// call raises System.Reflection.TargetParameterCountException into the slot instead.

#include <cstdint>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Logging/DebugAssert.h"

class ScriptMethodCall
{
public:
    static constexpr int kMaxArguments = 12;

    // The kind of each argument; it decides how CopyArguments copies it.
    enum ArgumentKind : int32_t
    {
        kArgumentBool = 0,
        kArgumentInt = 1,
        kArgumentFloat = 2,
        kArgumentDouble = 3,
        kArgumentString = 4,
        kArgumentObject = 5,
        kArgumentStruct = 6,
        kArgumentArray = 7,
        kArgumentEnum = 8,
        kArgumentInt64 = 9,
        kArgumentIntPtr = 10,
        kArgumentUInt64 = 11,
        kArgumentOut = 12,
    };

    // A static method.
    explicit ScriptMethodCall(ScriptingMethodPtr method) : m_Method(method) { Clear(); }
    // A method on an object (null target for a static method).
    ScriptMethodCall(ScriptingObjectPtr target, ScriptingMethodPtr method) : m_Method(method), m_Target(target) { Clear(); }
    // The method of that name on the object's class or a base, any parameter count.
    ScriptMethodCall(ScriptingObjectPtr target, const char* methodName);
    // The method of that name on the class or a base, without a target.
    ScriptMethodCall(ScriptingClassPtr klass, const char* methodName);

    // Each adder appends one argument. A thirteenth is refused with an error. They are
    // inline: a call prepares its arguments on every invocation, often every frame.
    void AddBool(bool value) { AddValue(kArgumentBool, value ? 1u : 0u); }
    void AddInt(int32_t value) { AddValue(kArgumentInt, Bits(value)); }
    void AddFloat(float value) { AddValue(kArgumentFloat, Bits(value)); }
    void AddDouble(double value) { AddValue(kArgumentDouble, Bits(value)); }
    void AddString(const char* utf8);  // a new script string; null gives null
    void AddManagedString(ScriptingStringPtr value) { AddPointer(kArgumentString, value); }
    void AddObject(ScriptingObjectPtr value) { AddPointer(kArgumentObject, value); }
    // A value-type value, by address.
    void AddStruct(const void* valueAddress) { AddPointer(kArgumentStruct, const_cast<void*>(valueAddress)); }
    void AddArray(ScriptingArrayPtr value) { AddPointer(kArgumentArray, value); }
    void AddEnum(int32_t value) { AddValue(kArgumentEnum, Bits(value)); }
    void AddInt64(int64_t value) { AddValue(kArgumentInt64, Bits(value)); }
    void AddIntPtr(intptr_t value) { AddValue(kArgumentIntPtr, Bits(value)); }
    void AddUInt64(uint64_t value) { AddValue(kArgumentUInt64, value); }
    // The address of a slot that the callee fills (out or ref parameter).
    void AddOutArgument(ScriptingObjectPtr* slot) { AddPointer(kArgumentOut, slot); }
    // The address of a bool the callee fills (an out bool parameter).
    void AddOutArgument(bool* slot) { AddPointer(kArgumentOut, slot); }

    // The result, boxed for value types; null for void methods and after an
    // exception. With convertArguments the arguments must be boxed objects. Inline: a
    // call prepared every frame goes straight to the runtime's invocation.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception = nullptr, bool convertArguments = false)
    {
        // Both invocations below write the slot before anything else, so the local one
        // is not cleared here.
        ScriptingExceptionPtr localException;
        ScriptingExceptionPtr* slot = exception != nullptr ? exception : &localException;
        // Fewer arguments than parameters go there too, where the runtime's counted invoke
        // refuses them with the parameter-count exception; the others take the runtime's
        // plain invoke, which checks no count.
        if (m_Method == nullptr || convertArguments || GetArgumentCount() < m_Method->ParameterCount()) [[unlikely]]
            return InvokeOther(slot, convertArguments);
        void* target = m_Target != nullptr ? static_cast<void*>(m_Target) : valueTypeTarget;
        ScriptingObjectPtr result = ScriptRuntime::Invoke(m_Method, target, m_ArgumentPointers, slot);
        if (*slot == nullptr) [[likely]]
            return result;
        return ForgetResultOfThrownCall(*slot);
    }
    // False, with the null-method error, when no method is set; otherwise whether
    // the argument count matches the method's parameter count.
    bool IsCallable() const;
    ScriptingObjectPtr InvokeIfCallable(ScriptingExceptionPtr* exception = nullptr);
    // Lowers the argument count to the method's parameter count; returns that count.
    int ClampArgumentCount();
    // The value the method returned (it must return that type); false or 0 after an
    // exception.
    bool InvokeReturningBool(ScriptingExceptionPtr* exception = nullptr, bool convertArguments = false);
    int32_t InvokeReturningInt(ScriptingExceptionPtr* exception = nullptr, bool convertArguments = false);

    // Replaces this call's arguments by those of the source; value arguments are
    // copied into this call's slots. Copying a call onto itself changes nothing.
    void CopyArguments(const ScriptMethodCall& source);

    int GetArgumentCount() const { return static_cast<int>(m_Shape & kCountMask); }
    ArgumentKind GetArgumentKind(int index) const
    {
        // Past the count the word holds no kinds, and past the last argument the shift leaves it.
        DebugAssert(0 <= index && index < GetArgumentCount());
        return static_cast<ArgumentKind>((m_Shape >> KindShift(index)) & kKindMask);
    }
    void* const* GetArgumentPointers() const { return m_ArgumentPointers; }
    ScriptingMethodPtr GetMethod() const { return m_Method; }
    ScriptingObjectPtr GetTarget() const { return m_Target; }

private:
    alignas(8) uint64_t m_ArgumentValues[kMaxArguments];
    void* m_ArgumentPointers[kMaxArguments];
    // The argument count in the low four bits, then four bits of kind per argument; the
    // bits past the count are zero. One word, so that a call prepared inline stores its
    // count and kinds with a single store.
    uint64_t m_Shape = 0;
    ScriptingMethodPtr m_Method = nullptr;
    ScriptingObjectPtr m_Target = nullptr;

public:
    // The unboxed value-type instance used as the target when the target is null.
    void* valueTypeTarget = nullptr;
    // The engine object a logged exception points at; 0 for none.
    int32_t contextInstanceID = 0;
    bool logExceptions = true;

private:
    static constexpr uint64_t kCountMask = 0xF;
    static constexpr uint64_t kKindMask = 0xF;
    static_assert(kMaxArguments <= kCountMask && kArgumentOut <= kKindMask && 4 * (kMaxArguments + 1) <= 64, "count and kinds fit the shape word");
    static constexpr int KindShift(int index) { return 4 + 4 * index; }
    // Only the count and kinds: the slots past the count are never read (a method with
    // more parameters than the call has arguments is refused before it runs), so a call
    // prepared every frame does not pay for clearing twelve of them.
    void Clear() { m_Shape = 0; }
    // Lowers the count, clearing the kinds past it.
    void KeepArguments(int count) { m_Shape &= ((uint64_t(1) << KindShift(count)) - 1) & ~kCountMask; m_Shape |= uint64_t(count); }
    // The error of a thirteenth argument.
    [[gnu::cold]] static void RefuseArgument();
    // Invoke without a method, or with boxed arguments.
    ScriptingObjectPtr InvokeOther(ScriptingExceptionPtr* slot, bool convertArguments);
    // Logs the exception of a call unless logging is off; the call answers null.
    [[gnu::cold]] ScriptingObjectPtr ForgetResultOfThrownCall(ScriptingExceptionPtr exception);
    // A value's bits in the low bytes of the slot (as a little-endian copy leaves them).
    template<typename T>
    static uint64_t Bits(T value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        return bits;
    }
    // The count and the new argument's kind in one addition: its kind bits are zero.
    int AppendKind(ArgumentKind kind)
    {
        const int index = GetArgumentCount();
        m_Shape += 1 + (uint64_t(kind) << KindShift(index));
        return index;
    }
    void AddValue(ArgumentKind kind, uint64_t bits)
    {
        if (__builtin_expect(GetArgumentCount() >= kMaxArguments, 0))
            return RefuseArgument();
        const int index = AppendKind(kind);
        m_ArgumentValues[index] = bits;
        m_ArgumentPointers[index] = &m_ArgumentValues[index];
    }
    void AddPointer(ArgumentKind kind, void* pointer)
    {
        if (__builtin_expect(GetArgumentCount() >= kMaxArguments, 0))
            return RefuseArgument();
        const int index = AppendKind(kind);
        m_ArgumentPointers[index] = pointer;
    }
};

namespace Scripting
{
// Runs the method with the call's argument pointers (converted from boxed values when
// convertArguments is set); a thrown exception lands in *exception.
ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, void* target, const ScriptMethodCall& call, ScriptingExceptionPtr* exception,
                                bool convertArguments);
} // namespace Scripting
