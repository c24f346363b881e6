// The program's three icons: the program icon (also shown in the notification area while no keyboard is
// connected), keyboard present, and transfer running.
#pragma once

#include <QString>

namespace tessel::skingen {

// Writes tessel.png, tessel_present.png and tessel_transfer.png (256 x 256) into outDir. False on failure.
bool WriteIcons(const QString& outDir);

}  // namespace tessel::skingen
