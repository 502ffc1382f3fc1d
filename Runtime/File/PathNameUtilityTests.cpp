/*
 * Checks the path helpers mostly through tables of inputs and expected texts, each row run through
 * the function in a loop. Results pass through S so that they compare and print as std::string,
 * and the streamed input tells which row failed. The rows concentrate on the edges: empty sides,
 * repeated slashes, dots in folder names and bases that end inside a name.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/File/PathNameUtility.h"

namespace
{
std::string S(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

struct PathCase
{
    const char* input;
    const char* expected;
};

TEST(PathNameUtility, JoinPath)
{
    const struct
    {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"a//", "b", "a//b"}, {"a", "/b", "a/b"}, {"a/", "b", "a/b"},
        {"", "b", "b"},      {"a", "", "a"},    {"", "", ""},         {"/", "/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(JoinPath(c.a, c.b)), c.expected) << c.a << " + " << c.b;
}

// Two rows are easy to misjudge: ".hidden" is all extension, leaving an empty rest, and
// "dir/file." has an empty extension yet still loses its dot.
TEST(PathNameUtility, Extensions)
{
    const struct
    {
        const char* path;
        const char* extension;
        const char* withoutExtension;
    } cases[] = {
        {"dir/file.txt", "txt", "dir/file"},
        {"dir.d/file", "", "dir.d/file"},
        {"archive.tar.gz", "gz", "archive.tar"},
        {".hidden", "hidden", ""},
        {"noext", "", "noext"},
        {"dir/file.", "", "dir/file"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(S(GetPathNameExtension(c.path)), c.extension) << c.path;
        EXPECT_EQ(S(DeletePathNameExtension(c.path)), c.withoutExtension) << c.path;
    }
    EXPECT_EQ(S(AppendPathNameExtension("file", "txt")), "file.txt");
    EXPECT_EQ(S(AppendPathNameExtension("file", "")), "file");
}

TEST(PathNameUtility, Components)
{
    // "a//b" checks that the whole run of slashes before the last name goes, not just one of them.
    const PathCase parents[] = {{"/file", "/"}, {"dir/sub/", "dir"}, {"dir/sub", "dir"}, {"file", ""}, {"a//b", "a"}, {"/a/b//", "/a"}, {"", ""}};
    for (const PathCase& c : parents)
        EXPECT_EQ(S(DeleteLastPathNameComponent(c.input)), c.expected) << c.input;
    const PathCase last[] = {{"a/b/c", "c"}, {"c", "c"}, {"a/", ""}};
    for (const PathCase& c : last)
        EXPECT_EQ(S(GetLastPathNameComponent(c.input)), c.expected) << c.input;
    const PathCase afterFirst[] = {{"a/b/c", "b/c"}, {"abc", ""}, {"/x", "x"}};
    for (const PathCase& c : afterFirst)
        EXPECT_EQ(S(GetPathAfterFirstSeparator(c.input)), c.expected) << c.input;
    const PathCase stripped[] = {{"/a", "a"}, {"//a", "//a"}, {"/", "/"}, {"a", "a"}};
    for (const PathCase& c : stripped)
        EXPECT_EQ(S(StripLeadingSlash(c.input)), c.expected) << c.input;
}

TEST(PathNameUtility, SkipPathPrefix)
{
    const char* path = "/data/Raw//file.bin";
    EXPECT_STREQ(SkipPathPrefix(path, "/data/Raw", 9, true), "file.bin");
    EXPECT_STREQ(SkipPathPrefix(path, "/other", 6, true), path);
    // The length of 5 cuts the prefix to "/data", so the "XYZ" behind it is not compared.
    EXPECT_STREQ(SkipPathPrefix(path, "/dataXYZ", 5, true), "Raw//file.bin");
    // In the inexact mode "Raw" is found in the middle of the path, and both slashes after it are
    // skipped.
    EXPECT_STREQ(SkipPathPrefix(path, "Raw", 3, false), "file.bin");
    EXPECT_STREQ(SkipPathPrefix(path, "missing", 7, false), path);
}

TEST(PathNameUtility, RebasePathOnlyRebasesUnderTheOldBase)
{
    // After conversion the base "C:/old" is 6 characters long, the rest is "/dir/file", and
    // JoinPath adds no slash of its own.
    EXPECT_EQ(S(RebasePath("C:\\old\\dir\\file", "C:/old", "/new")), "/new/dir/file");
    // Here the base takes the slash with it, so the rest is "file" and JoinPath has to put one
    // back.
    EXPECT_EQ(S(RebasePath("/old/file", "/old/", "/new")), "/new/file");
    // A path outside the old base is not cut blindly.
    EXPECT_EQ(S(RebasePath("/elsewhere/file", "/old", "/new")), "/elsewhere/file");
    // The path is shorter than the base, so the comparison fails before any character past its end
    // is looked at.
    EXPECT_EQ(S(RebasePath("/o", "/old", "/new")), "/o");
    // The old base ends at a path boundary, never inside an element.
    const struct
    {
        const char* path;
        const char* oldBase;
        const char* expected;
    } boundaries[] = {
        {"/data/abc", "/data/a", "/data/abc"},
        {"/data/a/bc", "/data/a", "/new/bc"},
        {"/data/a", "/data/a", "/new"},
        {"/data/abc", "/data/", "/new/abc"},
        {"/data/a\\bc", "/data/a", "/new/bc"},
    };
    // For "/data/abc" under "/data/a" the character at index 7 is 'b', not a slash, so the path
    // stays. When path and base are equal the rest is empty and JoinPath returns "/new" alone.
    for (const auto& c : boundaries)
        EXPECT_EQ(S(RebasePath(c.path, c.oldBase, "/new")), c.expected) << c.path << " under " << c.oldBase;
}

TEST(PathNameUtility, Backslashes)
{
    core::string path("a\\b\\c");
    ConvertBackslashesToSlashes(path);
    EXPECT_EQ(S(path), "a/b/c");
    // An array rather than a pointer to a literal, because the conversion writes into the text.
    char text[] = "x\\y";
    ConvertBackslashesToSlashes(text);
    EXPECT_STREQ(text, "x/y");
    EXPECT_TRUE(IsPathSeparator('/'));
    EXPECT_FALSE(IsPathSeparator('\\'));
}
}
