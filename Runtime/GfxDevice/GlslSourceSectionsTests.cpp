/*
 * Pins down the exact text that block extraction returns and leaves behind, and the outcome of the
 * name parser for accepted, ignored and refused names. The first test chains its calls, feeding
 * the remainder of one stage into the next. The second runs a table through one loop, comparing
 * every output even when the name is refused.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GlslSourceSections.h"

TEST(GlslSourceSections, StageBlocksAreTakenOutOfTheSharedCode)
{
    const core::string source =
        "shared1\n"
        "#ifdef VERTEXCOLOR\nnot a stage\n#endif\n"
        "#ifdef VERTEX\nvertex body\n#if FOO\nnested\n#endif\n#endif\n"
        "between\n"
        "#ifdef FRAGMENT\nfragment one\n#endif\n"
        "middle\n"
        "#ifdef FRAGMENT\nfragment two\n#endif\n"
        "tail\n";
    core::string rest;
    const core::string vertex = ExtractIfdefBlocks("VERTEX", source, &rest);
    // The body begins with the line end after VERTEX and keeps the nested "#if" with its own
    // "#endif".
    EXPECT_EQ(vertex, "\nvertex body\n#if FOO\nnested\n#endif\n");
    // The line end after the closing "#endif" leaves with the block, so "between" follows without
    // an empty line.
    EXPECT_EQ(rest,
        "shared1\n#ifdef VERTEXCOLOR\nnot a stage\n#endif\nbetween\n#ifdef FRAGMENT\nfragment one\n#endif\nmiddle\n"
        "#ifdef FRAGMENT\nfragment two\n#endif\ntail\n");

    core::string shared;
    // Two blocks of one stage are joined with nothing added: the empty line comes from the second
    // body's own leading line end.
    EXPECT_EQ(ExtractIfdefBlocks("FRAGMENT", rest, &shared), "\nfragment one\n\nfragment two\n");
    EXPECT_EQ(shared, "shared1\n#ifdef VERTEXCOLOR\nnot a stage\n#endif\nbetween\nmiddle\ntail\n");

    // No block: an empty body and the whole text; an unterminated block stays where it is.
    EXPECT_EQ(ExtractIfdefBlocks("GEOMETRY", shared, &rest), "");
    EXPECT_EQ(rest, shared);
    const core::string open = "a\n#ifdef HULL\nno end\n";
    EXPECT_EQ(ExtractIfdefBlocks("HULL", open, &rest), "");
    EXPECT_EQ(rest, open);
    // A tab ends the macro name too, the text may stop right at "#endif", and the remainder may be
    // null.
    EXPECT_EQ(ExtractIfdefBlocks("VERTEX", core::string("#ifdef VERTEX\tx\n#endif"), nullptr), "\tx\n");
}

TEST(GlslSourceSections, StructParameterNames)
{
    struct Case { const char* name; int result; const char* structName; const char* member; int index; const char* error; };
    // "3x" passes because reading stops after a leading positive number, while "00" is refused
    // because zero is accepted only as the exact text "0".
    const Case cases[] = {
        {"a[2].b", 1, "a", "b", 2, ""},
        {"a[0].b", 1, "a", "b", 0, ""},
        {"items[12].color", 1, "items", "color", 12, ""},
        {"a[3x].b", 1, "a", "b", 3, ""},
        {"aArray.b", 1, "aArray", "b", 0, ""},
        {"a.b", 0, "", "", -7, ""},
        {"plain", 0, "", "", -7, ""},
        {"a[x].b", 1, "", "", 0, "array index of struct parameter 'a[x].b' cannot be recognized"},
        {"a[-1].b", 1, "", "", 0, "array index of struct parameter 'a[-1].b' cannot be recognized"},
        {"a[00].b", 1, "", "", 0, "array index of struct parameter 'a[00].b' cannot be recognized"},
        {"a[99999999999].b", 1, "", "", 0, "array index of struct parameter 'a[99999999999].b' cannot be recognized"},
        {"a[1].b[2].c", 1, "", "", -7, "struct parameter 'a[1].b[2].c' has nested arrays"},
    };
    for (const Case& c : cases)
    {
        core::string structName, member, error;
        // A start value the parser never produces, so rows expecting -7 prove that the index was
        // not written.
        int index = -7;
        EXPECT_EQ(ParseStructParameterName(c.name, structName, member, index, error), c.result) << c.name;
        EXPECT_EQ(structName, c.structName) << c.name;
        EXPECT_EQ(member, c.member) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}
