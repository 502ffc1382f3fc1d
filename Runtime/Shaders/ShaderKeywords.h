#pragma once
// Shader keywords: every keyword name is turned once into a small index by one
// process-wide registry; a set of enabled keywords is a fixed 256-bit value.
//
// Indices are dense and given in registration order. The 33 built-in keywords always
// hold indices 0-32; every other name gets the next free index in the order it is first
// registered in the run, so indices are never stored in files (names are).

#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

enum
{
    kMaxShaderKeywords = 256,
    kBuiltinShaderKeywordCount = 33,
};

// What GetOrCreate returns for a name that no longer fits; callers enable nothing for it.
inline constexpr int kInvalidShaderKeyword = -1;

extern const char* const kBuiltinShaderKeywordNames[kBuiltinShaderKeywordCount];

namespace ShaderKeywordRegistry
{
// Allocates the registry and registers the built-in keywords in their fixed order.
void Create();
// Frees every stored name and the registry. No other thread may use it.
void Destroy();
bool IsCreated();
// The index of the name, registering it first when it is new. When 256 keywords are
// registered already, a new name is reported once and kInvalidShaderKeyword returned.
int GetOrCreate(const char* name);
// The stored name of the index, or the empty text; valid until Destroy.
const char* GetName(int index);
int GetCount();
}

struct ShaderKeywordSet
{
    uint64_t words[4] = {0, 0, 0, 0};

    void Enable(int index);
    void Disable(int index);
    bool IsEnabled(int index) const;
    void Reset() { words[0] = words[1] = words[2] = words[3] = 0; }
    bool IsEmpty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
    int CountEnabled() const;

    bool operator==(const ShaderKeywordSet& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] && words[3] == other.words[3];
    }
    bool operator!=(const ShaderKeywordSet& other) const { return !(*this == other); }

    // Clears the set, then enables every word of the text split at single spaces.
    static void FromString(const char* text, ShaderKeywordSet& set);
    // The names of the enabled keywords, sorted byte-wise.
    static void GetSortedNames(const ShaderKeywordSet& set, dynamic_array<core::string>& names);
    // The sorted names joined with single spaces.
    static void ToString(const ShaderKeywordSet& set, core::string& text);
};

// The hash of a set as a hash-table key: XXH32 of its 32 bytes, seed 0x8f37154b.
uint32_t HashShaderKeywordSet(const ShaderKeywordSet& set);

struct ShaderKeywordSetHash
{
    size_t operator()(const ShaderKeywordSet& set) const { return HashShaderKeywordSet(set); }
};

// Joins the names in list order with one space between neighbours.
void JoinKeywordNames(const dynamic_array<core::string>& names, core::string& text);
// Sorts a copy of the names byte-wise and joins it.
void SortAndJoinKeywordNames(const dynamic_array<core::string>& names, core::string& text);
