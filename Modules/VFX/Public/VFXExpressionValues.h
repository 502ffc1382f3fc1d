#pragma once
// What a script spawner block lends its script for the length of one callback: the
// task's named values, each a property name id with the word offset of its value in the
// effect's value container. The record's two words are null outside a callback.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class VFXValueContainer;

struct VFXExpressionValueName
{
    uint32_t nameId;
    uint32_t valueIndex;
};

struct VFXExpressionValuesRecord
{
    const dynamic_array<VFXExpressionValueName>* names = nullptr;
    const VFXValueContainer* values = nullptr;
};

enum VFXExpressionValueRead : int32_t
{
    kVFXExpressionValueRead = 0,
    kVFXExpressionValuesNotLent = 1,  // read outside a callback
    kVFXExpressionValueMissing = 2,   // no value of that name
    kVFXExpressionValueOutOfRange = 3, // the value's words lie outside the container
};

// Copies `wordCount` words of the first value named `nameId` into `destination`; the
// words are read only when they lie inside the container.
VFXExpressionValueRead ReadVFXExpressionValue(const VFXExpressionValuesRecord& record, int32_t nameId, uint32_t wordCount, uint32_t* destination);
