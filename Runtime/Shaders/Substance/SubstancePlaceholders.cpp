#include "Runtime/Shaders/Substance/SubstancePlaceholders.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleRegistration.h"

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
} // namespace

void ProceduralTexture::OnLoaded(int)
{
    ReportSubstanceRemoved();
}

void ProceduralMaterial::OnLoaded(int loadMode)
{
    Material::OnLoaded(loadMode);
    ReportSubstanceRemoved();
}

void SubstanceArchive::OnLoaded(int)
{
    ReportSubstanceRemoved();
}

void RegisterSubstancePlaceholderClasses()
{
    RegisterObjectClass({&SubstanceArchive::s_Type, NamedObject::GetTypeStatic(), "SubstanceArchive", "", "Substance", 184, sizeof(SubstanceArchive),
                         &ProduceObjectOfType<SubstanceArchive>});
    RegisterObjectClass({&ProceduralMaterial::s_Type, Material::GetTypeStatic(), "ProceduralMaterial", "", "Substance", 185, sizeof(ProceduralMaterial),
                         &ProduceObjectOfType<ProceduralMaterial>});
    RegisterObjectClass({&ProceduralTexture::s_Type, Texture::GetTypeStatic(), "ProceduralTexture", "", "Substance", 186, sizeof(ProceduralTexture),
                         &ProduceObjectOfType<ProceduralTexture>});
}
