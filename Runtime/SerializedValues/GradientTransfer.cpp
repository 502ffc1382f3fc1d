// Stream form of gradients, 168 bytes, little-endian:
//   8 colours of 4 floats (r, g, b from the colour keys, a from the alpha keys) |
//   8 UInt16 colour times | 8 UInt16 alpha times | int32 m_Mode |
//   UInt8 m_NumColorKeys | UInt8 m_NumAlphaKeys | 2 zero bytes
// Data of version 1 stored each colour as four bytes ("ColorRGBA" with one "rgba" field).

#include <cstdio>

#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
const uint32_t kGradientFieldFlags = 0x1;

struct GradientFieldNames
{
    // Eight characters are enough for the longest names, such as "ctime7", with their terminator.
    char keys[Gradient::kMaxKeys][8];
    char colorTimes[Gradient::kMaxKeys][8];
    char alphaTimes[Gradient::kMaxKeys][8];

    GradientFieldNames()
    {
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            std::snprintf(keys[i], sizeof keys[i], "key%d", i);
            std::snprintf(colorTimes[i], sizeof colorTimes[i], "ctime%d", i);
            std::snprintf(alphaTimes[i], sizeof alphaTimes[i], "atime%d", i);
        }
    }
};

const GradientFieldNames& FieldNames()
{
    // Built on the first call and shared afterwards; the language makes this initialisation happen
    // once even with several threads.
    static const GradientFieldNames names;
    return names;
}

// Counts from a file may be anything: below two they are repaired as the model
// requires, above eight they would index past the key arrays.
void RepairKeyCounts(Gradient& gradient)
{
    // The upper limit is applied before the Validate calls, so these see at most eight keys. A
    // stored 200 becomes 8, while 0 or 1 passes through here and is raised to 2 by validation.
    if (gradient.m_NumColorKeys > Gradient::kMaxKeys)
        gradient.m_NumColorKeys = Gradient::kMaxKeys;
    if (gradient.m_NumAlphaKeys > Gradient::kMaxKeys)
        gradient.m_NumAlphaKeys = Gradient::kMaxKeys;
    gradient.ValidateColorKeys();
    gradient.ValidateAlphaKeys();
}
} // namespace

void Gradient::TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags) const
{
    const GradientFieldNames& names = FieldNames();
    transfer.BeginField(name, "Gradient", this, metaFlags);
    // This number has to agree with the one set in TransferCheckedRead, which uses the stored
    // version to choose how colours are decoded.
    transfer.SetVersion(2);
    for (int i = 0; i < kMaxKeys; ++i)
        ::TransferTypeTree(transfer, names.keys[i], m_Keys[i], kGradientFieldFlags);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.TransferBasic(names.colorTimes[i], "UInt16", &m_ColorTimes[i], 2, kGradientFieldFlags);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.TransferBasic(names.alphaTimes[i], "UInt16", &m_AlphaTimes[i], 2, kGradientFieldFlags);
    // The call order sets the stream order, whatever the order of the members in memory. It must
    // match TransferFastRead and TransferWrite, which carry no names to find a field by.
    transfer.TransferBasic("m_Mode", "int", &m_Mode, 4, kGradientFieldFlags);
    transfer.TransferBasic("m_NumColorKeys", "UInt8", &m_NumColorKeys, 1, kGradientFieldFlags);
    transfer.TransferBasic("m_NumAlphaKeys", "UInt8", &m_NumAlphaKeys, 1, kGradientFieldFlags);
    transfer.Align();
    transfer.EndField();
}

void Gradient::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    // An absent gradient leaves the object as it was: no field is opened, so there is none to end,
    // and the counts are not repaired.
    if (transfer.BeginField(name, "Gradient", nullptr, true) == kFieldAbsent)
        return;
    transfer.SetVersion(2);
    const GradientFieldNames& names = FieldNames();
    if (transfer.IsStoredVersionAtMost(1))
    {
        for (int i = 0; i < kMaxKeys; ++i)
        {
            ColorRGBA32 packed(0, 0, 0, 0);
            // A key is replaced only if it was found, so keys missing from the data keep their
            // earlier colour. Bytes scale to 0..1 by 255: a stored 51 becomes 0.2.
            if (CheckedReadPackedColor(transfer, names.keys[i], packed))
                m_Keys[i] = ColorRGBAf(packed.r / 255.0f, packed.g / 255.0f, packed.b / 255.0f, packed.a / 255.0f);
        }
    }
    else
    {
        for (int i = 0; i < kMaxKeys; ++i)
            ::TransferCheckedRead(transfer, names.keys[i], m_Keys[i]);
    }
    // From here both versions share one layout, so the remaining fields are read the same way.
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.TransferBasic(m_ColorTimes[i], names.colorTimes[i], "UInt16");
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.TransferBasic(m_AlphaTimes[i], names.alphaTimes[i], "UInt16");
    transfer.TransferBasic(m_Mode, "m_Mode", "int");
    transfer.TransferBasic(m_NumColorKeys, "m_NumColorKeys", "UInt8");
    transfer.TransferBasic(m_NumAlphaKeys, "m_NumAlphaKeys", "UInt8");
    transfer.EndField();
    // Repair comes last because it works on keys, times and counts together; with a count of one
    // it rewrites the second key from the first.
    RepairKeyCounts(*this);
}

void Gradient::TransferFastRead(StreamReadTransfer& transfer)
{
    for (ColorRGBAf& key : m_Keys)
        ::TransferFastRead(transfer, key);
    for (uint16_t& time : m_ColorTimes)
        time = transfer.Read<uint16_t>();
    for (uint16_t& time : m_AlphaTimes)
        time = transfer.Read<uint16_t>();
    m_Mode = transfer.Read<int32_t>();
    m_NumColorKeys = transfer.Read<uint8_t>();
    m_NumAlphaKeys = transfer.Read<uint8_t>();
    // The two count bytes end at 166, so this skips the padding up to 168.
    transfer.Align();
    RepairKeyCounts(*this);
}

void Gradient::TransferWrite(StreamWriteTransfer& transfer) const
{
    // Writes all eight slots regardless of the counts, which keeps the size fixed: 128 bytes of
    // colours, 32 of times, 4 of mode, 2 of counts and 2 of padding.
    for (const ColorRGBAf& key : m_Keys)
        ::TransferWrite(transfer, key);
    for (uint16_t time : m_ColorTimes)
        transfer.Write<uint16_t>(time);
    for (uint16_t time : m_AlphaTimes)
        transfer.Write<uint16_t>(time);
    transfer.Write<int32_t>(m_Mode);
    transfer.Write<uint8_t>(m_NumColorKeys);
    transfer.Write<uint8_t>(m_NumAlphaKeys);
    transfer.Align();
}
