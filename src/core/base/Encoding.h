// Windows-1252 <-> UTF-8, for the boundaries where core text meets the terminal, file
// names or the user interface.
#pragma once

#include <string>
#include <string_view>

namespace kalmio {

std::string Cp1252ToUtf8(std::string_view cp1252);
void AppendCp1252AsUtf8(std::string& out, std::string_view cp1252);
// Characters without a Windows-1252 form become '?'. Invalid UTF-8 bytes are taken as
// Windows-1252 bytes themselves.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace kalmio
