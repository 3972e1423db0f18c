// Runs of blanks that the status items are set to when their mode ends.
// The length differs by the path that ends the mode, so each is named by
// its width.
#pragma once

#include "interfaces.h"

namespace drev::blanks {

inline const Cp1252String Four(4, ' ');
inline const Cp1252String Five(5, ' ');
inline const Cp1252String Six(6, ' ');
inline const Cp1252String Seven(7, ' ');
inline const Cp1252String Eight(8, ' ');
inline const Cp1252String Eleven(11, ' ');

}  // namespace drev::blanks
