#pragma once
// Attribute classes that carry editor and inspector metadata (menus, headers, help
// addresses, hidden fields, field values for attribute readers), and the tracker the
// layout code tells about driven rectangle properties. They hold values for readers that
// look for them by reflection; nothing in the player acts on them.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class ComponentMenuAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> path) { ctor(std::move(path), 0); }
    void ctor(Ref<System::String> path, int32_t order)
    {
        menuPath = std::move(path);
        menuOrder = order;
    }
    Ref<System::String> menuPath;
    int32_t menuOrder;
};

class AssetMenuAttribute : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void set_menuName(Ref<System::String> value) { menuName = std::move(value); }
    Ref<System::String> menuName;
};

// Takes a type and keeps nothing.
class TypeArgumentAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<ScriptRuntime::Object>) {}
};

// The base of the attributes that mark one field.
class FieldAttributeBase : public ScriptRuntime::Object
{
public:
    void ctor() {}
};

class SingleIntFieldAttribute : public FieldAttributeBase
{
public:
    void ctor(int32_t value) { m_Value = value; }
    int32_t m_Value;
};

class InspectorHeaderAttribute : public FieldAttributeBase
{
public:
    void ctor(Ref<System::String> text) { header = std::move(text); }
    Ref<System::String> header;
};

class HelpURLAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> address) { url = std::move(address); }
    Ref<System::String> url;
};

class HideInInspector : public ScriptRuntime::Object
{
public:
    void ctor() {}
};

// What the layout code tells about the rectangle-transform properties it drives; the
// player keeps no record of it.
struct RectTransformDriverTracker
{
    void Add(Ref<ScriptRuntime::Object> /*driver*/, Ref<ScriptRuntime::Object> /*rectTransform*/, int32_t /*drivenProperties*/) {}
    void Clear() {}
    uint8_t m_Unused;
};
} // namespace NuvroEngine
