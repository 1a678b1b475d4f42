/*
 * Builds and reads the device catalogue. EmptyDeviceTypes fills each role's list with every type
 * name from the kLists table. ReadDeviceTypes starts from that catalogue and, line by line, writes
 * upper-case ids into the matching entries. A type name maps straight to its slot by prefix and
 * ordinal, so the lists keep their fixed order whatever the file holds. NameOf searches within one
 * role, which is how a repeated id pair is caught.
 */
#include "camera/DeviceTypes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace lumigrab {
namespace {

// One role's naming scheme: each name is the prefix followed by a two-digit ordinal from 1 to
// count.
struct RoleList {
    const char* prefix;
    int count;
    CatalogueRole role;
};
// The counts fix the list sizes: 35 document, 13 portrait and 8 additional types. ReadDeviceTypes
// indexes the lists by ordinal - 1 and relies on these sizes.
constexpr RoleList kLists[] = {{"DOC-", 35, CatalogueRole::Document},
                               {"POR-", 13, CatalogueRole::Portrait},
                               {"ADD-", 8, CatalogueRole::Additional}};

// Any role other than Document or Portrait lands on the additional list.
std::vector<DeviceType>& ListOf(DeviceTypes& types, CatalogueRole role) {
    return role == CatalogueRole::Document   ? types.document
           : role == CatalogueRole::Portrait ? types.portrait
                                             : types.additional;
}

// The text must be exactly four hex digits, in either case; the unsigned char parameter keeps
// isxdigit defined for bytes above 127.
bool IsHexId(const std::string& text) {
    return text.size() == 4 && std::all_of(text.begin(), text.end(),
                                           [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

// The cast removes const only to reach ListOf; the reference is handed back as const.
const std::vector<DeviceType>& DeviceTypes::Of(CatalogueRole role) const {
    return ListOf(const_cast<DeviceTypes&>(*this), role);
}

// Both ids are upper-cased before comparing, so "04f2" matches a stored "04F2". The first match in
// list order wins.
std::string DeviceTypes::NameOf(CatalogueRole role, const std::string& vid,
                                const std::string& pid) const {
    // An empty id would match every type that has no ids, so it never finds anything.
    if (vid.empty() || pid.empty())
        return {};
    for (const DeviceType& type : Of(role)) {
        if (type.vid == Upper(vid) && type.pid == Upper(pid))
            return type.name;
    }
    return {};
}

DeviceTypes EmptyDeviceTypes() {
    DeviceTypes types;
    for (const RoleList& list : kLists) {
        for (int number = 1; number <= list.count; ++number) {
            char name[16];
            // For example, prefix "DOC-" and number 7 give "DOC-07"; the 16 bytes hold those six
            // characters and the terminator.
            std::snprintf(name, sizeof name, "%s%02d", list.prefix, number);
            ListOf(types, list.role).push_back({name, {}, {}});
        }
    }
    return types;
}

DeviceTypes ReadDeviceTypes(const std::filesystem::path& file, std::vector<std::string>& problems) {
    // Starting from the full empty catalogue means every early return still carries every type
    // name.
    DeviceTypes types = EmptyDeviceTypes();
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        problems.push_back(file.string() + ": not a readable file");
        return types;
    }
    std::ifstream in(file);
    if (!in) {
        problems.push_back(file.string() + ": cannot be read");
        return types;
    }
    std::string line;
    // A catalogue has a few dozen lines; a huge file is not one.
    constexpr int kMostLines = 10000;
    // Reading stops quietly after kMostLines lines; later lines are neither read nor reported.
    for (int number = 1; number <= kMostLines && std::getline(in, line); ++number) {
        // Everything from '#' on is dropped, so a line holding only a comment or blanks yields no
        // name and is skipped.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string name, vid, pid, extra;
        if (!(words >> name))
            continue;
        // Missing words stay empty; a fourth word lands in extra and makes the line an error.
        words >> vid >> pid >> extra;
        const auto complain = [&](const std::string& why) {
            problems.push_back("line " + std::to_string(number) + ": " + why);
        };
        name = Upper(name);
        DeviceType* type = nullptr;
        CatalogueRole role = CatalogueRole::Document;
        for (const RoleList& list : kLists) {
            int ordinal = 0;
            const char* digits = name.c_str() + std::char_traits<char>::length(list.prefix);
            // With the size fixed at 6, the ordinal is exactly two digits. "DOC-7" and "DOC-007"
            // fail, "DOC-00" fails the lower bound and "DOC-36" fails the count.
            if (name.starts_with(list.prefix) && name.size() == 6 &&
                std::from_chars(digits, name.c_str() + name.size(), ordinal).ec == std::errc() &&
                ordinal >= 1 && ordinal <= list.count) {
                role = list.role;
                // For example, "POR-05" selects portrait[4].
                type = &ListOf(types, role)[static_cast<std::size_t>(ordinal - 1)];
            }
        }
        if (type == nullptr) {
            complain("unknown type " + name);
            continue;
        }
        // A bare name is accepted and leaves that type's ids empty.
        if (vid.empty() && pid.empty())
            continue;
        if (!IsHexId(vid) || !IsHexId(pid) || !extra.empty()) {
            complain("expected " + name + " followed by two ids of four hex digits");
            continue;
        }
        // The lookup comes before assigning, so a pair already held by another type of the same
        // role keeps its first type. The same pair under another role is allowed, and a type
        // listed again simply takes the later ids.
        const std::string already = types.NameOf(role, vid, pid);
        if (!already.empty() && already != name) {
            complain(Upper(vid) + ":" + Upper(pid) + " is already " + already);
            continue;
        }
        type->vid = Upper(vid);
        type->pid = Upper(pid);
    }
    return types;
}

}  // namespace lumigrab
