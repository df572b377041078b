/*
 * Tests the vesk commands by running them through the Vesk helper, which gives back an exit code
 * and the text of out and err, with inputs kept in scratch folders. Create is compared byte for
 * byte with the engine's image builder. Dump, salvage, rewrite and filter run on a shipped all.dat
 * made by the cmake build step. Damaged files are made by patching 32-bit values at offsets taken
 * from the file format, and each is checked against the exact message. Tests that filter or
 * rewrite start the engine's sessions, so they end with VeskDB_Finalization.
 */
#include "tools/vesk_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/file_builder.h"
#include "engine/file_format.h"
#include "engine/session_list.h"
#include "tools/database_fixture_test_support.h"
#include "tools/schema_parser.h"

namespace {

using vesktool::kExitFailed;
using vesktool::kExitOk;
using vesktool::kExitUsage;
using vesktool::testing::ReadWholeFile;
using vesktool::testing::ScratchFolder;
using vesktool::testing::ToolRun;
using vesktool::testing::Vesk;

// Binary and trunc keep the text exactly as given, with no newline translation and no old tail;
// the temporary stream flushes and closes at the end of the statement.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Where line `n` (from 0) of text starts.
size_t Lines(const std::string& text, std::int32_t n) {
    // Each pass moves just past the next newline; for "a\nb\nc" and n = 2 the newline at 1 gives
    // 2, then the one at 3 gives 4, where "c" starts.
    size_t at = 0;
    for (std::int32_t line = 0; line < n; ++line)
        at = text.find('\n', at) + 1;
    return at;
}

TEST(VeskCommands, CreateWritesTheSchemaAndNeverOverwrites) {
    ScratchFolder folder;
    const std::string schema = folder / "s.schema", file = folder / "s.dat";
    WriteText(schema, "table t\nfield id autoinc\nfield name string 20\nindex pk id primary\n");
    const ToolRun created = Vesk({"create", file, schema});
    ASSERT_EQ(created.code, kExitOk) << created.err;
    // The created file must equal the image that BuildDatabaseImage makes from the parsed schema,
    // so create adds nothing of its own.
    const std::string bytes = ReadWholeFile(file);
    const std::vector<std::uint8_t> expected =
        vesk::BuildDatabaseImage(vesktool::ParseSchema(ReadWholeFile(schema)));
    EXPECT_EQ(bytes, std::string(expected.begin(), expected.end()));

    // A different schema would give different bytes, so an overwrite could not go unseen by the
    // comparison below.
    WriteText(schema, "table other\nfield v integer\n");
    const ToolRun again = Vesk({"create", file, schema});
    EXPECT_EQ(again.code, kExitFailed);
    EXPECT_NE(again.err.find("File exists"), std::string::npos) << again.err;
    EXPECT_EQ(ReadWholeFile(file), bytes);
}

TEST(VeskCommands, RefusesBadSchemasAndCommandLines) {
    ScratchFolder folder;
    const struct {
        const char* schema;
        const char* message;
    } cases[] = {
        {"table t\nfield id autoinc\nfield x widestring\n", "field type WideString"},
        {"table t\nfield a strng 5\n", "line 2: unknown field type 'strng'"},
        {"table t\nfield a string 5\nindex i a unique\ntable T\nfield b integer\n",
         "two tables are named 'T'"},
    };
    for (const auto& c : cases) {
        WriteText(folder / "bad.schema", c.schema);
        // Each bad schema must fail with its parser message and leave no database file behind.
        const ToolRun result = Vesk({"create", folder / "bad.dat", folder / "bad.schema"});
        EXPECT_EQ(result.code, kExitFailed) << c.schema;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "bad.dat")) << c.schema;
    }
    // Missing input files are command failures (1), not usage errors (2).
    EXPECT_EQ(Vesk({"create", folder / "x.dat", folder / "missing.schema"}).code, kExitFailed);
    EXPECT_EQ(Vesk({"check", folder / "missing.dat"}).code, kExitFailed);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"check"}, {"dump", "f"}, {"drop", "f"}}) {
        const ToolRun result = Vesk(args);
        EXPECT_EQ(result.code, kExitUsage);
        EXPECT_NE(result.err.find("usage: vesk create FILE SCHEMA"), std::string::npos);
    }
}

TEST(VeskCommands, CheckExitsNonZeroNamingEachProblem) {
    ScratchFolder folder;
    const std::string sound = vesktool::testing::MakeFixture(folder);
    EXPECT_EQ(Vesk({"check", sound}).code, kExitOk);
    const ToolRun damaged =
        Vesk({"check", vesktool::testing::MakeFixture(folder, "index-head-out")});
    EXPECT_EQ(damaged.code, kExitFailed);
    // The damaged fixture is expected at the same path as the sound one, since the message starts
    // with that path; check names the table, the index and the bad head.
    EXPECT_EQ(damaged.err, sound + ": table 'people': index 'pk': head 3000 is out of range\n");
}

// The build step that makes the shipped files creates a missing file and leaves an existing
// one as it is.
std::string BuildStep(const std::string& output, const std::string& seedDir) {
    // Runs the cmake script in script mode (-P) with the tool, the schema, the output and the seed
    // folder; its output is discarded, so the tests look only at the exit status from std::system.
    return std::string("cmake -DVESK=") + ZANTROPE_BIN_DIR +
           "/vesk -DSCHEMA=" + ZANTROPE_SOURCE_DIR + "/data/all.schema -DOUTPUT=" + output +
           " -DSEED_DIR=" + seedDir + " -P " + ZANTROPE_SOURCE_DIR +
           "/data/make_database.cmake > /dev/null 2>&1";
}

TEST(VeskCommands, TheBuildStepSeedsANewFileAndNeverOverwritesOne) {
    ScratchFolder folder;
    const std::string output = folder / "all.dat";
    const std::string step = BuildStep(output, std::string(ZANTROPE_SOURCE_DIR) + "/data/seed/all");
    ASSERT_EQ(std::system(step.c_str()), 0) << step;
    EXPECT_EQ(Vesk({"check", output}).code, kExitOk);
    EXPECT_EQ(Vesk({"dump", output, "options"}).out,
              "eanti\tinterval\ttransfermode\ttransferc\trecvb\tsendb\tappe\n"
              "False\t30\tauto\tnone\t65536\t65536\tFalse\n");
    // Dump gives Boolean cells as True/False, after the header line of field names.
    EXPECT_EQ(Vesk({"dump", output, "antiidle"}).out, "command\ttf\nNOOP\tTrue\nPWD\tFalse\n");
    std::string extensions = "ext\ttf\n";
    for (const char* ext :
         {"TXT", "HTM", "HTML", "PHP", "CSS", "JS", "XML", "INI", "LOG", "SH", "PL", "CGI"})
        extensions += std::string(ext) + "\tTrue\n";
    EXPECT_EQ(Vesk({"dump", output, "ascext"}).out, extensions);
    // Equal values mean the only newline ends the header, so the dump holds no rows.
    EXPECT_EQ(Vesk({"dump", output, "ftpsite"}).out.find('\n') + 1,
              Vesk({"dump", output, "ftpsite"}).out.size())
        << "tables without seed rows stay empty";

    // The second run must leave the user's bytes alone, even though they are not a database.
    WriteText(output, "the user's data");
    ASSERT_EQ(std::system(step.c_str()), 0) << step;
    EXPECT_EQ(ReadWholeFile(output), "the user's data");
}

TEST(VeskCommands, DumpKeepsTheRowsAFilterPasses) {
    ScratchFolder folder;
    const std::string output = folder / "all.dat";
    const std::string step = BuildStep(output, std::string(ZANTROPE_SOURCE_DIR) + "/data/seed/all");
    ASSERT_EQ(std::system(step.c_str()), 0) << step;
    // The filter is an expression handed to the engine; LIKE 'HT%' keeps HTM and HTML out of the
    // seeded extensions.
    const ToolRun html = Vesk({"dump", output, "ascext", "--filter", "ext LIKE 'HT%'"});
    EXPECT_EQ(html.code, kExitOk) << html.err;
    EXPECT_EQ(html.out, "ext\ttf\nHTM\tTrue\nHTML\tTrue\n");
    EXPECT_EQ(Vesk({"dump", output, "ascext", "--filter", "ext = 'NONE'"}).out, "ext\ttf\n");
    // The engine's message, nothing on the output.
    const ToolRun bad = Vesk({"dump", output, "ascext", "--filter", "ext ="});
    EXPECT_EQ(bad.code, kExitFailed);
    EXPECT_EQ(bad.err, "vesk dump: Expression expected but nothing found\n");
    // Nothing on out shows that the header line is not printed until the filter is accepted.
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(Vesk({"dump", output, "ascext", "--filter", "nope = 1"}).err,
              "vesk dump: Tascext: Field 'nope' not found\n");
    // A filter of no Boolean value passes no row by chance: it is refused.
    for (const char* number : {"256", "257", "1.5", "GETDATE()"})
        EXPECT_EQ(Vesk({"dump", output, "ascext", "--filter", number}).err,
                  "vesk dump: Type mismatch in expression\n")
            << number;
    // A table refused as damaged fails under a filter too, and writes nothing to out.
    const ToolRun damaged = Vesk({"dump", vesktool::testing::MakeFixture(folder, "index-head-out"),
                                  "people", "--filter", "True"});
    EXPECT_EQ(damaged.code, kExitFailed);
    EXPECT_NE(damaged.err.find("damaged"), std::string::npos) << damaged.err;
    EXPECT_EQ(damaged.out, "");
    // Only dump filters.
    EXPECT_EQ(Vesk({"tables", output, "--filter", "True"}).code, kExitUsage);
    EXPECT_EQ(Vesk({"dump", output, "ascext", "--filter"}).code, kExitUsage);
    vesk::VeskDB_Finalization();  // filtering started the engine's sessions
}

// Where the header of table tableNo lies, and the record-tab entry e of that table.
std::int64_t HeaderAt(const std::string& bytes, std::int32_t tableNo) {
    // Reads the table's header offset from the table tab: a 32-bit value at kTableTabAt +
    // kTabOffsets + 4 * tableNo.
    return vesk::format::GetI32(reinterpret_cast<const std::uint8_t*>(bytes.data()) +
                                vesk::format::kTableTabAt + vesk::format::kTabOffsets +
                                4 * tableNo);
}
std::int64_t EntryAt(const std::string& bytes, std::int32_t tableNo, std::int32_t e) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The record tab starts at the offset stored in the header's first-chunk field; after 4 bytes
    // come 5-byte entries, so entry 3 lies 4 + 15 = 19 bytes in.
    return vesk::format::GetI32(at + HeaderAt(bytes, tableNo) + vesk::format::kHdrFirstChunk) + 4 +
           5 * e;
}

// The shipped file with the record offset of ascext's "PHP" row past the end of the file:
// dump --salvage prints the other rows and says what it left out (for damage in the file: the
// file lost no end, the offset is damaged), rewrite keeps them, and then the table is sound and
// the other tables read as before.
TEST(VeskCommands, DumpSalvageAndRewriteReadAndKeepWhatADamagedTableStillHolds) {
    ScratchFolder folder;
    const std::string output = folder / "all.dat";
    const std::string step = BuildStep(output, std::string(ZANTROPE_SOURCE_DIR) + "/data/seed/all");
    ASSERT_EQ(std::system(step.c_str()), 0) << step;
    const std::string antiidle = Vesk({"dump", output, "antiidle"}).out;
    const std::string soundAscext = Vesk({"dump", output, "ascext"}).out;
    const std::int32_t ascext = 5;  // its place among the file's tables
    ASSERT_EQ(Vesk({"tables", output}).out.find("ascext "),
              Lines(Vesk({"tables", output}).out, ascext));
    std::string bytes = ReadWholeFile(output);
    // Entry 3 is the fourth seeded row (TXT, HTM, HTML, PHP), so PHP is the row whose record
    // offset now points past the end of the file.
    vesk::format::PutI32(reinterpret_cast<std::uint8_t*>(bytes.data()) + EntryAt(bytes, ascext, 3),
                         2000000000);
    WriteText(output, bytes);
    const std::string damage = "Database file '" + output +
                               "' is damaged: entry 3 of table 'ascext': record offset "
                               "2000000000 lies beyond the end of the file";
    const ToolRun plain = Vesk({"dump", output, "ascext"});
    EXPECT_EQ(plain.code, kExitFailed);
    EXPECT_EQ(plain.err, "vesk dump: " + damage + "\n");

    // The expected rows are the seed list without PHP, in the same order.
    std::string kept = "ext\ttf\n";
    for (const char* ext :
         {"TXT", "HTM", "HTML", "CSS", "JS", "XML", "INI", "LOG", "SH", "PL", "CGI"})
        kept += std::string(ext) + "\tTrue\n";
    const ToolRun salvage = Vesk({"dump", output, "ascext", "--salvage"});
    EXPECT_EQ(salvage.code, kExitOk);
    EXPECT_EQ(salvage.out, kept);
    // The first line repeats plain dump's damage; the second counts 11 rows read and 1 left out,
    // put down to other damage because the file did not lose its end.
    EXPECT_EQ(salvage.err,
              "vesk dump: " + damage +
                  "\nvesk dump: 11 rows read whole, 1 rows left out: 0 on a part the file lost, "
                  "1 for other damage\n");
    const ToolRun filtered =
        Vesk({"dump", output, "--salvage", "ascext", "--filter", "ext LIKE 'H%'"});
    EXPECT_EQ(filtered.code, kExitOk) << filtered.err;
    EXPECT_EQ(filtered.out, "ext\ttf\nHTM\tTrue\nHTML\tTrue\n");
    // Salvaging dumps must leave the file exactly as it was.
    EXPECT_EQ(ReadWholeFile(output), bytes) << "reading writes nothing";

    const ToolRun rewrite = Vesk({"rewrite", output, "ascext"});
    EXPECT_EQ(rewrite.code, kExitOk) << rewrite.err;
    // Rewrite reports its counts on out, not on err.
    EXPECT_EQ(rewrite.out,
              "11 rows kept, 1 rows left out: 0 on a part the file lost, 1 for other damage\n");
    const ToolRun check = Vesk({"check", output});
    EXPECT_EQ(check.code, kExitOk) << check.err;
    // A sound file gives check an exit code of 0 and no text at all.
    EXPECT_EQ(check.out + check.err, "");
    EXPECT_EQ(Vesk({"dump", output, "ascext"}).out, kept);
    // Rewriting ascext must leave the rows of the other tables as they were.
    EXPECT_EQ(Vesk({"dump", output, "antiidle"}).out, antiidle);

    // Sound now: --salvage dumps as dump does, and rewrite changes nothing.
    const std::string written = ReadWholeFile(output);
    const ToolRun again = Vesk({"dump", output, "ascext", "--salvage"});
    EXPECT_EQ(again.code, kExitOk);
    EXPECT_EQ(again.out, kept);
    EXPECT_EQ(again.err, "");
    const ToolRun nothing = Vesk({"rewrite", output, "ascext"});
    EXPECT_EQ(nothing.code, kExitOk);
    EXPECT_EQ(nothing.out, "table 'ascext' is sound: nothing changed\n");
    // A rewrite of a sound table leaves every byte as it was.
    EXPECT_EQ(ReadWholeFile(output), written);
    // The PHP row is gone for good: the rewritten table differs from the seeded one.
    EXPECT_NE(soundAscext, kept);
    vesk::VeskDB_Finalization();  // the rewrite and the filter started the engine's sessions
}

// A header that cannot be read has no rows: --salvage and rewrite fail with its damage.
TEST(VeskCommands, DumpSalvageAndRewriteFailWhenTheHeaderCannotBeRead) {
    ScratchFolder folder;
    const std::string output = folder / "all.dat";
    const std::string step = BuildStep(output, std::string(ZANTROPE_SOURCE_DIR) + "/data/seed/all");
    ASSERT_EQ(std::system(step.c_str()), 0) << step;
    std::string bytes = ReadWholeFile(output);
    // A field count of 500 makes the header unreadable, so there is nothing to salvage.
    vesk::format::PutI32(reinterpret_cast<std::uint8_t*>(bytes.data()) + HeaderAt(bytes, 5) +
                             vesk::format::kHdrFieldCount,
                         500);
    WriteText(output, bytes);
    const std::string damage =
        "Database file '" + output + "' is damaged: table 'ascext' counts 500 fields\n";
    const ToolRun salvage = Vesk({"dump", output, "ascext", "--salvage"});
    EXPECT_EQ(salvage.code, kExitFailed);
    EXPECT_EQ(salvage.err, "vesk dump: " + damage);
    EXPECT_EQ(salvage.out, "");
    const ToolRun rewrite = Vesk({"rewrite", output, "ascext"});
    EXPECT_EQ(rewrite.code, kExitFailed);
    EXPECT_EQ(rewrite.err, "vesk rewrite: " + damage);
    // The failed rewrite must not touch the file.
    EXPECT_EQ(ReadWholeFile(output), bytes);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"rewrite", output},
                                               {"rewrite", output, "ascext", "--salvage"},
                                               {"tables", output, "--salvage"},
                                               {"dump", output, "ascext", "--salvage", "--salvage"},
                                               {"check", output, "--salvage"}})
        EXPECT_EQ(Vesk(args).code, kExitUsage) << args.size();
    vesk::VeskDB_Finalization();
}

TEST(VeskCommands, AFailedSeedLeavesNoFileBehind) {
    ScratchFolder folder;
    const std::string seeds = folder / "seed";
    // Seeds one table with a non-number in its integer field, so the build step must fail.
    ASSERT_EQ(std::system(("mkdir " + seeds).c_str()), 0);
    WriteText(seeds + "/options.tsv", "interval\nnot a number\n");
    const std::string output = folder / "all.dat";
    EXPECT_NE(std::system(BuildStep(output, seeds).c_str()), 0);
    // Neither the output nor its .partial file may remain after the failure.
    EXPECT_FALSE(std::ifstream(output).good());
    EXPECT_FALSE(std::ifstream(output + ".partial").good());
}

// The shipped files as the build made them, checked by the tool executable itself.
TEST(VeskCommands, TheBuiltDatabaseFilesAreSound) {
    for (const char* name : {"all.dat", "FTPBookmark.dat"}) {
        // Runs the built executable itself on the shipped files in the app folder; an exit status
        // of 0 means check found them sound.
        const std::string command =
            std::string(ZANTROPE_BIN_DIR) + "/vesk check " + ZANTROPE_APP_DIR + "/" + name;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
}

}  // namespace
