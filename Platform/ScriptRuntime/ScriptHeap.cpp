// The collected heap: allocation, reference counting, handles, the cycle collector
// and the liveness walk.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>

#include "Platform/ScriptRuntime/RuntimeState.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace ScriptRuntime
{
namespace
{
Hooks s_Hooks;
}

void* AllocateHeapBlock(size_t size)
{
    return s_Hooks.allocate != nullptr ? s_Hooks.allocate(size) : std::malloc(size);
}

void FreeHeapBlock(void* block)
{
    if (s_Hooks.free != nullptr)
        s_Hooks.free(block);
    else
        std::free(block);
}

void ReportCurrentException(Object** exception);

namespace
{

static_assert(alignof(std::max_align_t) >= 16, "the C library's blocks are 16-byte aligned");

// Zeroed blocks: the C library's calloc by default, else the host's allocator.
void* AllocateZeroedBlock(size_t size)
{
    if (s_Hooks.allocate == nullptr)
        return std::calloc(1, size);
    void* block = s_Hooks.allocate(size);
    if (block != nullptr)
        std::memset(block, 0, size);
    return block;
}

uint32_t CountOf(const Object* object)
{
    return static_cast<uint32_t>(HeapAccess::Word(object).load(std::memory_order_acquire) & kRefCountMask);
}

bool IsReferenceElement(const Class* elementClass)
{
    return elementClass != nullptr && !elementClass->IsValueType();
}

// Releases every reference slot it is shown and clears it.
class ClearingVisitor final : public ReferenceVisitor
{
public:
    void Visit(Object** slot) override
    {
        Object* child = *slot;
        *slot = nullptr;
        if (child != nullptr)
            Release(child);
    }
    void VisitReleasedByDestructor(Object**) override {}
};

void ClearWeakHandles(RuntimeState& state, const Object* object)
{
    std::lock_guard<std::mutex> lock(state.handleMutex);
    auto range = state.weakHandlesByObject.equal_range(object);
    for (auto it = range.first; it != range.second; ++it)
        state.handles[it->second - 1].object = nullptr;
    state.weakHandlesByObject.erase(range.first, range.second);
}

// Runs the finalisers of the object's class and its bases, the most derived first, once:
// the object is marked so that they never run again. False when there are none to run.
bool HasFinalizers(const Object* object, const std::atomic<uint64_t>& word)
{
    if ((word.load(std::memory_order_acquire) & kObjectFlagFinalizeSuppressed) != 0)
        return false;
    for (const Class* c = GetObjectClass(object); c != nullptr; c = c->parent)
        if (c->finalize != nullptr)
            return true;
    return false;
}

bool CallFinalizers(Object* object, std::atomic<uint64_t>& word)
{
    if (!HasFinalizers(object, word))
        return false;
    word.fetch_or(kObjectFlagFinalizeSuppressed, std::memory_order_acq_rel);
    for (Class* c = GetObjectClass(object); c != nullptr; c = c->parent)
        if (c->finalize != nullptr)
        {
            try
            {
                c->finalize(object);
            }
            catch (...)
            {
                ReportCurrentException(nullptr);
            }
        }
    return true;
}

// The finalisers of an object whose last reference went, with the object whole. It is held
// meanwhile, so a reference a finaliser takes and drops again does not destroy it a second
// time. False when a finaliser kept a reference: the object is then never freed, rather
// than left to a reference that would outlive it.
bool FinalizeDying(Object* object, std::atomic<uint64_t>& word)
{
    // Most objects have none: their death pays for the test alone.
    if (!HasFinalizers(object, word))
        return true;
    Retain(object);
    CallFinalizers(object, word);
    const uint64_t before = word.fetch_sub(1, std::memory_order_acq_rel);
    if ((before & kRefCountMask) == 1)
        return true;
    Class* klass = GetObjectClass(object);
    const std::string message = "A finaliser of '" + (klass != nullptr ? klass->FullName() : std::string("?")) + "' kept its object, which is never freed.";
    RuntimeLog(message.c_str());
    return false;
}

void DestroyNow(const Object* constObject)
{
    Object* object = const_cast<Object*>(constObject);
    std::atomic<uint64_t>& word = HeapAccess::Word(object);
    uint64_t previous = word.fetch_or(kObjectFlagDestroying, std::memory_order_acq_rel);
    if ((previous & kObjectFlagDestroying) != 0)
        return;
    RuntimeState& state = State();
    if ((previous & kObjectFlagHasWeakHandles) != 0)
        ClearWeakHandles(state, object);
    if (!FinalizeDying(object, word))
        return;

    // Registered slots are released first, so a destructor sees them cleared; the
    // destructor then releases whatever else it holds.
    ClearingVisitor clearing;
    VisitReferences(object, clearing);
    object->~Object();

    ObjectPrefix* prefix = PrefixOf(object);
    const uint16_t sizeClass = prefix->sizeClass;
    {
        std::lock_guard<HeapLock> lock(state.heapMutex);
        prefix->previous->next = prefix->next;
        prefix->next->previous = prefix->previous;
        --state.liveObjects;
        if (sizeClass != SmallBlockPool::kNotPooled)
            state.blockPool.Free(prefix, sizeClass);
    }
    if (sizeClass == SmallBlockPool::kNotPooled)
        FreeHeapBlock(prefix);
}

// The objects whose count reached zero while another was being destroyed, last first.
// The first few sit in place, so that the common release of an object holding a few
// others allocates nothing; a long chain goes on in a list.
class PendingDestroys
{
public:
    void Push(const Object* object)
    {
        // The list is used only once the slots are full, so the newest is always on top.
        if (m_Count < kSlots)
            m_Slots[m_Count++] = object;
        else
            m_More.push_back(object);
    }
    // The newest object pushed and not taken yet; null when none is left.
    const Object* Pop()
    {
        if (!m_More.empty())
        {
            const Object* object = m_More.back();
            m_More.pop_back();
            return object;
        }
        return m_Count > 0 ? m_Slots[--m_Count] : nullptr;
    }

private:
    static constexpr size_t kSlots = 16;
    const Object* m_Slots[kSlots];
    size_t m_Count = 0;
    std::vector<const Object*> m_More;
};

// Destruction runs iteratively so that releasing a long chain does not recurse.
thread_local bool t_Destroying = false;
thread_local PendingDestroys* t_PendingDestroy = nullptr;
}

void SetHooks(const Hooks& hooks)
{
    s_Hooks = hooks;
}

const Hooks& GetHooks()
{
    return s_Hooks;
}

void RuntimeLog(const char* message)
{
    if (s_Hooks.log != nullptr)
        s_Hooks.log(message);
    else
        std::fprintf(stderr, "%s\n", message);
}

void SuppressFinalize(const Object* object)
{
    if (object != nullptr)
        HeapAccess::Word(object).fetch_or(kObjectFlagFinalizeSuppressed, std::memory_order_acq_rel);
}

void DestroyObject(const Object* object)
{
    if (t_Destroying)
    {
        t_PendingDestroy->Push(object);
        return;
    }
    PendingDestroys pending;
    t_PendingDestroy = &pending;
    t_Destroying = true;
    DestroyNow(object);
    while (const Object* next = pending.Pop())
        DestroyNow(next);
    t_Destroying = false;
    t_PendingDestroy = nullptr;
}

static Object* AllocateRaw(Class* klass, size_t size)
{
    RuntimeState* state = GetState();
    if (state == nullptr)
    {
        RuntimeLog("Script object allocated while the script runtime is not running.");
        return nullptr;
    }
    const size_t blockSize = sizeof(ObjectPrefix) + size;
    const uint16_t sizeClass = SmallBlockPool::SizeClassOf(blockSize);
    // A large block is had and zeroed before the lock is taken; a pooled one is taken from
    // its list and zeroed under the lock, the same lock that links it into the heap list.
    ObjectPrefix* prefix = nullptr;
    if (sizeClass == SmallBlockPool::kNotPooled)
    {
        prefix = static_cast<ObjectPrefix*>(AllocateZeroedBlock(blockSize));
        if (prefix == nullptr)
            return nullptr;
    }
    std::unique_lock<HeapLock> lock(state->heapMutex);
    if (sizeClass != SmallBlockPool::kNotPooled)
    {
        // A new chunk is had with the lock let go of: the host's allocator may log, and a
        // log may make script objects, which would wait for this lock on this thread.
        while ((prefix = static_cast<ObjectPrefix*>(state->blockPool.TryAllocate(sizeClass))) == nullptr)
        {
            lock.unlock();
            void* chunk = AllocateHeapBlock(SmallBlockPool::kChunkAllocation);
            lock.lock();
            if (chunk == nullptr)
                return nullptr;
            state->blockPool.AddChunk(chunk);
        }
        std::memset(static_cast<void*>(prefix), 0, blockSize);
        prefix->sizeClass = sizeClass;
    }
    prefix->klass = klass;
    prefix->next = state->heapList.next;
    prefix->previous = &state->heapList;
    state->heapList.next->previous = prefix;
    state->heapList.next = prefix;
    ++state->liveObjects;
    return ObjectOf(prefix);
}

static ConstructFunction ConstructorOf(const Class* klass)
{
    for (const Class* c = klass; c != nullptr; c = c->parent)
        if (c->construct != nullptr)
            return c->construct;
    return nullptr;
}

#ifndef NDEBUG
// A Ref member that is neither a registered field nor shown by a traverse function
// counts as an outside reference forever: a cycle through it is never collected.
// The first instance of each class is built with every Ref constructed inside it
// recorded, and each of them must be a slot that VisitReferences shows.
struct ReferenceMemberRecorder
{
    const char* begin;
    const char* end;
    std::vector<uint32_t> offsets;
};

void RecordReferenceMember(const void* reference)
{
    ReferenceMemberRecorder& recorder = *t_ReferenceMemberRecorder;
    const char* address = static_cast<const char*>(reference);
    if (address >= recorder.begin && address < recorder.end)
        recorder.offsets.push_back(static_cast<uint32_t>(address - recorder.begin));
}

namespace
{
class SlotRecorder final : public ReferenceVisitor
{
public:
    SlotRecorder(const Object* object, uint32_t size) : m_Begin(reinterpret_cast<const char*>(object)), m_End(m_Begin + size) {}
    void Visit(Object** slot) override
    {
        const char* address = reinterpret_cast<const char*>(slot);
        if (address >= m_Begin && address < m_End)
            offsets.push_back(static_cast<uint32_t>(address - m_Begin));
    }
    std::vector<uint32_t> offsets;

private:
    const char* m_Begin;
    const char* m_End;
};

void ReportFailedCheck(const char* message)
{
    RuntimeLog(message);
    if (s_Hooks.fatal != nullptr)
        s_Hooks.fatal(message);
    else
        std::abort();
}

Object* ConstructCheckingReferenceMembers(Class* klass, void* memory, ConstructFunction construct)
{
    ReferenceMemberRecorder recorder{static_cast<const char*>(memory), static_cast<const char*>(memory) + klass->instanceSize, {}};
    Object* object;
    {
        // Objects that the constructor makes are recorded by their own recorder or
        // lie outside this one's range.
        struct Restore
        {
            ReferenceMemberRecorder* outer;
            ~Restore() { t_ReferenceMemberRecorder = outer; }
        } restore{std::exchange(t_ReferenceMemberRecorder, &recorder)};
        object = construct(memory);
    }

    SlotRecorder slots(object, klass->instanceSize);
    VisitReferences(object, slots);
    std::string missing;
    int missingCount = 0;
    for (uint32_t offset : recorder.offsets)
        if (std::find(slots.offsets.begin(), slots.offsets.end(), offset) == slots.offsets.end())
            missing += (missingCount++ == 0 ? "" : ", ") + std::to_string(offset);
    if (missingCount != 0)
    {
        std::string message = "The script class '" + klass->FullName() + "' holds a Ref at offset" + (missingCount > 1 ? "s " : " ") + missing +
                              " that is neither a registered field nor shown by its traverse function: a cycle through it would never be collected.";
        ReportFailedCheck(message.c_str());
    }
    return object;
}
}
#endif

Object* AllocateObject(Class* klass)
{
    if (klass == nullptr)
    {
        if (GetState() != nullptr)
            RaiseCorlibException("System", "TypeLoadException", "The class of this object is not registered with the script runtime.");
        return nullptr;
    }
    void* memory = AllocateRaw(klass, klass->instanceSize);
    if (memory == nullptr)
        return nullptr;
    ConstructFunction construct = ConstructorOf(klass);
    Object* object;
    if (construct == nullptr)
        object = new (memory) Object();
#ifndef NDEBUG
    else if (!klass->IsValueType() && !klass->referenceMembersChecked.load(std::memory_order_relaxed) &&
             !klass->referenceMembersChecked.exchange(true, std::memory_order_relaxed))
        object = ConstructCheckingReferenceMembers(klass, memory, construct);
#endif
    else
        object = construct(memory);
    // After the construction, which starts the header word at zero; nothing else holds
    // the object yet.
    if ((klass->kind & kKindEngineObjectWrapper) != 0)
        HeapAccess::Word(object).fetch_or(kObjectFlagEngineObjectWrapper, std::memory_order_relaxed);
    return object;
}

ArrayObject* AllocateArray(Class* elementClass, int64_t length)
{
    if (length < 0)
        RaiseCorlibException("System", "OverflowException", "Arithmetic operation resulted in an overflow.");
    Class* arrayClass = GetArrayClass(elementClass, 1);
    uint64_t elementSize = elementClass->ElementSize();
    if (elementSize != 0 && static_cast<uint64_t>(length) > (uint64_t(1) << 40) / elementSize)
        RaiseCorlibException("System", "OutOfMemoryException", "Array dimensions exceeded supported range.");
    void* memory = AllocateRaw(arrayClass, sizeof(ArrayObject) + static_cast<size_t>(length) * elementSize);
    if (memory == nullptr)
        RaiseCorlibException("System", "OutOfMemoryException", "Out of memory.");
    ArrayObject* array = arrayClass->construct != nullptr ? static_cast<ArrayObject*>(arrayClass->construct(memory)) : new (memory) ArrayObject();
    array->m_Length = length;
    return array;
}

Object* Box(Class* valueClass, const void* value)
{
    Object* boxed = AllocateObject(valueClass);
    if (boxed == nullptr)
        return nullptr;
    if (valueClass->copyValue != nullptr)
        valueClass->copyValue(Unbox(boxed), value);
    else
        std::memcpy(Unbox(boxed), value, valueClass->valueSize);
    return boxed;
}

Object* AllocateString(int32_t length)
{
    Class* stringClass = ClassOf<System::String>();
    size_t size = 20 + (static_cast<size_t>(length) + 1) * sizeof(char16_t);
    void* memory = AllocateRaw(stringClass, size < 24 ? 24 : size);
    if (memory == nullptr)
        return nullptr;
    System::String* text = new (memory) System::String();
    text->m_Length = length;
    return text;
}

Class* GetObjectClass(const Object* object)
{
    return object != nullptr ? PrefixOf(object)->klass : nullptr;
}

void ThrowNullReferenceException()
{
    RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object");
}

void VisitReferences(Object* object, ReferenceVisitor& visitor)
{
    Class* klass = PrefixOf(object)->klass;
    char* base = reinterpret_cast<char*>(object);
    if ((klass->kind & kKindArray) != 0)
    {
        ArrayObject* array = static_cast<ArrayObject*>(object);
        Class* element = klass->elementClass;
        char* data = static_cast<char*>(array->Data());
        int64_t length = array->m_Length;
        if (IsReferenceElement(element))
        {
            for (int64_t i = 0; i < length; ++i)
                visitor.Visit(reinterpret_cast<Object**>(data) + i);
        }
        else
        {
            const std::vector<uint32_t>& offsets = element->ReferenceOffsets();
            if (!offsets.empty())
                for (int64_t i = 0; i < length; ++i)
                    for (uint32_t offset : offsets)
                        visitor.Visit(reinterpret_cast<Object**>(data + i * element->valueSize + offset));
        }
        return;
    }
    const std::vector<uint32_t>& offsets = klass->ReferenceOffsets();
    uint32_t shift = klass->IsValueType() ? 16 : 0;
    for (uint32_t offset : offsets)
        visitor.Visit(reinterpret_cast<Object**>(base + shift + offset));
    for (Class* c = klass; c != nullptr; c = c->parent)
        if (c->traverse != nullptr)
            c->traverse(object, visitor);
}

void StoreReference(Object** slot, Object* value)
{
    if (value != nullptr)
        Retain(value);
    Object* old = *slot;
    *slot = value;
    if (old != nullptr)
        Release(old);
}

// Handles.

static uint32_t NewHandle(Object* object, uint8_t kind)
{
    if (object == nullptr || GetState() == nullptr)
        return 0;
    RuntimeState& state = State();
    if (kind == 2)
        Retain(object);
    else
        HeapAccess::Word(object).fetch_or(kObjectFlagHasWeakHandles, std::memory_order_acq_rel);
    std::lock_guard<std::mutex> lock(state.handleMutex);
    uint32_t handle;
    if (state.firstFreeHandle != 0)
    {
        handle = state.firstFreeHandle;
        state.firstFreeHandle = state.handles[handle - 1].nextFree;
    }
    else
    {
        state.handles.emplace_back();
        handle = static_cast<uint32_t>(state.handles.size());
    }
    HandleEntry& entry = state.handles[handle - 1];
    entry.object = object;
    entry.kind = kind;
    entry.nextFree = 0;
    if (kind == 1)
        state.weakHandlesByObject.emplace(object, handle);
    return handle;
}

uint32_t NewStrongHandle(Object* object)
{
    return NewHandle(object, 2);
}

uint32_t NewWeakHandle(Object* object)
{
    return NewHandle(object, 1);
}

namespace
{
// An object whose last reference is gone is on its way out even before its weak
// handles are cleared; the release marked it in the same step as the decrement.
bool IsReleased(const Object* object)
{
    return (HeapAccess::Word(object).load(std::memory_order_acquire) & (kObjectFlagReleased | kObjectFlagDestroying)) != 0;
}

// Called with the handle lock held: the object cannot be freed before the lock is
// released, because its weak handles are cleared under the same lock.
Object* HandleTargetLocked(RuntimeState& state, uint32_t handle)
{
    if (handle == 0 || handle > state.handles.size())
        return nullptr;
    Object* object = state.handles[handle - 1].object;
    return object != nullptr && !IsReleased(object) ? object : nullptr;
}
}

Object* GetHandleTarget(uint32_t handle)
{
    RuntimeState* state = GetState();
    if (state == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(state->handleMutex);
    return HandleTargetLocked(*state, handle);
}

Ref<Object> GetHandleTargetRef(uint32_t handle)
{
    RuntimeState* state = GetState();
    if (state == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(state->handleMutex);
    Object* object = HandleTargetLocked(*state, handle);
    if (object == nullptr)
        return nullptr;
    // The count is taken only while no release has marked the object: a release
    // that drops the last reference and this increment cannot both succeed.
    std::atomic<uint64_t>& word = HeapAccess::Word(object);
    uint64_t current = word.load(std::memory_order_relaxed);
    do
    {
        if ((current & (kObjectFlagReleased | kObjectFlagDestroying)) != 0)
            return nullptr;
    } while (!word.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_relaxed));
    return Ref<Object>::Adopt(object);
}

void FreeHandle(uint32_t handle)
{
    RuntimeState* state = GetState();
    if (state == nullptr || handle == 0)
        return;
    Object* strongObject = nullptr;
    {
        std::lock_guard<std::mutex> lock(state->handleMutex);
        if (handle > state->handles.size())
            return;
        HandleEntry& entry = state->handles[handle - 1];
        if (entry.kind == 0)
            return;
        if (entry.kind == 2)
            strongObject = entry.object;
        else if (entry.object != nullptr)
        {
            auto range = state->weakHandlesByObject.equal_range(entry.object);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second == handle)
                {
                    state->weakHandlesByObject.erase(it);
                    break;
                }
        }
        entry = HandleEntry();
        entry.nextFree = state->firstFreeHandle;
        state->firstFreeHandle = handle;
    }
    if (strongObject != nullptr)
        Release(strongObject);
}

// Collection by trial deletion: every object's count less the references held by
// other objects is the number of references from outside the heap (C++ Refs,
// strong handles, statics). Objects with outside references and everything they
// reach survive; the rest is garbage, cycles and floating objects alike.

namespace
{
class CountingVisitor final : public ReferenceVisitor
{
public:
    void Visit(Object** slot) override
    {
        if (*slot != nullptr)
            --PrefixOf(*slot)->collectorCount;
    }
};

class MarkingVisitor final : public ReferenceVisitor
{
public:
    explicit MarkingVisitor(std::vector<Object*>& stack) : m_Stack(stack) {}
    void Visit(Object** slot) override
    {
        Object* child = *slot;
        if (child != nullptr && PrefixOf(child)->collectorMark == 0)
        {
            PrefixOf(child)->collectorMark = 1;
            m_Stack.push_back(child);
        }
    }

private:
    std::vector<Object*>& m_Stack;
};

// The heap lock for a walk that lists objects: each list is first given room for every
// live object, with the lock let go of, since a list grown under the lock would call the
// host's allocator, which may log, and a log may make script objects, which would wait for
// this lock on this thread. No walk lists an object twice, so the room lasts the walk.
std::unique_lock<HeapLock> LockWithRoomForLiveObjects(RuntimeState& state, std::initializer_list<std::vector<Object*>*> lists)
{
    std::unique_lock<HeapLock> lock(state.heapMutex);
    for (;;)
    {
        const size_t live = state.liveObjects;
        bool roomy = true;
        for (const std::vector<Object*>* list : lists)
            roomy = roomy && list->capacity() >= live;
        if (roomy)
            return lock;
        lock.unlock();
        for (std::vector<Object*>* list : lists)
            list->reserve(live + live / 8 + 16);
        lock.lock();
    }
}
}

void CollectGarbage()
{
    RuntimeState* state = GetState();
    if (state == nullptr)
        return;
    std::vector<Object*> garbage;
    std::vector<Object*> stack;
    {
        std::unique_lock<HeapLock> lock = LockWithRoomForLiveObjects(*state, {&garbage, &stack});
        ObjectPrefix* head = &state->heapList;
        for (ObjectPrefix* p = head->next; p != head; p = p->next)
        {
            p->collectorCount = static_cast<int32_t>(CountOf(ObjectOf(p)));
            p->collectorMark = 0;
        }
        CountingVisitor counting;
        for (ObjectPrefix* p = head->next; p != head; p = p->next)
            VisitReferences(ObjectOf(p), counting);

        MarkingVisitor marking(stack);
        for (ObjectPrefix* p = head->next; p != head; p = p->next)
            if (p->collectorCount > 0 && p->collectorMark == 0)
            {
                p->collectorMark = 1;
                stack.push_back(ObjectOf(p));
                while (!stack.empty())
                {
                    Object* next = stack.back();
                    stack.pop_back();
                    VisitReferences(next, marking);
                }
            }
        for (ObjectPrefix* p = head->next; p != head; p = p->next)
        {
            Object* object = ObjectOf(p);
            if (p->collectorMark == 0 && !IsReleased(object))
            {
                Retain(object);  // the collector's hold while the group is taken apart
                garbage.push_back(object);
            }
        }
    }
    // Finalisers run first, while every object of the group is still whole.
    for (Object* object : garbage)
        CallFinalizers(object, HeapAccess::Word(object));
    ClearingVisitor clearing;
    for (Object* object : garbage)
        VisitReferences(object, clearing);
    for (Object* object : garbage)
        Release(object);
}

size_t GetLiveObjectCount()
{
    RuntimeState* state = GetState();
    if (state == nullptr)
        return 0;
    std::lock_guard<HeapLock> lock(state->heapMutex);
    return state->liveObjects;
}

// Liveness walk.

struct LivenessState
{
    Class* filter = nullptr;
    int capacity = 0;
    LivenessReport report = nullptr;
    void* userData = nullptr;
    void (*startWorld)() = nullptr;
    std::unordered_set<const Object*> visited;
    std::vector<Object*> found;
};

LivenessState* BeginLiveness(Class* filter, int capacity, LivenessReport report, void* userData, void (*stopWorld)(), void (*startWorld)())
{
    LivenessState* state = new LivenessState();
    state->filter = filter;
    state->capacity = capacity > 0 ? capacity : 64;
    state->report = report;
    state->userData = userData;
    state->startWorld = startWorld;
    if (stopWorld != nullptr)
        stopWorld();
    return state;
}

namespace
{
class LivenessVisitor final : public ReferenceVisitor
{
public:
    explicit LivenessVisitor(std::vector<Object*>& stack) : m_Stack(stack) {}
    void Visit(Object** slot) override
    {
        if (*slot != nullptr)
            m_Stack.push_back(*slot);
    }

private:
    std::vector<Object*>& m_Stack;
};

void Flush(LivenessState& state)
{
    if (!state.found.empty() && state.report != nullptr)
        state.report(state.found.data(), static_cast<int>(state.found.size()), state.userData);
    state.found.clear();
}

void WalkFrom(Object* root, LivenessState& state)
{
    std::vector<Object*> stack;
    LivenessVisitor visitor(stack);
    if (root != nullptr)
        stack.push_back(root);
    while (!stack.empty())
    {
        Object* object = stack.back();
        stack.pop_back();
        if (!state.visited.insert(object).second)
            continue;
        if (state.filter == nullptr || IsSubclassOf(GetObjectClass(object), state.filter))
        {
            state.found.push_back(object);
            if (static_cast<int>(state.found.size()) >= state.capacity)
                Flush(state);
        }
        VisitReferences(object, visitor);
    }
}
}

void LivenessFromRoot(Object* root, LivenessState* state)
{
    WalkFrom(root, *state);
    Flush(*state);
}

void LivenessFromStatics(LivenessState* state)
{
    for (const std::unique_ptr<Image>& image : State().images)
        for (const std::unique_ptr<Field>& field : image->fields)
        {
            if ((field->flags & kFieldStatic) == 0 || field->staticAddress == nullptr || field->type.klass == nullptr)
                continue;
            Class* fieldClass = field->type.klass;
            if (!fieldClass->IsValueType())
                WalkFrom(*static_cast<Object**>(field->staticAddress), *state);
            else
                for (uint32_t offset : fieldClass->ReferenceOffsets())
                    WalkFrom(*reinterpret_cast<Object**>(static_cast<char*>(field->staticAddress) + offset), *state);
        }
    Flush(*state);
}

void EndLiveness(LivenessState* state)
{
    if (state == nullptr)
        return;
    if (state->startWorld != nullptr)
        state->startWorld();
    delete state;
}

// Shutdown helper: frees every object that is still alive. Destructors run with
// their registered slots cleared; releases between dying objects are ignored.
void FreeAllObjects()
{
    RuntimeState& state = State();
    std::vector<Object*> remaining;
    {
        std::unique_lock<HeapLock> lock = LockWithRoomForLiveObjects(state, {&remaining});
        for (ObjectPrefix* p = state.heapList.next; p != &state.heapList; p = p->next)
            remaining.push_back(ObjectOf(p));
    }
    for (Object* object : remaining)
        HeapAccess::Word(object).fetch_or(kObjectFlagDestroying, std::memory_order_relaxed);
    class DroppingVisitor final : public ReferenceVisitor
    {
    public:
        void Visit(Object** slot) override { *slot = nullptr; }
    } dropping;
    for (Object* object : remaining)
        VisitReferences(object, dropping);
    for (Object* object : remaining)
        object->~Object();
    for (Object* object : remaining)
        if (PrefixOf(object)->sizeClass == SmallBlockPool::kNotPooled)
            FreeHeapBlock(PrefixOf(object));
    state.heapList.next = state.heapList.previous = &state.heapList;
    state.liveObjects = 0;
}
}
