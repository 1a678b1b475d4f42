// The camera types of the device catalogue, as read from its data file (VideoDevices.txt):
// per role an ordered list of types, each with the USB ids that identify it.
//
// File: one type a line, "TYPE [VID PID]"; '#' starts a comment. TYPE is DOC-01..DOC-35,
// POR-01..POR-13 or ADD-01..ADD-08; VID and PID are four hex digits. A type without ids is
// known but never found. Reentrant.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumigrab {

enum class CatalogueRole { Document, Portrait, Additional };

struct DeviceType {
    std::string name;  // "DOC-12"
    std::string vid;   // upper-case hex; empty when the file gives none
    std::string pid;
};

struct DeviceTypes {
    // Each list holds every type of its role in priority order (DOC-01 first).
    std::vector<DeviceType> document;
    std::vector<DeviceType> portrait;
    std::vector<DeviceType> additional;

    const std::vector<DeviceType>& Of(CatalogueRole role) const;
    // The type name of an id pair in a role's list; empty when it is not listed.
    std::string NameOf(CatalogueRole role, const std::string& vid, const std::string& pid) const;
};

// Every type with empty ids: what the program knows without a data file.
DeviceTypes EmptyDeviceTypes();

// Reads the file over EmptyDeviceTypes(). Lines that are not understood are reported in
// `problems` ("line N: ...") and skipped; a repeated id pair within a role keeps its first
// type. A missing or unreadable file gives the empty types and one problem.
DeviceTypes ReadDeviceTypes(const std::filesystem::path& file, std::vector<std::string>& problems);

}  // namespace lumigrab
