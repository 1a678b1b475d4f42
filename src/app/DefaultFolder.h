// The storage folder used when none is configured.
#pragma once

#include <string>

namespace lumigrab {

// The first of these folders that exists or can be created (with its parents):
// the pictures folder + "/Folivo", $XDG_DATA_HOME/Folivo, the executable's folder + "/Folivo".
// The empty text when none can. Creates the folder on disk.
std::string DefaultFolder();

}  // namespace lumigrab
