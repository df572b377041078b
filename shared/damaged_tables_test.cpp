// The damaged-table rule's parts that need no window: the copies of a damaged file never
// replace one another, and every table of the data module has the window's own words, which
// lead its damage messages with the engine's text after them.
#include "shared/damaged_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/os/testing/temp_folder.h"

namespace shared {
namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(DamagedTableRule, ACopyNeverReplacesAnEarlierOne) {
    os::testing::TempFolder folder("damaged-copies");
    const std::string file = folder.path() + "/all.dat";
    std::ofstream(file, std::ios::binary) << "first";
    EXPECT_EQ(KeepDamagedCopy(file), file + ".damaged");
    std::ofstream(file, std::ios::binary) << "second";
    EXPECT_EQ(KeepDamagedCopy(file), file + ".damaged-2");
    std::ofstream(file, std::ios::binary) << "third";
    EXPECT_EQ(KeepDamagedCopy(file), file + ".damaged-3");
    EXPECT_EQ(Bytes(file + ".damaged"), "first");
    EXPECT_EQ(Bytes(file + ".damaged-2"), "second");
    EXPECT_EQ(Bytes(file + ".damaged-3"), "third");
    EXPECT_THROW(KeepDamagedCopy(folder.path() + "/missing.dat"), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/missing.dat.damaged"));
}

TEST(DamagedTableRule, EveryTableHasTheWindowsWordsAndTheyLeadItsMessages) {
    const char* tables[] = {"ftpsite", "options",  "proxy",   "socks", "antiidle",
                            "ascext",  "hmaster",  "hdital",  "task",  "taskd",
                            "taskd2",  "quickftp", "bookmark"};
    std::set<std::string> lists;
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        const TableWords words = WordsFor(table);
        EXPECT_NE(std::string(words.list), WordsFor("nosuch").list);
        lists.insert(words.list);
        const std::string detail = "Database file 'x' is damaged: table '" + std::string(table) +
                                   "': entry 1: record offset 9 lies beyond the end of the file";
        for (const std::string& text :
             {DamageText(table, detail), PartlyReadText(table, 3, 1, detail)}) {
            EXPECT_EQ(text.rfind(std::string(words.list) + ": damaged", 0), 0u) << text;
            EXPECT_NE(text.find(words.remedy), std::string::npos) << text;
            EXPECT_EQ(text.substr(text.size() - detail.size()), detail) << text;
        }
        EXPECT_EQ(WrittenAgainText(table, 3, 1, "/f/all.dat.damaged"),
                  std::string(words.list) + ": written again from the 3 " + words.rows +
                      " that could still be read; 1 could not. The damaged file is kept as "
                      "'/f/all.dat.damaged'.");
    }
    EXPECT_EQ(lists.size(), 12u);  // the two history tables are one list, the history
}

}  // namespace
}  // namespace shared
