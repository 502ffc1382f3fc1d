// Feeds a stored type tree (blob form) followed by object bytes to the checked read:
// a generic reader asks for every stored field by its stored name and type, and a
// fixed class asks for fields that may or may not be there. Any input must read
// zeros or defaults, never crash, loop without end or allocate without bound.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}

// Opens one stored node, reads it and recurses into its children or array elements. Each path
// closes what it opened, since the next BeginField searches inside whatever field is still open.
void ReadStored(CheckedReadTransfer& transfer, const TypeTreeIterator& node, int depth)
{
    // Bounds the recursion, because the depth of the stored tree comes from the input.
    if (depth > 64)
        return;
    const int result = transfer.BeginField(node.GetName(), node.GetTypeName(), nullptr, false);
    if (result == kFieldAbsent)
        return;
    if (result == kFieldReadDirectly)
    {
        uint64_t value = 0;
        // A direct field of another size, such as 16 bytes, is opened and closed without a read.
        switch (node.GetNode().m_ByteSize)
        {
            case 1: value = transfer.ReadCurrent<uint8_t>(); break;
            case 2: value = transfer.ReadCurrent<uint16_t>(); break;
            case 4: value = transfer.ReadCurrent<uint32_t>(); break;
            case 8: value = transfer.ReadCurrent<uint64_t>(); break;
            default: break;
        }
        (void)value;
    }
    else if (node.GetNode().IsArray())
    {
        // BeginArray opens the field by name itself. If it were left open here, the array's name
        // would be searched among its own children.
        transfer.EndField();
        int32_t count = 0;
        if (transfer.BeginArray(node.GetName(), node.GetTypeName(), count) == 0)
            return;
        const TypeTreeIterator sizeNode = node.FirstChild();
        const TypeTreeIterator element = sizeNode.IsValid() ? sizeNode.NextSibling() : TypeTreeIterator();
        // At most 256 elements are visited per array, so a large stored count does not stretch the
        // run.
        for (int32_t i = 0; i < count && i < 256 && element.IsValid(); ++i)
            ReadStored(transfer, element, depth + 1);
        transfer.EndArray();
        return;
    }
    else
    {
        for (TypeTreeIterator child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
            ReadStored(transfer, child, depth + 1);
    }
    transfer.EndField();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process, while the function is called for each input. The converters must be
    // in the table before the second read asks for types the tree may store differently.
    static bool initialized = [] {
        SetConsolePrintHook(&SilenceConsole);
        RegisterBuiltinTypeConverters();
        return true;
    }();
    (void)initialized;
    if (size < 1)
        return 0;
    // The lowest bit of the first byte picks the byte order for both the tree and the object
    // bytes; the tree starts at the second byte.
    const bool swap = (data[0] & 1) != 0;
    const uint8_t* cursor = data + 1;
    TypeTree tree;
    if (!tree.ReadBlob(cursor, data + size, swap))
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.assign(cursor, data + size);
    MemoryCacheReader provider(bytes);

    {
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, bytes.size(), swap ? kSwapEndianess : 0);
        ReadStored(transfer, tree.Root(), 0);
        transfer.GetCachedReader().End();
    }
    {
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, bytes.size(), swap ? kSwapEndianess : 0);
        // The first BeginField opens the root, so the fields below are searched among its
        // children.
        transfer.BeginField(tree.Root().GetName(), tree.Root().GetTypeName(), nullptr, false);
        int32_t level = 0;
        float speed = 0;
        core::string name;
        transfer.TransferBasic(level, "m_Level", "int");
        transfer.TransferBasic(speed, "m_Speed", "float");
        transfer.TransferString(name, "m_Name");
        int32_t count = 0;
        if (transfer.BeginArray("m_Items", "vector", count))
        {
            for (int32_t i = 0; i < count && i < 256; ++i)
                transfer.TransferBasic(level, "data", "int");
            transfer.EndArray();
        }
        transfer.EndField();
        transfer.GetCachedReader().End();
    }
    return 0;
}
