// The internal-call registry.

#include "Platform/ScriptRuntime/InternalCalls.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace ScriptRuntime
{
namespace
{
// The pointers are kept as they were given and nothing here copies or frees them, so the signature
// text and the mark have to outlive the entry. The type names that the typed AddInternalCall
// passes do.
struct Entry
{
    const void* function;
    const char* signature;
    const InternalCallReadInPlace* readInPlace = nullptr;
};

// Guards both Registry() and Callbacks(). All three are function-local statics, built on first
// use, so a registration made while other statics are still being constructed finds them ready.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::string, Entry>& Registry()
{
    static std::unordered_map<std::string, Entry> registry;
    return registry;
}

std::vector<InternalCallRegistrationCallback>& Callbacks()
{
    static std::vector<InternalCallRegistrationCallback> callbacks;
    return callbacks;
}
}

void AddInternalCall(const char* name, const void* function, const char* signature)
{
    if (name == nullptr)
        return;
    std::vector<InternalCallRegistrationCallback> callbacks;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // The whole entry is replaced, and a null signature becomes an empty text because
        // FindEntry hands it to strcmp. Slots that have already resolved the name keep the
        // function they stored until they are emptied.
        Registry()[name] = Entry{function, signature != nullptr ? signature : ""};
        // Callbacks run from this copy after the lock is released. The mutex is not recursive, so
        // a callback that registered or looked up a call under the lock would deadlock.
        callbacks = Callbacks();
    }
    for (InternalCallRegistrationCallback callback : callbacks)
        callback(name, function);
}

void AddInternalCallRegistrationCallback(InternalCallRegistrationCallback callback)
{
    if (callback == nullptr)
        return;
    std::vector<std::pair<std::string, const void*>> existing;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        for (InternalCallRegistrationCallback known : Callbacks())
            if (known == callback)
                return;
        // Adding the callback and listing the existing calls under one lock leaves no gap: a
        // concurrent registration is either in the list or finds the callback in its own copy.
        Callbacks().push_back(callback);
        for (const auto& entry : Registry())
            existing.emplace_back(entry.first, entry.second.function);
    }
    for (const auto& entry : existing)
        callback(entry.first.c_str(), entry.second);
}

void RemoveInternalCallRegistrationCallback(InternalCallRegistrationCallback callback)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    std::vector<InternalCallRegistrationCallback>& callbacks = Callbacks();
    for (size_t i = 0; i < callbacks.size(); ++i)
        if (callbacks[i] == callback)
        {
            callbacks.erase(callbacks.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void MarkInternalCallReadInPlace(const char* name, const void* function, const InternalCallReadInPlace* read)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto it = Registry().find(name);
    // Without the comparison, a name registered again since would have its new function answered
    // by a read meant for the old one.
    if (it != Registry().end() && it->second.function == function)
        it->second.readInPlace = read;
}

namespace
{
// The registry's lock is held.
const Entry* FindEntry(const char* name, const char* signature)
{
    auto it = Registry().find(name);
    // Script code names a call by its full signature text, "Class::Method(Arg,Arg)";
    // registrations carry the bare name, so a text that is not registered as it is
    // is looked up again cut at its first "(".
    if (it == Registry().end())
    {
        const char* arguments = std::strchr(name, '(');
        if (arguments == nullptr)
            return nullptr;
        // For "A::B(C)" the parenthesis is at index 4, so the key is "A::B". The exact text goes
        // first because some lists register their names with parameters.
        it = Registry().find(std::string(name, static_cast<size_t>(arguments - name)));
        if (it == Registry().end())
            return nullptr;
    }
    // A null signature accepts whatever is registered. Otherwise the texts are compared, not the
    // pointers.
    if (signature != nullptr && std::strcmp(it->second.signature, signature) != 0)
        return nullptr;
    return &it->second;
}
}

const void* FindInternalCall(const char* name, const char* signature)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    const Entry* entry = FindEntry(name, signature);
    return entry != nullptr ? entry->function : nullptr;
}

const InternalCallReadInPlace* FindInternalCallReadInPlace(const char* name, const char* signature)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    const Entry* entry = FindEntry(name, signature);
    return entry != nullptr ? entry->readInPlace : nullptr;
}

const void* ResolveInternalCall(const char* name, const char* signature)
{
    const void* function = FindInternalCall(name, signature);
    if (function != nullptr)
        return function;
    // A missing call's message is the text it was asked for, nothing else.
    bool known = FindInternalCall(name, nullptr) != nullptr;
    // A null name is never known, so it is not appended here and gives an empty message instead.
    std::string message = known ? std::string("The internal call '") + name + "' is registered with another signature."
                                : std::string(name != nullptr ? name : "");
    RaiseCorlibException("System", "MissingMethodException", message);
}

void ClearInternalCalls()
{
    {
        // The registry goes first: if the slots were emptied before it, a call between the two
        // steps could resolve from the old entries and stay cached. The observers stay registered.
        std::lock_guard<std::mutex> lock(RegistryMutex());
        Registry().clear();
    }
    ClearInternalCallSlots();
}

namespace
{
// Plain globals: slots with static storage leave the list while the process exits,
// after function-local statics may be gone.
constinit std::mutex s_SlotMutex;
// Head of a doubly linked list threaded through the slots themselves. s_SlotMutex guards it
// together with each slot's links and m_Listed.
constinit InternalCallSlot* s_FirstSlot = nullptr;
}

InternalCallSlot::~InternalCallSlot()
{
    std::lock_guard<std::mutex> lock(s_SlotMutex);
    // A slot that is not listed has null links, just like the only member of the list. Unlinking
    // it would set s_FirstSlot to null and lose every other slot.
    if (!m_Listed)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_FirstSlot = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
}

__attribute__((noinline, cold)) const void* InternalCallSlot::ResolveAndStore(const char* name, const char* signature)
{
    // The function and its mark from one find, so that the mark is the function's own.
    const void* function = nullptr;
    const InternalCallReadInPlace* read = nullptr;
    if (name != nullptr)
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (const Entry* entry = FindEntry(name, signature))
        {
            function = entry->function;
            read = entry->readInPlace;
        }
    }
    // Reached on a miss, before the slot lock is taken, so a raise leaves the slot unlisted and
    // empty. If the call was registered in the meantime, its function is used without a mark.
    if (function == nullptr)
        function = ResolveInternalCall(name, signature);
    std::lock_guard<std::mutex> lock(s_SlotMutex);
    // A thread that lost the race finds the slot listed. Linking it again while it is the head
    // would make it its own neighbour, and the walk in ClearInternalCallSlots would go wrong.
    if (!m_Listed)
    {
        m_Previous = nullptr;
        m_Next = s_FirstSlot;
        if (s_FirstSlot != nullptr)
            s_FirstSlot->m_Previous = this;
        s_FirstSlot = this;
        m_Listed = true;
    }
    if (read != nullptr)
    {
        // The release store of the holder pairs with the acquire load in InternalCall's call
        // operator: a reader that sees this holder also sees its offset.
        m_ReadOffset.store(read->offset, std::memory_order_relaxed);
        m_ReadHolder.store(read->holder, std::memory_order_release);
    }
    m_Function.store(function, std::memory_order_release);
    return function;
}

void ClearInternalCallSlots()
{
    std::lock_guard<std::mutex> lock(s_SlotMutex);
    for (InternalCallSlot* slot = s_FirstSlot; slot != nullptr;)
    {
        // Read before the links are reset below, or the walk would end at the first slot.
        InternalCallSlot* next = slot->m_Next;
        slot->m_Function.store(nullptr, std::memory_order_relaxed);
        // Back to the address of kNoReadObject, not to null, because the call operator copies
        // through the holder without testing it. The offset can stay, since it is used only when
        // an object is found.
        slot->m_ReadHolder.store(&InternalCallSlot::kNoReadObject, std::memory_order_relaxed);
        slot->m_Previous = slot->m_Next = nullptr;
        // Lets the next ResolveAndStore link the slot again, and its destructor leave the list
        // alone.
        slot->m_Listed = false;
        slot = next;
    }
    s_FirstSlot = nullptr;
}
}
