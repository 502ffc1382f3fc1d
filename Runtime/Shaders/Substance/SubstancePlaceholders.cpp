/*
 * Three retired asset classes stay loadable here: registration adds their types, reading goes
 * through the base classes, and OnLoaded then logs one shared error. Two templates serve the
 * type-tree overrides of all three, so the tree that is built and the read that follows it agree
 * on the single "Base" level.
 */
#include "Runtime/Shaders/Substance/SubstancePlaceholders.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

// Registration is given the addresses of these records and GetTypeInfo returns the same ones, so
// the className used as a type name below relies on registration having run.
TypeRecord ProceduralMaterial::s_Type;
TypeRecord ProceduralTexture::s_Type;
TypeRecord SubstanceArchive::s_Type;

const char* const kSubstanceRemovedMessage =
    "Built-in support for Substance Designer materials has been removed from Nuvro. To continue using Substance Designer materials, install the "
    "importer their maker offers on the Nuvro Asset Store.";

namespace
{
void ReportSubstanceRemoved()
{
    ErrorString(kSubstanceRemovedMessage);
}

void RegisterSubstanceModule(ModuleCallbackRegistry&)
{
    RegisterSubstancePlaceholderClasses();
}

ModuleDeclaration s_SubstanceModule("Substance", &RegisterSubstanceModule);

// The base class's type tree below a field "Base" of the placeholder's type.
template<typename Placeholder>
void BuildBaseTypeTree(Placeholder& object, TypeTreeTransfer& transfer)
{
    transfer.BeginField("Base", object.GetTypeInfo()->className, &object, 0);
    // The qualified name bypasses virtual dispatch; a plain BuildTypeTree call would land in the
    // placeholder's override again and recurse without end.
    object.Placeholder::Super::BuildTypeTree(transfer);
    transfer.EndField();
}

// Reads the stored "Base" field: with the base class's reader when its type matches,
// through the reader's converter when it differs; an absent field reads nothing.
template<typename Placeholder>
void ReadBaseWithTypeTree(Placeholder& object, CheckedReadTransfer& transfer)
{
    TypeConverter converter = nullptr;
    const int result = transfer.BeginField("Base", object.GetTypeInfo()->className, &converter, false);
    // An absent field was never opened, so this return skips EndField; both other outcomes must
    // reach it.
    if (result == kFieldAbsent)
        return;
    if (result == kFieldTypeDiffers)
    {
        // Without a converter the object keeps its current values, and the field is still closed
        // below.
        if (converter != nullptr)
            converter(&object, transfer);
    }
    else
        object.Placeholder::Super::ReadWithTypeTree(transfer);
    transfer.EndField();
}
} // namespace

void ProceduralTexture::BuildTypeTree(TypeTreeTransfer& transfer) { BuildBaseTypeTree(*this, transfer); }
void ProceduralTexture::ReadWithTypeTree(CheckedReadTransfer& transfer) { ReadBaseWithTypeTree(*this, transfer); }
void ProceduralMaterial::BuildTypeTree(TypeTreeTransfer& transfer) { BuildBaseTypeTree(*this, transfer); }
void ProceduralMaterial::ReadWithTypeTree(CheckedReadTransfer& transfer) { ReadBaseWithTypeTree(*this, transfer); }
void SubstanceArchive::BuildTypeTree(TypeTreeTransfer& transfer) { BuildBaseTypeTree(*this, transfer); }
void SubstanceArchive::ReadWithTypeTree(CheckedReadTransfer& transfer) { ReadBaseWithTypeTree(*this, transfer); }

void ProceduralTexture::OnLoaded(int)
{
    ReportSubstanceRemoved();
}

void ProceduralMaterial::OnLoaded(int loadMode)
{
    // The material's own load step runs before the report, with the caller's load mode; the
    // texture and the archive only report.
    Material::OnLoaded(loadMode);
    ReportSubstanceRemoved();
}

void SubstanceArchive::OnLoaded(int)
{
    ReportSubstanceRemoved();
}

void RegisterSubstancePlaceholderClasses()
{
    // Each entry names its base type's record, which is what makes a ProceduralMaterial pass
    // Is<Material>(). The number is the persistent type ID.
    RegisterObjectClass({&SubstanceArchive::s_Type, NamedObject::GetTypeStatic(), "SubstanceArchive", "", "Substance", 184, sizeof(SubstanceArchive),
                         &ProduceObjectOfType<SubstanceArchive>});
    RegisterObjectClass({&ProceduralMaterial::s_Type, Material::GetTypeStatic(), "ProceduralMaterial", "", "Substance", 185, sizeof(ProceduralMaterial),
                         &ProduceObjectOfType<ProceduralMaterial>});
    RegisterObjectClass({&ProceduralTexture::s_Type, Texture::GetTypeStatic(), "ProceduralTexture", "", "Substance", 186, sizeof(ProceduralTexture),
                         &ProduceObjectOfType<ProceduralTexture>});
}
