#pragma once
// NamedObject: the base of named assets; adds m_Name.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/SharedConstString.h"

class NamedObject : public EditorExtension
{
public:
    NamedObject(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;

    // The name as a "string" field: int32 byte length, the bytes, zero padding to 4.
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

private:
    SharedConstString m_Name;
};
