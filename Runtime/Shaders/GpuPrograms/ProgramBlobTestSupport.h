#pragma once
// Test support: program-blob entries and whole program blobs written word by word from
// their layout (SubProgramBlobEntry.h), for the readers' tests and fuzz seeds. The engine
// itself only reads these forms.

#include <cstdint>
#include <string_view>
#include <vector>

namespace program_blob_test
{
struct EntryBytes
{
    std::vector<uint8_t> data;

    EntryBytes& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    EntryBytes& Pad()
    {
        while (data.size() % 4 != 0)
            data.push_back(0);
        return *this;
    }
    EntryBytes& String(std::string_view text)
    {
        Word(uint32_t(text.size()));
        data.insert(data.end(), text.begin(), text.end());
        return Pad();
    }
    EntryBytes& Code(std::string_view code) { return String(code); }
    // version, program type, the four uninterpreted words and the keywords.
    EntryBytes& Header(uint32_t version, uint32_t programType, std::initializer_list<std::string_view> keywords = {})
    {
        Word(version).Word(programType).Word(0).Word(0).Word(0).Word(0);
        Word(uint32_t(keywords.size()));
        for (std::string_view keyword : keywords)
            String(keyword);
        return *this;
    }
    EntryBytes& Uniform(std::string_view name, uint32_t type, uint32_t rows, uint32_t columns, bool matrix, uint32_t arraySize, uint32_t index)
    {
        return String(name).Word(type).Word(rows).Word(columns).Word(matrix ? 1 : 0).Word(arraySize).Word(index);
    }
};

// A smallest valid entry: header, code, source map, no bindings, blocks or binding entries.
inline std::vector<uint8_t> MinimalEntry(uint32_t version, uint32_t programType, std::string_view code)
{
    EntryBytes entry;
    entry.Header(version, programType).Code(code).Word(0).Word(0).Word(0).Word(0);
    return entry.data;
}

// Word 0 the entry count, then (offset, length) per entry, then the entries in order.
inline std::vector<uint8_t> ProgramBlob(const std::vector<std::vector<uint8_t>>& entries)
{
    EntryBytes blob;
    blob.Word(uint32_t(entries.size()));
    uint32_t offset = uint32_t(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        blob.Word(offset).Word(uint32_t(entry.size()));
        offset += uint32_t(entry.size());
    }
    for (const std::vector<uint8_t>& entry : entries)
        blob.data.insert(blob.data.end(), entry.begin(), entry.end());
    return blob.data;
}
} // namespace program_blob_test
