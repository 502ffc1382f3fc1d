#pragma once
// The root of every script object and the counted reference that script code holds.
//
// Object layout (fixed; the engine reads it directly):
//   +0   C++ vtable pointer of ScriptRuntime::Object
//   +8   64-bit word: reference count in the low 32 bits, flags above
//   +16  first instance field
// In front of every object the heap keeps a 32-byte record of its own (class,
// heap links, collector scratch); it is not part of the object.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace ScriptRuntime
{
class Class;

inline constexpr uint64_t kRefCountMask = 0xFFFFFFFFull;
inline constexpr uint64_t kObjectFlagHasWeakHandles = 1ull << 32;
inline constexpr uint64_t kObjectFlagDestroying = 1ull << 33;
// Set by the release that drops the last reference, in the same atomic step: from
// then on a weak handle can no longer hand the object out.
inline constexpr uint64_t kObjectFlagReleased = 1ull << 34;
// Set at allocation on instances of engine-object wrapper classes, so that a null test
// reads the object's own header instead of its class.
inline constexpr uint64_t kObjectFlagEngineObjectWrapper = 1ull << 35;
// Set by SuppressFinalize: the object's finalisers do not run.
inline constexpr uint64_t kObjectFlagFinalizeSuppressed = 1ull << 36;

// True from the runtime's start until its shut-down has freed every object. A reference
// that outlives the runtime (a static, a member of an object destroyed after the stop)
// points at freed memory, so releasing it does nothing.
inline std::atomic<bool> g_ObjectsLive{false};

class Object;
// Null, or an engine-object wrapper whose native pointer (first field) is null. Always
// inlined: left to itself the compiler splits off the part past the null test and calls
// it, and the test runs on nearly every reference a frame touches.
[[gnu::always_inline]] inline bool IsNullOrDestroyed(const Object* object);

class Object
{
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t RefCount() const { return static_cast<uint32_t>(m_RefCountAndFlags.load(std::memory_order_relaxed) & kRefCountMask); }

private:
    friend bool IsNullOrDestroyed(const Object* object);
    friend void Retain(const Object* object);
    friend void Release(const Object* object);
    friend void ReleaseWithoutDestroy(const Object* object);
    friend struct HeapAccess;

    mutable std::atomic<uint64_t> m_RefCountAndFlags;
};

static_assert(sizeof(Object) == 16, "the object header is two words");

// Frees an object whose count reached zero (its destructor releases what it holds).
void DestroyObject(const Object* object);
// System.GC's SuppressFinalize: the object's finalisers will not run (a disposed object).
void SuppressFinalize(const Object* object);

inline void Retain(const Object* object)
{
    object->m_RefCountAndFlags.fetch_add(1, std::memory_order_relaxed);
}

inline void Release(const Object* object)
{
    if (!g_ObjectsLive.load(std::memory_order_relaxed))
        return;
    // A compare-and-swap rather than a subtraction: the release that reaches zero
    // marks the object released in the same step.
    std::atomic<uint64_t>& word = object->m_RefCountAndFlags;
    uint64_t current = word.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        next = (current - 1) | ((current & kRefCountMask) == 1 ? kObjectFlagReleased : 0);
    } while (!word.compare_exchange_weak(current, next, std::memory_order_acq_rel, std::memory_order_relaxed));
    if ((current & kRefCountMask) == 1)
        DestroyObject(object);
}

// Drops a reference but keeps an object that reaches zero alive as "floating":
// native code may still use it until the next collection reclaims it.
inline void ReleaseWithoutDestroy(const Object* object)
{
    object->m_RefCountAndFlags.fetch_sub(1, std::memory_order_acq_rel);
}

// The class of any script object.
Class* GetObjectClass(const Object* object);
inline bool IsNullOrDestroyed(const Object* object)
{
    if (object == nullptr)
        return true;
    if ((object->m_RefCountAndFlags.load(std::memory_order_relaxed) & kObjectFlagEngineObjectWrapper) == 0)
        return false;
    return *reinterpret_cast<void* const*>(reinterpret_cast<const char*>(object) + 16) == nullptr;
}
[[noreturn]] void ThrowNullReferenceException();

#ifndef NDEBUG
// Debug builds check, at the first allocation of each class, that every Ref inside
// its instances is a slot the collector sees: while that instance is built, each
// Ref constructed tells the recorder where it lives.
struct ReferenceMemberRecorder;
inline thread_local ReferenceMemberRecorder* t_ReferenceMemberRecorder = nullptr;
void RecordReferenceMember(const void* reference);
#endif

// The class registered for a C++ script type; null before registration ran.
template<typename T>
struct ClassSlot
{
    static inline Class* value = nullptr;
};

// Constructed generic classes (a template with a static InflateScriptClass) are
// made on first use; the slot is cleared when the runtime stops.
void RememberClassSlot(Class** slot);

template<typename T>
Class* ClassOf()
{
    using D = std::remove_cv_t<T>;
    if constexpr (requires { D::InflateScriptClass(); })
    {
        Class*& slot = ClassSlot<D>::value;
        if (slot == nullptr && (slot = D::InflateScriptClass()) != nullptr)
            RememberClassSlot(&slot);
        return slot;
    }
    else
        return ClassSlot<D>::value;
}

// A counted reference to a script object. `->` on null raises
// System.NullReferenceException; comparison with null also treats an engine object
// whose native object was destroyed as null.
template<typename T>
class Ref
{
public:
    using element_type = T;

    constexpr Ref() { NoteConstructed(); }
    constexpr Ref(std::nullptr_t) { NoteConstructed(); }
    Ref(T* pointer) : m_Pointer(pointer)
    {
        NoteConstructed();
        if (m_Pointer != nullptr)
            Retain(m_Pointer);
    }
    Ref(const Ref& other) : Ref(other.m_Pointer) {}
    Ref(Ref&& other) noexcept : m_Pointer(std::exchange(other.m_Pointer, nullptr)) { NoteConstructed(); }
    template<typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get()))
    {
    }
    template<typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(Ref<U>&& other) noexcept : m_Pointer(other.Detach())
    {
        NoteConstructed();
    }
    ~Ref()
    {
        if (m_Pointer != nullptr)
            Release(m_Pointer);
    }

    Ref& operator=(const Ref& other)
    {
        Reset(other.m_Pointer);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other)
        {
            T* old = std::exchange(m_Pointer, std::exchange(other.m_Pointer, nullptr));
            if (old != nullptr)
                Release(old);
        }
        return *this;
    }
    Ref& operator=(std::nullptr_t)
    {
        Reset(nullptr);
        return *this;
    }

    void Reset(T* pointer)
    {
        if (pointer != nullptr)
            Retain(pointer);
        T* old = std::exchange(m_Pointer, pointer);
        if (old != nullptr)
            Release(old);
    }

    T* operator->() const
    {
        if (m_Pointer == nullptr)
            ThrowNullReferenceException();
        return m_Pointer;
    }
    T& operator*() const { return *operator->(); }
    T* Get() const { return m_Pointer; }

    // Gives up this reference without releasing it (the caller owns it now).
    T* Detach() { return std::exchange(m_Pointer, nullptr); }
    // Gives up this reference; an object that nobody else holds stays floating.
    T* DetachFloating()
    {
        T* pointer = std::exchange(m_Pointer, nullptr);
        if (pointer != nullptr)
            ReleaseWithoutDestroy(pointer);
        return pointer;
    }
    // Takes over a reference that is already counted.
    static Ref Adopt(T* pointer)
    {
        Ref result;
        result.m_Pointer = pointer;
        return result;
    }

    [[gnu::always_inline]] explicit operator bool() const { return !IsNullOrDestroyed(m_Pointer); }
    [[gnu::always_inline]] friend bool operator==(const Ref& ref, std::nullptr_t) { return IsNullOrDestroyed(ref.m_Pointer); }
    template<typename U>
    bool operator==(const Ref<U>& other) const
    {
        return static_cast<const Object*>(m_Pointer) == static_cast<const Object*>(other.Get());
    }
    bool operator==(const T* other) const { return m_Pointer == other; }

private:
    constexpr void NoteConstructed()
    {
#ifndef NDEBUG
        if (!std::is_constant_evaluated() && t_ReferenceMemberRecorder != nullptr)
            RecordReferenceMember(this);
#endif
    }

    T* m_Pointer = nullptr;
};

static_assert(sizeof(Ref<Object>) == sizeof(void*), "a reference field is one pointer");

template<typename T, typename U>
Ref<T> StaticRefCast(const Ref<U>& ref)
{
    return Ref<T>(static_cast<T*>(ref.Get()));
}

// The cast of a reference that is not needed after it: the count is handed over, so
// the object's count is neither raised nor lowered.
template<typename T, typename U>
Ref<T> StaticRefCast(Ref<U>&& ref)
{
    return Ref<T>::Adopt(static_cast<T*>(ref.Detach()));
}

// Allocates an object of the class with its fields zeroed; no script constructor
// runs. The result is floating (count 0) until a Ref takes it.
Object* AllocateObject(Class* klass);

// `new T(args...)` of script code: allocates an instance of T's registered class and
// runs its script constructor, the member function `ctor(args...)`, when T has one.
template<typename T, typename... Args>
Ref<T> New(Args&&... args)
{
    Ref<T> result(static_cast<T*>(AllocateObject(ClassOf<T>())));
    if constexpr (requires(T* object) { object->ctor(std::forward<Args>(args)...); })
        result.Get()->ctor(std::forward<Args>(args)...);
    else
        static_assert(sizeof...(Args) == 0, "this class has no script constructor taking these arguments");
    return result;
}

// System.Object's MemberwiseClone: a new object of the source's class whose registered
// fields (its own and its base classes') are copies of the source's, each reference
// they hold counted once more; no constructor runs. C++ members that are not
// registered fields keep what the C++ construction gives them. Strings, arrays and
// boxed values are copied whole. Null raises System.NullReferenceException; the
// result is floating.
Object* MemberwiseCloneObject(const Object* source);

template<typename T>
Ref<T> MemberwiseClone(const T* source)
{
    return Ref<T>(static_cast<T*>(MemberwiseCloneObject(source)));
}
}
