#pragma once
// Field helpers shared by the module's stored forms: property name ids stored as their
// text, and curves and gradients, which carry their own transfer members.

#include <type_traits>

#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/PropertyNameTransfer.h"

// AnimationCurve and Gradient.
template<typename Fields, typename T>
void TransferVFXMemberValue(Fields& fields, const char* name, T& value)
{
    if constexpr (std::is_same_v<Fields, TypeTreeFields>)
        value.TransferTypeTree(fields.GetTransfer(), name);
    else if constexpr (std::is_same_v<Fields, StreamWriteFields>)
        value.TransferWrite(fields.GetTransfer());
    else if constexpr (std::is_same_v<Fields, StreamReadFields>)
        value.TransferFastRead(fields.GetTransfer());
    else if constexpr (std::is_same_v<Fields, CheckedReadFields>)
        value.TransferCheckedRead(fields.GetTransfer(), name);
}
