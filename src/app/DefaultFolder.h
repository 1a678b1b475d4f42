// The storage folder used when none is configured.
#pragma once

#include <string>

namespace lumigrab {

// The pictures folder + "/Folivo" when it is or can be made a folder (with its parents);
// otherwise, when the data folder ($XDG_DATA_HOME) is or can be made a folder, its "Folivo"
// folder, or the data folder itself when no Folivo folder can be made in it; otherwise the
// executable's folder + "/Folivo", or the empty text when that cannot be made either.
// Creates the folder on disk.
std::string DefaultFolder();

}  // namespace lumigrab
