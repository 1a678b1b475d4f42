// Symbol visibility of liblumigrab_util. The library is built with hidden visibility, so only
// what carries LUMIGRAB_UTIL_EXPORT is part of its ABI; everything else stays internal.
#pragma once

#define LUMIGRAB_UTIL_EXPORT __attribute__((visibility("default")))
