#include "Modules/NuvroAnalytics/UserCustomEvent.h"

#include <cstring>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace
{
constexpr size_t kParameterChunkBytes = 2 * 1024;
} // namespace

UserCustomEvent::UserCustomEvent(core::string_ref name)
    : m_Name(name.data(), name.size()), m_ParameterAllocator(kParameterChunkBytes, &m_ParameterChunks),
      m_Parameters(rapidjson::kObjectType, &m_ParameterAllocator)
{
}

bool UserCustomEvent::HasParameter(const char* name) const
{
    return name != nullptr && m_Parameters.FindMember(rapidjson::StringRef(name, std::strlen(name))) != m_Parameters.MemberEnd();
}

bool UserCustomEvent::Add(const char* name, rapidjson::Value& value, uint64_t valueSize)
{
    if (name == nullptr || HasParameter(name))
        return false;
    const size_t nameLength = std::strlen(name);
    rapidjson::Value key(name, rapidjson::SizeType(nameLength), m_Parameters.GetAllocator());
    m_Parameters.AddMember(key, value, m_Parameters.GetAllocator());
    m_ParameterSize += nameLength + valueSize;
    return true;
}

bool UserCustomEvent::AddString(const char* name, core::string_ref value)
{
    rapidjson::Value text(value.data(), rapidjson::SizeType(value.size()), m_Parameters.GetAllocator());
    return Add(name, text, value.size());
}

template<typename Scalar>
bool UserCustomEvent::AddScalar(const char* name, Scalar value)
{
    rapidjson::Value scalar(value);
    return Add(name, scalar, sizeof(Scalar));
}

bool UserCustomEvent::AddInt32(const char* name, int32_t value)
{
    return AddScalar(name, value);
}

bool UserCustomEvent::AddUInt32(const char* name, uint32_t value)
{
    return AddScalar(name, value);
}

bool UserCustomEvent::AddInt64(const char* name, int64_t value)
{
    return AddScalar(name, value);
}

bool UserCustomEvent::AddUInt64(const char* name, uint64_t value)
{
    return AddScalar(name, value);
}

bool UserCustomEvent::AddBool(const char* name, bool value)
{
    return AddScalar(name, value);
}

bool UserCustomEvent::AddDouble(const char* name, double value)
{
    return AddScalar(name, value);
}

core::string UserCustomEvent::ParametersToJson() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    m_Parameters.Accept(writer);
    return core::string(buffer.GetString(), buffer.GetSize());
}
