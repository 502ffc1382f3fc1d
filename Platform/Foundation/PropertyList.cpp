/*
 * Turns property-list bytes into a map of the root dictionary's entries and such a map back into
 * binary bytes, and moves whole files in and out of memory. Parsing goes in stages: the raw bytes
 * are checked, the library builds a tree, the tree is checked, and only then is the map filled.
 * Reading a file and parsing it are separate calls that a caller joins through a byte vector, as
 * are serializing and writing. Nothing is kept between calls; a parse or write that fails returns
 * false and leaves its reason in outError.
 */
#include "Platform/Foundation/PropertyList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <plist/plist.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Larger files are refused: the parser takes a 32-bit length.
constexpr size_t kMaxPropertyListBytes = 256u * 1024u * 1024u;

// Takes at most 8 bytes, since more would shift the first ones out of the result. The bytes 01 02
// give 1 * 256 + 2 = 258.
uint64_t ReadBigEndian(const unsigned char* bytes, size_t size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The parser aborts the process on a text holding a NUL character (its key and string
// accessors assert on it), so binary lists are checked first: every offset must lie in
// the data and no ASCII or UTF-16 text may hold a NUL. True when the bytes are not a
// binary list at all (the parser then judges them) or pass the check.
bool CheckBinaryPropertyListTexts(const unsigned char* bytes, size_t length, std::string& outError)
{
    static const char kHeader[] = "bplist00";
    if (length < 8 || std::memcmp(bytes, kHeader, 8) != 0)
        return true;
    // Set ahead of the structural checks so that each early return below already carries its
    // reason; cleared again once the whole list has passed.
    outError = "it is not a property list (damaged or cut short)";
    if (length < 8 + 32)
        return false;
    // The trailer is the last 32 bytes: byte 6 is the width of an offset table entry, bytes 8 to
    // 15 the object count and bytes 24 to 31 where the table starts.
    const unsigned char* trailer = bytes + length - 32;
    const size_t offsetSize = trailer[6];
    const uint64_t objectCount = ReadBigEndian(trailer + 8, 8);
    const uint64_t tableOffset = ReadBigEndian(trailer + 24, 8);
    const uint64_t dataEnd = length - 32;
    // The order matters: the width is known to be nonzero before the division, and the table to
    // start inside the data before the subtraction. Dividing avoids a product that could wrap: a
    // table at 100 with data ending at 120 and 2-byte entries has room for 10 objects.
    if (offsetSize < 1 || offsetSize > 8 || tableOffset < 8 || tableOffset > dataEnd || objectCount > (dataEnd - tableOffset) / offsetSize)
        return false;
    for (uint64_t i = 0; i < objectCount; ++i)
    {
        const uint64_t offset = ReadBigEndian(bytes + tableOffset + i * offsetSize, offsetSize);
        // Objects lie between the 8-byte header and the offset table.
        if (offset < 8 || offset >= tableOffset)
            return false;
        const unsigned char marker = bytes[offset];
        const unsigned kind = marker >> 4;
        // The high half of a marker is the object's kind: 5 is ASCII text and 6 is UTF-16. Other
        // kinds hold no characters and are left to the parser.
        if (kind != 0x5 && kind != 0x6)
            continue;
        uint64_t count = marker & 0x0F;
        uint64_t start = offset + 1;
        // A low half of 15 means the length follows as an integer object, whose own low half is
        // the power of two of its byte count. In 5F 10 14 the 10 announces one byte, 14 gives 20
        // characters, and the text starts three bytes after its marker's offset.
        if (count == 0x0F)
        {
            if (start >= tableOffset || (bytes[start] >> 4) != 0x1)
                return false;
            const size_t countSize = size_t(1) << (bytes[start] & 0x0F);
            // Widths above 8 would not fit the 64-bit count.
            if (countSize > 8 || start + 1 + countSize > tableOffset)
                return false;
            count = ReadBigEndian(bytes + start + 1, countSize);
            start += 1 + countSize;
        }
        const uint64_t unit = kind == 0x6 ? 2 : 1;
        // Start is at most tableOffset here, so the subtraction cannot wrap. The count is in
        // characters, not bytes: 10 bytes of room hold 10 ASCII characters but 5 UTF-16 units.
        if (count > (tableOffset - start) / unit)
            return false;
        for (uint64_t k = 0; k < count; ++k)
        {
            const unsigned char* character = bytes + start + k * unit;
            // One zero byte is normal in UTF-16, where "A" is 00 41; only a unit with both bytes
            // zero is a NUL.
            if (character[0] == 0 && (unit == 1 || character[1] == 0))
            {
                outError = "it holds a text with a NUL character";
                return false;
            }
        }
    }
    outError.clear();
    return true;
}

// The same for the XML form: a NUL byte, or a character reference to NUL ("&#0;",
// "&#x00;"), would become a text the parser and the writer cannot handle.
bool CheckXmlPropertyListTexts(const char* bytes, size_t length, std::string& outError)
{
    // Binary lists hold zero bytes as a matter of course, so the scan below would refuse good
    // ones. They have their own check.
    if (length >= 8 && std::memcmp(bytes, "bplist00", 8) == 0)
        return true;
    bool ok = std::memchr(bytes, 0, length) == nullptr;
    for (size_t i = 0; ok && i + 2 < length; ++i)
    {
        if (bytes[i] != '&' || bytes[i + 1] != '#')
            continue;
        size_t k = i + 2;
        const bool hex = k < length && (bytes[k] == 'x' || bytes[k] == 'X');
        if (hex)
            ++k;
        bool digits = false;
        bool nonZero = false;
        for (; k < length && (hex ? std::isxdigit(static_cast<unsigned char>(bytes[k])) : std::isdigit(static_cast<unsigned char>(bytes[k]))); ++k)
        {
            digits = true;
            nonZero |= bytes[k] != '0';
        }
        // "&#10;" passes because its 1 is not zero, and "&#x;" has no digits and is left to the
        // parser. The closing semicolon is not required for a match.
        if (digits && !nonZero)
            ok = false;
    }
    if (!ok)
        outError = "it holds a text with a NUL character";
    return ok;
}

// Bounds the recursion of CheckTree. The root has depth 0, so a node 64 levels below it is
// accepted and one at 65 is refused.
constexpr int kMaxNesting = 64;

// Every key and text of the tree must be UTF-8 (the platform's strings cannot hold
// anything else, and the writer would turn such a text into one it cannot read back),
// and the nesting stays bounded.
bool CheckTree(plist_t node, int depth, std::string& outError)
{
    if (depth > kMaxNesting)
    {
        outError = "it is nested too deeply";
        return false;
    }
    const plist_type type = plist_get_node_type(node);
    if (type == PLIST_STRING)
    {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (length != 0 && std::memchr(text, 0, static_cast<size_t>(length)) != nullptr)
        {
            outError = "it holds a text with a NUL character";
            return false;
        }
        if (!FoundationObject::IsValidUTF8(text, static_cast<size_t>(length)))
        {
            outError = "it holds a text that is not UTF-8";
            return false;
        }
    }
    else if (type == PLIST_ARRAY)
    {
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i)
            if (!CheckTree(plist_array_get_item(node, i), depth + 1, outError))
                return false;
    }
    else if (type == PLIST_DICT)
    {
        // The library allocates the iterator and each key, and both must be freed here; the values
        // stay owned by the dictionary. A null value marks the end.
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        bool ok = true;
        for (;;)
        {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (value == nullptr)
            {
                std::free(key);
                break;
            }
            if (key == nullptr || !FoundationObject::IsValidUTF8(key, std::strlen(key)))
            {
                outError = "it holds a key that is not UTF-8";
                ok = false;
            }
            // Freed before the recursion, so that no way out of the loop can leak it. Failures
            // leave through break, not return, to reach the release of the iterator.
            std::free(key);
            if (!ok || !CheckTree(value, depth + 1, outError))
            {
                ok = false;
                break;
            }
        }
        std::free(iterator);
        return ok;
    }
    return true;
}

// Makes each folder on the way but not the last component: "/a/b/store.plist" makes "/a" and
// "/a/b". The search starts at 1 so that a leading slash does not yield an empty name. A folder
// that exists is fine; after any other failure the caller reads the reason from errno.
bool CreateParentFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}
} // namespace

bool ParsePropertyListDictionary(const char* bytes, size_t length, PropertyListDictionary& outDictionary, std::string& outError)
{
    // Filled only after every check has passed, so a failed parse leaves it empty.
    outDictionary.clear();
    if (length == 0)
    {
        outError = "the file is empty";
        return false;
    }
    // Must come before the length is narrowed to 32 bits for the parser.
    if (length > kMaxPropertyListBytes)
    {
        outError = "the file is too large";
        return false;
    }
    if (!CheckBinaryPropertyListTexts(reinterpret_cast<const unsigned char*>(bytes), length, outError) ||
        !CheckXmlPropertyListTexts(bytes, length, outError))
        return false;
    plist_t root = nullptr;
    plist_from_memory(bytes, static_cast<uint32_t>(length), &root);
    // The root staying null is the sign of failure; the parser's return value is not used. From
    // here on every exit has to free the root.
    if (root == nullptr)
    {
        outError = "it is not a property list (damaged or cut short)";
        return false;
    }
    if (plist_get_node_type(root) != PLIST_DICT)
    {
        plist_free(root);
        outError = "its root is not a dictionary";
        return false;
    }
    if (!CheckTree(root, 0, outError))
    {
        plist_free(root);
        return false;
    }
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(root, &iterator);
    for (;;)
    {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root, iterator, &key, &value);
        if (value == nullptr)
        {
            std::free(key);
            break;
        }
        // The tree is freed below, so what FromNode returns must not depend on it afterwards.
        if (key != nullptr)
            outDictionary[key] = FoundationObject::FromNode(value);
        std::free(key);
    }
    std::free(iterator);
    plist_free(root);
    return true;
}

// Entries with a null object are left out. Each copied node passes to the root, which frees it
// along with itself, so it must not be freed here.
std::vector<char> SerializePropertyListDictionary(const PropertyListDictionary& dictionary)
{
    plist_t root = plist_new_dict();
    for (const auto& entry : dictionary)
    {
        if (entry.second != nullptr)
            plist_dict_set_item(root, entry.first.c_str(), static_cast<plist_t>(entry.second->CopyNode()));
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    // Copied out because the library's buffer has to go back through its own release function.
    std::vector<char> result(bytes, bytes + length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return result;
}

// A missing file has its own result and leaves outError untouched, so callers can tell it from a
// failed read. After a failure outBytes may hold the part read so far; it is whole only with
// kFileReadOK.
FileReadResult ReadWholeFile(const std::string& path, std::vector<char>& outBytes, std::string& outError)
{
    outBytes.clear();
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        if (errno == ENOENT)
            return kFileReadMissing;
        outError = std::strerror(errno);
        return kFileReadFailed;
    }
    char buffer[65536];
    for (;;)
    {
        const ssize_t count = read(descriptor, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            // The reason is taken before close, which may change errno.
            outError = std::strerror(errno);
            close(descriptor);
            return kFileReadFailed;
        }
        if (count == 0)
            break;
        // Tested before the insert, so the vector never grows past the limit; a file of exactly
        // that size is accepted.
        if (outBytes.size() + static_cast<size_t>(count) > kMaxPropertyListBytes)
        {
            outError = "the file is too large";
            close(descriptor);
            return kFileReadFailed;
        }
        outBytes.insert(outBytes.end(), buffer, buffer + count);
    }
    close(descriptor);
    return kFileReadOK;
}

// Being in the same folder keeps it on the same file system, which rename needs. Process 812
// writes "store.plist" through "store.plist.tmp.812". Writes of one path within a process share
// the name, so they must not overlap.
std::string AtomicWriteTemporaryPath(const std::string& path)
{
    return path + ".tmp." + std::to_string(getpid());
}

// Until the rename the path keeps its previous file, and a failure after the temporary is created
// removes it again.
bool WriteFileAtomically(const std::string& path, const void* bytes, size_t size, std::string& outError)
{
    if (!CreateParentFolders(path))
    {
        outError = std::strerror(errno);
        return false;
    }
    const std::string temporary = AtomicWriteTemporaryPath(path);
    // The temporary is always a new file: a leftover is removed first (a link there is
    // removed itself, never what it points to), and the open neither follows a link nor
    // takes a file that appeared meanwhile.
    if (unlink(temporary.c_str()) != 0 && errno != ENOENT)
    {
        outError = std::strerror(errno);
        return false;
    }
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        outError = std::strerror(errno);
        return false;
    }
    const char* data = static_cast<const char*>(bytes);
    size_t written = 0;
    // One write may take only part of the bytes: if 60 of 100 are taken, the next call passes the
    // 40 from offset 60. A size of 0 skips the loop and yields an empty file.
    while (written < size)
    {
        const ssize_t count = write(descriptor, data + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        // Zero progress counts as failure too, or the loop could spin forever.
        if (count <= 0)
        {
            outError = std::strerror(errno);
            close(descriptor);
            unlink(temporary.c_str());
            return false;
        }
        written += static_cast<size_t>(count);
    }
    // Flushed before the rename, or a crash could leave the path naming a file whose data never
    // reached the disk. The error is saved because close, which runs in either case, may overwrite
    // errno.
    const bool synced = fsync(descriptor) == 0;
    const int syncError = errno;
    const bool closed = close(descriptor) == 0;
    if (!synced || !closed)
    {
        outError = std::strerror(synced ? errno : syncError);
        unlink(temporary.c_str());
        return false;
    }
    // Replaces the old file in one step: a reader opening the path gets the old file or the new
    // one, never a mix.
    if (rename(temporary.c_str(), path.c_str()) != 0)
    {
        outError = std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
