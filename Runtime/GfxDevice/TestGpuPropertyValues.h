#pragma once
// Test support: property values by name id and shape, answering the device layer the way
// a shader property sheet does.

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"

// Property names to ids in order of first use (from 1), as the shader registry hands them out.
struct TestPropertyNames
{
    static std::map<std::string, int>& Ids()
    {
        static std::map<std::string, int> s_Ids;
        return s_Ids;
    }
    static int Id(const char* name)
    {
        auto [it, added] = Ids().emplace(name, int(Ids().size()) + 1);
        return it->second;
    }
    static const char* Name(int id)
    {
        for (const auto& [name, value] : Ids())
            if (value == id)
                return name.c_str();
        return "<noninit>";
    }
    // Forgets every name and installs both lookups into the device services.
    static void Install()
    {
        Ids().clear();
        GetGfxDeviceServices().getPropertyNameID = &Id;
        GetGfxDeviceServices().getPropertyName = &Name;
    }
};

// A values stamp that copies and moves do not share: each holds other storage, and a
// moved-from source has lost its values.
class TestValuesStamp
{
public:
    TestValuesStamp() = default;
    TestValuesStamp(const TestValuesStamp&) {}
    TestValuesStamp(TestValuesStamp&& other) noexcept { other.Renew(); }
    TestValuesStamp& operator=(const TestValuesStamp&)
    {
        Renew();
        return *this;
    }
    TestValuesStamp& operator=(TestValuesStamp&& other) noexcept
    {
        Renew();
        other.Renew();
        return *this;
    }
    void Renew() { m_Value = NewGpuValuesStamp(); }
    const uint64_t* Address() const { return &m_Value; }

private:
    uint64_t m_Value = NewGpuValuesStamp();
};

class TestGpuPropertyValues : public GpuPropertyValues
{
public:
    // The stamp and the change log live in this object, so every copy and move is pointed
    // at its own.
    TestGpuPropertyValues()
    {
        FollowValuesStamp(m_Stamp.Address());
        FollowChangeLog(&m_ChangeLog);
    }
    TestGpuPropertyValues(const TestGpuPropertyValues& other) : TestGpuPropertyValues() { *this = other; }
    TestGpuPropertyValues(TestGpuPropertyValues&& other) noexcept : TestGpuPropertyValues() { *this = std::move(other); }
    TestGpuPropertyValues& operator=(const TestGpuPropertyValues& other)
    {
        m_Values = other.m_Values;
        m_Textures = other.m_Textures;
        m_Buffers = other.m_Buffers;
        m_Stamp = other.m_Stamp;
        return *this;
    }
    TestGpuPropertyValues& operator=(TestGpuPropertyValues&& other) noexcept
    {
        m_Values = std::move(other.m_Values);
        m_Textures = std::move(other.m_Textures);
        m_Buffers = std::move(other.m_Buffers);
        m_Stamp = std::move(other.m_Stamp);
        return *this;
    }

    // Shape 0 float, 1 vector, 2 matrix: 1, 4 or 16 floats an element. Every call moves
    // the values, so it takes a new stamp.
    void Set(int nameId, int shape, std::vector<float> values)
    {
        m_Values[{nameId, shape}] = std::move(values);
        m_Stamp.Renew();
    }
    // Rewrites the elements of a value the source holds, in place: the stamp stays, and the
    // change log notes the value.
    void Rewrite(int nameId, int shape, const std::vector<float>& values)
    {
        std::vector<float>& stored = m_Values.at({nameId, shape});
        std::copy_n(values.begin(), std::min(values.size(), stored.size()), stored.begin());
        m_ChangeLog.Note(stored.data());
    }
    // A texture of a new name takes a new stamp; one of a name already held is rewritten
    // in place and noted.
    void SetTexture(int nameId, uint32_t id, int dimension)
    {
        auto [it, added] = m_Textures.try_emplace(nameId);
        it->second = {id, dimension};
        if (added)
            m_Stamp.Renew();
        else
            m_ChangeLog.Note(&it->second.id);
    }
    void SetBuffer(int nameId, uint32_t handle) { m_Buffers[nameId] = handle; }

    bool FindValues(int nameId, int shape, const void*& elements, int& count) const override
    {
        auto it = m_Values.find({nameId, shape});
        if (it == m_Values.end())
            return false;
        static const int kFloats[3] = {1, 4, 16};
        elements = it->second.data();
        count = int(it->second.size()) / kFloats[shape];
        return true;
    }
    bool FindTexture(int nameId, TextureID& texture, int& dimension) const override
    {
        auto it = m_Textures.find(nameId);
        if (it == m_Textures.end())
            return false;
        texture = TextureID(it->second.id);
        dimension = it->second.dimension;
        return true;
    }
    TexturePlace FindTexturePlace(int nameId, const uint32_t*& textureId) const override
    {
        auto it = m_Textures.find(nameId);
        if (it == m_Textures.end())
            return kTextureNowhere;
        textureId = &it->second.id;
        return kTextureAtPlace;
    }
    bool FindBuffer(int nameId, uint32_t& handle) const override
    {
        auto it = m_Buffers.find(nameId);
        if (it == m_Buffers.end())
            return false;
        handle = it->second;
        return true;
    }

    void ForEachProperty(PropertyVisitor visit, void* userData) const override
    {
        static const int kFloats[3] = {1, 4, 16};
        for (const auto& [key, values] : m_Values)
            visit(Property{key.first, key.second, int(values.size()) / kFloats[key.second]}, userData);
        for (const auto& [nameId, texture] : m_Textures)
            visit(Property{nameId, 3, 1}, userData);
        for (const auto& [nameId, handle] : m_Buffers)
            visit(Property{nameId, 4, 1}, userData);
    }

private:
    std::map<std::pair<int, int>, std::vector<float>> m_Values;
    struct TextureRecord
    {
        uint32_t id = 0;
        int dimension = 0;
    };
    std::map<int, TextureRecord> m_Textures;
    std::map<int, uint32_t> m_Buffers;
    TestValuesStamp m_Stamp;
    // Not copied: a copy or move takes a new stamp, so no packer compares its revisions
    // with another object's.
    GpuValuesChangeLog m_ChangeLog;
};
