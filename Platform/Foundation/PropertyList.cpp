#include "Platform/Foundation/PropertyList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <plist/plist.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Larger files are refused: the parser takes a 32-bit length.
constexpr size_t kMaxPropertyListBytes = 256u * 1024u * 1024u;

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
    outDictionary.clear();
    if (length == 0)
    {
        outError = "the file is empty";
        return false;
    }
    if (length > kMaxPropertyListBytes)
    {
        outError = "the file is too large";
        return false;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes, static_cast<uint32_t>(length), &root);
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
        if (key != nullptr)
            outDictionary[key] = FoundationObject::FromNode(value);
        std::free(key);
    }
    std::free(iterator);
    plist_free(root);
    return true;
}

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
    std::vector<char> result(bytes, bytes + length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return result;
}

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
            outError = std::strerror(errno);
            close(descriptor);
            return kFileReadFailed;
        }
        if (count == 0)
            break;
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

bool WriteFileAtomically(const std::string& path, const std::vector<char>& bytes, std::string& outError)
{
    if (!CreateParentFolders(path))
    {
        outError = std::strerror(errno);
        return false;
    }
    const std::string temporary = path + ".tmp." + std::to_string(getpid());
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        outError = std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            outError = std::strerror(errno);
            close(descriptor);
            unlink(temporary.c_str());
            return false;
        }
        written += static_cast<size_t>(count);
    }
    const bool synced = fsync(descriptor) == 0;
    const int syncError = errno;
    const bool closed = close(descriptor) == 0;
    if (!synced || !closed)
    {
        outError = std::strerror(synced ? errno : syncError);
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0)
    {
        outError = std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
