// The engine string's reads and type tree: the transfers are the serialization layer's, so
// these members live beside them rather than with the string.

#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/CoreString.h"

namespace core
{
template<typename CharT, typename Storage>
void basic_string<CharT, Storage>::TransferStreamRead(StreamReadTransfer& transfer)
{
    const int32_t length = transfer.Read<int32_t>();
    if (transfer.HasFailed())
    {
        clear();
        return;
    }
    const size_t remaining = transfer.GetRemaining();
    if (length < 0 || static_cast<size_t>(length) > remaining / sizeof(CharT))
    {
        // Reading one byte more than is left marks the reader failed.
        this->resize_uninitialized(remaining + 1);
        transfer.ReadDirect(this->data_mutable(), remaining + 1);
        clear();
        return;
    }
    if (!this->resize_uninitialized(static_cast<size_t>(length)))
        return;
    if (length != 0)
        transfer.ReadDirect(this->data_mutable(), static_cast<size_t>(length) * sizeof(CharT));
}

template<typename CharT, typename Storage>
void basic_string<CharT, Storage>::TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags) const
{
    transfer.TransferString(name, this, metaFlags);
}

template<typename CharT, typename Storage>
void basic_string<CharT, Storage>::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    transfer.TransferString(*this, name);
}

template void basic_string<char>::TransferStreamRead(StreamReadTransfer& transfer);
template void basic_string<char>::TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags) const;
template void basic_string<char>::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name);
}
