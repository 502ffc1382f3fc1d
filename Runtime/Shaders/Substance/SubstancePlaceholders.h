#pragma once
// Classes of procedural materials that the engine no longer generates. Assets of these
// classes still load (their texture or name data stay usable) and report, each time one
// finishes loading, that the support was removed. In type trees their base class's fields
// sit below one field "Base" of the class's own type.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material/Material.h"

// The one error every placeholder reports.
extern const char* const kSubstanceRemovedMessage;

// A texture of width and height 0 that never reaches the device.
class ProceduralTexture : public Texture
{
public:
    typedef Texture Super;

    ProceduralTexture(MemLabelId label, int creationMode) : Texture(label, creationMode) {}
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void OnLoaded(int loadMode) override;
    int GetDataWidth() const override { return 0; }
    int GetDataHeight() const override { return 0; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, int) const override { return false; }
};

// A material: loads and saves what a material does.
class ProceduralMaterial : public Material
{
public:
    typedef Material Super;

    ProceduralMaterial(MemLabelId label, int creationMode) : Material(label, creationMode) {}
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void OnLoaded(int loadMode) override;
};

// Keeps its name only.
class SubstanceArchive : public NamedObject
{
public:
    typedef NamedObject Super;

    SubstanceArchive(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void OnLoaded(int loadMode) override;
};

// Registers the classes (IDs 184, 185 and 186) under the module name "Substance".
void RegisterSubstancePlaceholderClasses();
