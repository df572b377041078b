#include "shared/table_words.h"

#include <array>
#include <string_view>

namespace shared {

namespace {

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

constexpr TableWords kOtherTable = {"A stored list", "row", "rows",
                                    "Change the list to write it again from the rows that can "
                                    "still be read."};

std::string Counted(const TableWords& words, std::int32_t count) {
    return std::to_string(count) + " " + (count == 1 ? words.row : words.rows);
}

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
        if (rows.count <= 0)
            continue;
        counts.push_back(Counted(WordsFor(rows.tableName), rows.count));
        total += rows.count;
    }
    if (counts.empty())
        return {};
    std::string text = " ";
    for (std::size_t index = 0; index < counts.size(); ++index) {
        if (index > 0)
            text += index + 1 == counts.size() ? " and " : ", ";
        text += counts[index];
    }
    text += total == 1 ? " cannot be shown either: it belongs to the "
                       : " cannot be shown either: they belong to the ";
    text += lost == 1 ? lostWords.row : lostWords.rows;
    return text + " that could not be read.";
}

}  // namespace

TableWords WordsFor(const std::string& tableName) {
    for (const NamedWords& named : kWords) {
        if (named.table == tableName)
            return named.words;
    }
    return kOtherTable;
}

std::string DamageText(const std::string& tableName, const std::string& detail) {
    const TableWords words = WordsFor(tableName);
    return std::string(words.list) + ": damaged and cannot be read. " + words.remedy +
           " Details: " + detail;
}

std::string CountedRows(const std::string& tableName, std::int32_t count) {
    return Counted(WordsFor(tableName), count);
}

std::string PartlyReadText(const std::string& tableName, std::int32_t kept, std::int32_t lost,
                           const std::string& detail, const std::vector<HiddenRows>& hidden) {
    const TableWords words = WordsFor(tableName);
    const std::string shown = Counted(words, kept) + AreShown(kept);
    const std::string found =
        lost == 0 ? ": damaged, but no " + std::string(words.row) + " was lost: " + shown + "."
                  : ": damaged. " + shown + "; " + std::to_string(lost) + " could not." +
                        HiddenText(words, lost, hidden);
    return words.list + found + " " + words.remedy + " Details: " + detail;
}

std::string WrittenAgainText(const std::string& tableName, std::int32_t kept, std::int32_t lost,
                             const std::string& copy) {
    const TableWords words = WordsFor(tableName);
    const std::string lostText = lost == 0 ? "no " + std::string(words.row) + " was lost"
                                           : std::to_string(lost) + " could not";
    return std::string(words.list) + ": written again from the " + Counted(words, kept) +
           " that could still be read; " + lostText + ". The damaged file is kept as '" + copy +
           "'.";
}

}  // namespace shared
