// The damaged-table rule's parts that need no window: the copies of a damaged file never
// replace one another and are never left cut short, and every table of the data module has
// the window's own words, which lead its damage messages with the engine's text after them.
#include "shared/damaged_tables.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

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

// The names beside `file` that begin with its name and ".damaged".
std::vector<std::string> CopiesBeside(const std::string& file) {
    const std::filesystem::path path(file);
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(path.filename().string() + ".damaged", 0) == 0)
            copies.push_back(name);
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

// Where the copy cannot be made, nothing of it is left, a name in the way is not taken as a
// reason to try the next one, and the next try, once the way is clear, makes the first copy.
TEST(DamagedTableRule, ACopyThatCannotBeMadeLeavesNothing) {
    os::testing::TempFolder folder("damaged-copy-refused");
    const std::string file = folder.path() + "/all.dat";
    std::ofstream(file, std::ios::binary) << "damaged bytes";
    // Something that is not a file where the copy is written first.
    std::filesystem::create_directory(file + ".damaged.tmp");
    try {
        KeepDamagedCopy(file);
        ADD_FAILURE() << "a copy was made";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::is_a_directory) << error.what();
    }
    EXPECT_EQ(CopiesBeside(file), std::vector<std::string>{"all.dat.damaged.tmp"});
    EXPECT_TRUE(std::filesystem::is_empty(file + ".damaged.tmp"));
    std::filesystem::remove(file + ".damaged.tmp");
    EXPECT_EQ(KeepDamagedCopy(file), file + ".damaged");
    EXPECT_EQ(Bytes(file + ".damaged"), "damaged bytes");
    EXPECT_EQ(CopiesBeside(file), std::vector<std::string>{"all.dat.damaged"});
}

// A full disk stops the copy half-way: no cut copy is left under any name, the next try on
// the still full disk leaves none either, and with room again the first name is used.
TEST(DamagedTableRule, ACopyOnAFullDiskLeavesNothing) {
    os::testing::TempFolder folder("damaged-copy-full");
    const std::string disk = folder.path() + "/disk";
    std::filesystem::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no small disk can be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string file = disk + "/all.dat";
    const std::string bytes(120 * 1024, 'd');
    std::ofstream(file, std::ios::binary) << bytes;
    {
        // Fills the disk but for room for a part of the copy.
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
    }
    std::filesystem::resize_file(disk + "/filler",
                                 std::filesystem::file_size(disk + "/filler") - 64 * 1024);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            KeepDamagedCopy(file);
            ADD_FAILURE() << "a copy was made on a full disk";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::no_space_on_device) << error.what();
        }
        EXPECT_EQ(CopiesBeside(file), std::vector<std::string>{}) << attempt;
    }
    std::filesystem::remove(disk + "/filler");
    EXPECT_EQ(KeepDamagedCopy(file), file + ".damaged");
    EXPECT_EQ(Bytes(file + ".damaged"), bytes);
}

// What the user reads when a damaged list is not written again: the list, and for a copy
// that cannot be made the cause and what to do, in words, not the system's codes alone.
TEST(DamagedTableRule, NotWrittenTextsNameTheListTheCauseAndTheRemedy) {
    const std::string list = WordsFor("ftpsite").list;
    const std::string question = QuestionText("ftpsite", 1, 2, "/f/all.dat");
    EXPECT_EQ(question.rfind(list + " is damaged: 1 ", 0), 0u) << question;
    EXPECT_NE(question.find("2 cannot"), std::string::npos) << question;
    EXPECT_NE(question.find("the other 2 are dropped"), std::string::npos) << question;
    EXPECT_NE(question.find("copy of the file '/f/all.dat'"), std::string::npos) << question;
    // Where the list no longer tells how many rows it held: perhaps more are dropped.
    const std::string untold = QuestionText("ftpsite", 1, 2, "/f/all.dat", true);
    EXPECT_NE(untold.find("; 2 cannot, and perhaps more: the damaged list no longer tells how "
                          "many it held, though they may"),
              std::string::npos)
        << untold;
    EXPECT_NE(untold.find("and all others are dropped"), std::string::npos) << untold;
    const std::string none = QuestionText("ftpsite", 1, 0, "/f/all.dat", true);
    EXPECT_NE(none.find("; how many others cannot, the damaged list no longer tells, though"),
              std::string::npos)
        << none;
    EXPECT_EQ(DeclinedText("ftpsite").rfind(list + ": not written, as you chose", 0), 0u);
    const struct {
        std::errc cause;
        const char* because;
        const char* remedy;
    } causes[] = {
        {std::errc::no_space_on_device, "the disk is full", "Free some space on that disk."},
        {std::errc::read_only_file_system, "the disk is read-only", "a disk that can be written"},
        {std::errc::permission_denied, "its folder may not be written", "Allow writing"},
        {std::errc::is_a_directory, "the system said: ", "Check that folder"},
    };
    for (const auto& c : causes) {
        const std::string text =
            CopyFailedText("ftpsite", "/f/all.dat", std::make_error_code(c.cause));
        EXPECT_EQ(text.rfind(list + ": not written: no copy of the damaged file '/f/all.dat'", 0),
                  0u)
            << text;
        EXPECT_NE(text.find(std::string("because ") + c.because), std::string::npos) << text;
        EXPECT_NE(text.find(c.remedy), std::string::npos) << text;
        EXPECT_NE(text.find("nothing was written to it"), std::string::npos) << text;
        EXPECT_NE(text.find("The next change to the list tries again."), std::string::npos) << text;
    }
    const std::string failed = RewriteFailedText("ftpsite", "No room", "/f/all.dat.damaged");
    EXPECT_EQ(failed.rfind(list + ": could not be written again", 0), 0u) << failed;
    EXPECT_NE(failed.find("kept as '/f/all.dat.damaged'"), std::string::npos) << failed;
    EXPECT_EQ(failed.substr(failed.size() - 7), "No room");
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
        for (const std::int32_t lost : {0, 1}) {
            const std::string read = PartlyReadText(table, 3, lost, detail, {}, true);
            const std::string written = WrittenAgainText(table, 3, lost, "/f/all.dat", true);
            for (const std::string& text : {read, written}) {
                EXPECT_EQ(text.find("no " + std::string(words.row) + " was lost"),
                          std::string::npos)
                    << text;
                EXPECT_NE(text.find(lost == 0 ? "how many others could not, the damaged list no "
                                                "longer tells"
                                              : "1 could not, and perhaps more"),
                          std::string::npos)
                    << text;
            }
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
