// Text crosses between the program's Windows-1252 strings and Qt here.
#pragma once

#include <QString>
#include <string>

namespace kalmio::gui {

QString From1252(const std::string& bytes);
// Characters Windows-1252 cannot hold become '?'.
std::string To1252(const QString& text);

}  // namespace kalmio::gui
