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
