#pragma once
// The window's words for the tables of the data module: which list or setting a table holds
// and what the user can do when the engine refuses it as damaged. Every damage message the
// window shows leads with these words; the engine's text (file, table, offsets) follows as the
// detail.
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "engine/db_error.h"

namespace shared {

struct TableWords {
    const char* list;    // the list or setting as the window names it ("The FTP site list")
    const char* row;     // what one of its rows is ("site")
    const char* rows;    // what its rows are ("sites")
    const char* remedy;  // what the user can do about its damage (a sentence)
};

// The words for the table of that stored name; tables the window does not know get words that
// name the table.
TableWords WordsFor(const std::string& tableName);

// A count of the table's rows as a person writes it: "1 site", "0 sites", "2 sites".
std::string CountedRows(const std::string& tableName, std::int32_t count);

// Readable rows of the table `tableName` that a list cannot show because the rows they belong
// to (of the damaged table the message is about) could not be read.
struct HiddenRows {
    std::string tableName;
    std::int32_t count = 0;
};

// A damage error in the window's words: what DamageText gives. Catching EDatabaseDamaged
// catches it as well.
class EDamagedList : public vesk::EDatabaseDamaged {
  public:
    using vesk::EDatabaseDamaged::EDatabaseDamaged;
};

// "<list>: damaged and cannot be read. <remedy> Details: <detail>"
std::string DamageText(const std::string& tableName, const std::string& detail);
// "<list>: damaged. <kept rows> could still be read and are shown; <lost> could not.
// <hidden> <remedy> Details: <detail>", where <hidden>, for the counts of `hidden` above 0, is
// "<3 tasks> and <4 files and folders> cannot be shown either: they belong to the
// <categories> that could not be read.". When no row was lost (`lost` 0: only an index was
// hurt): "<list>: damaged, but no <row> was lost: <kept rows> could still be read and are
// shown. <remedy> Details: <detail>". Verbs agree with their counts ("1 site ... is shown").
// `untold`: the damaged list no longer tells how many rows it held (TSalvageResult::CountUntold):
// "<lost> could not, and perhaps more: ...", never "no <row> was lost".
std::string PartlyReadText(const std::string& tableName, std::int32_t kept, std::int32_t lost,
                           const std::string& detail, const std::vector<HiddenRows>& hidden = {},
                           bool untold = false);
// "<list>: written again from the <kept rows> that could still be read; <lost> could not.
// The damaged file is kept as '<copy>'."; for `lost` 0 "no <row> was lost" in place of
// "<lost> could not" (but where `untold`, as above).
std::string WrittenAgainText(const std::string& tableName, std::int32_t kept, std::int32_t lost,
                             const std::string& copy, bool untold = false);

// The question before a write drops rows the file may still hold: the list, the rows kept, the
// rows dropped (perhaps more where `untold`, as above), the copy kept of `file`, and what no
// means.
std::string QuestionText(const std::string& tableName, std::int32_t kept, std::int32_t dropped,
                         const std::string& file, bool untold = false);
// "<list>: not written, as you chose: ..." (the user said no).
std::string DeclinedText(const std::string& tableName);
// "<list>: not written: it waits for your answer ..." (asked meanwhile).
std::string AwaitingAnswerText(const std::string& tableName);
// No copy of `file` could be kept: the list, the cause in plain words, what to do.
std::string CopyFailedText(const std::string& tableName, const std::string& file,
                           std::error_code cause);
// The rewrite failed with `cause` (an error's text); the copy kept is `copy`.
std::string RewriteFailedText(const std::string& tableName, const std::string& cause,
                              const std::string& copy);

}  // namespace shared
