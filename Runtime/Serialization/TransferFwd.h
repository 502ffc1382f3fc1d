#pragma once
// The transfer visitors that walk an object's serialized fields.

class StreamWriteTransfer;
class StreamReadTransfer;
class RemapTransfer;
class TypeTreeTransfer;
class CheckedReadTransfer;

// Option bits shared by every visitor.
enum TransferOptions : int
{
    kSerializedFile = 0x1,       // references convert to (file ID, path ID)
    kSwapEndianess = 0x200,      // big-endian stream
    kCopyIntoClone = 0x4000,
};

// In a class body: the five transfer slots and the one field list that defines them
// (see FieldTransfer.h); the class names its base class `Super`.
#define NUVRO_DECLARE_FIELD_TRANSFERS                              \
    void BuildTypeTree(TypeTreeTransfer& transfer) override;       \
    void WriteToStream(StreamWriteTransfer& transfer) override;    \
    void ReadFromStream(StreamReadTransfer& transfer) override;    \
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override; \
    void RemapReferences(RemapTransfer& transfer) override;        \
    template<typename Fields>                                      \
    void TransferFields(Fields& fields)
