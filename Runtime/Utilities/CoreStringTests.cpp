/*
 * Exercises core::string through its public interface, often by running a table of cases through
 * one loop. Three kinds of storage are told apart: an inline buffer of 15 characters, a heap
 * block, and external bytes that the string reads in place. Small helpers inspect a string from
 * outside, by its addresses and its terminator. The allocation test also reads counters of the
 * shared memory manager, so it compares with a count taken at its own start.
 */
#include "Runtime/Utilities/CoreString.h"

#include <gtest/gtest.h>

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryManager.h"

#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// Compares the character pointer with the address range of the object itself, so no knowledge of
// the string's fields is needed. Heap and external characters lie outside that range.
bool StoredInline(const core::string& text)
{
    const char* object = reinterpret_cast<const char*>(&text);
    return text.data() >= object && text.data() < object + sizeof(core::string);
}

// Reads the byte just past the last character, so that byte must be readable. For an external view
// it would test the foreign byte after the view.
bool Terminated(const core::string& text)
{
    return text.c_str()[text.size()] == '\0';
}

// A string whose heap block holds exactly its characters.
core::string FullHeapString(size_t length)
{
    // Uses assign because it reserves exactly the requested length, whereas append may double.
    // Lengths up to 15 stay inline with capacity 15, which the append cases starting at 15 and 5
    // rely on.
    core::string text;
    text.assign(std::string(length, 'x').c_str(), length);
    return text;
}

TEST(CoreStringTests, StorageStateFollowsLength)
{
    struct Case
    {
        size_t length;
        bool inlineStorage;
        size_t capacity;
    };
    const Case cases[] = {
        {0, true, 15},
        {1, true, 15},
        {15, true, 15},
        {16, false, 16},
        {17, false, 17},
        {100, false, 100},
    };
    for (const Case& c : cases)
    {
        std::string source(c.length, 'a');
        core::string text(source.c_str());
        EXPECT_EQ(StoredInline(text), c.inlineStorage) << c.length;
        EXPECT_EQ(text.capacity(), c.capacity) << c.length;
        EXPECT_EQ(text.size(), c.length);
        EXPECT_TRUE(Terminated(text));
        EXPECT_EQ(std::string_view(text), source);
    }
}

TEST(CoreStringTests, ShortTextsNeverAllocateLongerOnesTakeOneLabelledBlock)
{
    MemoryManager& manager = GetMemoryManager();
    manager.InitializeMainThread();
    BaseAllocator* allocator = manager.GetAllocatorForLabel(kMemString);
    ASSERT_NE(allocator, nullptr);
    const int32_t before = allocator->GetNumberOfAllocations();
    {
        core::string text("123456789012345");
        text.assign("short");
        // 5 + 10 characters fill the inline buffer to exactly 15, and the resize, the
        // concatenation and the reserve below stay at that limit too.
        text.append("1234567890");
        text.resize(15, '-');
        core::string copy = text + "";
        copy.reserve(15);
        EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
    }

    core::string heap("0123456789abcdef");
    EXPECT_EQ(allocator->GetNumberOfAllocations(), before + 1);
    BaseAllocator* owner = manager.FindAllocatorContaining(heap.c_str());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->GetPtrSize(heap.c_str()), 17u) << "16 characters and the terminator";
    heap.deallocate();
    EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
    EXPECT_TRUE(heap.empty());
    EXPECT_TRUE(StoredInline(heap));
}

TEST(CoreStringTests, AppendGrowsGeometricallyAssignExactly)
{
    struct Case
    {
        size_t startLength;
        size_t appended;
        size_t capacityAfter;
    };
    // Growth takes the larger of twice the old capacity and the new length. From 20, adding 1
    // gives max(40, 21) = 40, while adding 30 gives max(40, 50) = 50.
    const Case cases[] = {
        {20, 1, 40},  // doubling covers it
        {20, 30, 50}, // doubling is not enough: exactly the new length
        {15, 1, 30},  // leaving the inline buffer doubles its 15
        {5, 3, 15},   // stays inline
    };
    for (const Case& c : cases)
    {
        core::string text = FullHeapString(c.startLength);
        text.append(std::string(c.appended, 'y').c_str(), c.appended);
        EXPECT_EQ(text.capacity(), c.capacityAfter) << c.startLength << " + " << c.appended;
        EXPECT_EQ(text.size(), c.startLength + c.appended);
        EXPECT_TRUE(Terminated(text));
    }

    core::string assigned;
    assigned.assign(std::string(100, 'z').c_str(), 100);
    EXPECT_EQ(assigned.capacity(), 100u);
    assigned.assign("short");
    EXPECT_EQ(assigned.capacity(), 100u) << "a shorter text reuses the block";
    EXPECT_EQ(assigned, "short");

    core::string reserved;
    reserved.reserve(40);
    EXPECT_EQ(reserved.capacity(), 40u);
    reserved.reserve(10);
    EXPECT_EQ(reserved.capacity(), 40u) << "reserve never shrinks";
}

// The source characters belong to the string being changed, so each operation must use them before
// it overwrites or frees them.
TEST(CoreStringTests, SourcesInsideTheStringItself)
{
    core::string heap("0123456789abcdefghij");
    heap.assign(heap.c_str() + 5, 100); // the length is cut to the bytes really there
    EXPECT_EQ(heap, "56789abcdefghij");
    EXPECT_TRUE(Terminated(heap));

    core::string tail("0123456789");
    tail.assign(tail.c_str() + 7, 3);
    EXPECT_EQ(tail, "789");

    core::string whole("abcdef");
    whole.assign(whole.c_str(), whole.size());
    EXPECT_EQ(whole, "abcdef");

    // Appending to itself, including the step from inline to heap storage.
    const char* starts[] = {"abc", "0123456789ab", "a text already on the heap"};
    // Each start meets a different step: 3 characters double to 6 inline, 12 double to 24 and
    // leave the inline buffer, and 26 double to 52, outgrowing a heap block that also holds the
    // source.
    for (const char* start : starts)
    {
        core::string text(start);
        text.append(text);
        EXPECT_EQ(text, std::string(start) + start);
        text.append(text.c_str() + 1, 2);
        EXPECT_EQ(text, std::string(start) + start + std::string(start).substr(1, 2));
    }

    core::string inserted("abcdefgh");
    // Inserts "bcde" at position 2, giving "ab" + "bcde" + "cdefgh". The source spans the
    // insertion point, so shifting the tail first would change characters still to be copied.
    inserted.insert(2, inserted.c_str() + 1, 4);
    EXPECT_EQ(inserted, "abbcdecdefgh");
    inserted.replace(0, 3, inserted);
    EXPECT_EQ(inserted, "abbcdecdefghcdecdefgh");
}

TEST(CoreStringTests, ExternalStringsShareAndNeverWriteForeignBytes)
{
    // Not terminated where the view ends, so a stray terminator would show.
    const char bytes[] = "external bytes of a buffer";
    // Ends the view after the 'o' of "of", so bytes[16] is 'f'. At 16 characters, an owned copy
    // needs the heap.
    const size_t viewed = 16;

    core::string view;
    view.assign_external(bytes, viewed);
    EXPECT_TRUE(view.is_external());
    EXPECT_EQ(std::as_const(view).data(), bytes);
    EXPECT_EQ(view.capacity(), viewed);

    core::string copy(view);
    EXPECT_TRUE(copy.is_external());
    EXPECT_EQ(std::as_const(copy).data(), bytes);
    core::string assigned;
    assigned = view;
    EXPECT_EQ(std::as_const(assigned).c_str(), bytes);

    // Asking for writable characters is what detaches the copy: it gets storage of its own with
    // the same text and a terminator.
    char* mutableChars = copy.data_mutable();
    EXPECT_NE(mutableChars, bytes);
    EXPECT_FALSE(copy.is_external());
    EXPECT_EQ(copy, std::string_view(bytes, viewed));
    EXPECT_TRUE(Terminated(copy));

    struct Case
    {
        const char* name;
        void (*change)(core::string&);
        const char* expected;
    };
    // Every change starts from a fresh view and must end in owned storage, even where the text
    // gets shorter or, as with reserve, stays the same. "assign own tail" takes its source from
    // the foreign bytes the string is leaving.
    const Case cases[] = {
        {"append", [](core::string& s) { s.append("!"); }, "external bytes o!"},
        {"push_back", [](core::string& s) { s.push_back('?'); }, "external bytes o?"},
        {"shorten", [](core::string& s) { s.resize(8); }, "external"},
        {"pop_back", [](core::string& s) { s.pop_back(); }, "external bytes "},
        {"erase", [](core::string& s) { s.erase(0, 9); }, "bytes o"},
        {"write a character", [](core::string& s) { s[0] = 'E'; }, "External bytes o"},
        {"insert", [](core::string& s) { s.insert(0, ">"); }, ">external bytes o"},
        {"replace", [](core::string& s) { s.replace(0, 8, "internal"); }, "internal bytes o"},
        {"assign own tail", [](core::string& s) { s.assign(s.c_str() + 9, 5); }, "bytes"},
        {"assign short text", [](core::string& s) { s.assign("abc"); }, "abc"},
        {"clear", [](core::string& s) { s.clear(); }, ""},
        {"reserve", [](core::string& s) { s.reserve(64); }, "external bytes o"},
    };
    for (const Case& c : cases)
    {
        core::string text;
        text.assign_external(bytes, viewed);
        c.change(text);
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_FALSE(text.is_external()) << c.name;
        EXPECT_TRUE(Terminated(text)) << c.name;
        // Compares the whole array. A terminator written in place by the resize to 8, for
        // instance, would cut it to "external".
        EXPECT_STREQ(bytes, "external bytes of a buffer") << c.name;
    }
}

TEST(CoreStringTests, CompareWithMode)
{
    struct Case
    {
        std::string_view text;
        const char* other;
        int mode;
        int expected;
    };
    // Apart from the embedded zero, a nonzero result is the difference of the first unequal bytes,
    // with the end of a text counting as 0: "ab" against "abc" gives 0 - 'c' = -99. Mode 1 folds
    // to lower case, as the -'a' for "" against "a" shows. With signed bytes, "\xff" against "a"
    // would give -98 instead of 158.
    const Case cases[] = {
        {"abc", "ABC", 1, 0},
        {"ABC", "abc", 1, 0},
        {"abc", "ABC", 0, 'a' - 'A'},
        {"abc", "abd", 0, 'c' - 'd'},
        {"ab", "abc", 0, -'c'},
        {"abc", "ab", 0, 'c'},
        {"", "", 0, 0},
        {"", "a", 1, -'a'},
        {"\xff", "a", 0, 0xff - 'a'}, // bytes compare unsigned
        {std::string_view("a\0b", 3), "a", 0, 1}, // an embedded zero meets the end of the text
        {"abc", "abc", 2, 0},
    };
    for (const Case& c : cases)
    {
        core::string text(c.text);
        EXPECT_EQ(text.compare(c.other, c.mode), c.expected) << c.text << " vs " << c.other << " mode " << c.mode;
    }
}

TEST(CoreStringTests, OrderingAndEquality)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    };
    // The first differing byte decides, and a prefix sorts before the longer text. Length alone
    // does not count, so "b" is not less than "ab".
    const Case cases[] = {
        {"b", "ab", false},
        {"ab", "abc", true},
        {"ab", "b", true},
        {"abc", "ab", false},
        {"a", "\xff", true},
        {"same", "same", false},
        {"", "a", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::string(c.a) < core::string(c.b), c.less) << c.a << " < " << c.b;

    core::string withZero(std::string_view("a\0b", 3));
    EXPECT_NE(withZero, core::string("a"));
    EXPECT_EQ(withZero, core::string(std::string_view("a\0b", 3)));

    // The entries are given in order of length. Sorting by length first would keep that order,
    // while bytewise order moves "b" to the end.
    std::map<core::string, int> sorted{{"b", 1}, {"ab", 2}, {"abc", 3}};
    std::vector<std::string> keys;
    for (const auto& entry : sorted)
        keys.emplace_back(std::string_view(entry.first));
    EXPECT_EQ(keys, (std::vector<std::string>{"ab", "abc", "b"}));
}

TEST(CoreStringTests, LabelsOfCopiesAndConcatenations)
{
    core::string plain("text");
    EXPECT_EQ(plain.get_memory_label(), kMemString);

    // A concatenation takes the label of its leftmost core::string, so "prefix" + temp follows
    // temp but plain + temp follows plain. Copies and substrings inherit the source's label unless
    // the constructor is given another.
    core::string temp("a temporary text", kMemTempAlloc);
    EXPECT_EQ((temp + "suffix").get_memory_label(), kMemTempAlloc);
    EXPECT_EQ(("prefix" + temp).get_memory_label(), kMemTempAlloc);
    EXPECT_EQ((plain + temp).get_memory_label(), kMemString);
    EXPECT_EQ((temp + plain).get_memory_label(), kMemTempAlloc);
    EXPECT_EQ(core::string(temp).get_memory_label(), kMemTempAlloc);
    EXPECT_EQ(core::string(temp, kMemLog).get_memory_label(), kMemLog);
    EXPECT_EQ(temp.substr(2).get_memory_label(), kMemTempAlloc);

    core::string destination(kMemLog);
    destination = temp;
    EXPECT_EQ(destination.get_memory_label(), kMemLog) << "assignment keeps the destination's label";
    // The temporary carries the default label kMemString, so a move assignment that took over the
    // label with the text would fail here.
    destination = core::string("a moved text that is long enough");
    EXPECT_EQ(destination.get_memory_label(), kMemLog);
    EXPECT_EQ(destination, "a moved text that is long enough");

    // Concatenation reserves the exact total once.
    core::string left("0123456789");
    // left has an inline capacity of 15, so copying it and then appending would double to 30. A
    // capacity of 20 shows that the total was reserved up front.
    core::string both = left + core::string("abcdefghij");
    EXPECT_EQ(both, "0123456789abcdefghij");
    EXPECT_EQ(both.capacity(), 20u);

    core::string relabelled("a heap text of some length");
    relabelled.set_memory_label(kMemManager);
    EXPECT_EQ(relabelled.get_memory_label(), kMemManager);
    EXPECT_EQ(relabelled, "a heap text of some length");
}

TEST(CoreStringTests, Find)
{
    const core::string text("hello world");
    struct Case
    {
        const char* needle;
        size_t position;
        size_t expected;
    };
    // A match must begin at or after the position, so "world" is missed from 7 because it starts
    // at 6. An empty needle matches at any position up to the size: 11 is found, 12 is not.
    const Case cases[] = {
        {"o", 0, 4},
        {"o", 5, 7},
        {"world", 0, 6},
        {"world", 7, core::string::npos},
        {"xyz", 0, core::string::npos},
        {"", 3, 3},
        {"", 11, 11},
        {"", 12, core::string::npos},
        {"d", 10, 10},
        {"hello world!", 0, core::string::npos},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text.find(c.needle, c.position), c.expected) << c.needle << " at " << c.position;
    EXPECT_EQ(text.find('l'), 2u);
    EXPECT_EQ(text.rfind('o'), 7u);
    EXPECT_EQ(text.rfind("l"), 9u);
    EXPECT_EQ(text.find_first_of("wr"), 6u);
    EXPECT_EQ(text.find_last_not_of("dl"), 8u);
}

TEST(CoreStringTests, EditingLikeStandardStrings)
{
    struct Case
    {
        const char* name;
        void (*edit)(core::string&);
        const char* expected;
    };
    // The text has 21 characters, digits at 0 to 10 and letters from 11. Erasing at 50 changes
    // nothing, where std::string would throw std::out_of_range.
    const Case cases[] = {
        {"erase middle", [](core::string& s) { s.erase(2, 3); }, "01567890abcdefghij"},
        {"erase to end", [](core::string& s) { s.erase(10); }, "0123456789"},
        {"erase past end", [](core::string& s) { s.erase(50, 2); }, "01234567890abcdefghij"},
        {"erase iterator", [](core::string& s) { s.erase(s.begin()); }, "1234567890abcdefghij"},
        {"insert front", [](core::string& s) { s.insert(0, "<<"); }, "<<01234567890abcdefghij"},
        {"insert count", [](core::string& s) { s.insert(1, 3, '-'); }, "0---1234567890abcdefghij"},
        {"replace shorter", [](core::string& s) { s.replace(0, 11, "x"); }, "xabcdefghij"},
        {"replace longer", [](core::string& s) { s.replace(20, 1, "JJJ"); }, "01234567890abcdefghiJJJ"},
        {"resize longer", [](core::string& s) { s.resize(23, '.'); }, "01234567890abcdefghij.."},
        {"resize shorter", [](core::string& s) { s.resize(3); }, "012"},
        {"assign count", [](core::string& s) { s.assign(4, 'q'); }, "qqqq"},
        {"substring assign", [](core::string& s) { s.assign(core::string(s), 11, 3); }, "abc"},
        {"append count", [](core::string& s) { s.append(2, '+'); }, "01234567890abcdefghij++"},
        {"plus equals", [](core::string& s) { s += std::string("!"); }, "01234567890abcdefghij!"},
    };
    for (const Case& c : cases)
    {
        core::string text("01234567890abcdefghij");
        c.edit(text);
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_TRUE(Terminated(text)) << c.name;
    }

    core::string shrunk("0123456789abcdefghij");
    shrunk.resize(4);
    // The 4 remaining characters fit inline again, so shrink_to_fit must give up the heap block
    // and not just trim it.
    shrunk.shrink_to_fit();
    EXPECT_TRUE(StoredInline(shrunk));

    core::string text("abcdef");
    EXPECT_EQ(text.substr(2, 3), "cde");
    EXPECT_EQ(text.substr(4), "ef");
    EXPECT_EQ(text.substr(10), "") << "positions past the end are clamped";
    EXPECT_TRUE(text.starts_with("abc"));
    EXPECT_TRUE(text.ends_with('f'));
}

TEST(CoreStringTests, WorksWithStandardTypes)
{
    const std::string standard("standard");
    core::string text(standard);
    EXPECT_EQ(text, standard);
    EXPECT_EQ(standard, text);
    EXPECT_EQ(text, std::string_view("standard"));
    EXPECT_EQ("standard", text);
    EXPECT_NE(text, "other");
    EXPECT_TRUE(text < "t");
    EXPECT_TRUE("r" < text);
    EXPECT_EQ(std::string(text), standard);

    core::string joined = text + std::string_view("/") + standard + '!';
    EXPECT_EQ(joined, "standard/standard!");

    std::unordered_map<core::string, int> counts;
    counts[core::string("key")] = 2;
    EXPECT_EQ(counts.count(core::string("key")), 1u);
    EXPECT_EQ(std::hash<core::string>()(text), std::hash<std::string_view>()("standard"));

    std::ostringstream printed;
    printed << text;
    EXPECT_EQ(printed.str(), "standard");

    core::string moved(std::move(text));
    EXPECT_EQ(moved, "standard");
    core::string swapped("a text that lives on the heap");
    // Exchanges an inline text with a heap text. Swapping pointers alone would not do, because the
    // 8 inline characters live inside the object itself.
    swap(moved, swapped);
    EXPECT_EQ(moved, "a text that lives on the heap");
    EXPECT_EQ(swapped, "standard");

    std::vector<core::string> many;
    // Lengths 0 to 49 cross the inline limit while the vector grows, so strings of both kinds get
    // relocated.
    for (int i = 0; i < 50; ++i)
        many.emplace_back(std::string(static_cast<size_t>(i), 'v'));
    EXPECT_EQ(many[49].size(), 49u);
    // A null pointer counts as empty text here, which std::string does not allow.
    EXPECT_TRUE(core::string(nullptr).empty());
}
}
