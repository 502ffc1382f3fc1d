// Feeds arbitrary bytes to both type-tree forms: any input must be refused or give a
// tree whose every node, name and relation can be walked without leaving the arrays.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}

size_t Walk(const TypeTree& tree)
{
    size_t total = 0;
    for (uint32_t i = 0; i < tree.Nodes().size(); ++i)
    {
        const TypeTreeIterator it(&tree, i);
        total += std::strlen(it.GetName()) + std::strlen(it.GetTypeName());
        total += it.FirstChild().IsValid() + it.NextSibling().IsValid() + it.Parent().IsValid();
    }
    return total;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = [] {
        SetConsolePrintHook(&SilenceConsole);
        return true;
    }();
    (void)initialized;
    if (size < 1)
        return 0;
    // The first byte picks the form, the byte order and the nested-form version.
    const int version = (data[0] & 0x80) ? 17 : (data[0] & 0x0F);
    const bool swap = (data[0] & 0x40) != 0;
    const uint8_t* cursor = data + 1;
    TypeTree tree;
    if (ReadTypeTree(tree, cursor, data + size, version, swap))
    {
        Walk(tree);
        TypeTreesEqual(tree.Root(), tree.Root());
    }
    return 0;
}
