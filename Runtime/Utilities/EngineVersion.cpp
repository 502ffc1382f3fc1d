/*
 * Parses version texts into EngineVersion records, orders such records and returns the build's own
 * identity texts. ParseEngineVersion moves one cursor through the text by way of two reader
 * helpers, which advance it past what they accept and leave it on a character they reject. For
 * "2017.1.0f3" the fields become 2017, 1, 0, kEngineReleaseFinal and 3.
 */
#include "Runtime/Utilities/EngineVersion.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

#ifndef NUVRO_BUILD_BRANCH
#define NUVRO_BUILD_BRANCH "main"
#endif
#ifndef NUVRO_ENGINE_VERSION
// The version and the revision must be string literals, since the functions at the end join them
// by placing literals side by side.
#define NUVRO_ENGINE_VERSION "1.0.0f1"
#endif
#ifndef NUVRO_SOURCE_REVISION
#define NUVRO_SOURCE_REVISION "0000000000"
#endif

bool operator<(const EngineVersion& a, const EngineVersion& b)
{
    // The most significant field comes first, in the same order in both arrays. 2017.1.0f3 sorts
    // before 2017.1.0p1, because release type 2 < 3 decides before the release numbers are
    // reached.
    const int32_t left[] = {a.major, a.minor, a.patch, a.releaseType, a.releaseNumber};
    const int32_t right[] = {b.major, b.minor, b.patch, b.releaseType, b.releaseNumber};
    for (int i = 0; i < 5; ++i)
    {
        if (left[i] != right[i])
            return left[i] < right[i];
    }
    return false;
}

namespace
{
void ReportUnexpected(const char* expected, char found)
{
    ErrorString(FormatString("Invalid version provided - %s or end of string expected, got %c", expected, found).c_str());
}

// Reads decimal digits; the end of the text gives 0. False after logging on any other character.
bool ReadNumber(const char*& cursor, int32_t& value)
{
    value = 0;
    if (*cursor == '\0')
        return true;
    if (!IsDigitASCII(*cursor))
    {
        ReportUnexpected("number digit(0 - 9)", *cursor);
        return false;
    }
    uint32_t number = 0;
    while (IsDigitASCII(*cursor))
    {
        // Wraps like the 32-bit field it fills; never undefined.
        number = number * 10u + static_cast<uint32_t>(*cursor - '0');
        ++cursor;
    }
    value = static_cast<int32_t>(number);
    return true;
}

// A missing component is not an error: "2017" gives minor and patch 0. In "2017.1f3" the 'f'
// stands where a separator is due, so parsing stops there.
bool ReadSeparatedNumber(const char*& cursor, int32_t& value)
{
    value = 0;
    if (*cursor == '\0')
        return true;
    if (*cursor != '.')
    {
        ReportUnexpected("separator (.)", *cursor);
        return false;
    }
    ++cursor;
    return ReadNumber(cursor, value);
}
}

const char* ParseEngineVersion(EngineVersion& version, const char* text)
{
    version = EngineVersion();
    const char* cursor = text != nullptr ? text : "";
    if (!ReadNumber(cursor, version.major) || !ReadSeparatedNumber(cursor, version.minor) || !ReadSeparatedNumber(cursor, version.patch))
        return cursor;

    char letter = *cursor;
    char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
    switch (lower)
    {
    // The cursor stays on the terminator, so the release number read below becomes 0.
    case '\0': version.releaseType = kEngineReleaseFinal; break;
    case 'a': version.releaseType = kEngineReleaseAlpha; ++cursor; break;
    case 'b': version.releaseType = kEngineReleaseBeta; ++cursor; break;
    case 'f': version.releaseType = kEngineReleaseFinal; ++cursor; break;
    case 'p': version.releaseType = kEngineReleasePatch; ++cursor; break;
    case 'x':
        // Experimental builds carry no release number.
        version.releaseType = kEngineReleaseExperimental;
        return cursor;
    default:
        ReportUnexpected("release type(a|b|f|p|x)", letter);
        return cursor;
    }
    // The result can be ignored, since a failure is already logged and the cursor shows where
    // reading stopped. Text after the digits is not examined.
    ReadNumber(cursor, version.releaseNumber);
    return cursor;
}

const char* GetBuildBranchName()
{
    return NUVRO_BUILD_BRANCH;
}

const char* GetEngineVersionWithRevision()
{
    return NUVRO_ENGINE_VERSION " (" NUVRO_SOURCE_REVISION ")";
}

const char* GetEngineVersionAndRevision()
{
    return NUVRO_ENGINE_VERSION "_" NUVRO_SOURCE_REVISION;
}
