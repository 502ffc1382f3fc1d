#pragma once
// A shader property name id in a stored form: written as its name, read back through the
// name registry ("<noninit>" is the name of no property). A checked read that did not get
// the field leaves the id as it was.

#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"

template<typename Fields>
void TransferPropertyNameID(Fields& fields, const char* name, int32_t& id)
{
    core::string text(FastPropertyName::GetName(id));
    fields.String(name, text);
    if constexpr (Fields::kReading)
    {
        if constexpr (Fields::kChecked)
        {
            if (!fields.DidReadLastField())
                return;
        }
        FastPropertyName::Init(id, text.c_str());
    }
}
