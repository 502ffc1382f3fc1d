#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): serialized
// files of every format version in both byte orders, serialized-file structure descriptions,
// type-tree blobs and nested trees, checked reads and file-cacher reads. Tools/FuzzSeedWriter
// calls it.

#include <filesystem>

#include "Platform/TestSupport/FuzzSeedFolder.h"

class Object;

void WriteSerializationFuzzSeeds(const std::filesystem::path& root);

// The object as its stream writer stores it for a serialized file, in either byte order.
FuzzSeedBytes StoredObjectBytes(Object& object, bool bigEndian);

// A seed of a target whose first byte is its mode: the mode, then the object as its
// stream writer stores it.
void AddStoredObjectSeed(const FuzzSeedFolder& seeds, const char* name, uint8_t mode, Object& object);
