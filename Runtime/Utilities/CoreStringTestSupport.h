#pragma once
// The tests compare engine strings as std::string, which the test framework prints.

#include <string>

#include "Runtime/Utilities/CoreString.h"

inline std::string Text(const core::string& s)
{
    return std::string(s.c_str(), s.size());
}
