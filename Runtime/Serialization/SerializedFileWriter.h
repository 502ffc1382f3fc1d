#pragma once
// Builds serialized files in memory, in any format version the reader takes (2 to
// 17) and either byte order, for tests and tools. The layout is the one described
// at the top of SerializedFile.h.

#include <cstdint>
#include <string>
#include <vector>

class TypeTree;

struct SerializedFileWriterType
{
    int32_t classID = -1;
    uint8_t stripped = 0;
    int16_t scriptTypeIndex = -1;
    uint32_t scriptID[4] = {0, 0, 0, 0};
    uint32_t typeHash[4] = {0, 0, 0, 0};
    const TypeTree* tree = nullptr; // written when type trees are enabled
};

struct SerializedFileWriterObject
{
    int64_t pathID = 0;
    // From version 16 an index into the types; before, the type ID (class ID field)
    // of a type record.
    uint32_t type = 0;
    int16_t classID = -1;         // versions up to 15
    int16_t scriptTypeIndex = -1; // versions 11 to 16
    uint8_t stripped = 0;         // versions 15 and 16
    std::vector<uint8_t> data;
};

struct SerializedFileWriterExternal
{
    std::string tempPath;
    uint32_t guid[4] = {0, 0, 0, 0};
    int32_t type = 0;
    std::string pathName;
};

struct SerializedFileWriterScript
{
    int32_t localFileIndex = 0;
    int64_t pathID = 0;
};

struct SerializedFileWriter
{
    uint32_t version = 17;
    bool bigEndian = false;
    bool typeTreesEnabled = true; // before version 13 files always carry them
    std::string engineVersion;
    int32_t targetPlatform = 9;
    std::vector<SerializedFileWriterType> types;
    std::vector<SerializedFileWriterObject> objects;
    std::vector<SerializedFileWriterScript> scriptTypes;
    std::vector<SerializedFileWriterExternal> externals;
    std::string userInformation;
    uint32_t objectAlignment = 8;

    // Appends an object of classID (version 16 and later, where an object names its type
    // by index): the object shares the type record of its class, which is added, with
    // only the class ID set, for the first object of a class.
    void AddObject(int64_t pathID, int32_t classID, std::vector<uint8_t> data);

    // The metadata alone, as the reader expects it (without the endianness byte of
    // old files). dataStarts gives each object's byte start as written.
    std::vector<uint8_t> WriteMetadata(const std::vector<uint32_t>& dataStarts) const;
    // The whole file.
    std::vector<uint8_t> Write() const;
};

// Type trees in their stored forms.
void WriteTypeTreeBlob(const TypeTree& tree, bool bigEndian, std::vector<uint8_t>& output);
void WriteTypeTreeNested(const TypeTree& tree, uint32_t formatVersion, bool bigEndian, std::vector<uint8_t>& output);
