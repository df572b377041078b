// The damage messages' counts as a person writes them: one row singular, other counts plural,
// the verb agreeing; a damage that lost no row says so; rows a list cannot show because the
// rows they belong to were lost are counted in the message of the table that lost them.
#include "shared/table_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shared {
namespace {

const std::string kDetail = "Database file 'x' is damaged";

TEST(TableWords, CountsReadAsAPersonWritesThem) {
    struct Case {
        const char* table;
        std::int32_t count;
        const char* text;
    };
    const Case cases[] = {
        {"ftpsite", 0, "0 sites"},         {"ftpsite", 1, "1 site"},
        {"ftpsite", 2, "2 sites"},         {"task", 1, "1 category"},
        {"task", 5, "5 categories"},       {"taskd", 1, "1 task"},
        {"taskd2", 1, "1 file or folder"}, {"taskd2", 3, "3 files and folders"},
        {"quickftp", 1, "1 entry"},        {"ascext", 1, "1 extension"},
        {"antiidle", 1, "1 command"},      {"proxy", 1, "1 proxy"},
        {"proxy", 2, "2 proxies"},         {"socks", 1, "1 Socks server"},
        {"bookmark", 1, "1 bookmark"},     {"hmaster", 1, "1 day entry"},
        {"hmaster", 2, "2 day entries"},   {"hdital", 1, "1 transfer"},
        {"options", 1, "1 option"},        {"nosuch", 1, "1 row"},
        {"nosuch", 7, "7 rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(CountedRows(c.table, c.count), c.text);
    }
    // Every table's singular differs from its plural.
    for (const char* table :
         {"ftpsite", "options", "proxy", "socks", "antiidle", "ascext", "hmaster", "hdital", "task",
          "taskd", "taskd2", "quickftp", "bookmark", "nosuch"}) {
        const TableWords words = WordsFor(table);
        EXPECT_STRNE(words.row, words.rows) << table;
    }
}

TEST(TableWords, PartlyReadMessagesCountRowsAndAgree) {
    const std::string remedy = WordsFor("ftpsite").remedy;
    const std::string details = " " + remedy + " Details: " + kDetail;
    struct Case {
        std::int32_t kept;
        std::int32_t lost;
        std::string text;
    };
    const Case cases[] = {
        {1, 1, "The FTP site list: damaged. 1 site could still be read and is shown; 1 could not."},
        {2, 3,
         "The FTP site list: damaged. 2 sites could still be read and are shown; 3 could not."},
        {0, 2,
         "The FTP site list: damaged. 0 sites could still be read and are shown; 2 could not."},
        // Only an index was hurt: every row is there, and the message says so.
        {3, 0,
         "The FTP site list: damaged, but no site was lost: 3 sites could still be read and are "
         "shown."},
        {1, 0,
         "The FTP site list: damaged, but no site was lost: 1 site could still be read and is "
         "shown."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PartlyReadText("ftpsite", c.kept, c.lost, kDetail), c.text + details);
    }
}

TEST(TableWords, WrittenAgainMessagesCountRowsAndSayWhenNoneWasLost) {
    struct Case {
        const char* table;
        std::int32_t kept;
        std::int32_t lost;
        const char* told;
    };
    const Case cases[] = {
        {"ftpsite", 1, 2,
         "The FTP site list: written again from the 1 site that could still be "
         "read; 2 could not."},
        {"task", 1, 1,
         "The task categories (Tasks page): written again from the 1 category "
         "that could still be read; 1 could not."},
        {"ftpsite", 3, 0,
         "The FTP site list: written again from the 3 sites that could still be "
         "read; no site was lost."},
        {"hdital", 0, 0,
         "The history (History page): written again from the 0 transfers that "
         "could still be read; no transfer was lost."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        EXPECT_EQ(WrittenAgainText(c.table, c.kept, c.lost, "/f/all.dat.damaged"),
                  std::string(c.told) + " The damaged file is kept as '/f/all.dat.damaged'.");
    }
}

// A lost category hides its tasks and their files; a lost day entry its transfers. The counts
// above 0 are named, joined as a person would, before the remedy.
TEST(TableWords, RowsHiddenByLostRowsAreCountedInTheMessage) {
    struct Case {
        const char* table;
        std::int32_t lost;
        std::vector<HiddenRows> hidden;
        std::string counted;  // between "could not." and the remedy; empty: nothing
    };
    const Case cases[] = {
        {"task",
         1,
         {{"taskd", 1}, {"taskd2", 0}},
         " 1 task cannot be shown either: it belongs to the category that could not be read."},
        {"task",
         2,
         {{"taskd", 3}, {"taskd2", 4}},
         " 3 tasks and 4 files and folders cannot be shown either: they belong to the "
         "categories that could not be read."},
        {"task",
         1,
         {{"taskd", 1}, {"taskd2", 1}},
         " 1 task and 1 file or folder cannot be shown either: they belong to the category "
         "that could not be read."},
        {"hmaster",
         1,
         {{"hdital", 2}},
         " 2 transfers cannot be shown either: they belong to the day entry that could not be "
         "read."},
        {"ftpsite",
         2,
         {{"hmaster", 2}, {"hdital", 5}, {"bookmark", 1}},
         " 2 day entries, 5 transfers and 1 bookmark cannot be shown either: they belong to the "
         "sites that could not be read."},
        {"task", 1, {{"taskd", 0}}, ""},
        {"task", 1, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counted);
        const TableWords words = WordsFor(c.table);
        const std::string head = std::string(words.list) + ": damaged. " + CountedRows(c.table, 2) +
                                 " could still be read and are shown; " + std::to_string(c.lost) +
                                 " could not.";
        EXPECT_EQ(PartlyReadText(c.table, 2, c.lost, kDetail, c.hidden),
                  head + c.counted + " " + words.remedy + " Details: " + kDetail);
    }
}

}  // namespace
}  // namespace shared
