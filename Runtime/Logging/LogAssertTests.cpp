#include <gtest/gtest.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogCapture.h"

TEST(LogAssert, LogTypeFollowsModeBitsInOrder)
{
    struct Case { int32_t mode; LogType type; } cases[] = {
        {0x20000 | 0x1, kLogTypeException},
        {0x1, kLogTypeError}, {0x10, kLogTypeError}, {0x40, kLogTypeError},
        {0x100, kLogTypeError}, {0x800, kLogTypeError}, {0x2000, kLogTypeError},
        {0x2, kLogTypeAssert}, {0x200000, kLogTypeAssert},
        {0x80, kLogTypeWarning}, {0x200, kLogTypeWarning}, {0x1000, kLogTypeWarning},
        {0x4, kLogTypeLog}, {0x400, kLogTypeLog}, {0, kLogTypeLog},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogTypeFromMode(c.mode), c.type) << "mode " << std::hex << c.mode;
}

TEST(LogAssert, CaptureCollectsRecords)
{
    LogCapture capture;
    ErrorString("Texture missing");
    WarningString("Careful");
    EXPECT_TRUE(capture.Contains("Texture missing"));
    EXPECT_EQ(capture.CountOfType(kLogTypeWarning), 1);
}
