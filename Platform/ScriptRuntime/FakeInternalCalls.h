#pragma once
// Test support: a table of fake internal calls, registered under the full signature text
// script code names them by ("NuvroEngine.Animator::Play(System.Int32,System.Int32,System.Single)").
// Every call of a fake is recorded with its receiver and its arguments as text; a fake
// returns what its handler gives (a default value without one) and, unless its handler
// writes them, leaves the records it is handed by pointer as they are, so a script
// side that zeroes its records before the call reads zeros back.
//
//   ScriptRuntime::FakeInternalCalls fakes;
//   fakes.Add<void(ScriptRuntime::Object*, int32_t, int32_t, float)>("NuvroEngine.Animator::Play(System.Int32,System.Int32,System.Single)");
//   fakes.Add<int32_t(System::String*)>("NuvroEngine.Animator::StringToHash(System.String)", [](System::String*) { return 7; });
//   animator->Play(name);
//   EXPECT_EQ("NuvroEngine.Animator::Play(System.Int32,System.Int32,System.Single) 7 -1 -inf", fakes.Calls()[1].Text());
//
// A call whose first parameter is a script object (other than a string or an array) is
// an instance call: a null receiver, or an engine object whose native object is gone,
// raises System.NullReferenceException with an empty message, as the engine does, and is
// recorded all the same. A fake added with Static() skips that check.
//
// Names nobody added stay unregistered, so calling them raises the missing-method error
// with the full signature on every call; a fake added later is found by the next call.
// Fakes are plain C function pointers: each C++ signature has a fixed number of
// trampolines, each bound to one fake of a table while the table lives. Tables may live
// side by side (a stand-in of one module beside a test's own fakes); each must be
// destroyed before the runtime shuts down, which forgets every registration. A call slot
// keeps the function it resolved, so a name added again after it was called still
// reaches the first fake: change what a fake answers through state its handler reads.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace ScriptRuntime
{
struct FakeCallRecord
{
    // The name the fake was added under.
    std::string name;
    // The first argument of an instance call, else null.
    const Object* receiver = nullptr;
    // Each argument as text: integers and floats in decimal ("-inf", "nan"), booleans
    // "true"/"false", strings quoted, script objects by class name, null as "null", any
    // other pointer "&".
    std::vector<std::string> arguments;
    // The name and the arguments after the receiver, separated by blanks.
    std::string Text() const;
};

// Whether a pointee is a script object; engine records handed by pointer may be types
// the script side only declares.
template<typename P>
constexpr bool IsScriptObjectType()
{
    if constexpr (requires { sizeof(P); })
        return std::is_base_of_v<Object, P>;
    else
        return false;
}

// The text of one argument, as FakeCallRecord describes it.
std::string FakeArgumentText(const Object* object);
std::string FakeArgumentText(double value);
// A float in its own shortest form ("0.2", not the double nearest to it).
std::string FakeFloatArgumentText(float value);
std::string FakeArgumentText(int64_t value);
std::string FakeArgumentText(uint64_t value);
template<typename T>
std::string FakeArgumentText(const T& value)
{
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<D, bool>)
        return value ? "true" : "false";
    else if constexpr (std::is_enum_v<D>)
        return FakeArgumentText(static_cast<int64_t>(value));
    else if constexpr (std::is_same_v<D, float>)
        return FakeFloatArgumentText(value);
    else if constexpr (std::is_floating_point_v<D>)
        return FakeArgumentText(static_cast<double>(value));
    else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>)
        return FakeArgumentText(static_cast<int64_t>(value));
    else if constexpr (std::is_integral_v<D>)
        return FakeArgumentText(static_cast<uint64_t>(value));
    else if constexpr (std::is_pointer_v<D> && IsScriptObjectType<std::remove_cv_t<std::remove_pointer_t<D>>>())
        return FakeArgumentText(static_cast<const Object*>(value));
    else if constexpr (std::is_pointer_v<D>)
        return value == nullptr ? "null" : "&";
    else
        return "value";
}

// The empty-message null-reference error the engine raises for a missing receiver.
[[noreturn]] void RaiseEngineNullReference();

template<typename F>
struct FakeCallTrampolines;

class FakeInternalCalls
{
public:
    FakeInternalCalls();
    ~FakeInternalCalls();
    FakeInternalCalls(const FakeInternalCalls&) = delete;
    FakeInternalCalls& operator=(const FakeInternalCalls&) = delete;

    // What Add gives back, to mark the fake.
    class Options
    {
    public:
        // No receiver check: the first argument is an ordinary argument.
        Options& Static()
        {
            *m_Static = true;
            return *this;
        }

    private:
        friend class FakeInternalCalls;
        explicit Options(bool* isStatic) : m_Static(isStatic) {}
        bool* m_Static;
    };

    // Registers a recording fake of signature F under the name; the handler, when given,
    // computes the result (and may write the records it is handed).
    template<typename F>
    Options Add(const char* name, std::function<F> handler = nullptr);
    template<typename F, typename H>
        requires(!std::is_same_v<std::remove_cvref_t<H>, std::function<F>> && !std::is_null_pointer_v<std::remove_cvref_t<H>>)
    Options Add(const char* name, H&& handler)
    {
        return Add<F>(name, std::function<F>(std::forward<H>(handler)));
    }
    // Registers a plain function under the name: nothing is recorded and nothing checked
    // (for measuring the binding layer's own cost).
    template<typename F>
    void AddFunction(const char* name, F* function)
    {
        AddInternalCall(name, function);
    }

    // Every recorded call, in order.
    std::vector<FakeCallRecord> Calls() const;
    // The recorded calls of one name, in order.
    std::vector<FakeCallRecord> CallsOf(const std::string& name) const;
    // The texts of every recorded call (FakeCallRecord::Text), in order.
    std::vector<std::string> CallTexts() const;
    size_t CountOf(const std::string& name) const;
    void ClearCalls();
    // With recording off the fakes keep no records (and write no argument texts); they
    // still check their receivers and answer through their handlers. On by default.
    void SetRecording(bool recording) { m_Recording.store(recording, std::memory_order_relaxed); }
    bool IsRecording() const { return m_Recording.load(std::memory_order_relaxed); }

private:
    template<typename F>
    friend struct FakeCallTrampolines;

    struct Entry
    {
        std::string name;
        bool isStatic = false;
    };
    Entry& NewEntry(const char* name);
    void Record(FakeCallRecord record);

    mutable std::mutex m_Mutex;
    std::atomic<bool> m_Recording{true};
    std::vector<FakeCallRecord> m_Calls;
    // Stable addresses: the trampolines keep pointers to their entries.
    std::vector<std::unique_ptr<Entry>> m_Entries;
    std::vector<std::function<void()>> m_Resets;
};

template<typename R, typename... A>
struct FakeCallTrampolines<R(A...)>
{
    static constexpr int kCount = 48;
    struct Slot
    {
        FakeInternalCalls* table = nullptr;
        const void* entry = nullptr;
        std::function<R(A...)> handler;
    };
    static inline Slot s_Slots[kCount];

    template<int N>
    static R Call(A... arguments)
    {
        return Run(s_Slots[N], arguments...);
    }

    static R Run(Slot& slot, A... arguments)
    {
        FakeInternalCalls* table = slot.table;
        if (table == nullptr)
            RaiseCorlibException("System", "MissingMethodException", "a fake internal call outlived its table");
        const auto& entry = *static_cast<const FakeInternalCalls::Entry*>(slot.entry);
        const bool recording = table->IsRecording();
        FakeCallRecord record;
        if (recording)
        {
            record.name = entry.name;
            record.arguments.reserve(sizeof...(A));
            (record.arguments.push_back(FakeArgumentText(arguments)), ...);
        }
        bool missingReceiver = false;
        if constexpr (sizeof...(A) > 0)
        {
            using First = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
            if constexpr (IsReceiverType<First>())
            {
                if (!entry.isStatic)
                {
                    const Object* receiver = static_cast<const Object*>(std::get<0>(std::forward_as_tuple(arguments...)));
                    record.receiver = receiver;
                    if (recording)
                        record.arguments.erase(record.arguments.begin());
                    missingReceiver = IsNullOrDestroyed(receiver);
                }
            }
        }
        if (recording)
            table->Record(std::move(record));
        if (missingReceiver)
            RaiseEngineNullReference();
        if (slot.handler)
            return slot.handler(arguments...);
        if constexpr (!std::is_void_v<R>)
            return R{};
    }

    template<typename T>
    static constexpr bool IsReceiverType()
    {
        if constexpr (!std::is_pointer_v<T>)
            return false;
        else
        {
            using P = std::remove_cv_t<std::remove_pointer_t<T>>;
            if constexpr (!IsScriptObjectType<P>())
                return false;
            else
                return !std::is_same_v<P, System::String> && !std::is_base_of_v<ArrayObject, P>;
        }
    }

    template<int... N>
    static constexpr auto MakeFunctions(std::integer_sequence<int, N...>)
    {
        using Function = R (*)(A...);
        return std::array<Function, sizeof...(N)>{&Call<N>...};
    }
    static inline constexpr auto kFunctions = MakeFunctions(std::make_integer_sequence<int, kCount>());
};

template<typename F>
FakeInternalCalls::Options FakeInternalCalls::Add(const char* name, std::function<F> handler)
{
    using Trampolines = FakeCallTrampolines<F>;
    int index = 0;
    while (index < Trampolines::kCount && Trampolines::s_Slots[index].table != nullptr)
        ++index;
    if (index == Trampolines::kCount)
        RaiseCorlibException("System", "InvalidOperationException", "too many fake internal calls of one signature");
    Entry& entry = NewEntry(name);
    Trampolines::s_Slots[index].table = this;
    Trampolines::s_Slots[index].entry = &entry;
    Trampolines::s_Slots[index].handler = std::move(handler);
    m_Resets.push_back([this] {
        for (auto& slot : Trampolines::s_Slots)
            if (slot.table == this)
                slot = {};
    });
    AddInternalCall(name, Trampolines::kFunctions[static_cast<size_t>(index)]);
    return Options(&entry.isStatic);
}
} // namespace ScriptRuntime
