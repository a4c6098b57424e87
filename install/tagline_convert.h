// Carrying the personal taglines of the older common file TAGLINES.CMN (one
// 400-byte record per user number, record 0 unused, "No Name" for an empty
// slot) over into the tagline store.  The old file is left in place.
#pragma once

constexpr const char* kOldTaglineName = "TAGLINES.CMN";
constexpr const char* kOldTaglineEmptyName = "No Name";

// Told about each record n before it is converted; `named` is false for an
// empty slot, which is skipped.
using ConvertProgress = void (*)(int n, bool named, void* context);

// Converts the old file of `directory` into the store beside it, creating
// the store when there is none.  A user whose chain already holds the user
// number keeps the store's record, so running it again adds nothing.
// Returns the number of records added, or -1 when the old file can't be
// read or the store can't be written (records added until then stay).
int convert_taglines(const char* directory, ConvertProgress progress, void* context);
