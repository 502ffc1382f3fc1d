/*
 * Cuts one stage's blocks out of a combined GLSL text and takes apart uniform names that address a
 * member of a struct array. Both functions work by plain text search, not by preprocessing, so an
 * "#if" or "#endif" inside a GLSL comment counts like a real one. They keep no state between
 * calls, and the remainder of one extraction can serve as the source of the next.
 */
#include "Runtime/GfxDevice/GlslSourceSections.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "Runtime/Utilities/Word.h"

namespace
{
constexpr std::string_view kCloser = "#endif";
// What follows the matched "#endif" and belongs to it: the directive and one character,
// normally the line end.
constexpr size_t kCloserSpan = 7;

// Space, or one of the codes 9 to 13: tab, line feed, vertical tab, form feed, carriage return.
bool IsSeparator(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}
}

core::string ExtractIfdefBlocks(const char* macro, const core::string& source, core::string* remainder)
{
    const std::string_view text(source.c_str(), source.size());
    const core::string opener = core::string("#ifdef ") + macro;
    // The remainder must be a different string from the source, since the view above still reads
    // the source after this clear.
    if (remainder != nullptr)
        remainder->clear();
    core::string result;
    size_t searchFrom = 0;
    size_t keptFrom = 0;        // start of the text not yet given to the remainder
    bool found = false;
    for (;;)
    {
        const size_t start = text.find(std::string_view(opener.c_str(), opener.size()), searchFrom);
        if (start == std::string_view::npos)
            break;
        const size_t bodyStart = start + opener.size();
        // The separator is only tested, not skipped, so it becomes the first character of the
        // body.
        if (bodyStart >= text.size() || !IsSeparator(text[bodyStart]))
        {
            // A longer name such as VERTEXCOLOR.
            searchFrom = bodyStart;
            continue;
        }
        int depth = 1;
        size_t scan = bodyStart;
        size_t closer = std::string_view::npos;
        while (depth > 0)
        {
            const size_t nextEnd = text.find(kCloser, scan);
            if (nextEnd == std::string_view::npos)
                break;
            // "#if" also matches "#ifdef" and "#ifndef", but not "#endif". With one "#if" nested
            // in the block, depth goes 1, 2, 1, 0 and the second "#endif" is the closer.
            const size_t nextIf = text.find("#if", scan);
            if (nextIf != std::string_view::npos && nextIf < nextEnd)
            {
                ++depth;
                scan = nextIf + 3;
                continue;
            }
            if (--depth == 0)
                closer = nextEnd;
            scan = nextEnd + kCloser.size();
        }
        if (closer == std::string_view::npos)
            break; // unterminated: stays in the remainder
        result.append(text.data() + bodyStart, closer - bodyStart);
        if (remainder != nullptr && start > keptFrom)
            remainder->append(text.data() + keptFrom, start - keptFrom);
        // The search resumes right behind "#endif", one character before the kept text, so an
        // opener that follows without a line end is still found. In that case start is below
        // keptFrom, which the test above catches before the subtraction could wrap.
        keptFrom = closer + kCloserSpan;
        searchFrom = closer + kCloser.size();
        found = true;
    }
    if (remainder != nullptr)
    {
        if (!found)
            *remainder = source;
        else if (keptFrom < text.size())
            remainder->append(text.data() + keptFrom, text.size() - keptFrom);
    }
    return result;
}

// The error string is not cleared here, so pass it in empty to tell success from refusal when the
// result is 1. A nested array leaves the index untouched, while an unreadable one leaves it 0.
int ParseStructParameterName(const char* name, core::string& structName, core::string& memberName, int& index, core::string& error)
{
    const std::string_view text(name);
    const size_t close = text.find("].");
    if (close != std::string_view::npos)
    {
        if (text.find("].", close + 1) != std::string_view::npos)
        {
            error = FormatString("struct parameter '%s' has nested arrays", name);
            return 1;
        }
        const size_t open = text.find('[');
        index = 0;
        if (open != std::string_view::npos && open < close)
        {
            // For "items[12].color", open is 5 and close is 8: the digits are "12", the struct
            // "items" and the member "color".
            const core::string digits(text.substr(open + 1, close - open - 1));
            // strtol reports overflow through errno but does not reset it on success, so an older
            // error would otherwise refuse a good number.
            errno = 0;
            char* end = nullptr;
            const long value = std::strtol(digits.c_str(), &end, 10);
            // "0" itself, or text that starts with a positive number; a negative element or
            // one past the int range is no index.
            const bool isNumber = digits == "0" || (end != digits.c_str() && errno == 0 && value > 0 && value <= 0x7FFFFFFF);
            if (isNumber)
            {
                index = int(value);
                structName = core::string(text.substr(0, open));
                memberName = core::string(text.substr(close + 2));
                return 1;
            }
        }
        error = FormatString("array index of struct parameter '%s' cannot be recognized", name);
        return 1;
    }
    const size_t array = text.find("Array.");
    if (array == std::string_view::npos)
        return 0;
    // The struct name keeps its "Array" ending and only the dot is dropped: "itemsArray.color"
    // gives "itemsArray" and "color".
    structName = core::string(text.substr(0, array + 5));
    memberName = core::string(text.substr(array + 6));
    index = 0;
    return 1;
}
