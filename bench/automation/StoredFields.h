#pragma once

// Several text fields in one settings value: fields joined by "|", with "%", "|" and control
// characters written as %XX so that any name or data survives the settings file's line.
// Pure functions: any thread may call them.

#include <string>
#include <string_view>
#include <vector>

class StoredFields {
public:
    static std::string join(const std::vector<std::string>& fields);
    // The fields of a stored value; a malformed %XX is kept as written.
    static std::vector<std::string> split(std::string_view stored);
};
