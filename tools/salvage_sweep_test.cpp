// A table refused as damaged, by a cut of the file's tail at any structure boundary or by one
// flipped bit of a record offset, keeps the rows whose bytes survived whole: vesk dump --salvage
// prints exactly those (as the test knows from where it wrote each row), vesk rewrite writes the
// table again from them, after which the checker is silent, the table holds those rows with
// their ids, every other table dumps as before, and an append gets an id above every earlier
// one. A rewrite cut off before any of its writes leaves the table as it was or written again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/codec/algo_registry.h"
#include "engine/codec/standard_algorithms.h"
#include "engine/dataset/vesk_table.h"
#include "engine/db_error.h"
#include "engine/db_file_io.h"
#include "engine/file_format.h"
#include "engine/lost_end.h"
#include "engine/session.h"
#include "engine/session_list.h"
#include "engine/table_io.h"
#include "engine/table_io_owner.h"
#include "engine/table_rewrite.h"
#include "engine/testing/test_bytes.h"
#include "engine/write_fault_test_support.h"
#include "tools/cut_file_test_support.h"
#include "tools/database_fixture_test_support.h"
#include "tools/vesk_commands.h"

namespace vesk {
namespace {

using cut_testing::Layout;
using cut_testing::RowBytes;
using vesktool::kExitFailed;
using vesktool::kExitOk;
using vesktool::testing::ScratchFolder;
using vesktool::testing::ToolRun;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Four tables with an automatic key, a text, a number, a memo and a blob, three indexes each
// (one case-insensitive, one descending); the file compresses and enciphers its values.
constexpr const char* kFourTables =
    "encryption Blowfish 1\n"
    "compression ZIP\n"
    "table alpha\nfield id autoinc\nfield name string 40\nfield num integer\n"
    "field body memo\nfield raw blob\n"
    "index pk id primary unique\nindex byname name caseinsensitive\nindex bynum num descending\n"
    "table beta\nfield id autoinc\nfield name string 40\nfield num integer\n"
    "field body memo\nfield raw blob\n"
    "index pk id primary unique\nindex byname name caseinsensitive\nindex bynum num descending\n"
    "table gamma\nfield id autoinc\nfield name string 40\nfield num integer\n"
    "field body memo\nfield raw blob\n"
    "index pk id primary unique\nindex byname name caseinsensitive\nindex bynum num descending\n"
    "table delta\nfield id autoinc\nfield name string 40\nfield num integer\n"
    "field body memo\nfield raw blob\n"
    "index pk id primary unique\nindex byname name caseinsensitive\nindex bynum num descending\n";
constexpr const char* kPassword = "sweep pw";

// What the test knows of a sound file: its bytes, where each row lies, what vesk dump prints
// of each table (its i-th row is the i-th live entry), and the highest id each table gave.
struct SoundFile {
    std::string label;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<Layout> layout;
    std::map<std::string, std::vector<std::string>> dumps;
    std::map<std::string, std::map<std::int32_t, RowBytes>> rows;
    std::map<std::string, std::int64_t> highestId;  // tables with an automatic key
    std::vector<std::string> password;              // the tool's --password words
};

// One damage of a sound file: its tail cut, or one bit of a row's record offset flipped.
struct Damage {
    std::string label;
    std::vector<std::uint8_t> bytes;
    std::int64_t end = 0;  // the bytes that survived: [0, end)
    std::string flippedTable;
    std::int32_t flippedEntry = -1;
    bool flippedOntoHeader = false;  // the flipped record lies on another table's header
};

class SalvageSweep : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterStandardAlgorithms();
        VeskDB_Initialization();
    }
    void TearDown() override {
        DefaultSession().Passwords.clear();
        VeskDB_Finalization();
        UnregisterAllAlgorithms();
    }

    ToolRun Vesk(std::vector<std::string> args, const SoundFile& file) {
        args.insert(args.end(), file.password.begin(), file.password.end());
        return vesktool::testing::Vesk(args);
    }

    SoundFile Know(const std::string& label, const std::string& sound,
                   std::vector<std::string> password = {}) {
        SoundFile file;
        file.label = label;
        file.password = std::move(password);
        file.bytes = testing_bytes::FileBytes(sound);
        file.layout = std::make_unique<Layout>(sound);
        for (const auto& [name, structures] : file.layout->tables) {
            const ToolRun dump = Vesk({"dump", sound, name}, file);
            EXPECT_EQ(dump.code, kExitOk) << dump.err;
            file.dumps[name] = Lines(dump.out);
            file.rows[name] = file.layout->Rows(name);
            size_t live = 0;
            for (const auto& [entry, row] : file.rows[name])
                live += row.live ? 1 : 0;
            EXPECT_EQ(live + 1, file.dumps[name].size()) << name;
        }
        // The automatic key is the first field of every table that has one.
        const ToolRun tables = vesktool::testing::Vesk({"tables", sound});
        for (const std::string& line : Lines(tables.out)) {
            std::istringstream words(line);
            std::string name, first;
            words >> name >> first;
            if (first.find(":autoinc:") == std::string::npos)
                continue;
            std::int64_t highest = 0;
            for (size_t r = 1; r < file.dumps[name].size(); ++r)
                highest = std::max<std::int64_t>(highest, std::stoll(file.dumps[name][r].substr(
                                                              0, file.dumps[name][r].find('\t'))));
            file.highestId[name] = highest;
        }
        return file;
    }

    // Every cut at a structure boundary (and two bytes either side) past the headers, and one
    // flipped bit of the first live row's record offset in each table, chosen so that the record
    // lands on another table's structure inside the file.
    static std::vector<Damage> Damages(const SoundFile& file) {
        std::vector<Damage> damages;
        const auto size = static_cast<std::int64_t>(file.bytes.size());
        for (const std::int64_t cut : file.layout->BoundaryCuts()) {
            Damage damage;
            damage.label = "cut by " + std::to_string(cut);
            damage.end = size - cut;
            damage.bytes.assign(file.bytes.begin(), file.bytes.begin() + damage.end);
            damages.push_back(std::move(damage));
        }
        for (const auto& [name, rows] : file.rows) {
            const auto first = std::find_if(rows.begin(), rows.end(),
                                            [](const auto& row) { return row.second.live; });
            if (first == rows.end())
                continue;
            const std::int64_t entryAt = first->second.ranges[0].first;
            const std::int64_t recordSize =
                first->second.ranges[1].second - first->second.ranges[1].first;
            const std::int32_t offset = format::GetI32(file.bytes.data() + entryAt);
            for (std::int32_t bit = 0; bit < 31; ++bit) {
                const std::int64_t flipped = offset ^ (std::int32_t{1} << bit);
                if (flipped < format::kFirstFreeAt || flipped + recordSize > size ||
                    !file.layout->OnOtherTable(name, flipped, flipped + recordSize))
                    continue;
                Damage damage;
                damage.label = "bit " + std::to_string(bit) + " of entry " +
                               std::to_string(first->first) + " of " + name + " flipped";
                damage.bytes = file.bytes;
                damage.end = size;
                format::PutI32(damage.bytes.data() + entryAt, static_cast<std::int32_t>(flipped));
                damage.flippedTable = name;
                damage.flippedEntry = first->first;
                for (const auto& [other, headerAt] : file.layout->headers)
                    damage.flippedOntoHeader =
                        damage.flippedOntoHeader ||
                        (other != name && flipped < headerAt + format::kTableHeaderSize &&
                         headerAt < flipped + recordSize);
                damages.push_back(std::move(damage));
                break;
            }
        }
        return damages;
    }

    static bool Fixed(const TStructure& s) {
        return s.kind == TStructureKind::Header || s.kind == TStructureKind::RecordChunk ||
               s.kind == TStructureKind::IndexChunk;
    }
    // Whether a byte of [from, to), a row of `name` (its entry when `entry`, else its record or a
    // blob value's stored bytes), lies where another table's structure takes it from the row: a
    // header or chunk takes any of it; a record or blob area (its whole extent) takes the
    // record or a value's area (its whole extent), unless it lies on a header or chunk itself
    // and is the damaged one. An entry lies in its chunk, which decides against a record.
    static bool TakenByOtherTable(const Layout& declared, const std::string& name,
                                  std::int64_t from, std::int64_t to, bool entry) {
        if (!entry)
            for (const TStructure& s : declared.tables.at(name))
                if (s.kind == TStructureKind::BlobArea && s.at == from)
                    to = std::max(to, s.end);
        const auto onFixed = [&](std::int64_t at, std::int64_t end) {
            for (const auto& [other, structures] : declared.tables)
                for (const TStructure& s : structures)
                    if (Fixed(s) && s.at < end && at < s.end)
                        return true;
            return false;
        };
        for (const auto& [other, structures] : declared.tables) {
            if (other == name)
                continue;
            for (const TStructure& s : structures) {
                if (s.end <= from || to <= s.at)
                    continue;
                if (Fixed(s))
                    return true;
                if (entry || s.kind == TStructureKind::LostEnd)
                    continue;
                // Records one by one: the one on this row's bytes.
                std::int64_t at = s.at, end = s.end;
                if (s.kind == TStructureKind::Record) {
                    const std::int64_t size = (s.end - s.at) / s.count;
                    at = s.at + std::max<std::int64_t>(0, (from - s.at) / size) * size;
                    end = at + size;
                }
                if (!onFixed(at, end))
                    return true;
            }
        }
        return false;
    }

    // What vesk dump --salvage must print of the table and how many rows it must leave out: the
    // rows all of whose bytes lie in what survived, unchanged, on no other table's structure as
    // the damaged file declares them (TakenByOtherTable).
    static std::pair<std::vector<std::string>, std::int32_t> Expected(const SoundFile& file,
                                                                      const Damage& damage,
                                                                      const Layout& declared,
                                                                      const std::string& name) {
        const std::vector<std::string>& dump = file.dumps.at(name);
        std::vector<std::string> lines = {dump.front()};
        std::int32_t leftOut = 0;
        size_t liveNo = 0;
        for (const auto& [entry, row] : file.rows.at(name)) {
            const bool entryLost = row.ranges[0].second > damage.end;
            if (!row.live) {
                leftOut += entryLost ? 1 : 0;  // counted, it may have been a row
                continue;
            }
            ++liveNo;
            bool whole = !(name == damage.flippedTable && entry == damage.flippedEntry);
            for (size_t r = 0; r < row.ranges.size(); ++r) {
                const auto [from, to] = row.ranges[r];
                whole = whole && to <= damage.end &&
                        !TakenByOtherTable(declared, name, from, to, r == 0);
            }
            if (whole)
                lines.push_back(dump[liveNo]);
            else
                ++leftOut;
        }
        return {lines, leftOut};
    }

    // A rewrite cut off after each of its writes in turn, read afresh: the table as it was
    // (refused, the same readable rows) or written again, and no byte of any other table
    // changed.
    void ExpectEveryCutRewriteLeavesTheTableWholeOrAsItWas(const SoundFile& file,
                                                           const std::string& path,
                                                           const std::string& name,
                                                           const std::vector<std::string>& salvaged,
                                                           std::int64_t headerAt) {
        const std::vector<std::uint8_t> before = testing_bytes::FileBytes(path);
        for (std::int64_t n = 0;; ++n) {
            ASSERT_LT(n, 64) << "the rewrite never completed";
            SCOPED_TRACE("rewrite cut off after write " + std::to_string(n));
            WriteBytes(path, before);
            bool completed = false;
            {
                write_testing::FaultyStreamOwner faulty;
                TVeskDBFileIO io(&faulty);
                io.Open(path, mtDisk, false);
                if (!file.password.empty()) {
                    ASSERT_TRUE(io.CheckPassword(kPassword));
                }
                TFileTableIOOwner owner(io);
                TVeskTableIO shared(owner, name);
                faulty.plan.CutAfter(n);
                try {
                    RewriteDamagedTable(shared);
                } catch (const std::exception&) {
                    ASSERT_TRUE(faulty.plan.fired);
                }
                completed = !faulty.plan.fired;
            }
            const std::vector<std::uint8_t> now = testing_bytes::FileBytes(path);
            for (size_t at = 0; at < before.size(); ++at) {
                const auto pos = static_cast<std::int64_t>(at);
                const bool ownHeader = pos >= headerAt && pos < headerAt + format::kTableHeaderSize;
                const bool note = (pos >= kLostEndAt && pos < kLostEndAt + kLostEndSize) ||
                                  (pos >= kHeldPartsAt && pos < kHeldPartsAt + kHeldPartsSize);
                if (now[at] != before[at] && !ownHeader && !note) {
                    ADD_FAILURE() << "the byte at " << at << " was written";
                    break;
                }
            }
            const ToolRun plain = Vesk({"dump", path, name}, file);
            if (plain.code == kExitOk) {
                EXPECT_EQ(Lines(plain.out), salvaged);
            } else {
                const ToolRun again = Vesk({"dump", path, name, "--salvage"}, file);
                EXPECT_EQ(again.code, kExitOk) << again.err;
                EXPECT_EQ(Lines(again.out), salvaged);
            }
            if (completed)
                break;
        }
        WriteBytes(path, before);
    }

    // One damage: every table refused is read on its whole rows and written again from them,
    // the table whose offset was flipped first or last. Whatever the order, a table reads after
    // the others' rewrites exactly the rows its salvage read gave before (a rewrite keeps the
    // bytes it leaves out held where another table's structure lies on them), and never one it
    // could not read before.
    void SalvageAndRewrite(const SoundFile& file, const Damage& damage, bool cutRewrites,
                           bool flippedLast) {
        const std::string path = folder_ / "damaged.dat";
        WriteBytes(path, damage.bytes);
        const Layout declared(path);
        std::map<std::string, std::vector<std::string>> current;  // what each table reads as
        std::vector<std::string> refused;
        for (const auto& [name, dump] : file.dumps) {
            const ToolRun plain = Vesk({"dump", path, name}, file);
            if (plain.code == kExitOk) {
                EXPECT_EQ(Lines(plain.out), dump) << name;
                current[name] = dump;
            } else if (name == damage.flippedTable && !flippedLast) {
                refused.insert(refused.begin(), name);  // its damage reaches the others
            } else {
                refused.push_back(name);
            }
        }
        if (flippedLast) {
            const auto flipped = std::find(refused.begin(), refused.end(), damage.flippedTable);
            ASSERT_NE(flipped, refused.end());
            std::rotate(flipped, flipped + 1, refused.end());
        }
        if (!damage.flippedTable.empty()) {
            EXPECT_FALSE(refused.empty() ||
                         (flippedLast ? refused.back() : refused.front()) != damage.flippedTable);
        }
        std::set<std::string> headerLost;  // refused for good: no header, no rows
        for (const std::string& name : refused) {
            SCOPED_TRACE("table " + name);
            if (file.layout->headers.at(name) + format::kTableHeaderSize > damage.end) {
                const std::vector<std::uint8_t> before = testing_bytes::FileBytes(path);
                const ToolRun salvage = Vesk({"dump", path, name, "--salvage"}, file);
                EXPECT_EQ(salvage.code, kExitFailed);
                EXPECT_EQ(salvage.out, "");
                EXPECT_EQ(Vesk({"rewrite", path, name}, file).code, kExitFailed);
                EXPECT_EQ(testing_bytes::FileBytes(path), before);
                headerLost.insert(name);
                continue;
            }
            ++rewritten_;
            const ToolRun plain = Vesk({"dump", path, name}, file);
            if (plain.code == kExitOk) {
                // Refused only for another table's damage, written again before it; never the
                // table whose own offset was flipped (its row there would be another's bytes).
                EXPECT_NE(name, damage.flippedTable) << "reads as sound: " << plain.out;
                EXPECT_EQ(Lines(plain.out), file.dumps.at(name));
                EXPECT_EQ(Vesk({"rewrite", path, name}, file).out,
                          "table '" + name + "' is sound: nothing changed\n");
                current[name] = file.dumps.at(name);
                continue;
            }
            const auto [expected, leftOut] = Expected(file, damage, declared, name);
            keptRows_ += static_cast<std::int32_t>(expected.size() - 1);
            const ToolRun salvage = Vesk({"dump", path, name, "--salvage"}, file);
            EXPECT_EQ(salvage.code, kExitOk) << salvage.err;
            EXPECT_EQ(Lines(salvage.out), expected);
            const std::string counts = std::to_string(expected.size() - 1) + " rows read whole, " +
                                       std::to_string(leftOut) + " rows left out";
            EXPECT_NE(salvage.err.find(counts), std::string::npos) << salvage.err;
            if (cutRewrites)
                ExpectEveryCutRewriteLeavesTheTableWholeOrAsItWas(file, path, name, expected,
                                                                  HeaderAt(path, name));
            const ToolRun rewrite = Vesk({"rewrite", path, name}, file);
            EXPECT_EQ(rewrite.code, kExitOk) << rewrite.err;
            EXPECT_EQ(rewrite.out.rfind(std::to_string(expected.size() - 1) + " rows kept, " +
                                            std::to_string(leftOut) + " rows left out: ",
                                        0),
                      0U)
                << rewrite.out;
            current[name] = expected;
            const ToolRun now = Vesk({"dump", path, name}, file);
            EXPECT_EQ(now.code, kExitOk) << now.err;
            EXPECT_EQ(Lines(now.out), expected);
        }
        // Every other table reads as before.
        for (const auto& [name, lines] : current) {
            const ToolRun now = Vesk({"dump", path, name}, file);
            EXPECT_EQ(now.code, kExitOk) << name << ": " << now.err;
            EXPECT_EQ(Lines(now.out), lines) << name;
        }
        // The checker names no table but those that lost their headers.
        const ToolRun check = Vesk({"check", path}, file);
        EXPECT_EQ(check.code, headerLost.empty() ? kExitOk : kExitFailed) << check.err;
        EXPECT_EQ(check.out, "");
        for (const std::string& problem : Lines(check.err)) {
            bool named = false;
            for (const std::string& name : headerLost)
                named = named ||
                        problem.find(file.layout->Named(name, damage.end)) != std::string::npos;
            EXPECT_TRUE(named) << problem;
        }
        // An append gets an id above every one the table gave before.
        for (const std::string& name : refused) {
            if (headerLost.count(name) != 0)
                continue;
            const auto highest = file.highestId.find(name);
            if (highest == file.highestId.end())
                continue;
            AppendRow(path, name);
            const std::vector<std::string> lines = Lines(Vesk({"dump", path, name}, file).out);
            ASSERT_EQ(lines.size(), current[name].size() + 1) << name;
            EXPECT_GT(std::stoll(lines.back().substr(0, lines.back().find('\t'))), highest->second)
                << name;
        }
    }

    // The position of the table's header, as the file's table list gives it.
    static std::int64_t HeaderAt(const std::string& path, const std::string& name) {
        TVeskDBFileIO io;
        io.Open(path, mtDisk, false);
        TFileTableIOOwner owner(io);
        const auto& names = owner.TableNames();
        const auto at = std::find(names.begin(), names.end(), name);
        return io.TableHeaderPos(static_cast<std::int32_t>(at - names.begin()));
    }

    // A row of distinct values in every field the engine does not assign.
    void AppendRow(const std::string& path, const std::string& name) {
        TVeskTable table("T" + name);
        table.SetDatabaseName(path);
        table.SetTableName(name);
        table.Open();
        table.Append();
        for (std::int32_t f = 0; f < table.Fields().Count(); ++f) {
            TField& field = table.Fields().Fields(f);
            if (field.DataType() == ftString)
                field.SetAsString("appended " + std::to_string(++appended_));
            else if (field.DataType() == ftInteger)
                field.SetAsInteger(900000 + ++appended_);
        }
        table.Post();
        table.Close();
    }

    // The damages of one shard of `shards` (the cuts spread over them, the flipped bits in the
    // first); the rewrite is cut off after each of its writes at every cutRewritesEvery-th cut
    // and at every flipped bit.
    void Sweep(const SoundFile& file, std::int32_t cutRewritesEvery, std::int32_t shard = 0,
               std::int32_t shards = 1) {
        std::int32_t n = 0;
        std::vector<Damage> damages = Damages(file);
        ASSERT_GT(damages.size(), 20u);
        std::int32_t flips = 0, swept = 0;
        for (const Damage& damage : damages) {
            const bool flip = !damage.flippedTable.empty();
            const bool cutRewrites = n % cutRewritesEvery == 0 || flip;
            if (flip ? shard != 0 : n++ % shards != shard)
                continue;
            SCOPED_TRACE(file.label + ", " + damage.label);
            flips += flip ? 1 : 0;
            ++swept;
            SalvageAndRewrite(file, damage, cutRewrites, false);
            // The other way round: the tables the flipped offset reaches into are written
            // first, and the flipped table still reads no row of their old bytes. (A table whose
            // header the flipped record lies on stays refused until the flipped table is
            // written: its header stays where it is.)
            if (flip && !damage.flippedOntoHeader) {
                SCOPED_TRACE("the flipped table written last");
                SalvageAndRewrite(file, damage, cutRewrites, true);
            }
        }
        // The sweep reached damaged tables that still held rows, in every kind of damage.
        EXPECT_EQ(flips > 0, shard == 0);
        EXPECT_GT(rewritten_, swept / 2);
        EXPECT_GT(keptRows_, 0);
        std::cout << file.label << ": " << swept << " damages (" << flips << " flipped bits), "
                  << rewritten_ << " tables written again, " << keptRows_ << " rows kept\n";
    }

    ScratchFolder folder_;
    std::int32_t appended_ = 0;
    std::int32_t rewritten_ = 0;  // damaged tables read and written again
    std::int32_t keptRows_ = 0;   // the rows they kept
};

// The two larger files are swept in four shards, which run side by side.
class SalvageSweepShard : public SalvageSweep, public ::testing::WithParamInterface<int> {};
constexpr std::int32_t kShards = 4;

TEST_F(SalvageSweep, TheShippedAllDat) {
    const SoundFile file = Know("all.dat", std::string(ZANTROPE_APP_DIR) + "/all.dat");
    Sweep(file, 1);
}

// The shipped file with two rows more in every table, appended in rounds so that the tables' rows
// follow each other through the file.
TEST_P(SalvageSweepShard, AFileWithRowsInEveryTable) {
    const std::string path = folder_ / "every.dat";
    WriteBytes(path, testing_bytes::FileBytes(std::string(ZANTROPE_APP_DIR) + "/all.dat"));
    std::vector<std::string> names;
    for (const std::string& line : Lines(vesktool::testing::Vesk({"tables", path}).out))
        names.push_back(line.substr(0, line.find(' ')));
    for (int round = 0; round < 2; ++round)
        for (const std::string& name : names)
            AppendRow(path, name);
    const SoundFile file = Know("rows in every table", path);
    Sweep(file, 7, GetParam(), kShards);
}

// Four tables with memos, blobs and three indexes each, compressed and enciphered; a row of
// alpha deleted and some memos empty, so that areas no live row needs lie among the others.
TEST_P(SalvageSweepShard, AFourTableFileWithMemosBlobsAndIndexes) {
    const std::string path = folder_ / "four.dat";
    std::ofstream(folder_ / "four.schema") << kFourTables;
    const std::vector<std::string> password = {"--password", kPassword};
    const SoundFile none;
    ASSERT_EQ(Vesk({"create", path, folder_ / "four.schema", "--password", kPassword}, none).code,
              kExitOk);
    std::int32_t id = 0;
    for (int round = 0; round < 2; ++round)
        for (const std::string name : {"alpha", "beta", "gamma", "delta"}) {
            std::ofstream tsv(folder_ / "rows.tsv", std::ios::binary | std::ios::trunc);
            tsv << "id\tname\tnum\tbody\traw\n";
            for (int r = 0; r < 2; ++r) {
                ++id;
                tsv << id << '\t' << (r % 2 ? "Name " : "name ") << id << '\t' << (id * 37) % 11
                    << '\t' << (id % 3 == 0 ? "" : std::string(150 + 40 * id, 'a' + id % 26))
                    << '\t' << std::string(20 + id, 'b') << "\\0x\n";
            }
            tsv.close();
            ASSERT_EQ(
                Vesk({"import", path, name, folder_ / "rows.tsv", "--password", kPassword}, none)
                    .code,
                kExitOk);
        }
    ASSERT_EQ(Vesk({"delete", path, "alpha", "id", "2", "--password", kPassword}, none).out,
              "1 rows deleted\n");
    DefaultSession().Passwords = {kPassword};
    const SoundFile file = Know("four tables", path, password);
    Sweep(file, 7, GetParam(), kShards);
}

INSTANTIATE_TEST_SUITE_P(Shards, SalvageSweepShard, ::testing::Range(0, kShards));

}  // namespace
}  // namespace vesk
