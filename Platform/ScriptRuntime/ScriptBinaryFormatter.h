#pragma once
// The script runtime's binary formatter: object graphs to the binary object-graph format
// (ScriptBinaryFormat.h) and back.
//
// Only the classes of a SerializableClassList are written and read, beside strings,
// primitives and one-dimensional arrays of those. A class either writes itself as
// name/value pairs (SerializationInfo) and is read back by its reading function, or is
// written field by field: every instance field not marked not-serialized, base classes'
// fields first. A stream naming any other class is refused with an error naming it, and
// no object of that class is made.
//
// Reading checks every count, length and object id against the bytes that remain, caps
// the nesting of records and objects, and makes no array longer than the stream's bytes
// could fill: a damaged or crafted stream raises SerializationException, never more.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptSerializationInfo.h"

namespace ScriptRuntime
{
struct SerializableClass
{
    Class* klass = nullptr;
    std::string typeName;     // the class name written into streams
    std::string libraryName;  // the library name written with it
    // Set for classes that write themselves as name/value pairs; both or neither.
    void (*writeMembers)(Object* object, SerializationInfo& info) = nullptr;
    Ref<Object> (*readMembers)(SerializationInfo& info) = nullptr;
    // Classes written field by field: the fields, in the order they are written.
    std::vector<const Field*> fields;
};

class SerializableClassList
{
public:
    void AddFieldClass(Class* klass, std::string typeName, std::string libraryName);
    void AddMemberClass(Class* klass, std::string typeName, std::string libraryName, void (*writeMembers)(Object*, SerializationInfo&),
                        Ref<Object> (*readMembers)(SerializationInfo&));

    const SerializableClass* FindByClass(const Class* klass) const;
    // By the class name alone, or by class name and library name.
    const SerializableClass* FindByName(std::string_view typeName) const;
    const SerializableClass* FindByNameAndLibrary(std::string_view typeName, std::string_view libraryName) const;

private:
    std::vector<SerializableClass> m_Classes;
};

enum class LibraryMatch
{
    kNameAlone,        // a stream's class names find classes whatever library they carry
    kNameAndLibrary,   // the library name must match too
};

class BinaryFormatter
{
public:
    // Records nest (a member holding a class holding an array ...) at most this deep,
    // and an object graph read back is at most this deep.
    static constexpr int kMaxNesting = 64;

    BinaryFormatter(const SerializableClassList& classes, LibraryMatch match) : m_Classes(classes), m_Match(match) {}

    // The stream of the graph from root (not null). An object of a class that is not
    // listed raises SerializationException naming it.
    std::vector<uint8_t> Serialize(Object* root) const;
    // The root object of the first graph in the bytes; bytes after its end are left.
    Ref<Object> Deserialize(std::span<const uint8_t> bytes) const;

private:
    const SerializableClassList& m_Classes;
    LibraryMatch m_Match;
};
} // namespace ScriptRuntime
