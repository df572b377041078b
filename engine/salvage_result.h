#pragma once
// What a read of a damaged table's readable rows found, or what writing the table again from
// them did (table_salvage.h, table_rewrite.h).
#include <cstdint>
#include <string>

namespace vesk {

struct TSalvageResult {
    bool Damaged = false;          // the table was refused as damaged (EDatabaseDamaged)
    std::string Damage;            // that error's text (what()); empty when the table is sound
    std::int32_t Kept = 0;         // rows read whole (and kept, for a rewrite)
    std::int32_t LeftOut = 0;      // live rows the table's own structures tell of that could not be
                                   // read whole (as far as they still tell)
    std::int32_t LeftOutGone = 0;  // of LeftOut, the rows that lay on a part the file lost (or
                                   // past its end): gone with it, whatever anyone does
    // The table's record tab no longer tells how many rows it held (a damaged entry count, or a
    // chunk chain that runs on past it): more rows than LeftOut may be left out, and their bytes
    // may still be in the file.
    bool CountUntold = false;

    // Of LeftOut, the rows left out for another cause: their bytes may still be in the file.
    std::int32_t LeftOutInFile() const { return LeftOut - LeftOutGone; }
    // Whether rows whose bytes may still be in the file are left out (or may be).
    bool DropsRowsInFile() const { return LeftOutInFile() > 0 || CountUntold; }
};

}  // namespace vesk
