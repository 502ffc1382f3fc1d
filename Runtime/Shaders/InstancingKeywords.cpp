/*
 * Switches a keyword set between no instancing keyword, the instanced one and the procedural one
 * by rewriting two bits of its first word.
 */
#include "Runtime/Shaders/InstancingKeywords.h"

#include <cstdint>

#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Shaders/ShaderKeywords.h"

void SetInstancingKeywords(ShaderKeywordSet& keywords, int mode)
{
    if (mode < kInstancingKeywordsOff || mode > kInstancingKeywordsProcedural)
        return;
    // Both built-in keywords live in the first word of the set.
    constexpr uint64_t kInstanced = uint64_t(1) << kInstancingOnKeyword;
    constexpr uint64_t kProcedural = uint64_t(1) << kProceduralInstancingOnKeyword;
    uint64_t& word = keywords.words[0];
    // Clearing both bits first keeps a mode change from leaving the two set together; the off mode
    // ends here.
    word &= ~(kInstanced | kProcedural);
    if (mode == kInstancingKeywordsInstanced)
        word |= kInstanced;
    else if (mode == kInstancingKeywordsProcedural)
        word |= kProcedural;
}
