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
     {"The FTP site list", "sites",
      "Add, edit or delete a site, or connect to one, to write the list again from the sites "
      "that can still be read."}},
    {"quickftp",
     {"The Quick connect history", "entries",
      "Connect through Quick connect, or use its Clear history, to write it again from the "
      "entries that can still be read."}},
    {"task",
     {"The task categories (Tasks page)", "categories",
      "Add, edit or delete a category to write them again from the categories that can still "
      "be read."}},
    {"taskd",
     {"The tasks (Tasks page)", "tasks",
      "Add, edit or delete a task to write them again from the tasks that can still be read."}},
    {"taskd2",
     {"The files and folders of the tasks (Tasks page)", "files and folders",
      "Edit or delete a task to write them again from the files and folders that can still be "
      "read."}},
    {"ascext",
     {"The extensions in ASCII mode (Options, Transfer)", "extensions",
      "Press OK in the Options dialog to write them again from the extensions that can still "
      "be read; a file whose extension was lost moves in binary mode, byte for byte."}},
    {"antiidle",
     {"The anti-idle commands (Options, Anti-Idle)", "commands",
      "Press OK in the Options dialog to write them again from the commands that can still be "
      "read."}},
    {"proxy",
     {"The proxies (Options, Proxy)", "proxies",
      "Add, edit or delete a proxy in the Options dialog to write them again from the proxies "
      "that can still be read."}},
    {"socks",
     {"The Socks servers (Options, Socks)", "Socks servers",
      "Add, edit or delete a Socks server in the Options dialog to write them again from the "
      "servers that can still be read."}},
    {"bookmark",
     {"The bookmarks", "bookmarks",
      "Add a bookmark, or save in Manage Bookmarks, to write them again from the bookmarks "
      "that can still be read."}},
    {"hmaster",
     {"The history (History page)", "entries",
      "Use Clear historys on the History page to empty it; the next transfer writes it again "
      "from the entries that can still be read."}},
    {"hdital",
     {"The history (History page)", "entries",
      "Use Clear historys on the History page to empty it; the next transfer writes it again "
      "from the entries that can still be read."}},
    {"options",
     {"The options (Options dialog)", "options",
      "Open Options and press OK to write them again; until then no site connects."}},
}};

constexpr TableWords kOtherTable = {"A stored list", "rows",
                                    "Change the list to write it again from the rows that can "
                                    "still be read."};

std::string Counted(std::int32_t count, const char* rows) {
    return std::to_string(count) + " " + rows;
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

std::string PartlyReadText(const std::string& tableName, std::int32_t kept, std::int32_t lost,
                           const std::string& detail) {
    const TableWords words = WordsFor(tableName);
    return std::string(words.list) + ": damaged. " + Counted(kept, words.rows) +
           " could still be read and are shown; " + std::to_string(lost) + " could not. " +
           words.remedy + " Details: " + detail;
}

std::string WrittenAgainText(const std::string& tableName, std::int32_t kept, std::int32_t lost,
                             const std::string& copy) {
    const TableWords words = WordsFor(tableName);
    return std::string(words.list) + ": written again from the " + Counted(kept, words.rows) +
           " that could still be read; " + std::to_string(lost) +
           " could not. The damaged file is kept as '" + copy + "'.";
}

}  // namespace shared
