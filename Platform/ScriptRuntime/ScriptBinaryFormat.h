#pragma once
// The binary object-graph format of saved objects (the published remoting binary
// format), as the formatter's writer and reader both speak it. Little-endian throughout.
//
//   stream   = header record, records..., message end (11)
//   header   = 0, root id int32, header id int32 (-1), major int32 (1), minor int32 (0)
//   string   = length as 7-bit groups (low first, at most 5 bytes), that many UTF-8 bytes
//   library  = 12, library id int32, name string              (before the class naming it)
//   class    = 5, object id int32, class name, member count int32, member names,
//              member kinds byte[count], extra kind data per member, library id int32,
//              then the member values
//            | 4, the same without the library id (a class of the core library)
//            | 1, object id int32, id of an earlier class record whose layout it shares,
//              then the member values
//   values   = a primitive member: its bytes; any other member: one value record
//   record   = 6 object id int32, text                          (a string)
//            | 9 id int32                                        (a reference)
//            | 10                                                (null)
//            | 13 count byte / 14 count int32                    (nulls, arrays only)
//            | 8 primitive kind byte, its bytes                  (a boxed primitive)
//            | a class record or an array record
//   arrays   = 15 object id int32, length int32, primitive kind byte, the values' bytes
//            | 16 object id int32, length int32, element records (object[])
//            | 17 object id int32, length int32, element records (string[])
//            | 7 object id int32, shape byte (0: one dimension), rank int32 (1),
//              length int32, element kind byte, extra kind data, element records
//
// Member kinds: 0 primitive (extra: primitive kind byte), 1 string, 2 object (the value
// record says what it is), 3 class of the core library (extra: class name), 4 class
// (extra: class name, library id int32), 5 object[], 6 string[], 7 primitive array
// (extra: primitive kind byte).

#include <cstdint>

namespace ScriptRuntime::BinaryFormat
{
enum RecordType : uint8_t
{
    kSerializedStreamHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
};

enum MemberKind : uint8_t
{
    kMemberPrimitive = 0,
    kMemberString = 1,
    kMemberObject = 2,
    kMemberSystemClass = 3,
    kMemberClass = 4,
    kMemberObjectArray = 5,
    kMemberStringArray = 6,
    kMemberPrimitiveArray = 7,
};

enum ArrayShape : uint8_t
{
    kArraySingle = 0,
};

inline constexpr int32_t kHeaderId = -1;
inline constexpr int32_t kMajorVersion = 1;
inline constexpr int32_t kMinorVersion = 0;
} // namespace ScriptRuntime::BinaryFormat
