/*
 * Finds the first entry with a given name id in a borrowed record and copies its words to the
 * caller, reporting by status why nothing was copied.
 */
#include "Modules/VFX/Public/VFXExpressionValues.h"

#include <cstring>

#include "Modules/VFX/Public/VFXValues.h"

VFXExpressionValueRead ReadVFXExpressionValue(const VFXExpressionValuesRecord& record, int32_t nameId, uint32_t wordCount, uint32_t* destination)
{
    if (record.names == nullptr || record.values == nullptr)
        return kVFXExpressionValuesNotLent;
    for (const VFXExpressionValueName& name : *record.names)
    {
        if (name.nameId != uint32_t(nameId))
            continue;
        // The lookup takes a signed index, so a larger value would turn negative in the cast
        // below.
        if (name.valueIndex > uint32_t(INT32_MAX))
            return kVFXExpressionValueOutOfRange;
        const uint32_t* words = record.values->GetWords(int32_t(name.valueIndex), wordCount);
        if (words == nullptr)
            return kVFXExpressionValueOutOfRange;
        std::memcpy(destination, words, size_t(wordCount) * 4);
        return kVFXExpressionValueRead;
    }
    return kVFXExpressionValueMissing;
}
