#pragma once
// Property-list dictionaries in files: read in XML or binary form, written in binary
// form through a temporary file that is renamed into place.

#include <map>
#include <string>
#include <vector>

#include "Platform/Foundation/FoundationObject.h"

typedef std::map<std::string, FoundationObjectRef> PropertyListDictionary;

// False, with the reason, unless the bytes hold a property list whose root is a
// dictionary.
bool ParsePropertyListDictionary(const char* bytes, size_t length, PropertyListDictionary& outDictionary, std::string& outError);
// The binary form of the dictionary.
std::vector<char> SerializePropertyListDictionary(const PropertyListDictionary& dictionary);

enum FileReadResult
{
    kFileReadOK,
    kFileReadMissing,
    kFileReadFailed,
};
FileReadResult ReadWholeFile(const std::string& path, std::vector<char>& outBytes, std::string& outError);
// The temporary file a write of the path goes through, beside it and named for the process.
std::string AtomicWriteTemporaryPath(const std::string& path);
// Writes a new temporary file beside the path (whatever was at the temporary name, a link
// included, is removed first), flushes it and renames it over the path; missing parent
// folders are created.
bool WriteFileAtomically(const std::string& path, const void* bytes, size_t size, std::string& outError);
inline bool WriteFileAtomically(const std::string& path, const std::vector<char>& bytes, std::string& outError)
{
    return WriteFileAtomically(path, bytes.data(), bytes.size(), outError);
}
