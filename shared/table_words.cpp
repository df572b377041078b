/*
 * Maps a table's stored name to the words the window uses for it, and builds each damage message
 * from those words. WordsFor searches a fixed list of thirteen named tables by exact name and
 * falls back to generic row words. Every text builder calls it first, then joins the list's name,
 * counted rows with verbs agreeing, a lost-row clause, the remedy and the engine's detail.
 * PartlyReadText may add HiddenText, which counts the readable rows that belong to rows that were
 * lost. The untold-count wording of CouldNot is shared by PartlyReadText and WrittenAgainText;
 * QuestionText spells its own present-tense form.
 */
#include "shared/table_words.h"

#include <array>
#include <cerrno>
#include <string_view>

namespace shared {

namespace {

// Pairs a stored table name with its words. string_view and const char* fields let the whole list
// be constexpr.
struct NamedWords {
    std::string_view table;
    TableWords words;
};

// The lists as the window shows them: the site list's tab, the Tasks page, the Options
// dialog's sheets, the Quick connect dialog, the bookmark menu and the History page.
constexpr std::array<NamedWords, 13> kWords = {{
    {"ftpsite",
     {"The FTP site list", "site", "sites",
      "Add, edit or delete a site, or connect to one, to write the list again from the sites "
      "that can still be read."}},
    {"quickftp",
     {"The Quick connect history", "entry", "entries",
      "Connect through Quick connect, or use its Clear history, to write it again from the "
      "entries that can still be read."}},
    {"task",
     {"The task categories (Tasks page)", "category", "categories",
      "Add, edit or delete a category to write them again from the categories that can still "
      "be read."}},
    {"taskd",
     {"The tasks (Tasks page)", "task", "tasks",
      "Add, edit or delete a task to write them again from the tasks that can still be read."}},
    {"taskd2",
     {"The files and folders of the tasks (Tasks page)", "file or folder", "files and folders",
      "Edit or delete a task to write them again from the files and folders that can still be "
      "read."}},
    {"ascext",
     {"The extensions in ASCII mode (Options, Transfer)", "extension", "extensions",
      "Press OK in the Options dialog to write them again from the extensions that can still "
      "be read; a file whose extension was lost moves in binary mode, byte for byte."}},
    {"antiidle",
     {"The anti-idle commands (Options, Anti-Idle)", "command", "commands",
      "Press OK in the Options dialog to write them again from the commands that can still be "
      "read."}},
    {"proxy",
     {"The proxies (Options, Proxy)", "proxy", "proxies",
      "Add, edit or delete a proxy in the Options dialog to write them again from the proxies "
      "that can still be read."}},
    {"socks",
     {"The Socks servers (Options, Socks)", "Socks server", "Socks servers",
      "Add, edit or delete a Socks server in the Options dialog to write them again from the "
      "servers that can still be read."}},
    {"bookmark",
     {"The bookmarks", "bookmark", "bookmarks",
      "Add a bookmark, or save in Manage Bookmarks, to write them again from the bookmarks "
      "that can still be read."}},
    {"hmaster",
     {"The history (History page)", "day entry", "day entries",
      "Use Clear historys on the History page to empty it; the next transfer writes it again "
      "from the entries that can still be read."}},
    {"hdital",
     {"The history (History page)", "transfer", "transfers",
      "Use Clear historys on the History page to empty it; the next transfer writes it again "
      "from the entries that can still be read."}},
    {"options",
     {"The options (Options dialog)", "option", "options",
      "Open Options and press OK to write them again; until then no site connects."}},
}};

// Fallback words for any name not in kWords, so an unknown table still gets "1 row" / "7 rows" and
// a generic remedy.
constexpr TableWords kOtherTable = {"A stored list", "row", "rows",
                                    "Change the list to write it again from the rows that can "
                                    "still be read."};

// Only a count of exactly 1 takes the singular. So 0 gives "0 sites", 2 gives "2 sites", and any
// other value is plural too.
std::string Counted(const TableWords& words, std::int32_t count) {
    return std::to_string(count) + " " + (count == 1 ? words.row : words.rows);
}

// The verb agrees with the same count that Counted used: 1 gives "is shown", 0 or 3 give "are
// shown".
const char* AreShown(std::int32_t count) {
    return count == 1 ? " could still be read and is shown" : " could still be read and are shown";
}

// " <3 tasks> and <4 files and folders> cannot be shown either: they belong to the <category>
// that could not be read."; empty when nothing is hidden.
std::string HiddenText(const TableWords& lostWords, std::int32_t lost,
                       const std::vector<HiddenRows>& hidden) {
    std::vector<std::string> counts;
    std::int32_t total = 0;
    for (const HiddenRows& rows : hidden) {
        // Counts of 0 or below are skipped. So {"taskd", 1}, {"taskd2", 0} names only "1 task",
        // and a list of only zeros yields the empty string at the check below.
        if (rows.count <= 0)
            continue;
        counts.push_back(Counted(WordsFor(rows.tableName), rows.count));
        total += rows.count;
    }
    if (counts.empty())
        return {};
    std::string text = " ";
    // Joins items as a person writes them: commas between, "and" before the last. For three counts
    // this gives "2 day entries, 5 transfers and 1 bookmark"; for two it gives "3 tasks and 4
    // files and folders".
    for (std::size_t index = 0; index < counts.size(); ++index) {
        if (index > 0)
            text += index + 1 == counts.size() ? " and " : ", ";
        text += counts[index];
    }
    // The verb agrees with the summed count, not with the number of tables. So "1 task and 1 file
    // or folder" (total 2) takes "they belong", and a lone "1 task" takes "it belongs".
    text += total == 1 ? " cannot be shown either: it belongs to the "
                       : " cannot be shown either: they belong to the ";
    // The parent noun follows `lost`: 1 lost category reads "the category", 2 read "the
    // categories".
    text += lost == 1 ? lostWords.row : lostWords.rows;
    return text + " that could not be read.";
}

}  // namespace

// Linear, case-sensitive search; the first exact match wins. The words are returned by value, but
// their pointers refer to string literals that live for the whole program.
TableWords WordsFor(const std::string& tableName) {
    for (const NamedWords& named : kWords) {
        if (named.table == tableName)
            return named.words;
    }
    return kOtherTable;
}

// The shortest damage message: the table could not be read at all, so there are no counts, only
// list, remedy and detail.
std::string DamageText(const std::string& tableName, const std::string& detail) {
    const TableWords words = WordsFor(tableName);
    return std::string(words.list) + ": damaged and cannot be read. " + words.remedy +
           " Details: " + detail;
}

std::string CountedRows(const std::string& tableName, std::int32_t count) {
    return Counted(WordsFor(tableName), count);
}

namespace {

// "<lost> could not" (past: "could not be"), with what an untold count adds.
std::string CouldNot(std::int32_t lost, bool untold) {
    // With a known count this is just "<lost> could not". When the count is untold, the wording
    // never says nothing was lost. With 0 known losses it says only that the number is unknown;
    // otherwise it hedges with "and perhaps more".
    if (!untold)
        return std::to_string(lost) + " could not";
    if (lost == 0)
        return "how many others could not, the damaged list no longer tells";
    return std::to_string(lost) +
           " could not, and perhaps more: the damaged list no longer "
           "tells how many it held";
}

}  // namespace

std::string PartlyReadText(const std::string& tableName, std::int32_t kept, std::int32_t lost,
                           const std::string& detail, const std::vector<HiddenRows>& hidden,
                           bool untold) {
    const TableWords words = WordsFor(tableName);
    const std::string shown = Counted(words, kept) + AreShown(kept);
    // The no-loss form is chosen only when lost is 0 and the count is known. That form omits the
    // hidden-rows clause, since nothing was lost that could hide rows. Example: kept 3, lost 0
    // gives "damaged, but no site was lost: 3 sites could still be read and are shown."
    const std::string found =
        lost == 0 && !untold
            ? ": damaged, but no " + std::string(words.row) + " was lost: " + shown + "."
            : ": damaged. " + shown + "; " + CouldNot(lost, untold) + "." +
                  HiddenText(words, lost, hidden);
    // words.list (a C string) plus `found` (a std::string) builds the result. The remedy always
    // sits between the findings and " Details: ".
    return words.list + found + " " + words.remedy + " Details: " + detail;
}

std::string WrittenAgainText(const std::string& tableName, std::int32_t kept, std::int32_t lost,
                             const std::string& copy, bool untold) {
    const TableWords words = WordsFor(tableName);
    // Same choice as PartlyReadText: "no <row> was lost" needs both lost 0 and a known count. For
    // "hdital" with kept 0 and lost 0 this gives "0 transfers that could still be read; no
    // transfer was lost".
    const std::string lostText = lost == 0 && !untold ? "no " + std::string(words.row) + " was lost"
                                                      : CouldNot(lost, untold);
    return std::string(words.list) + ": written again from the " + Counted(words, kept) +
           " that could still be read; " + lostText + ". The damaged file is kept as '" + copy +
           "'.";
}

std::string QuestionText(const std::string& tableName, std::int32_t kept, std::int32_t dropped,
                         const std::string& file, bool untold) {
    const TableWords words = WordsFor(tableName);
    const std::string list = words.list;
    // The same three cases as CouldNot, but in the present tense ("cannot"), since the rows may
    // still be in the file and have not been dropped yet.
    const std::string cannot =
        !untold ? std::to_string(dropped) + " cannot"
        : dropped == 0
            ? "how many others cannot, the damaged list no longer tells"
            : std::to_string(dropped) +
                  " cannot, and perhaps more: the damaged list no longer tells how many it held";
    // With an untold count the number of rows to be dropped is unknown, so the text says "all
    // others" instead of a number.
    const std::string others = untold ? "all others" : "the other " + std::to_string(dropped);
    // The kept count appears twice, once as what can be read and once as what the list is written
    // from, so the user sees the same number in both places.
    return list + " is damaged: " + Counted(words, kept) + " can still be read whole; " + cannot +
           ", though they may still be in the file.\n\nTo save a change to it, the list is "
           "written again from the " +
           Counted(words, kept) + " alone, and " + others +
           " are dropped from it. A copy of the file '" + file +
           "' as it is now is kept beside it first.\n\nWrite the list again now? With No, "
           "nothing is written to it until the program is started again; everything else "
           "goes ahead.";
}

// Shown after the user answers no to QuestionText. It names only the list, with no counts.
std::string DeclinedText(const std::string& tableName) {
    return std::string(WordsFor(tableName).list) +
           ": not written, as you chose: it stays as it is, damaged, and no change to it is "
           "saved until the program is started again. Everything else goes ahead.";
}

// Shown when a write of the list is attempted while its question is still open.
std::string AwaitingAnswerText(const std::string& tableName) {
    return std::string(WordsFor(tableName).list) +
           ": not written: it waits for your answer to the question about its damage.";
}

std::string CopyFailedText(const std::string& tableName, const std::string& file,
                           std::error_code cause) {
    std::string because;
    std::string remedy;
    // A quota error, matched by its errno value, reads the same as a full disk, because freeing
    // space is the remedy for both.
    if (cause == std::errc::no_space_on_device || cause.value() == EDQUOT) {
        because = "the disk is full";
        remedy = "Free some space on that disk.";
    } else if (cause == std::errc::read_only_file_system) {
        because = "the disk is read-only";
        remedy = "Keep the file on a disk that can be written.";
    } else if (cause == std::errc::permission_denied ||
               cause == std::errc::operation_not_permitted) {
        because = "its folder may not be written";
        remedy = "Allow writing in that folder.";
    } else {
        // Any other cause passes the system's own message through, with a generic remedy to check
        // the folder and disk.
        because = "the system said: " + cause.message();
        remedy = "Check that folder and its disk.";
    }
    // The text states that nothing was written. This holds only because the rewrite is not
    // attempted without a copy.
    return std::string(WordsFor(tableName).list) + ": not written: no copy of the damaged file '" +
           file + "' could be kept beside it, because " + because +
           ". The list is written again only with a copy kept, so nothing was written to it and "
           "the file is as it was. " +
           remedy + " The next change to the list tries again.";
}

std::string RewriteFailedText(const std::string& tableName, const std::string& cause,
                              const std::string& copy) {
    // Unlike CopyFailedText, the copy exists here, so its path is named. The failure text comes
    // last as the detail.
    return std::string(WordsFor(tableName).list) +
           ": could not be written again, so nothing was written to it and it stays as it "
           "was. The damaged file is kept as '" +
           copy +
           "'. Free some space on the disk or check its folder; the next change to the "
           "list tries again. Details: " +
           cause;
}

}  // namespace shared
