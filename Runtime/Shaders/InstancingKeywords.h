#pragma once
// The two built-in instancing keywords of a keyword set, which a draw's instancing mode
// selects.

struct ShaderKeywordSet;

enum InstancingKeywordMode
{
    kInstancingKeywordsOff = 0,        // neither keyword
    kInstancingKeywordsInstanced = 1,  // "INSTANCING_ON"
    kInstancingKeywordsProcedural = 2, // "PROCEDURAL_INSTANCING_ON"
};
// Sets at most one of the two instancing keywords in the set; other modes change nothing.
void SetInstancingKeywords(ShaderKeywordSet& keywords, int mode);
