#pragma once
// Path text helpers used inside the file-system handlers.

#include "Runtime/Utilities/CoreString.h"

namespace file_path_text
{
// The other part when one is empty, otherwise the two parts joined by exactly one "/".
core::string Join(core::string_ref a, core::string_ref b);
// The text after the last "/", else after the last "\\", else the whole path.
const char* LastComponent(const char* path);
bool EqualsIgnoreCase(core::string_ref a, core::string_ref b);
bool EndsWithIgnoreCase(core::string_ref text, core::string_ref suffix);
}
