// The program keeps text as UTF-8 std::string below the windows; the widgets take QString.
#pragma once

#include <QString>
#include <string>

namespace tessel {

inline QString Qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace tessel
