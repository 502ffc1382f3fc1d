#pragma once
// The engine object standing for one attachment of a scripted render pass. It stores
// nothing of its own: its transfers carry only the Object base, written in the type tree
// as one "Base" field of the unregistered type.
//
// The C++ name differs from the device's attachment record (RenderSurface.h); the class
// registers under "RenderPassAttachment".

#include "Runtime/BaseClasses/BaseObject.h"

class RenderPassAttachmentObject : public Object
{
public:
    RenderPassAttachmentObject(MemLabelId label, int creationMode) : Object(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
};

void RegisterRenderPassAttachmentClass();
