/*
 * Runs a table of modes and starting words through the keyword switch and compares the whole first
 * word, so stray bit changes show up too.
 */
#include "Runtime/Shaders/InstancingKeywords.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Shaders/ShaderKeywords.h"

TEST(InstancingKeywords, AtMostOneOfTheTwoIsSetAndOtherKeywordsStay)
{
    // Bits 0 and 63 stand for unrelated keywords at both ends of the word.
    const uint64_t instanced = uint64_t(1) << 25, procedural = uint64_t(1) << 26, other = 1u | (uint64_t(1) << 63);
    struct Case { int mode; uint64_t before; uint64_t after; };
    const Case cases[] = {
        {0, other | instanced | procedural, other},
        {1, other | procedural, other | instanced},
        {2, other | instanced, other | procedural},
        {2, procedural, procedural},
        {3, instanced | procedural, instanced | procedural},
        {-1, instanced, instanced},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet set;
        set.words[0] = c.before;
        // A later word of the set must come through untouched.
        set.words[3] = 7;
        SetInstancingKeywords(set, c.mode);
        EXPECT_EQ(set.words[0], c.after) << "mode " << c.mode;
        EXPECT_EQ(set.words[3], 7u);
    }
}
