/*
 * Serializes sub-program entries and packs finished entries into one blob, using 32-bit words
 * stored low byte first. WriteSubProgramBlobEntry puts each count ahead of its list in the
 * sequence the reader walks, so no field can be moved on its own. WriteProgramBlob copies entries
 * as opaque bytes and only records where they lie.
 */
#include "Runtime/Shaders/GpuPrograms/ProgramBlobWriter.h"

#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"

namespace
{
void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Overwrites four bytes that must already exist; it never grows the vector.
void PutWordAt(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Length, bytes, zero bytes up to the next multiple of 4.
void PutBlobString(std::vector<uint8_t>& out, const core::string& text)
{
    PutWord(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    // Padding is counted from the start of out, not of the entry, so the entry must begin at a
    // multiple of 4 to get the same bytes everywhere.
    while (out.size() % 4 != 0)
        out.push_back(0);
}
} // namespace

uint32_t GetWrittenSubProgramBlobEntryVersion()
{
    return kSubProgramBlobEntrySeparateSamplerAfter + 1;
}

void WriteSubProgramBlobEntry(const SubProgramBlobEntrySource& source, std::vector<uint8_t>& out)
{
    // Entries start word-aligned within a blob; their own padding keeps them so.
    PutWord(out, GetWrittenSubProgramBlobEntryVersion());
    PutWord(out, source.programType);
    for (int i = 0; i < 4; ++i)
        PutWord(out, 0);
    PutWord(out, uint32_t(source.keywords.size()));
    for (const core::string& keyword : source.keywords)
        PutBlobString(out, keyword);
    PutBlobString(out, source.code);
    PutWord(out, source.sourceMap);
    PutWord(out, uint32_t(source.bindings.size()));
    for (const auto& [channel, component] : source.bindings)
    {
        PutWord(out, uint32_t(channel));
        PutWord(out, uint32_t(component));
    }
    PutWord(out, 0); // parameter blocks
    PutWord(out, 0); // binding entries
}

std::vector<uint8_t> WriteProgramBlob(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> blob;
    PutWord(blob, uint32_t(entries.size()));
    const size_t table = blob.size();
    // The table is reserved before any entry is appended: with two entries the first one starts at
    // 4 + 2 * 8 = 20.
    blob.resize(table + entries.size() * 8, 0);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // The current size is this entry's offset only until its bytes are inserted below.
        PutWordAt(blob, table + i * 8, uint32_t(blob.size()));
        PutWordAt(blob, table + i * 8 + 4, uint32_t(entries[i].size()));
        blob.insert(blob.end(), entries[i].begin(), entries[i].end());
    }
    return blob;
}
