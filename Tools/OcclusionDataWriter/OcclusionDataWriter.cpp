/*
 * Turns a scene description into one flat block: eight header words, then the object, portal and
 * occluder records in that order. Floats and boxes are broken down until each value passes through
 * AppendWord, so the byte order is set in one place. Version, flags and cluster count are written
 * as given.
 */
#include "Tools/OcclusionDataWriter/OcclusionDataWriter.h"

#include <cstring>

namespace
{
void AppendWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    // Lowest byte first on any host: 0x01020304 is stored as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(word >> shift));
}

void AppendFloat(std::vector<uint8_t>& bytes, float value)
{
    uint32_t word;
    // Keeps the bit pattern, where a cast would convert the number: 1.0f becomes 0x3F800000, not
    // 1.
    std::memcpy(&word, &value, 4);
    AppendWord(bytes, word);
}

void AppendBox(std::vector<uint8_t>& bytes, const OcclusionKit::Box& box)
{
    for (float value : box.center)
        AppendFloat(bytes, value);
    for (float value : box.extents)
        AppendFloat(bytes, value);
}
} // namespace

std::vector<uint8_t> WriteOcclusionData(const OcclusionDataDescription& description)
{
    // The header carries the total, so it is worked out before any record is written. It has to
    // equal the bytes appended below: 32 for the header, 32 an object, 28 a portal and 24 an
    // occluder, or 148 for two objects, one portal and one occluder.
    const size_t size = sizeof(OcclusionKit::DataHeader) + description.objects.size() * sizeof(OcclusionKit::ObjectRecord) +
                        description.portals.size() * sizeof(OcclusionKit::PortalRecord) + description.occluders.size() * sizeof(OcclusionKit::Box);
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    AppendWord(bytes, OcclusionKit::kMagic);
    AppendWord(bytes, description.version);
    AppendWord(bytes, description.flags);
    AppendWord(bytes, uint32_t(description.objects.size()));
    AppendWord(bytes, description.clusterCount);
    AppendWord(bytes, uint32_t(description.portals.size()));
    AppendWord(bytes, uint32_t(description.occluders.size()));
    AppendWord(bytes, uint32_t(size));
    for (const OcclusionKit::ObjectRecord& object : description.objects)
    {
        AppendWord(bytes, uint32_t(object.userNumber));
        AppendWord(bytes, uint32_t(object.cluster));
        AppendBox(bytes, object.bounds);
    }
    for (const OcclusionKit::PortalRecord& portal : description.portals)
    {
        AppendWord(bytes, uint32_t(portal.userNumber));
        AppendBox(bytes, portal.bounds);
    }
    for (const OcclusionKit::Box& occluder : description.occluders)
        AppendBox(bytes, occluder);
    return bytes;
}
