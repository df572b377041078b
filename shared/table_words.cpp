#include "shared/table_words.h"

#include <array>
#include <cerrno>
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

std::string QuestionText(const std::string& tableName, std::int32_t kept, std::int32_t dropped,
                         const std::string& file) {
    const TableWords words = WordsFor(tableName);
    const std::string list = words.list;
    return list + " is damaged: " + Counted(kept, words.rows) + " can still be read whole; " +
           std::to_string(dropped) +
           " cannot, though they may still be in the file.\n\nTo save a change to it, the list is "
           "written again from the " +
           Counted(kept, words.rows) + " alone, and the other " + std::to_string(dropped) +
           " are dropped from it. A copy of the file '" + file +
           "' as it is now is kept beside it first.\n\nWrite the list again now? With No, "
           "nothing is written to it until the program is started again; everything else "
           "goes ahead.";
}

std::string DeclinedText(const std::string& tableName) {
    return std::string(WordsFor(tableName).list) +
           ": not written, as you chose: it stays as it is, damaged, and no change to it is "
           "saved until the program is started again. Everything else goes ahead.";
}

std::string AwaitingAnswerText(const std::string& tableName) {
    return std::string(WordsFor(tableName).list) +
           ": not written: it waits for your answer to the question about its damage.";
}

std::string CopyFailedText(const std::string& tableName, const std::string& file,
                           std::error_code cause) {
    std::string because;
    std::string remedy;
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
        because = "the system said: " + cause.message();
        remedy = "Check that folder and its disk.";
    }
    return std::string(WordsFor(tableName).list) + ": not written: no copy of the damaged file '" +
           file + "' could be kept beside it, because " + because +
           ". The list is written again only with a copy kept, so nothing was written to it and "
           "the file is as it was. " +
           remedy + " The next change to the list tries again.";
}

std::string RewriteFailedText(const std::string& tableName, const std::string& cause,
                              const std::string& copy) {
    return std::string(WordsFor(tableName).list) +
           ": could not be written again, so nothing was written to it and it stays as it "
           "was. The damaged file is kept as '" +
           copy +
           "'. Free some space on the disk or check its folder; the next change to the "
           "list tries again. Details: " +
           cause;
}

}  // namespace shared
