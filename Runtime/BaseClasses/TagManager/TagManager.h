#pragma once
// The tag manager: names of game-object tags, of the 32 layers and of the sorting
// layers. Game objects store only the numbers.
//
// Stream form (version 2): "tags" (int32 count, then each user tag's name, tag
// 20000 + i for entry i), "layers" (int32 32, then 32 names), "m_SortingLayers"
// (int32 count, then per entry the name and a uint32 unique ID); every name is an
// int32 length, the bytes and zero padding to a multiple of 4.

#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID = 1;
};

class TagManager : public GlobalGameManager
{
public:
    static constexpr int kLayerCount = 32;
    // Layers 0 to 7 belong to the engine (some unnamed); the game names the rest.
    static constexpr int kFirstUserLayer = 8;
    static constexpr int32_t kFirstUserTag = 20000;
    static constexpr int32_t kLastUserTag = 30000;

    TagManager(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    bool QueryFlag12() const override { return true; }
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    // Version 2 expected; version 1 stored the layers as "Builtin Layer %d" and "User Layer %d" fields.
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    void RegisterTag(int32_t tag, const core::string& name);
    void RegisterLayer(int layer, const core::string& name);

    int32_t StringToTag(const core::string& name) const;
    core::string TagToString(int32_t tag) const;
    int32_t NameToLayer(const core::string& name) const;
    core::string LayerToName(int layer) const;

    uint32_t GetSortingLayerUniqueIDFromValue(int32_t value) const;
    uint32_t GetSortingLayerUniqueIDFromName(const core::string& name) const;
    int32_t GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    bool IsValidSortingLayerUniqueID(uint32_t uniqueID) const;
    void EnsureDefaultSortingLayer();

    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    void SetSortingLayers(const dynamic_array<SortingLayerEntry>& layers);
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

private:
    void FindDefaultSortingLayer();

    std::map<core::string, int32_t> m_TagsByName;
    std::map<int32_t, core::string> m_TagNames;
    std::map<core::string, int32_t> m_LayersByName;
    core::string m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex = 0;
};

TagManager* GetTagManager();
// The number of a built-in tag ("MainCamera" is 5), -1 for any other name; what every
// tag manager answers for it, without one.
int32_t BuiltinTagNumber(const char* name);
// The number of a built-in layer ("UI" is 5), -1 for any other name.
int32_t BuiltinLayerNumber(const char* name);
void RegisterTagManagerClass();
