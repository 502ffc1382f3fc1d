/*
 * Connects the localization asset to the object and module systems. One list of fields defines
 * both its stream form and its type tree. The static declaration at the end supplies a hook that
 * registers the module first and then the class, and the module callbacks later switch the
 * descriptor's initialised flag that the query function returns.
 */
#include "Modules/Localization/LocalizationAsset.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord LocalizationAsset::s_Type;

namespace
{
// Marks the locale code for the editor's text serialization.
constexpr uint32_t kLocaleCodeMetaFlags = 0x4000000;

ModuleDescriptor s_LocalizationModule = {"Localization", false};

} // namespace

LocalizationAsset::LocalizationAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}

// The order of these calls is the stream layout, so moving or renaming one changes how stored
// assets are read.
template<typename Fields>
void LocalizationAsset::TransferFields(Fields& fields)
{
    fields.String("Locale ISO Code", m_LocaleCode, kLocaleCodeMetaFlags);
    fields.Basic("Editor Asset", m_EditorAsset);
    // Pads the one-byte flag, so the table's count starts on a multiple of four.
    fields.Align();
    fields.Map("String Table", m_StringTable, [&](std::pair<core::string, core::string>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.String("first", entry.first);
            fields.String("second", entry.second);
        });
    });
}

NUVRO_DEFINE_FIELD_TRANSFERS(LocalizationAsset)

void RegisterLocalizationClasses()
{
    RegisterObjectClass({&LocalizationAsset::s_Type, NamedObject::GetTypeStatic(), "LocalizationAsset", "", "Localization", 2083778819,
                         sizeof(LocalizationAsset), &ProduceObjectOfType<LocalizationAsset>});
}

void RegisterLocalizationModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_LocalizationModule);
}

bool IsLocalizationModuleInitialized()
{
    return s_LocalizationModule.initialized;
}

namespace
{
void RegisterLocalization(ModuleCallbackRegistry& registry)
{
    RegisterLocalizationModule(registry);
    RegisterLocalizationClasses();
}

ModuleDeclaration s_LocalizationDeclaration("Localization", &RegisterLocalization);
} // namespace
