#pragma once
// Names for the cases of a parameterised test, made from the text that
// describes each case, so that a failing case names itself in the list of
// tests.
#include <string>

namespace pellory::test {

// Each run of characters other than ASCII letters and digits becomes one "_";
// none leads or trails.
inline std::string ParamName(const char* text)
{
    std::string name;
    bool gap = false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            gap = !name.empty();
            continue;
        }
        if (gap)
            name += '_';
        gap = false;
        name += c;
    }
    return name;
}

} // namespace pellory::test
