#pragma once
// Fuzz-target support: the object model set up once per process with the core classes
// (and the target's own) registered and numbered, and the console kept quiet; and the
// read of one input into an object's stored form.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

inline void InitializeObjectModelForFuzzing(void (*registerClasses)() = nullptr)
{
    static bool initialized = [registerClasses] {
        SetConsolePrintHook([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        RegisterCoreClasses();
        if (registerClasses != nullptr)
            registerClasses();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        return true;
    }();
    (void)initialized;
}

// Reads the bytes into the object as its stored form. Bit 0 of mode swaps the byte order;
// bit 1 reads through the type tree of the object's current layout instead of the plain
// stream.
inline void ReadFuzzInputIntoObject(Object& object, uint8_t mode, const uint8_t* data, size_t size)
{
    const int options = (mode & 1) ? kSwapEndianess : 0;
    if (mode & 2)
    {
        TypeTree tree;
        BuildTypeTreeForObject(object, tree, 0);
        dynamic_array<uint8_t> bytes(data, data + size);
        ReadObjectChecked(object, tree, bytes, options);
    }
    else
    {
        StreamReadTransfer reader(data, size, options);
        object.ReadFromStream(reader);
    }
}

// Reads the bytes into a record both ways: the plain stream (then checked and written
// back), and the same bytes through the checked read against the record's own layout.
inline void ReadFuzzInputBothWays(Object& record, bool swapBytes, const uint8_t* data, size_t size)
{
    const uint8_t swap = swapBytes ? 1 : 0;
    ReadFuzzInputIntoObject(record, swap, data, size);
    record.CheckConsistency();
    StreamWriteTransfer writer;
    record.WriteToStream(writer);
    ReadFuzzInputIntoObject(record, swap | 2, data, size);
}
