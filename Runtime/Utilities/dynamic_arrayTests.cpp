/*
 * Checks the growable array and LabeledPtr through contents, capacities, labels and allocation
 * counts. Plain int arrays exercise the byte-copy paths, while Counted, LifetimeWitness and
 * strings force the paths that construct, move and destroy each element. Many tests run a table of
 * cases, building a new array for each row so that no case sees the storage left by another.
 * Counted and LifetimeWitness keep static tallies, which their tests reset or expect to be back at
 * zero. Where debug assertions are compiled in, a last test expects bad accesses to end the
 * process.
 */
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Utilities/CoreString.h"

namespace
{
// Copies the elements into a std::vector, so that an expectation compares size and order at once
// and prints both sides when it fails.
std::vector<int> Contents(const dynamic_array<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}

TEST(DynamicArrayTests, GrowthOfPushBackAndReserve)
{
    dynamic_array<int> array;
    EXPECT_EQ(array.get_memory_label(), kMemDynamicArray);
    EXPECT_EQ(array.data(), nullptr);
    std::vector<size_t> capacities;
    for (int i = 0; i < 5; ++i)
    {
        array.push_back(i);
        capacities.push_back(array.capacity());
    }
    // Storage grows on the first, second, third and fifth push: from 0 to 1, then doubling to 2, 4
    // and 8. The fourth push fits.
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8}));
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 2, 3, 4}));

    // Each case starts from capacity 8 with one element. An inexact request takes the larger of
    // the request and 16, so 10 ends at 16 but 20 stays 20; an exact request for 10 gives 10.
    struct Case
    {
        size_t requested;
        bool exact;
        size_t capacityAfter;
    };
    const Case cases[] = {
        {10, false, 16},
        {10, true, 10},
        {20, false, 20},
        {4, false, 8}, // already enough: nothing changes
    };
    for (const Case& c : cases)
    {
        dynamic_array<int> sized;
        sized.set_capacity(8);
        sized.push_back(7);
        sized.reserve(c.requested, c.exact);
        EXPECT_EQ(sized.capacity(), c.capacityAfter) << c.requested << (c.exact ? " exact" : "");
        EXPECT_EQ(Contents(sized), std::vector<int>{7});
    }

    // A value taken from the array itself survives the growth it causes.
    dynamic_array<int> self{1, 2};
    // The list fills its capacity of 2 exactly, so this push reallocates to 4 while its argument
    // still refers to the old block. The next push fits and copies within the storage.
    self.push_back(self[0]);
    self.push_back(self[2]);
    EXPECT_EQ(Contents(self), (std::vector<int>{1, 2, 1, 1}));
}

TEST(DynamicArrayTests, ExternalStorageIsBorrowed)
{
    int external[3] = {1, 2, 3};
    dynamic_array<int> array(kMemTempAlloc);
    array.assign_external(external, external + 3);
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(array.capacity(), 3u);
    EXPECT_EQ(array.data(), external);

    array[1] = 20; // the storage is written in place while it is big enough
    EXPECT_EQ(external[1], 20);

    // A fourth element does not fit the three borrowed ones, so the array doubles to 6 in a block
    // of its own. The 20 written earlier is copied along with the rest.
    array.push_back(4);
    EXPECT_TRUE(array.owns_data());
    EXPECT_EQ(array.capacity(), 6u);
    EXPECT_NE(array.data(), external);
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 20, 3, 4}));
    EXPECT_EQ(external[0], 1);
    EXPECT_EQ(external[2], 3);
    // After the copy the two blocks are separate, so this write must not show in the external one.
    array[0] = 100;
    EXPECT_EQ(external[0], 1);

    // Every operation that needs more room copies out; none frees the borrowed block
    // (the address sanitizer build would report a free of stack memory).
    struct Case
    {
        const char* name;
        void (*change)(dynamic_array<int>&);
        std::vector<int> expected;
    };
    // Even set_capacity(2), which shrinks, has to copy, because borrowed memory cannot be
    // reallocated; it keeps the smaller of size 3 and count 2. clear_dealloc just drops the
    // pointer, leaving the array with null data.
    const Case cases[] = {
        {"reserve", [](dynamic_array<int>& a) { a.reserve(10); }, {5, 6, 7}},
        {"insert", [](dynamic_array<int>& a) { a.insert(a.begin(), 4); }, {4, 5, 6, 7}},
        {"resize", [](dynamic_array<int>& a) { a.resize(4); }, {5, 6, 7, 0}},
        {"set_capacity", [](dynamic_array<int>& a) { a.set_capacity(2); }, {5, 6}},
        {"clear_dealloc", [](dynamic_array<int>& a) { a.clear_dealloc(); }, {}},
    };
    for (const Case& c : cases)
    {
        int borrowed[3] = {5, 6, 7};
        {
            // The array ends with this inner scope, so the checks after it also cover what its
            // destructor does to the borrowed block.
            dynamic_array<int> wrapped;
            wrapped.assign_external(borrowed, borrowed + 3);
            c.change(wrapped);
            EXPECT_EQ(Contents(wrapped), c.expected) << c.name;
            EXPECT_NE(wrapped.data(), borrowed) << c.name;
        }
        EXPECT_EQ(borrowed[0], 5) << c.name;
        EXPECT_EQ(borrowed[2], 7) << c.name;
    }
}

TEST(DynamicArrayTests, OnlyOwnedBlocksAreAllocatedAndFreed)
{
    MemoryManager& manager = GetMemoryManager();
    manager.InitializeMainThread();
    BaseAllocator* allocator = manager.GetAllocatorForLabel(kMemManager);
    ASSERT_NE(allocator, nullptr);
    // The allocator may already hold other blocks, so the counts below are compared with this
    // baseline and not with zero.
    const int32_t before = allocator->GetNumberOfAllocations();
    {
        dynamic_array<int> unused(kMemManager);
        int external[3] = {1, 2, 3};
        dynamic_array<int> wrapped(kMemManager);
        wrapped.assign_external(external, external + 3);
        // Neither constructing an array with just a label nor wrapping external elements
        // allocates.
        EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
        wrapped.push_back(4);
        EXPECT_EQ(allocator->GetNumberOfAllocations(), before + 1);
        // The first growth doubles the borrowed capacity of 3, so the one new block holds 6
        // integers, although only 4 are in use.
        EXPECT_EQ(manager.FindAllocatorContaining(wrapped.data())->GetPtrSize(wrapped.data()), 6 * sizeof(int));
    }
    // One block was taken and one is given back; the unused array had none to free.
    EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
}

TEST(DynamicArrayTests, ReleasedStorageIsTheCallersToFree)
{
    // Only owned storage is handed over, and the array is left empty and owning nothing:
    // its destructor frees nothing more, and the block stays allocated until the caller
    // frees it.
    MemoryManager& manager = GetMemoryManager();
    manager.InitializeMainThread();
    BaseAllocator* allocator = manager.GetAllocatorForLabel(kMemManager);
    ASSERT_NE(allocator, nullptr);
    int external[2] = {8, 9};
    enum class Storage
    {
        kNone,
        kExternal,
        kOwned,
    };
    // The three states differ in what is released: nothing at all, a borrowed pointer that must be
    // withheld, and an owned block holding 1, 2 and 3.
    for (Storage storage : {Storage::kNone, Storage::kExternal, Storage::kOwned})
    {
        const int32_t before = allocator->GetNumberOfAllocations();
        int* released = nullptr;
        {
            dynamic_array<int> array(kMemManager);
            if (storage == Storage::kExternal)
                array.assign_external(external, external + 2);
            else if (storage == Storage::kOwned)
                for (int value : {1, 2, 3})
                    array.push_back(value);
            released = array.release_owned_storage();
            EXPECT_TRUE(array.empty());
            EXPECT_EQ(array.capacity(), 0u);
            EXPECT_EQ(array.data(), nullptr);
            // A capacity of zero also clears the external mark, so the emptied array can grow
            // again into a block of its own.
            array.push_back(4);
            EXPECT_EQ(Contents(array), std::vector<int>{4});
        }
        // The push after the release went to new storage; had the array still been wrapping, the 4
        // would have replaced this 8.
        EXPECT_EQ(external[0], 8);
        if (storage != Storage::kOwned)
        {
            EXPECT_EQ(released, nullptr);
            // The block taken for the 4 went with the array, so the count is back where it began.
            EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
            continue;
        }
        ASSERT_NE(released, nullptr);
        EXPECT_EQ((std::vector<int>(released, released + 3)), (std::vector<int>{1, 2, 3}));
        // Of the two blocks taken in this case, the array's destructor freed the one holding the
        // 4; the released one is still counted.
        EXPECT_EQ(allocator->GetNumberOfAllocations(), before + 1);
        // The block must be freed under the label it was taken with, which is the array's label.
        FreeLabeled(released, kMemManager);
        EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
    }
}

TEST(DynamicArrayTests, ResizeZeroedAndAssign)
{
    dynamic_array<int> array;
    array.resize_uninitialized(5);
    // Puts nonzero values in all five slots. Shrinking to 2 keeps the block, so the zeros seen
    // after growing again must come from resize_zeroed and not from fresh memory.
    for (int& value : array)
        value = 0x5a5a5a5a;
    array[0] = 10;
    array[1] = 11;
    array.resize_uninitialized(2);
    array.resize_zeroed(5);
    EXPECT_EQ(Contents(array), (std::vector<int>{10, 11, 0, 0, 0}));

    const int source[] = {4, 5, 6, 7, 8, 9};
    dynamic_array<int> assigned;
    assigned.push_back(1);
    assigned.push_back(2); // capacity 2
    assigned.assign(source, source + 6);
    EXPECT_EQ(Contents(assigned), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(assigned.capacity(), 6u) << "assign reserves exactly";
    // Source and target overlap: the four elements from index 2 move to index 0 within the same
    // block. This needs memmove, and since 4 fits the capacity of 6, no growth can free the
    // source.
    assigned.assign(assigned.begin() + 2, assigned.end());
    EXPECT_EQ(Contents(assigned), (std::vector<int>{6, 7, 8, 9}));
}

TEST(DynamicArrayTests, SwapCopyAndMoveCarryLabels)
{
    dynamic_array<int> first{1, 2, 3};
    dynamic_array<int> second(kMemTempAlloc);
    second.push_back(9);
    // Labels are exchanged together with the pointers, because each block must later be freed
    // under the label it was taken with.
    first.swap(second);
    EXPECT_EQ(first.get_memory_label(), kMemTempAlloc);
    EXPECT_EQ(second.get_memory_label(), kMemDynamicArray);
    EXPECT_EQ(Contents(first), std::vector<int>{9});
    EXPECT_EQ(Contents(second), (std::vector<int>{1, 2, 3}));

    // Without a label argument the copy takes the source's label, but it allocates its own block,
    // as the differing data pointers show.
    dynamic_array<int> copy(first);
    EXPECT_EQ(copy.get_memory_label(), kMemTempAlloc);
    EXPECT_EQ(copy, first);
    EXPECT_NE(copy.data(), first.data());

    dynamic_array<int> moved(std::move(second));
    EXPECT_EQ(Contents(moved), (std::vector<int>{1, 2, 3}));
    // The move constructor starts empty under the source's label and then swaps, so the source
    // receives an empty state with an equal label.
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(second.get_memory_label(), kMemDynamicArray) << "the emptied source keeps its own label";
    dynamic_array<int> target(kMemManager);
    // The target gives up its own kMemManager label here, since keeping it would free the incoming
    // block under the wrong one.
    target = std::move(moved);
    EXPECT_EQ(target.get_memory_label(), kMemDynamicArray) << "the storage keeps the label it was taken under";

    // Unlike the moves above, this takes a new block under the new label, copies the three
    // elements over and frees the old block under the old label.
    target.set_memory_label(kMemManager);
    EXPECT_EQ(target.get_memory_label(), kMemManager);
    EXPECT_EQ(Contents(target), (std::vector<int>{1, 2, 3}));
}

// The array's options reach its first block and its reallocations: asked to return null,
// a growth to more bytes than the address space holds leaves the array as it was without the
// fatal report, and the options move with the storage and are taken by copies.
TEST(DynamicArrayTests, AllocationOptionsReachEveryAllocationOfTheStorage)
{
    // With 64-bit sizes and 4-byte integers this is 2^62, whose byte size would wrap to 0. The
    // size calculation saturates instead, so the request reaches the memory manager as one it
    // cannot serve.
    constexpr size_t unservable = SIZE_MAX / sizeof(int) + 1; // more bytes than a size holds
    auto fatalReportsOfUnservableReserve = [](dynamic_array<int>& array) {
        LogCapture capture;
        // When no block comes back, the call returns before it changes any field, which is why the
        // elements can still be compared afterwards.
        array.reserve(unservable);
        int fatal = 0;
        for (const CapturedLog& record : capture.Records())
            fatal += (record.mode & kLogModeFatal) != 0 ? 1 : 0;
        return fatal;
    };
    struct Case
    {
        int options;
        size_t elements;
        int fatalReports;
    };
    // With 0 elements the failing call starts from a null pointer, and with 3 from an existing
    // block; both go through the same reallocation. Only the option decides whether a fatal report
    // appears.
    const Case cases[] = {
        {kAllocateOptionNone, 0, 1},
        {kAllocateOptionNone, 3, 1},
        {kAllocateOptionReturnNullIfOutOfMemory, 0, 0},
        {kAllocateOptionReturnNullIfOutOfMemory, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "options " << c.options << ", elements " << c.elements);
        dynamic_array<int> array;
        // Set before the first push, so that the first block is already requested with these
        // options.
        array.set_allocation_options(c.options);
        for (size_t i = 0; i < c.elements; ++i)
            array.push_back(int(i) + 1);
        dynamic_array<int> moved(std::move(array));
        EXPECT_EQ(c.options, moved.get_allocation_options());
        // The move swaps the options too, so the source is left with the default ones of the newly
        // built array.
        EXPECT_EQ(kAllocateOptionNone, array.get_allocation_options());
        EXPECT_EQ(c.fatalReports, fatalReportsOfUnservableReserve(moved));
        EXPECT_EQ(c.elements, moved.size());
        for (size_t i = 0; i < moved.size(); ++i)
            EXPECT_EQ(int(i) + 1, moved[i]);

        // Every other way of coming by the storage or a copy of it keeps the options.
        dynamic_array<int> assigned;
        assigned = std::move(moved);
        dynamic_array<int> swapped;
        swapped.swap(assigned);
        dynamic_array<int> copied(swapped);
        // Only the label is replaced; the options are taken from the source before its elements
        // are copied, so they apply to the copy's first block as well.
        dynamic_array<int> copiedUnderLabel(swapped, kMemManager);
        const std::pair<const char*, dynamic_array<int>*> arrays[] = {
            {"move-assigned then swapped", &swapped},
            {"copied", &copied},
            {"copied under another label", &copiedUnderLabel},
        };
        for (const auto& [way, result] : arrays)
        {
            // Names the route in a failure message, since the three arrays share the same
            // expectations.
            SCOPED_TRACE(way);
            EXPECT_EQ(c.options, result->get_allocation_options());
            EXPECT_EQ(c.fatalReports, fatalReportsOfUnservableReserve(*result));
            EXPECT_EQ(c.elements, result->size());
        }
    }
}

TEST(DynamicArrayTests, InsertAndErase)
{
    struct Case
    {
        const char* name;
        void (*edit)(dynamic_array<int>&);
        std::vector<int> expected;
    };
    // Inserting two 7s at index 1 needs room for 7 elements, so capacity 5 doubles to 10, four
    // elements shift by two and the gap is filled. The arguments 2 and 7 cannot be taken for a
    // range, as that overload is disabled for integral types. Ranges and elements of the array
    // itself are copied out before the gap opens.
    const Case cases[] = {
        {"insert front", [](dynamic_array<int>& a) { a.insert(a.begin(), 9); }, {9, 0, 1, 2, 3, 4}},
        {"insert middle", [](dynamic_array<int>& a) { a.insert(a.begin() + 2, 9); }, {0, 1, 9, 2, 3, 4}},
        {"insert end", [](dynamic_array<int>& a) { a.insert(a.end(), 9); }, {0, 1, 2, 3, 4, 9}},
        {"insert count", [](dynamic_array<int>& a) { a.insert(a.begin() + 1, 2, 7); }, {0, 7, 7, 1, 2, 3, 4}},
        {"insert own range", [](dynamic_array<int>& a) { a.insert(a.begin(), a.begin() + 3, a.end()); }, {3, 4, 0, 1, 2, 3, 4}},
        {"insert an empty range into an array without storage",
         [](dynamic_array<int>& a) {
             // Leaves the array with a null pointer and no capacity; the insert must return before
             // it tries to move elements inside storage that does not exist.
             a = dynamic_array<int>();
             const dynamic_array<int> none;
             a.insert(a.begin(), none.begin(), none.end());
         },
         {}},
        {"insert own element", [](dynamic_array<int>& a) { a.insert(a.begin(), a[4]); }, {4, 0, 1, 2, 3, 4}},
        {"erase one", [](dynamic_array<int>& a) { a.erase(a.begin() + 1); }, {0, 2, 3, 4}},
        {"erase range", [](dynamic_array<int>& a) { a.erase(a.begin() + 1, a.begin() + 4); }, {0, 4}},
        {"erase nothing", [](dynamic_array<int>& a) { a.erase(a.begin(), a.begin()); }, {0, 1, 2, 3, 4}},
        {"erase swap back", [](dynamic_array<int>& a) { a.erase_swap_back(a.begin()); }, {4, 1, 2, 3}},
        {"pop back", [](dynamic_array<int>& a) { a.pop_back(); }, {0, 1, 2, 3}},
        {"set capacity below size", [](dynamic_array<int>& a) { a.set_capacity(2); }, {0, 1}},
        {"clear", [](dynamic_array<int>& a) { a.clear(); }, {}},
    };
    for (const Case& c : cases)
    {
        // The list reserves exactly 5, so each insert of at least one element also has to grow the
        // storage.
        dynamic_array<int> array{0, 1, 2, 3, 4};
        c.edit(array);
        EXPECT_EQ(Contents(array), c.expected) << c.name;
    }
}

// Counts the objects alive at the moment. Its own copy and move constructors make it not trivially
// copyable, which sends the array down the element-by-element paths. A moved-from object still
// counts until its destructor runs.
struct Counted
{
    static int live;
    int value;
    explicit Counted(int v = 0) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value) { ++live; }
    Counted(Counted&& other) noexcept : value(other.value) { ++live; }
    // Assignment replaces a value without creating or ending an object, so the defaulted operators
    // rightly leave the count alone.
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) = default;
    ~Counted() { --live; }
    bool operator==(const Counted& other) const { return value == other.value; }
};
int Counted::live = 0;

TEST(DynamicArrayTests, ElementsWithConstructorsAreBuiltAndDestroyedOnce)
{
    Counted::live = 0;
    {
        dynamic_array<Counted> array;
        // Ten elements make the storage grow five times, to 1, 2, 4, 8 and 16. Each move to a new
        // block must destroy what it moved from, or the count would exceed 10.
        for (int i = 0; i < 10; ++i)
            array.emplace_back(i);
        EXPECT_EQ(Counted::live, 10);
        // The values become 42, 0, 1, 2 up to 9; the erase then removes 2 and 3, so index 3 holds
        // 4. Nine elements are left, the resize adds three zeros and the pop leaves eleven.
        array.insert(array.begin(), Counted(42));
        array.erase(array.begin() + 3, array.begin() + 5);
        array.resize(12);
        array.pop_back();
        EXPECT_EQ(Counted::live, static_cast<int>(array.size()));
        dynamic_array<Counted> copy(array);
        EXPECT_EQ(Counted::live, 2 * static_cast<int>(array.size()));
        EXPECT_EQ(array[0].value, 42);
        EXPECT_EQ(array[3].value, 4);
        // Nine elements are destroyed before the last two move to the smaller block, while the
        // copy keeps its eleven.
        array.set_capacity(2);
        EXPECT_EQ(Counted::live, 2 + static_cast<int>(copy.size()));
    }
    EXPECT_EQ(Counted::live, 0);

    // Strings own heap blocks: moving them around must neither leak nor free twice.
    dynamic_array<core::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back(core::string("a name long enough for the heap"));
    names.erase(names.begin() + 5);
    names.insert(names.begin(), core::string("first of the names, on the heap"));
    dynamic_array<core::string> copied(names);
    // The originals are destroyed before the copies are read, so a copy that shared its characters
    // with them would show here. Twenty pushes, one erase and one insert leave 20 names.
    names.clear_dealloc();
    EXPECT_EQ(copied.size(), 20u);
    EXPECT_EQ(copied[0], "first of the names, on the heap");
    EXPECT_EQ(copied[19], "a name long enough for the heap");
}

// Elements that note a copy made or assigned from an element already destroyed.
struct LifetimeWitness
{
    // Holds the addresses of the objects that exist now. A destructor removes its address, so a
    // slot can be registered again when the array builds a new element in it.
    static std::set<const LifetimeWitness*> live;
    static int readsOfDestroyed;
    int value;
    // Declaring a copy constructor and a destructor means no move constructor is generated, so
    // moves within the array become copies and are witnessed too.
    explicit LifetimeWitness(int v) : value(v) { live.insert(this); }
    LifetimeWitness(const LifetimeWitness& other) : value(other.value)
    {
        Read(other);
        live.insert(this);
    }
    LifetimeWitness& operator=(const LifetimeWitness& other)
    {
        Read(other);
        value = other.value;
        return *this;
    }
    ~LifetimeWitness() { live.erase(this); }
    // Counts a read when the source's address is not registered, meaning that it was destroyed
    // before being copied.
    static void Read(const LifetimeWitness& other) { readsOfDestroyed += live.count(&other) == 0 ? 1 : 0; }
};
std::set<const LifetimeWitness*> LifetimeWitness::live;
int LifetimeWitness::readsOfDestroyed = 0;

// A range of the array's own elements assigned to it is read before any of them is
// destroyed, and the elements left are all that live.
TEST(DynamicArrayTests, AssigningARangeOfItsOwnElementsWithConstructors)
{
    // first and last are indexes into the values 0 to 4, with last excluded: 1 and 5 select 1, 2,
    // 3 and 4. The empty range at index 2 must still clear the array.
    const struct
    {
        const char* range;
        size_t first;
        size_t last;
        std::vector<int> after;
    } cases[] = {
        {"the tail", 1, 5, {1, 2, 3, 4}},
        {"the head", 0, 3, {0, 1, 2}},
        {"the middle", 2, 4, {2, 3}},
        {"the last", 4, 5, {4}},
        {"all", 0, 5, {0, 1, 2, 3, 4}},
        {"none", 2, 2, {}},
    };
    for (const auto& c : cases)
    {
        LifetimeWitness::readsOfDestroyed = 0;
        {
            dynamic_array<LifetimeWitness> array;
            for (int i = 0; i < 5; ++i)
                array.emplace_back(i);
            // These elements are not plain, so assign copies the range to a temporary array,
            // clears this one and moves the copies back. Clearing first would make each copy read
            // a destroyed element.
            array.assign(array.begin() + c.first, array.begin() + c.last);
            std::vector<int> values;
            for (const LifetimeWitness& element : array)
                values.push_back(element.value);
            EXPECT_EQ(values, c.after) << c.range;
            // The temporary array is gone by now, so a larger set would mean elements left
            // undestroyed.
            EXPECT_EQ(LifetimeWitness::live.size(), array.size()) << c.range;
        }
        // Checked after the scope, so that the tally covers the whole life of the array, and the
        // set must be empty once its destructor has run.
        EXPECT_EQ(LifetimeWitness::readsOfDestroyed, 0) << c.range;
        EXPECT_TRUE(LifetimeWitness::live.empty()) << c.range;
    }
}

TEST(DynamicArrayTests, LabeledPtrFreesItsBlock)
{
    LabeledPtr<int> empty;
    EXPECT_FALSE(empty);

    LabeledPtr<int> owner(static_cast<int*>(NUVRO_MALLOC(kMemTempAlloc, sizeof(int))), kMemTempAlloc);
    *owner.get() = 5;
    // The move sets the source to null, so only one of the two owners will free the block.
    LabeledPtr<int> moved(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_EQ(*moved.get(), 5);
    EXPECT_EQ(moved.label(), kMemTempAlloc);
    // Gives up the pointer without freeing it; from here the destructor does nothing, and the
    // block has to be freed by hand under the same label.
    int* released = moved.release();
    EXPECT_FALSE(moved);
    NUVRO_FREE(kMemTempAlloc, released);
}
}

#if NUVRO_DEBUG_ASSERTIONS
// Each access outside the elements stops the process at the debug assertion, before any
// memory past the elements is touched.
TEST(DynamicArrayTests, AccessOutsideTheElementsStopsAtTheDebugAssertion)
{
    struct Case
    {
        const char* name;
        void (*access)();
    };
    // Index 1 after reserving 8 lies inside the storage but past the single element, so the check
    // has to use the size and not the capacity. The reversed range must be caught before the
    // subtraction of its ends wraps to a huge count.
    const Case cases[] = {
        {"index at size", [] { dynamic_array<int> a{1, 2, 3}; (void)a[3]; }},
        {"const index far past size", [] { const dynamic_array<int> a{1, 2, 3}; (void)a[size_t(-1)]; }},
        {"index of reserved but unused element", [] { dynamic_array<int> a; a.reserve(8); a.push_back(1); (void)a[1]; }},
        {"front of empty", [] { dynamic_array<int> a; (void)a.front(); }},
        {"back of empty", [] { dynamic_array<int> a; a.reserve(4); (void)a.back(); }},
        {"insert past end", [] { dynamic_array<int> a{1, 2}; a.insert(a.end() + 1, 7); }},
        {"erase past end", [] { dynamic_array<int> a{1, 2}; a.erase(a.begin() + 1, a.begin() + 3); }},
        {"erase reversed range", [] { dynamic_array<int> a{1, 2, 3}; a.erase(a.begin() + 2, a.begin() + 1); }},
        {"swap-erase at end", [] { dynamic_array<int> a{1, 2}; a.erase_swap_back(a.end()); }},
    };
    // Each access runs in a child process, so the test itself goes on to the next case. The child
    // must exit with the assertion's status and print a message containing the given text.
    for (const Case& c : cases)
        EXPECT_EXIT(c.access(), ::testing::ExitedWithCode(kDebugAssertionExitStatus), "dynamic_array") << c.name;
    // The last element and the end position stay allowed.
    dynamic_array<int> a{1, 2, 3};
    EXPECT_EQ(a[2], 3);
    // end() is a valid insert position, and an empty range there is valid to erase; the latter
    // changes nothing, so the 4 stays last.
    a.insert(a.end(), 4);
    a.erase(a.end(), a.end());
    EXPECT_EQ(a.back(), 4);
}
#endif
