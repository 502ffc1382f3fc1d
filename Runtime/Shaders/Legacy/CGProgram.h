#pragma once
// An asset type kept so that older data holding it still loads: a text asset with two
// strings of its own that are never stored. Nothing but the loader makes or reads one.

#include "Runtime/Scripting/TextAsset.h"

class CGProgram : public TextAsset
{
public:
    typedef TextAsset Super;

    CGProgram(MemLabelId label, int creationMode) : TextAsset(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // The second of its own strings; nothing fills it, so it reads empty.
    virtual const core::string& GetProgramText() const { return m_ProgramText; }

private:
    core::string m_Source{kMemString};
    core::string m_ProgramText{kMemString};
};

// Registers the class (ID 109); the text asset's class must be registered first.
void RegisterCGProgramClass();
