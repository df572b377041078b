// A table refused as damaged, read on the rows that survive whole and written again from them
// through the table component; the other tables and a sound table are left as they are.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/dataset/data_source.h"
#include "engine/dataset/dataset_test_support.h"
#include "engine/dataset/vesk_blob_stream.h"
#include "engine/db_error.h"
#include "engine/lost_end.h"
#include "engine/testing/test_bytes.h"

namespace vesk::testing {
namespace {

class TableSalvage : public TableFixture {
  protected:
    // Sites a to e (keys 1 to 5), then a note: the file is sound.
    void SetUp() override {
        TableFixture::SetUp();
        TVeskTable& site = Opened("site");
        AddSites(site, {"e", "b", "d", "a", "c"});
        site.Close();
        TVeskTable& notes = Opened("notes");
        notes.Append();
        notes.FieldByName("tag").SetAsInteger(7);
        notes.Post();
        notes.Close();
        Reconnect();
        sound_ = testing_bytes::FileBytes(path_);
    }

    // Gives record-tab entry `entry` of the site table a record offset past the end of the file:
    // the table is refused, and that row is the only one not whole.
    void LoseSiteRow(std::int32_t entry) { SetSiteOffset(entry, 2000000000); }
    // Where the site table's record-tab entry lies in the file.
    std::int64_t SiteEntryAt(const std::vector<std::uint8_t>& bytes, std::int32_t entry) const {
        const std::int64_t header =
            format::GetI32(bytes.data() + format::kTableTabAt + format::kTabOffsets);
        return format::GetI32(bytes.data() + header + format::kHdrFirstChunk) + 4 + 5 * entry;
    }
    std::int32_t SiteOffset(std::int32_t entry) const {
        const std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
        return format::GetI32(bytes.data() + SiteEntryAt(bytes, entry));
    }
    void SetSiteOffset(std::int32_t entry, std::int32_t offset) {
        database_->Close();
        std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
        format::PutI32(bytes.data() + SiteEntryAt(bytes, entry), offset);
        Write(bytes);
        Connect();
    }
    void Write(const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static std::string ErrorOf(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const EDatabaseDamaged& e) {
            return std::string("damaged: ") + e.what();
        } catch (const EDatabaseError& e) {
            return e.what();
        }
        return "no error";
    }
    std::vector<std::string> NotesTags() {
        TVeskTable& notes = Opened("notes");
        std::vector<std::string> tags = Column(notes, "tag");
        notes.Close();
        return tags;
    }

    // The file's bytes changed by `damage`, with the database closed meanwhile.
    void Damage(const std::function<void(std::vector<std::uint8_t>&)>& damage) {
        database_->Close();
        std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
        damage(bytes);
        Write(bytes);
        Connect();
    }
    static std::int64_t HeaderAt(const std::vector<std::uint8_t>& bytes, std::int32_t table) {
        return format::GetI32(bytes.data() + format::kTableTabAt + format::kTabOffsets + 4 * table);
    }
    // Where record-tab entry `entry` of table `table` (0 site, 2 notes) lies.
    static std::int64_t EntryAt(const std::vector<std::uint8_t>& bytes, std::int32_t table,
                                std::int32_t entry) {
        return format::GetI32(bytes.data() + HeaderAt(bytes, table) + format::kHdrFirstChunk) + 4 +
               5 * entry;
    }
    static std::int64_t RecordAt(const std::vector<std::uint8_t>& bytes, std::int32_t table,
                                 std::int32_t entry) {
        return format::GetI32(bytes.data() + EntryAt(bytes, table, entry));
    }
    // The table read on its readable rows: its result and the values of one column.
    std::pair<TSalvageResult, std::vector<std::string>> Salvaged(const std::string& name,
                                                                 const std::string& field) {
        TVeskTable& table = Table(name, "");
        table.SetReadSalvaged(true);
        table.Open();
        std::pair<TSalvageResult, std::vector<std::string>> read{table.SalvageResult(),
                                                                 Column(table, field)};
        table.Close();
        return read;
    }
    // Appends notes of these tags, each with the memo "memo <tag>".
    void AddNotes(const std::vector<std::int32_t>& tags) {
        TVeskTable& notes = Opened("notes");
        for (const std::int32_t tag : tags) {
            notes.Append();
            notes.FieldByName("tag").SetAsInteger(tag);
            const std::string memo = "memo " + std::to_string(tag);
            notes.CreateBlobStream(notes.FieldByName("memo"), TBlobStreamMode::bmWrite)
                ->Write(memo.data(), static_cast<std::int64_t>(memo.size()));
            notes.Post();
        }
        notes.Close();
    }

    std::vector<std::uint8_t> sound_;
};

// Damage of one row, as the loader refuses it and the readable-rows read leaves it out and
// counts it: each case names the damage the plain open reports, and the rows that stay.
TEST_F(TableSalvage, EveryDamageOfARowRefusesItsTableAndLeavesOutThatRowAlone) {
    struct Case {
        std::string label;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::string refusal;  // a part of the plain open's damage text
        std::vector<std::string> kept;
        std::int32_t leftOut, gone;
    };
    const auto flag = [](std::uint8_t value) {
        return [value](std::vector<std::uint8_t>& bytes) {
            bytes[static_cast<size_t>(EntryAt(bytes, 0, 2) + 4)] = value;
        };
    };
    // Garbles entry 1 and runs on into the low byte of entry 2's offset, which then points 7
    // bytes before its record.
    const auto runOnFromEntry1 = [](std::function<void(std::uint8_t*)> garble) {
        return [garble](std::vector<std::uint8_t>& bytes) {
            garble(bytes.data() + EntryAt(bytes, 0, 1));
            format::PutI32(bytes.data() + EntryAt(bytes, 0, 2),
                           static_cast<std::int32_t>(RecordAt(bytes, 0, 2) - 7));
        };
    };
    const std::vector<Case> cases = {
        // A flag that is neither live nor deleted tells neither: the row is not taken as
        // deleted without a word.
        {"deleted flag 4",
         flag(4),
         "entry 2 of table 'site': deleted flag 4 is not 0 or 1",
         {"e", "b", "a", "c"},
         1,
         0},
        {"deleted flag 255",
         flag(255),
         "deleted flag 255 is not 0 or 1",
         {"e", "b", "a", "c"},
         1,
         0},
        // Marked deleted, but with its record where no writer puts one: the entry is not as
        // written (a chunk read from a shifted place), and the row it stood for is counted.
        {"deleted, with its record in the fixed part",
         [](std::vector<std::uint8_t>& bytes) {
             format::PutI32(bytes.data() + EntryAt(bytes, 0, 2), 100);
             bytes[static_cast<size_t>(EntryAt(bytes, 0, 2) + 4)] = 1;
         },
         "entry 2 of table 'site': record offset 100 lies in the file's fixed part",
         {"e", "b", "a", "c"},
         1,
         0},
        // A stray write over entry 1 that runs on into the low byte of entry 2's offset: that
        // record, moved onto bytes no structure declares any more, meets no neighbour's edge,
        // and nothing vouches for it.
        {"an entry garbled into the next one's offset",
         runOnFromEntry1([](std::uint8_t* entry) { format::PutI32(entry, 100); }),
         "entry 1 of table 'site': record offset 100 lies in the file's fixed part",
         {"e", "a", "c"},
         2,
         0},
        {"a deleted flag garbled into the next entry's offset",
         runOnFromEntry1([](std::uint8_t* entry) {
             format::PutI32(entry, 0x7e000000);
             entry[4] = 0x5c;
         }),
         "entry 1 of table 'site': deleted flag 92 is not 0 or 1",
         {"e", "a", "c"},
         2,
         0},
        // The count lowered from 5 to 4: the fifth row, still linked by the indexes, is no
        // row the file lost.
        {"entry count lowered",
         [](std::vector<std::uint8_t>& bytes) {
             format::PutI32(bytes.data() + HeaderAt(bytes, 0) + format::kHdrEntryCount, 4);
         },
         "of table 'site' links to entry 4",
         {"e", "b", "d", "a"},
         1,
         0},
        // The record tab's link far past the end: the rows are whole in the file, only the link
        // that leads to them is damaged.
        {"record-tab link past the end",
         [](std::vector<std::uint8_t>& bytes) {
             format::PutI32(bytes.data() + HeaderAt(bytes, 0) + format::kHdrFirstChunk,
                            static_cast<std::int32_t>(bytes.size()) + 100000);
         },
         "the record tab of table 'site'",
         {},
         5,
         0},
        // A record offset far past the end: the file lost nothing there, the offset is damaged.
        {"record offset past the end",
         [](std::vector<std::uint8_t>& bytes) {
             format::PutI32(bytes.data() + EntryAt(bytes, 0, 2), 2000000000);
         },
         "lies beyond the end of the file",
         {"e", "b", "a", "c"},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Write(sound_);
        Reconnect();
        Damage(c.damage);
        const std::string refused = ErrorOf([&] { Opened("site"); });
        EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
        EXPECT_EQ(refused.rfind("damaged: ", 0), 0u) << refused;
        const auto [result, names] = Salvaged("site", "name");
        EXPECT_TRUE(result.Damaged);
        EXPECT_EQ(names, c.kept);
        EXPECT_EQ(result.Kept, static_cast<std::int32_t>(c.kept.size()));
        EXPECT_EQ(result.LeftOut, c.leftOut);
        EXPECT_EQ(result.LeftOutGone, c.gone);
        EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7"}));
    }
}

// A chunk pointer of the site table's header damaged onto the notes' rows: what lies there does
// not carry the numbers the chunk's entries must, so it is no chunk of site. Site alone is
// refused; the notes, whose bytes the damage never touched, load sound and take writes, and the
// readable-rows read of site needs no index chunk.
TEST_F(TableSalvage, AChunkPointerDamagedOntoAnotherTablesRowsCostsThatTableNothing) {
    AddNotes({21, 22, 23, 24, 25, 26});
    const std::vector<std::uint8_t> sound = testing_bytes::FileBytes(path_);
    const std::int64_t notesRows = RecordAt(sound, 2, 1);
    const std::int64_t siteHeader = HeaderAt(sound, 0);
    struct Case {
        std::string label;
        std::int64_t pointerAt;
        std::vector<std::string> kept;
        std::int32_t leftOut;
    };
    const std::vector<Case> cases = {
        {"index 'byport'",
         siteHeader + format::kHdrIndexes + 2 * format::kIndexDefSize + format::kIdxFirstChunk,
         {"e", "b", "d", "a", "c"},
         0},
        {"the record tab", siteHeader + format::kHdrFirstChunk, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Write(sound);
        Reconnect();
        Damage([&](std::vector<std::uint8_t>& bytes) {
            format::PutI32(bytes.data() + c.pointerAt, static_cast<std::int32_t>(notesRows));
        });
        EXPECT_EQ(ErrorOf([&] { Opened("site"); }).rfind("damaged: ", 0), 0u);
        EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7", "21", "22", "23", "24", "25", "26"}));
        const auto [result, names] = Salvaged("site", "name");
        EXPECT_EQ(names, c.kept);
        EXPECT_EQ(result.LeftOut, c.leftOut);
        EXPECT_EQ(result.LeftOutGone, 0);
        AddNotes({27});
        EXPECT_EQ(NotesTags().size(), 8u);
    }
}

// The file lost its end through the last site row: that row went with it.
TEST_F(TableSalvage, ARowOnTheEndTheFileLostCountsAsGone) {
    TVeskTable& site = Opened("site");
    AddSites(site, {"f"});
    site.Close();
    Damage([](std::vector<std::uint8_t>& bytes) {
        const std::int64_t last = RecordAt(bytes, 0, 5);
        ASSERT_GT(static_cast<std::int64_t>(bytes.size()), last);
        bytes.resize(static_cast<size_t>(last + 3));
    });
    const auto [result, names] = Salvaged("site", "name");
    EXPECT_EQ(names, (std::vector<std::string>{"e", "b", "d", "a", "c"}));
    EXPECT_EQ(result.LeftOut, 1);
    EXPECT_EQ(result.LeftOutGone, 1);
}

// Entry 2 ("d") pointed at the record of the deleted entry 1 ("b"): the deleted row does not come
// back as a live one; the row is left out.
TEST_F(TableSalvage, AnEntryOnItsOwnTablesDeletedRecordBringsNoDeletedRowBack) {
    TVeskTable& site = Opened("site", "byname");
    ASSERT_TRUE(site.Locate("name", TKeyValue(std::string("b"))));
    site.Delete();
    site.Close();
    Damage([](std::vector<std::uint8_t>& bytes) {
        format::PutI32(bytes.data() + EntryAt(bytes, 0, 2), RecordAt(bytes, 0, 1));
    });
    EXPECT_EQ(ErrorOf([&] { Opened("site"); }).rfind("damaged: ", 0), 0u);
    const auto [result, names] = Salvaged("site", "name");
    EXPECT_EQ(names, (std::vector<std::string>{"e", "a", "c"}));
    EXPECT_EQ(result.LeftOut, 1);
    EXPECT_EQ(result.LeftOutGone, 0);
}

// A blob descriptor damaged in each of its numbers: the plain open refuses the table at once
// (not half a row at the first read of the value), and the readable-rows read leaves out that
// row alone and never reads record bytes as a memo.
TEST_F(TableSalvage, ABlobDescriptorThatBreaksItsRuleOrLiesOnItsOwnRecordCostsItsRowAlone) {
    AddNotes({21, 22, 23});
    // A site row after the memos: a damaged allocated size reaches over it.
    TVeskTable& added = Opened("site");
    AddSites(added, {"f"});
    added.Close();
    struct Case {
        std::string label;
        std::function<void(std::uint8_t* descriptor, std::int64_t record)> damage;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"area on its own record",
         [](std::uint8_t* descriptor, std::int64_t record) {
             format::PutI32(descriptor, static_cast<std::int32_t>(record));
         },
         "lies on"},
        {"area in the fixed part",
         [](std::uint8_t* descriptor, std::int64_t) { format::PutI32(descriptor, 100); },
         "in the file's fixed part"},
        {"negative stored size",
         [](std::uint8_t* descriptor, std::int64_t) { format::PutI32(descriptor + 4, -7); },
         "do not match"},
        {"allocated size off its rule",
         [](std::uint8_t* descriptor, std::int64_t) { format::PutI32(descriptor + 8, 0x01000040); },
         "do not match"},
        // Offset and stored size damaged together: an empty value, its area where no writer
        // puts one. The row is not read as if its memo had been empty.
        {"empty value with its area past the end",
         [](std::uint8_t* descriptor, std::int64_t) {
             format::PutI32(descriptor, 0x01000000);
             format::PutI32(descriptor + 4, 0);
         },
         "lies beyond the end of the file"},
    };
    const std::vector<std::uint8_t> sound = testing_bytes::FileBytes(path_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Write(sound);
        Reconnect();
        Damage([&](std::vector<std::uint8_t>& bytes) {
            const std::int64_t record = RecordAt(bytes, 2, 2);  // tag 22
            c.damage(bytes.data() + record + 4, record);
        });
        const std::string refused = ErrorOf([&] { NotesTags(); });
        EXPECT_EQ(refused.rfind("damaged: ", 0), 0u) << refused;
        EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
        TVeskTable& notes = Table("notes", "");
        notes.SetReadSalvaged(true);
        notes.Open();
        std::vector<std::string> memos;
        for (notes.First(); !notes.Eof(); notes.Next())
            memos.push_back(
                notes.CreateBlobStream(notes.FieldByName("memo"), TBlobStreamMode::bmRead)
                    ->AsString());
        EXPECT_EQ(memos, (std::vector<std::string>{"", "memo 21", "memo 23"}));
        EXPECT_EQ(notes.SalvageResult().LeftOut, 1);
        EXPECT_EQ(notes.SalvageResult().LeftOutGone, 0);
        notes.Close();
        // The site table, whatever the damaged descriptor's numbers reach over, is sound.
        TVeskTable& site = Opened("site", "pk");
        EXPECT_EQ(Column(site, "name"), (std::vector<std::string>{"e", "b", "d", "a", "c", "f"}));
        site.Close();
    }
}

TEST_F(TableSalvage, AnOpenOnTheReadableRowsReadsThemInEveryOrderAndWritesNothing) {
    LoseSiteRow(2);  // "d", key 3
    const std::string damage = ErrorOf([&] { Opened("site"); });
    ASSERT_EQ(damage.rfind("damaged: Database file '" + path_ +
                               "' is damaged: entry 2 of table "
                               "'site': record offset 2000000000",
                           0),
              0u)
        << damage;
    const std::vector<std::uint8_t> before = testing_bytes::FileBytes(path_);

    TVeskTable& site = Table("site", "byname");
    site.SetReadSalvaged(true);
    site.Open();
    EXPECT_TRUE(site.SalvageResult().Damaged);
    EXPECT_EQ("damaged: " + site.SalvageResult().Damage, damage);
    EXPECT_EQ(site.SalvageResult().Kept, 4);
    EXPECT_EQ(site.SalvageResult().LeftOut, 1);
    EXPECT_EQ(Column(site, "name"), (std::vector<std::string>{"a", "b", "c", "e"}));
    EXPECT_EQ(Column(site, "id"), (std::vector<std::string>{"4", "2", "5", "1"}));
    site.SetIndexName("byport");
    EXPECT_EQ(Column(site, "port"), (std::vector<std::string>{"21", "22", "24", "25"}));
    site.SetIndexName("");
    EXPECT_EQ(Column(site, "name"), (std::vector<std::string>{"e", "b", "a", "c"}));
    EXPECT_TRUE(site.Locate("name", TKeyValue(std::string("c"))));
    EXPECT_EQ(site.FieldByName("id").AsInteger(), 5);
    EXPECT_FALSE(site.Locate("name", TKeyValue(std::string("d"))));
    site.SetFilter("port > 22");
    site.SetFiltered(true);
    EXPECT_EQ(Column(site, "name"), (std::vector<std::string>{"a", "c"}));
    site.SetFiltered(false);

    // Writes are refused with the damage; nothing reaches the file.
    site.First();
    site.Edit();
    site.FieldByName("port").SetAsInteger(99);
    EXPECT_EQ(ErrorOf([&] { site.Post(); }), damage);
    site.Cancel();
    EXPECT_EQ(ErrorOf([&] { site.Delete(); }), damage);
    EXPECT_EQ(ErrorOf([&] { site.EmptyTable(); }), damage);
    site.Append();
    site.FieldByName("name").SetAsString("f");
    EXPECT_EQ(ErrorOf([&] { site.Post(); }), damage);
    site.Cancel();
    // A plain open of the same table is still refused, and the other tables read and write.
    EXPECT_EQ(ErrorOf([&] { Opened("site"); }), damage);
    EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7"}));
    site.Close();
    EXPECT_EQ(testing_bytes::FileBytes(path_), before);
}

// Entry 2 ("d") gets the record offset of entry 3 ("a"): the two rows share their record. The
// table's indexes tell which one is wrong: entry 2 holds its place in the order by name after
// "c", and the record it points at says "a". Entry 3 is read; entry 2 is left out.
TEST_F(TableSalvage, OfTwoRowsThatShareTheirBytesTheOneTheIndexesTellIsWrongIsLeftOut) {
    SetSiteOffset(2, SiteOffset(3));
    EXPECT_EQ(ErrorOf([&] { Opened("site"); }).rfind("damaged: ", 0), 0u);
    TVeskTable& site = Table("site", "pk");
    site.SetReadSalvaged(true);
    site.Open();
    EXPECT_EQ(Column(site, "name"), (std::vector<std::string>{"e", "b", "a", "c"}));
    EXPECT_EQ(site.SalvageResult().Kept, 4);
    EXPECT_EQ(site.SalvageResult().LeftOut, 1);
    site.Close();
}

// The site table's entry count becomes 0 while its header still links its record tab: the
// count is what was damaged, and the table is refused (as the checker names it) instead of
// read as sound and empty.
TEST_F(TableSalvage, AnEntryCountOfZeroBesideAFirstChunkRefusesTheTable) {
    Damage([](std::vector<std::uint8_t>& bytes) {
        format::PutI32(bytes.data() + HeaderAt(bytes, 0) + format::kHdrEntryCount, 0);
    });
    const std::string refused = ErrorOf([&] { Opened("site"); });
    EXPECT_EQ(refused.rfind("damaged: ", 0), 0u) << refused;
    EXPECT_NE(refused.find("the record tab of table 'site' has no entry, but a first chunk"),
              std::string::npos)
        << refused;
    // Its rows are still in the file, linked by the indexes: left out, and never counted gone.
    const auto [result, names] = Salvaged("site", "name");
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(result.LeftOut, 5);
    EXPECT_EQ(result.LeftOutInFile(), 5);
}

// A count lowered on a table no index links: the entries after it are not zero, as no writer
// leaves them, so the plain open refuses the table instead of reading it without those rows,
// and the readable-rows read counts them. The entry of an append cut short (written, marked
// deleted, not yet counted) is how a writer leaves them, and the table reads without it.
TEST_F(TableSalvage, EntriesAfterTheCountRefuseATableNoIndexLinksAndCountAsLeftOut) {
    TVeskTable& plain = Opened("plain");
    for (const char* name : {"p", "q", "r"}) {
        plain.Append();
        plain.FieldByName("name").SetAsString(name);
        plain.Post();
    }
    plain.Close();
    const std::vector<std::uint8_t> written = testing_bytes::FileBytes(path_);
    Damage([](std::vector<std::uint8_t>& bytes) {
        format::PutI32(bytes.data() + HeaderAt(bytes, 1) + format::kHdrEntryCount, 1);
    });
    const std::string refused = ErrorOf([&] { Opened("plain"); });
    EXPECT_EQ(refused, "damaged: Database file '" + path_ +
                           "' is damaged: the record tab of table 'plain': the entries after "
                           "the last one are not zero");
    const auto [result, names] = Salvaged("plain", "name");
    EXPECT_EQ(names, (std::vector<std::string>{"p"}));
    EXPECT_EQ(result.LeftOut, 2);
    EXPECT_EQ(result.LeftOutInFile(), 2);

    Write(written);
    Damage([](std::vector<std::uint8_t>& bytes) {
        format::PutI32(bytes.data() + HeaderAt(bytes, 1) + format::kHdrEntryCount, 2);
        bytes[static_cast<size_t>(EntryAt(bytes, 1, 2) + 4)] = 1;  // the cut append's mark
    });
    TVeskTable& cut = Opened("plain");
    EXPECT_EQ(Column(cut, "name"), (std::vector<std::string>{"p", "q"}));
    cut.Close();
}

// Where nothing tells: entry 1 ("b") gets the record offset of entry 0 ("e") with the file's
// index orders gone, and neither row is read.
TEST_F(TableSalvage, TwoRowsThatShareTheirBytesAreBothLeftOutWhereNothingTells) {
    Damage([](std::vector<std::uint8_t>& bytes) {
        const std::int64_t header = HeaderAt(bytes, 0);
        for (std::int32_t i = 0; i < 3; ++i)
            format::PutI32(bytes.data() + header + format::kHdrIndexes + i * format::kIndexDefSize +
                               format::kIdxFirstChunk,
                           0);
        format::PutI32(bytes.data() + EntryAt(bytes, 0, 1), RecordAt(bytes, 0, 0));
    });
    const auto [result, names] = Salvaged("site", "name");
    EXPECT_EQ(names, (std::vector<std::string>{"d", "a", "c"}));
    EXPECT_EQ(result.LeftOut, 2);
}

// A row of plain (no key, no index: nothing of its own tells) and then a note are added, the
// note's record right after the plain row's. The plain row's offset moves so that its record
// ends where the note's does: each meets one of its neighbours' edges (the plain row's old
// place no longer ends where the note's record starts), and nothing tells which offset is
// wrong. Both tables are refused, and each one's salvage read leaves out its row on the shared
// bytes. Writing plain again first leaves its row out, and its bytes stay held: the notes do
// not read as sound with a row made of plain's old bytes, their salvage read is what it was,
// and their own rewrite drops the row. Then nothing is held any more.
TEST_F(TableSalvage, ARowLeftOutOnAnotherTablesRecordStaysOutOfThatTableToo) {
    TVeskTable& plain = Opened("plain");
    plain.Append();
    plain.FieldByName("name").SetAsString("p");
    plain.FieldByName("num").SetAsInteger(1);
    plain.Post();
    plain.Close();
    TVeskTable& notes = Opened("notes");
    notes.Append();
    notes.FieldByName("tag").SetAsInteger(8);
    notes.Post();
    notes.Close();
    Damage([](std::vector<std::uint8_t>& bytes) {
        const std::int64_t plainRecord = RecordAt(bytes, 1, 0);
        const std::int64_t noteRecord = RecordAt(bytes, 2, 1);
        ASSERT_EQ(noteRecord, plainRecord + 15) << "the note's record follows the plain row's";
        format::PutI32(bytes.data() + EntryAt(bytes, 1, 0),
                       static_cast<std::int32_t>(noteRecord + 32 - 15));
    });
    const std::string damage = ErrorOf([&] { Opened("plain"); });
    EXPECT_EQ(damage.rfind("damaged: ", 0), 0u) << damage;
    EXPECT_EQ(ErrorOf([&] { NotesTags(); }).rfind("damaged: ", 0), 0u);
    EXPECT_EQ(Salvaged("notes", "tag").second, (std::vector<std::string>{"7"}));

    const TSalvageResult rewritten = Table("plain", "").RewriteDamaged();
    EXPECT_TRUE(rewritten.Damaged);
    EXPECT_EQ(rewritten.Kept, 0);
    EXPECT_EQ(rewritten.LeftOut, 1);
    Reconnect();
    {
        TVeskTable& written = Opened("plain");
        EXPECT_EQ(Column(written, "name"), (std::vector<std::string>{}));
        written.Close();
    }

    // Still refused, on the held bytes, and read without that row.
    const std::string still = ErrorOf([&] { NotesTags(); });
    EXPECT_NE(still.find("table 'notes'"), std::string::npos) << still;
    EXPECT_NE(still.find("held for a row a rewrite left out"), std::string::npos) << still;
    const auto [result, tags] = Salvaged("notes", "tag");
    EXPECT_EQ(tags, (std::vector<std::string>{"7"}));
    EXPECT_EQ(result.Kept, 1);
    EXPECT_EQ(result.LeftOut, 1);
    const TSalvageResult notesWritten = Table("notes", "pk").RewriteDamaged();
    EXPECT_TRUE(notesWritten.Damaged);
    EXPECT_EQ(notesWritten.Kept, 1);
    EXPECT_EQ(notesWritten.LeftOut, 1);
    Reconnect();
    EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7"}));
    // Nothing lies on the held bytes any more: the note of held parts is empty.
    const std::vector<std::uint8_t> after = testing_bytes::FileBytes(path_);
    EXPECT_EQ(format::GetI32(after.data() + kHeldPartsAt + 8), 0);
}

// Entry 2 of site ("d") gets the record offset of the note's record, as a stray write sets it.
// The note's record lies edge to edge with its neighbours as it was written; site's record
// there reaches past the note's end, across them: the offset is site's damage alone. The notes
// load sound with their row, site is refused and reads the other four, and writing site again
// holds nothing and leaves the notes so.
TEST_F(TableSalvage, ARecordMovedAcrossItsNeighboursEdgesCostsTheTableItLandsOnNothing) {
    Damage([](std::vector<std::uint8_t>& bytes) {
        format::PutI32(bytes.data() + EntryAt(bytes, 0, 2),
                       static_cast<std::int32_t>(RecordAt(bytes, 2, 0)));
    });
    EXPECT_EQ(ErrorOf([&] { Opened("site"); }).rfind("damaged: ", 0), 0u);
    EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7"}));
    const auto [result, names] = Salvaged("site", "name");
    EXPECT_EQ(names, (std::vector<std::string>{"e", "b", "a", "c"}));
    EXPECT_EQ(result.LeftOut, 1);
    const TSalvageResult written = Table("site", "pk").RewriteDamaged();
    EXPECT_EQ(written.Kept, 4);
    Reconnect();
    EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7"}));
    const std::vector<std::uint8_t> after = testing_bytes::FileBytes(path_);
    EXPECT_EQ(format::GetI32(after.data() + kHeldPartsAt + 8), 0);
    EXPECT_EQ(ErrorOf([&] { Opened("site").Close(); }), "no error");
}

// As above, and the notes table refused for a row of its own: writing notes again keeps its
// row whose record the moved site record lies on where it is, and holds nothing for that site
// record (the site table's readable rows tell it apart already): notes reads as sound after.
TEST_F(TableSalvage, ARewriteHoldsNothingForAnotherTablesRecordOnAKeptRow) {
    AddNotes({8, 9});
    Damage([](std::vector<std::uint8_t>& bytes) {
        format::PutI32(bytes.data() + EntryAt(bytes, 0, 2),
                       static_cast<std::int32_t>(RecordAt(bytes, 2, 0)));
        format::PutI32(bytes.data() + EntryAt(bytes, 2, 2), 2000000000);
    });
    const auto [notesRead, tags] = Salvaged("notes", "tag");
    EXPECT_EQ(tags, (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(notesRead.LeftOut, 1);
    TSalvageResult written;
    EXPECT_EQ(ErrorOf([&] { written = Table("notes", "").RewriteDamaged(); }), "no error");
    EXPECT_EQ(written.Kept, 2);
    Reconnect();
    EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(format::GetI32(testing_bytes::FileBytes(path_).data() + kHeldPartsAt + 8), 0);
    EXPECT_EQ(Salvaged("site", "name").second, (std::vector<std::string>{"e", "b", "a", "c"}));
    EXPECT_EQ(Table("site", "pk").RewriteDamaged().Kept, 4);
    Reconnect();
    EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(ErrorOf([&] { Opened("site").Close(); }), "no error");
}

// A note's record offset damaged onto the site table's record-tab chunk, and site refused for a
// row of its own. Writing site again drops that chunk; the bytes the note's record shares with
// it stay held, so that notes does not read the dead chunk as a row: it stays refused until it
// is written again itself, and then nothing is held.
TEST_F(TableSalvage, ARecordOnAChunkARewriteDropsStaysOutOfItsTable) {
    AddNotes({8});
    Damage([](std::vector<std::uint8_t>& bytes) {
        const std::int64_t chunk =
            format::GetI32(bytes.data() + HeaderAt(bytes, 0) + format::kHdrFirstChunk);
        format::PutI32(bytes.data() + EntryAt(bytes, 2, 1), static_cast<std::int32_t>(chunk + 8));
        format::PutI32(bytes.data() + EntryAt(bytes, 0, 4), 2000000000);
    });
    EXPECT_EQ(ErrorOf([&] { NotesTags(); }).rfind("damaged: ", 0), 0u);
    EXPECT_EQ(Salvaged("notes", "tag").second, (std::vector<std::string>{"7"}));
    EXPECT_EQ(Table("site", "pk").RewriteDamaged().Kept, 4);
    Reconnect();
    const std::string refused = ErrorOf([&] { NotesTags(); });
    EXPECT_NE(refused.find("lies on the part held for a row a rewrite left out"), std::string::npos)
        << refused;
    const auto [read, tags] = Salvaged("notes", "tag");
    EXPECT_EQ(tags, (std::vector<std::string>{"7"}));
    EXPECT_EQ(read.LeftOut, 1);
    EXPECT_EQ(Table("notes", "").RewriteDamaged().Kept, 1);
    Reconnect();
    EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7"}));
    EXPECT_EQ(format::GetI32(testing_bytes::FileBytes(path_).data() + kHeldPartsAt + 8), 0);
}

// Rows appended in turn: plain "p1", site "f", ci "c1", site "g". The ci row's offset moved back
// by 3 bytes lies on the end of "f", and only the end of "p1" before "f" tells which of the two
// was moved. Writing plain again without "p1" (a deleted flag of 4) keeps that edge: the site
// table reads as sound throughout, and writing ci again leaves no part held.
TEST_F(TableSalvage, ARewriteKeepsTheEdgeThatTellsAnotherTablesClaimsApart) {
    const auto add = [&](const std::string& table, const std::string& name) {
        TVeskTable& t = Opened(table);
        if (table == "site") {
            AddSites(t, {name});
        } else {
            t.Append();
            t.FieldByName("name").SetAsString(name);
            t.Post();
        }
        t.Close();
    };
    for (const auto& [table, name] :
         std::vector<std::pair<std::string, std::string>>{{"plain", "p0"},
                                                          {"ci", "c0"},
                                                          {"plain", "p1"},
                                                          {"site", "f"},
                                                          {"ci", "c1"},
                                                          {"site", "g"}})
        add(table, name);
    Damage([](std::vector<std::uint8_t>& bytes) {
        const std::int64_t siteRecord = RecordAt(bytes, 0, 2) - RecordAt(bytes, 0, 1);
        ASSERT_EQ(RecordAt(bytes, 3, 1), RecordAt(bytes, 0, 5) + siteRecord);
        bytes[static_cast<size_t>(EntryAt(bytes, 1, 1) + 4)] = 4;
        format::PutI32(bytes.data() + EntryAt(bytes, 3, 1),
                       static_cast<std::int32_t>(RecordAt(bytes, 3, 1) - 3));
    });
    const std::vector<std::string> sites = {"e", "b", "d", "a", "c", "f", "g"};
    const auto siteNames = [&] {
        TVeskTable& site = Opened("site");
        std::vector<std::string> names = Column(site, "name");
        site.Close();
        return names;
    };
    ASSERT_EQ(siteNames(), sites);
    EXPECT_EQ(Table("plain", "").RewriteDamaged().Kept, 1);
    Reconnect();
    EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(siteNames(), sites); }), "no error");
    EXPECT_EQ(Table("ci", "").RewriteDamaged().Kept, 1);
    Reconnect();
    EXPECT_EQ(siteNames(), sites);
    EXPECT_EQ(format::GetI32(testing_bytes::FileBytes(path_).data() + kHeldPartsAt + 8), 0);
}

// The link of the site table's only record-tab chunk names the notes' chunk: the chain runs on
// past the 5 entries the header counts (a damaged link, or a count lowered by damage). The
// loader refuses the table, as the checker names it; its rows are all read whole.
TEST_F(TableSalvage, AChunkChainThatRunsOnPastTheCountRefusesTheTable) {
    Damage([](std::vector<std::uint8_t>& bytes) {
        const std::int64_t siteChunk = EntryAt(bytes, 0, 0) - 4;
        format::PutI32(bytes.data() + siteChunk,
                       static_cast<std::int32_t>(EntryAt(bytes, 2, 0) - 4));
    });
    const std::string error = ErrorOf([&] { Opened("site"); });
    EXPECT_NE(error.find("the record tab of table 'site': the chunk chain runs on to offset"),
              std::string::npos)
        << error;
    const auto [result, names] = Salvaged("site", "name");
    EXPECT_EQ(names, (std::vector<std::string>{"e", "b", "d", "a", "c"}));
    EXPECT_EQ(result.LeftOut, 0);
}

// The site table's field count damaged to 524 (its slots still hold its 6 fields), and the
// offset of the plain table's second row moved 3 bytes into site's record of "d". The site
// table is refused, but its records still hold their bytes: the plain row on them is the one a
// damaged offset moved, and the plain table is refused with that row left out.
TEST_F(TableSalvage, ARecordOfATableWhoseFieldCountWasDamagedStillHoldsItsBytes) {
    TVeskTable& plain = Opened("plain");
    for (const std::string name : {"p0", "p1"}) {
        plain.Append();
        plain.FieldByName("name").SetAsString(name);
        plain.Post();
    }
    plain.Close();
    Damage([](std::vector<std::uint8_t>& bytes) {
        format::PutI32(bytes.data() + HeaderAt(bytes, 0) + format::kHdrFieldCount, 524);
        format::PutI32(bytes.data() + EntryAt(bytes, 1, 1),
                       static_cast<std::int32_t>(RecordAt(bytes, 0, 2) + 3));
    });
    EXPECT_EQ(ErrorOf([&] { Opened("site"); }).rfind("damaged: ", 0), 0u);
    const std::string error = ErrorOf([&] { Opened("plain"); });
    EXPECT_NE(error.find("lies on the record of entry 2 of table 'site'"), std::string::npos)
        << error;
    const auto [result, names] = Salvaged("plain", "name");
    EXPECT_EQ(names, (std::vector<std::string>{"p0"}));
    EXPECT_EQ(result.LeftOut, 1);
}

// Where the record tab no longer tells how many rows the table held (its count, or the link
// after its last counted chunk, damaged), the read says so: entries it reads as deleted or
// past the count may have been live. Damage of one row leaves the count told.
TEST_F(TableSalvage, WhereTheRecordTabNoLongerTellsHowManyRowsItHeldTheReadSaysSo) {
    const auto siteCount = [](std::int32_t count) {
        return [count](std::vector<std::uint8_t>& bytes) {
            format::PutI32(bytes.data() + HeaderAt(bytes, 0) + format::kHdrEntryCount, count);
        };
    };
    const struct {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        bool untold;
    } cases[] = {
        {"a negative entry count", siteCount(-5), true},
        {"a count of 0 beside a first chunk", siteCount(0), true},
        {"a link past the last counted chunk",
         [](std::vector<std::uint8_t>& bytes) {
             format::PutI32(bytes.data() + EntryAt(bytes, 0, 0) - 4,
                            static_cast<std::int32_t>(EntryAt(bytes, 2, 0) - 4));
         },
         true},
        // The pointer beside the count damaged, and the count with it: no entry is left to
        // check the count against.
        {"a first chunk past the end, the count lowered",
         [](std::vector<std::uint8_t>& bytes) {
             format::PutI32(bytes.data() + HeaderAt(bytes, 0) + format::kHdrFirstChunk,
                            static_cast<std::int32_t>(bytes.size()) + 100000);
             format::PutI32(bytes.data() + HeaderAt(bytes, 0) + format::kHdrEntryCount, 1);
         },
         true},
        {"a first chunk in the fixed part",
         [](std::vector<std::uint8_t>& bytes) {
             format::PutI32(bytes.data() + HeaderAt(bytes, 0) + format::kHdrFirstChunk, 100);
         },
         true},
        {"a deleted flag of 4",
         [](std::vector<std::uint8_t>& bytes) {
             bytes[static_cast<size_t>(EntryAt(bytes, 0, 1) + 4)] = 4;
         },
         false},
        {"a record offset past the end",
         [](std::vector<std::uint8_t>& bytes) {
             format::PutI32(bytes.data() + EntryAt(bytes, 0, 1), 2000000000);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Damage([&](std::vector<std::uint8_t>& bytes) {
            bytes = sound_;
            c.damage(bytes);
        });
        const TSalvageResult result = Salvaged("site", "name").first;
        EXPECT_TRUE(result.Damaged);
        EXPECT_EQ(result.CountUntold, c.untold);
        // Rows whose bytes may still be in the file are (or may be) left out: a write asks.
        EXPECT_TRUE(result.DropsRowsInFile());
    }
}

// Entry 2 of site ("d") gets an offset into the notes' record tab, on entries 5 to 11 of its 20.
// A record on a chunk is its own table's damage alone: site is refused, the notes read all 20
// rows as sound, and writing site again holds nothing and leaves them so.
// Then a held part over those entries (as a rewrite before that rule left one): the notes read
// the 13 rows whose entries lie elsewhere, also past the held bytes, and keep them when written
// again themselves.
TEST_F(TableSalvage, ARewriteOfOneTableLeavesWhatAnotherReadsAsItWas) {
    TVeskTable& notes = Opened("notes");
    for (std::int32_t tag = 100; tag < 119; ++tag) {
        notes.Append();
        notes.FieldByName("tag").SetAsInteger(tag);
        notes.Post();
    }
    notes.Close();
    database_->Close();
    const std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
    Connect();
    const auto onTheTab = static_cast<std::int32_t>(EntryAt(bytes, 2, 5));
    SetSiteOffset(2, onTheTab);
    const auto salvagedTags = [&] {
        TVeskTable& read = Table("notes", "pk");
        read.SetReadSalvaged(true);
        read.Open();
        std::vector<std::string> tags = Column(read, "tag");
        read.Close();
        return tags;
    };
    std::vector<std::string> all = {"7"};
    for (std::int32_t tag = 100; tag < 119; ++tag)
        all.push_back(std::to_string(tag));
    EXPECT_EQ(ErrorOf([&] { Opened("site"); }).rfind("damaged: ", 0), 0u);
    ASSERT_EQ(NotesTags(), all);

    const TSalvageResult site = Table("site", "pk").RewriteDamaged();
    EXPECT_EQ(site.Kept, 4);
    EXPECT_EQ(site.LeftOut, 1);
    Reconnect();
    EXPECT_EQ(NotesTags(), all);
    EXPECT_EQ(format::GetI32(testing_bytes::FileBytes(path_).data() + kHeldPartsAt + 8), 0);

    // A held part on entries 5 to 11.
    database_->Close();
    std::vector<std::uint8_t> held = testing_bytes::FileBytes(path_);
    PutHeldParts(held.data() + kHeldPartsAt, {{onTheTab, onTheTab + 35}});
    Write(held);
    Connect();
    std::vector<std::string> expected = {"7", "100", "101", "102", "103"};
    for (std::int32_t tag = 111; tag < 119; ++tag)
        expected.push_back(std::to_string(tag));
    EXPECT_EQ(salvagedTags(), expected);
    const TSalvageResult written = Table("notes", "pk").RewriteDamaged();
    EXPECT_EQ(written.Kept, 13);
    Reconnect();
    EXPECT_EQ(NotesTags(), expected);
    TVeskTable& again = Opened("site", "pk");
    EXPECT_EQ(Column(again, "name"), (std::vector<std::string>{"e", "b", "a", "c"}));
}

// The notes table loses its row of tag 23; its other rows' memos read, Lookup finds them, and
// as the master of the sound site table (by port) it moves the detail's range over them.
TEST_F(TableSalvage, AnOpenOnTheReadableRowsReadsMemosAndLeadsADetail) {
    TVeskTable& notes = Opened("notes");
    for (const auto& [tag, memo] : std::vector<std::pair<std::int32_t, std::string>>{
             {21, "first memo"}, {23, "lost memo"}, {24, std::string(3000, 'm')}}) {
        notes.Append();
        notes.FieldByName("tag").SetAsInteger(tag);
        notes.CreateBlobStream(notes.FieldByName("memo"), TBlobStreamMode::bmWrite)
            ->Write(memo.data(), static_cast<std::int64_t>(memo.size()));
        notes.Post();
    }
    notes.Close();
    database_->Close();
    std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
    const std::int64_t header =
        format::GetI32(bytes.data() + format::kTableTabAt + format::kTabOffsets + 4 * 2);
    format::PutI32(
        bytes.data() + format::GetI32(bytes.data() + header + format::kHdrFirstChunk) + 4 + 5 * 2,
        2000000000);
    Write(bytes);
    Connect();

    TVeskTable& master = Table("notes", "pk");
    master.SetReadSalvaged(true);
    master.Open();
    EXPECT_EQ(master.SalvageResult().Kept, 3);
    EXPECT_EQ(Column(master, "tag"), (std::vector<std::string>{"7", "21", "24"}));
    std::vector<std::string> memos;
    for (master.First(); !master.Eof(); master.Next())
        memos.push_back(
            master.CreateBlobStream(master.FieldByName("memo"), TBlobStreamMode::bmRead)
                ->AsString());
    EXPECT_EQ(memos, (std::vector<std::string>{"", "first memo", std::string(3000, 'm')}));
    const auto found = master.Lookup("tag", {24}, "id");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (std::vector<TKeyValue>{std::int64_t{4}}));
    EXPECT_FALSE(master.Lookup("tag", {23}, "id").has_value());

    TDataSource source(&master);
    TVeskTable& detail = Opened("site", "byport");
    detail.SetMasterSource(&source);
    detail.SetMasterFields("tag");
    master.Locate("tag", 21);
    EXPECT_EQ(Column(detail, "name"), (std::vector<std::string>{"e"}));
    master.Next();
    EXPECT_EQ(Column(detail, "name"), (std::vector<std::string>{"a"}));
    detail.SetMasterSource(nullptr);
}

TEST_F(TableSalvage, OnASoundTableTheOpenIsPlainAndAHeaderThatCannotBeReadStillThrows) {
    TVeskTable& site = Table("site");
    site.SetReadSalvaged(true);
    EXPECT_TRUE(site.ReadSalvaged());
    site.Open();
    EXPECT_FALSE(site.SalvageResult().Damaged);
    EXPECT_EQ(site.SalvageResult().Damage, "");
    EXPECT_EQ(site.SalvageResult().Kept, 5);
    EXPECT_EQ(ErrorOf([&] { site.SetReadSalvaged(false); }),
              "Tsite: Cannot perform this operation on an open dataset");
    AddSites(site, {"f"});
    EXPECT_EQ(site.RecordCount(), 6);
    site.Close();

    // A header whose field count is outside the format has no rows to read.
    database_->Close();
    std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
    const std::int64_t header =
        format::GetI32(bytes.data() + format::kTableTabAt + format::kTabOffsets);
    format::PutI32(bytes.data() + header + format::kHdrFieldCount, 500);
    Write(bytes);
    Connect();
    TVeskTable& again = Table("site");
    again.SetReadSalvaged(true);
    EXPECT_EQ(ErrorOf([&] { again.Open(); }),
              "damaged: Database file '" + path_ + "' is damaged: table 'site' counts 500 fields");
    EXPECT_FALSE(again.Active());
    EXPECT_EQ(ErrorOf([&] { again.RewriteDamaged(); }),
              "damaged: Database file '" + path_ + "' is damaged: table 'site' counts 500 fields");
}

// The last row is lost: the kept rows keep their keys, and the counter stays at the highest
// key ever given, so the next append gets 6 and not 5.
TEST_F(TableSalvage, ARewriteKeepsTheRowsWithTheirKeysAndTheCounterNeverGoesDown) {
    LoseSiteRow(4);  // "c", key 5
    TVeskTable& site = Table("site", "byname");
    EXPECT_EQ(ErrorOf([&] { site.Open(); }).rfind("damaged: ", 0), 0u);
    const TSalvageResult result = site.RewriteDamaged();
    EXPECT_TRUE(result.Damaged);
    EXPECT_NE(result.Damage.find("entry 4 of table 'site'"), std::string::npos) << result.Damage;
    EXPECT_EQ(result.Kept, 4);
    EXPECT_EQ(result.LeftOut, 1);

    Reconnect();
    TVeskTable& again = Opened("site", "byname");
    EXPECT_EQ(Column(again, "name"), (std::vector<std::string>{"a", "b", "d", "e"}));
    EXPECT_EQ(Column(again, "id"), (std::vector<std::string>{"4", "2", "3", "1"}));
    again.SetIndexName("pk");
    EXPECT_EQ(Column(again, "id"), (std::vector<std::string>{"1", "2", "3", "4"}));
    again.SetIndexName("byport");
    EXPECT_EQ(Column(again, "port"), (std::vector<std::string>{"21", "22", "23", "24"}));
    EXPECT_EQ(AddSites(again, {"f"}), (std::vector<std::int32_t>{6}));
    EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7"}));
    // Sound now: a rewrite changes nothing.
    again.Close();
    const std::vector<std::uint8_t> written = testing_bytes::FileBytes(path_);
    const TSalvageResult sound = again.RewriteDamaged();
    EXPECT_FALSE(sound.Damaged);
    EXPECT_EQ(sound.Kept, 5);
    EXPECT_EQ(testing_bytes::FileBytes(path_), written);
}

// Rows f and g of site lie apart, a note between them. The file loses the tail of f and all of
// the note and g; then a row of plain is appended, which the file grows for past g (around what
// the damaged tables declare). Row g's record now lies inside the file, but its bytes went with
// the cut: what is there now was never written as a row of site.
TEST_F(TableSalvage, BytesPastWhereTheFileLostTheTablesEndAreNotItsRowsWhenTheFileGrowsAgain) {
    TVeskTable& site = Opened("site");
    AddSites(site, {"f"});
    TVeskTable& notes = Opened("notes");
    notes.Append();
    notes.FieldByName("tag").SetAsInteger(9);
    notes.Post();
    notes.Close();
    AddSites(site, {"g"});
    site.Close();
    database_->Close();
    std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
    const std::int64_t header =
        format::GetI32(bytes.data() + format::kTableTabAt + format::kTabOffsets);
    const std::int64_t chunk = format::GetI32(bytes.data() + header + format::kHdrFirstChunk);
    // Rows b and c, appended one after the other (a's record follows the chunks it opened).
    const std::int64_t first = format::GetI32(bytes.data() + chunk + 4 + 5);
    const std::int64_t second = format::GetI32(bytes.data() + chunk + 4 + 5 * 2);
    const std::int64_t f = format::GetI32(bytes.data() + chunk + 4 + 5 * 5);
    const std::int64_t g = format::GetI32(bytes.data() + chunk + 4 + 5 * 6);
    const std::int64_t recordSize = second - first;
    ASSERT_EQ(g + recordSize, static_cast<std::int64_t>(bytes.size()));  // g ends the file
    ASSERT_GT(g, f + recordSize);                                        // the note between
    bytes.resize(static_cast<size_t>(f + recordSize - 10));
    Write(bytes);
    Connect();
    EXPECT_EQ(ErrorOf([&] { Opened("site"); }).rfind("damaged: ", 0), 0u);
    TVeskTable& plain = Opened("plain");
    plain.Append();
    plain.FieldByName("name").SetAsString("p");
    plain.Post();
    plain.Close();
    ASSERT_GE(static_cast<std::int64_t>(testing_bytes::FileBytes(path_).size()), g + recordSize);

    TVeskTable& salvaged = Table("site", "pk");
    salvaged.SetReadSalvaged(true);
    salvaged.Open();
    EXPECT_EQ(Column(salvaged, "name"), (std::vector<std::string>{"e", "b", "d", "a", "c"}));
    EXPECT_EQ(salvaged.SalvageResult().Kept, 5);
    EXPECT_EQ(salvaged.SalvageResult().LeftOut, 2);
    salvaged.Close();
    EXPECT_EQ(salvaged.RewriteDamaged().Kept, 5);
    TVeskTable& again = Opened("site", "pk");
    EXPECT_EQ(Column(again, "id"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(AddSites(again, {"h"}), (std::vector<std::int32_t>{8}));
    TVeskTable& plainAgain = Opened("plain");
    EXPECT_EQ(Column(plainAgain, "name"), (std::vector<std::string>{"p"}));
}

TEST_F(TableSalvage, ARewriteOfASoundTableOrOnAnOpenComponentChangesNothing) {
    TVeskTable& site = Table("site");
    const TSalvageResult result = site.RewriteDamaged();
    EXPECT_FALSE(result.Damaged);
    EXPECT_EQ(result.Kept, 5);
    EXPECT_EQ(result.LeftOut, 0);
    EXPECT_EQ(testing_bytes::FileBytes(path_), sound_);
    site.Open();
    EXPECT_EQ(ErrorOf([&] { site.RewriteDamaged(); }),
              "Tsite: Cannot perform this operation on an open dataset");
    site.Close();
    site.SetReadOnly(true);
    EXPECT_EQ(ErrorOf([&] { site.RewriteDamaged(); }), "Tsite: Cannot modify a read-only dataset");
    EXPECT_EQ(testing_bytes::FileBytes(path_), sound_);
}

// A note with a memo, appended after the fixture's, and its memo descriptor's place in the file
// (it follows the 4 bytes of the key). The fixture's note then gets a memo twice: the area
// written first after the new note's area is dead space.
class TableSalvageMemo : public TableSalvage {
  protected:
    void SetUp() override {
        TableSalvage::SetUp();
        TVeskTable& notes = Opened("notes", "pk");
        notes.Append();
        notes.FieldByName("tag").SetAsInteger(8);
        notes.CreateBlobStream(notes.FieldByName("memo"), TBlobStreamMode::bmWrite)
            ->Write("abc", 3);
        notes.Post();
        for (const char* memo : {"x", "y"}) {
            notes.First();
            notes.Edit();
            notes.CreateBlobStream(notes.FieldByName("memo"), TBlobStreamMode::bmWrite)
                ->Write(memo, 1);
            notes.Post();
        }
        notes.Close();
        database_->Close();
        const std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
        descriptor_ = RecordAt(bytes, 2, 1) + 4;
        Connect();
    }
    // Sets the memo's stored size.
    void SetMemoStoredSize(std::int32_t size) {
        database_->Close();
        std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
        format::PutI32(bytes.data() + descriptor_ + format::kBlobStoredSize, size);
        Write(bytes);
        Connect();
    }
    std::int64_t FileSize() const {
        return static_cast<std::int64_t>(testing_bytes::FileBytes(path_).size());
    }

    std::int64_t descriptor_ = 0;
};

// The memo's stored size becomes 0x40000000 while its allocated size stays 64: the notes are
// refused. An append to another table, and the notes' own rewrite, grow the file by what they
// write, not to a gigabyte past that size.
TEST_F(TableSalvageMemo, AWildStoredSizeNeverMakesTheFileGrow) {
    SetMemoStoredSize(0x40000000);
    EXPECT_EQ(ErrorOf([&] { NotesTags(); }).rfind("damaged: ", 0), 0u);
    const std::int64_t before = FileSize();
    TVeskTable& site = Opened("site");
    AddSites(site, {"f"});
    site.Close();
    const std::int64_t appended = FileSize();
    EXPECT_LE(appended - before, 1024);

    const TSalvageResult result = Table("notes", "").RewriteDamaged();
    EXPECT_TRUE(result.Damaged);
    EXPECT_EQ(result.Kept, 1);
    EXPECT_EQ(result.LeftOut, 1);
    // A record-tab chunk and one index-tab chunk.
    EXPECT_LE(FileSize() - appended, format::kRecordTabChunkSize + format::kIndexTabChunkSize + 64);
    Reconnect();
    EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7"}));
    TVeskTable& again = Opened("site");
    EXPECT_EQ(again.RecordCount(), 6);
}

// The memo's stored size of 3 becomes 67 (one bit): its allocated size of 64 says otherwise, so
// the descriptor breaks its own rule and its row is left out by the read, as the loader refuses
// it (one rule for a whole row); no row made of the bytes past the area is read. The rewrite
// keeps the other row and leaves the table sound, and a second rewrite changes nothing.
TEST_F(TableSalvageMemo,
       AStoredSizeOffTheAllocatedSizesRuleCostsItsRowAndTheRewriteLeavesTheTableSound) {
    SetMemoStoredSize(3 | 64);
    const std::string damage = ErrorOf([&] { NotesTags(); });
    EXPECT_EQ(damage.rfind("damaged: ", 0), 0u) << damage;
    EXPECT_NE(damage.find("do not match"), std::string::npos) << damage;
    {
        TVeskTable& notes = Table("notes", "");
        notes.SetReadSalvaged(true);
        notes.Open();
        EXPECT_EQ(notes.SalvageResult().Kept, 1);
        EXPECT_EQ(notes.SalvageResult().LeftOut, 1);
        notes.Close();
    }
    const TSalvageResult result = Table("notes", "").RewriteDamaged();
    EXPECT_TRUE(result.Damaged);
    EXPECT_EQ(result.Kept, 1);
    EXPECT_EQ(result.LeftOut, 1);
    Reconnect();
    EXPECT_EQ(NotesTags(), (std::vector<std::string>{"7"}));
    const std::vector<std::uint8_t> written = testing_bytes::FileBytes(path_);
    EXPECT_FALSE(Table("notes", "").RewriteDamaged().Damaged);
    EXPECT_EQ(testing_bytes::FileBytes(path_), written);
    TVeskTable& site = Opened("site");
    EXPECT_EQ(site.RecordCount(), 5);
}

}  // namespace
}  // namespace vesk::testing
