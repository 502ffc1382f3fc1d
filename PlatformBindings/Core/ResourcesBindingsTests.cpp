/*
 * Checks the folder test against a table of prefix and path pairs, covering letter case, trailing
 * slashes, empty prefixes and names that merely start alike.
 */
#include "PlatformBindings/Core/ResourcesBindings.h"

#include <gtest/gtest.h>

namespace
{
TEST(ResourcesBindings, AFolderPrefixTakesTheFolderAndWhatIsBelowItOnly)
{
    struct Case
    {
        const char* prefix;
        const char* path;
        bool inFolder;
    };
    const Case cases[] = {
        {"Foo/", "foo", true},          {"Foo/", "foo/x", true},        {"Foo/", "FOO/Deep/y", true},
        {"Foo/", "foobar", false},      {"Foo/", "foobar/x", false},    {"Foo", "foo/", true},
        {"", "anything/at/all", true},  {"/", "anything", true},        {"foo/bar", "foo", false},
        {"foo/x", "foo/x/", true},      {"f\xc3\xa9", "F\xc3\xa9/a", true},
    };
    // Each failure prints its prefix and path, since the loop reports the same source position for
    // every row.
    for (const Case& c : cases)
        EXPECT_EQ(c.inFolder, Resources_Bindings::PathIsInFolder(core::string(c.path), core::string(c.prefix))) << c.prefix << " | " << c.path;
}
} // namespace
