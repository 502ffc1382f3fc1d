#pragma once
// The record the kit hands back to callbacks as a sound's or channel's user data: a type
// tag, the object and the type's name. The tag is the CRC-32 of a signature text naming
// the type, so a pointer read back from the kit is used only when it was written as the
// type the reader expects.

#include <cstdint>

struct SoundUserDataGeneric
{
    uint32_t m_TypeTag = 0;
    void* m_Object = nullptr;
    const char* m_TypeName = nullptr;
};

// The tag of a type name ("SoundHandle::Instance", "SoundChannelInstance").
uint32_t ComputeSoundUserDataTag(const char* typeName);

template<typename T>
struct SoundUserDataType;

template<typename T>
uint32_t GetSoundUserDataTag()
{
    static const uint32_t tag = ComputeSoundUserDataTag(SoundUserDataType<T>::kName);
    return tag;
}

template<typename T>
SoundUserDataGeneric MakeSoundUserData(T* object)
{
    return SoundUserDataGeneric{GetSoundUserDataTag<T>(), object, SoundUserDataType<T>::kName};
}

// The object of a user-data pointer the kit gave back; null when it is absent or tagged
// as another type.
template<typename T>
T* GetSoundUserDataObject(void* userData)
{
    const SoundUserDataGeneric* record = static_cast<const SoundUserDataGeneric*>(userData);
    if (record == nullptr || record->m_TypeTag != GetSoundUserDataTag<T>())
        return nullptr;
    return static_cast<T*>(record->m_Object);
}
