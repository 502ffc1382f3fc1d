#pragma once
// A custom analytics event as scripts build it: a name and its parameters, each a JSON
// member of the parameter object, with a running size (each name's length plus its
// value's size) that sending checks against the service's limits. A parameter name is
// taken once; a second parameter of the same name is refused and changes nothing.

#include <cstddef>
#include <cstdint>

#include <rapidjson/document.h>

#include "Runtime/Utilities/CoreString.h"

class UserCustomEvent
{
public:
    explicit UserCustomEvent(core::string_ref name);
    virtual ~UserCustomEvent() = default;
    UserCustomEvent(const UserCustomEvent&) = delete;
    UserCustomEvent& operator=(const UserCustomEvent&) = delete;

    static constexpr const char* kEventKind = "custom";
    static constexpr const char* kParameterObjectName = "custom_params";

    const core::string& GetName() const { return m_Name; }
    uint64_t GetParameterSize() const { return m_ParameterSize; }
    size_t GetParameterCount() const { return m_Parameters.MemberCount(); }
    const rapidjson::Value& GetParameters() const { return m_Parameters; }
    bool HasParameter(const char* name) const;

    // Each answers false, changing nothing, for a name already taken.
    bool AddString(const char* name, core::string_ref value);
    bool AddInt32(const char* name, int32_t value);
    bool AddUInt32(const char* name, uint32_t value);
    bool AddInt64(const char* name, int64_t value);
    bool AddUInt64(const char* name, uint64_t value);
    bool AddBool(const char* name, bool value);
    bool AddDouble(const char* name, double value);

    // The parameter object as compact JSON text.
    core::string ParametersToJson() const;

private:
    bool Add(const char* name, rapidjson::Value& value, uint64_t valueSize);
    // A number or flag, counted at its own size.
    template<typename Scalar>
    bool AddScalar(const char* name, Scalar value);

    core::string m_Name;
    // Chunks sized for the parameters a custom event may carry; an event without
    // parameters takes none.
    rapidjson::CrtAllocator m_ParameterChunks;
    rapidjson::MemoryPoolAllocator<> m_ParameterAllocator;
    rapidjson::Document m_Parameters;
    uint64_t m_ParameterSize = 0;
};
