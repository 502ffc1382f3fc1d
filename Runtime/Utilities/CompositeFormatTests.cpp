/*
 * Checks composite formatting by comparing finished text, from placeholder parsing and argument
 * lookup to padding and number specs. The formatting tests, directly or through a helper, pair a
 * static entry table that fixes the argument kinds with a local slot array that holds the values.
 * Entries and slots are matched by position, so both arrays must agree with the count in the
 * table. The last test appends integers to a builder instead.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Runtime/Utilities/CompositeFormat.h"
#include "Runtime/Utilities/CoreStringTestSupport.h"
#include "Runtime/Utilities/StringBuilder.h"

namespace
{
// Formats one unnamed integer. The tables can be static because they describe only the argument's
// kind; the value travels in the slot array, which is built anew on each call.
std::string FormatInt(const char* format, int32_t value)
{
    static const FormatArgumentEntry kEntries[] = {kFormatInt32};
    static const FormatArgumentTable kTable = {1, 0, kEntries};
    const uintptr_t slots[] = {FormatSlot(value)};
    return Text(FormatComposite(format, FormatArgumentList{&kTable, slots}));
}

TEST(FormatComposite, NamesWorkerThreads)
{
    static const FormatArgumentEntry kEntries[] = {kFormatCString, kFormatCString, kFormatInt32};
    static const FormatArgumentTable kTable = {3, 0, kEntries};
    const uintptr_t slots[] = {FormatSlot("Job"), FormatSlot("Worker"), FormatSlot(3)};
    core::string name = FormatComposite("{0}.{1} {2}", FormatArgumentList{&kTable, slots});
    EXPECT_EQ("Job.Worker 3", Text(name));
    EXPECT_EQ(kMemTempAlloc, name.get_memory_label());

    struct Case
    {
        const char* format;
        const char* expected;
    };
    // The bar after the padded cases makes trailing blanks visible in the expected text.
    const Case cases[] = {
        {"{{0}}", "{0}"},
        {"{5}", "{5}"},                 // index out of range: kept
        {"{x}", "{x}"},                 // unknown name: kept
        {"a}b", "a}b"},                 // lone closing brace
        {"a{b", "a{b"},                 // unclosed placeholder: literal brace
        {"{1}{0}", "WorkerJob"},
        {"{0,6}|", "   Job|"},
        {"{0,-6}|", "Job   |"},
        {"{0,2}|", "Job|"},             // narrower than the text: no padding
        {"{0:ignored}", "Job"},
        {"{0:a}}b}!", "Job!"},          // a doubled brace does not close the placeholder
        {"{9:a}}b}", "{9:a}}b}"},       // kept exactly as written
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Text(FormatComposite(c.format, FormatArgumentList{&kTable, slots}))) << c.format;
}

TEST(FormatComposite, NamedArguments)
{
    static const FormatArgumentEntry kEntries[] = {kFormatCString, kFormatInt32};
    // Bits 0 and 1 are set, so both slots are read as addresses of a NamedFormatArgument; who and
    // count must stay alive until formatting is done.
    static const FormatArgumentTable kTable = {2, 0x3, kEntries};
    const NamedFormatArgument who = {"who", FormatSlot("Ada")};
    const NamedFormatArgument count = {"count", FormatSlot(7)};
    const uintptr_t slots[] = {FormatSlot(who), FormatSlot(count)};
    FormatArgumentList list{&kTable, slots};
    EXPECT_EQ("Ada has 007", Text(FormatComposite("{who} has {count:D3}", list)));
    EXPECT_EQ("{wh} {counts}", Text(FormatComposite("{wh} {counts}", list)));  // exact names only
    // A named argument can still be reached by its position.
    EXPECT_EQ("Ada", Text(FormatComposite("{0}", list)));
    EXPECT_EQ("  Ada", Text(FormatComposite("{who,5}", list)));
}

TEST(FormatComposite, IntegerSpecs)
{
    struct Case
    {
        const char* format;
        int32_t value;
        const char* expected;
    };
    // D counts digits without the sign, so -42 with D5 has five digits after the minus. X writes
    // the magnitude behind a minus, and 2748 is ABC in hexadecimal. Rounding can carry into the
    // exponent: 995 is 9.95E+002, which E1 turns into 1.0E+003. INT_MIN is listed because its
    // magnitude does not fit in int32_t.
    const Case cases[] = {
        {"{0,6}", 42, "    42"},
        {"{0,-6}|", 42, "42    |"},
        {"{0:D5}", -42, "-00042"},
        {"{0:d}", 42, "42"},
        {"{0:X}", 2748, "0ABC"},
        {"{0:x6}", 2748, "000abc"},
        {"{0:X}", 0, "00"},
        {"{0:X}", -255, "-FF"},
        {"{0:F2}", 7, "7.00"},
        {"{0:F}", 7, "7"},
        {"{0:E2}", 12345, "1.23E+004"},
        {"{0:E1}", 995, "1.0E+003"},
        {"{0:e}", 12345, "1.234500e+004"},
        {"{0:E0}", 5, "5E+000"},
        {"{0:E2}", 0, "0.00E+000"},
        {"{0:E3}", -12345, "-1.235E+004"},
        {"{0:E1}", 99999, "1.0E+005"},
        {"{0:G3}", 1234, "1.234E+03"},
        {"{0:G3}", 1000, "1000"},       // only values above 10^p switch
        {"{0:g3}", 1234, "1.234e+03"},
        {"{0}", 2000000000, "2000000000"},
        {"{0}", INT_MIN, "-2147483648"},
        {"{0:D}", INT_MIN, "-2147483648"},
        {"{0:Q2}", 1234, "1.23e+03"},   // any other letter behaves like g
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FormatInt(c.format, c.value)) << c.format << " with " << c.value;
}

TEST(FormatComposite, HugeWidthsAndPrecisionsAreCapped)
{
    // Both numbers exceed 32 bits. The cap applies to the whole result: one digit and 10239
    // characters of fill.
    EXPECT_EQ(10240u, FormatInt("{0,99999999999}", 1).size());
    EXPECT_EQ(10240u, FormatInt("{0:D99999999999}", 1).size());
}

TEST(AppendInteger, WritesDecimalText)
{
    StringBuilder builder;
    AppendInt(builder, -12);
    builder.Append(" ", 1);
    // This value is above INT_MAX; read as signed it would print as -294967296.
    AppendUInt(builder, 4000000000u);
    EXPECT_EQ("-12 4000000000", Text(builder.ToString()));
}
}
