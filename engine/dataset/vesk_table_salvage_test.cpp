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

    std::vector<std::uint8_t> sound_;
};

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

// Entry 2 ("d") gets the record offset of entry 3 ("a"): the two rows share their record, and
// which of them was damaged cannot be told, so neither is read.
TEST_F(TableSalvage, TwoRowsThatShareTheirBytesAreBothLeftOut) {
    SetSiteOffset(2, SiteOffset(3));
    EXPECT_EQ(ErrorOf([&] { Opened("site"); }).rfind("damaged: ", 0), 0u);
    TVeskTable& site = Table("site", "pk");
    site.SetReadSalvaged(true);
    site.Open();
    EXPECT_EQ(Column(site, "name"), (std::vector<std::string>{"e", "b", "c"}));
    EXPECT_EQ(site.SalvageResult().Kept, 3);
    EXPECT_EQ(site.SalvageResult().LeftOut, 2);
}

// Entry 2 of site ("d") gets the record offset of the note's record: both tables are refused
// (their structures overlap), and each one's salvage read leaves out its row on the shared
// bytes. Writing the notes again first leaves its row out, and its bytes stay held: site does
// not read as sound with a row made of the note's old bytes, its salvage read is what it was,
// and its own rewrite drops the row. Then nothing is held any more.
TEST_F(TableSalvage, ARowLeftOutOnAnotherTablesRecordStaysOutOfThatTableToo) {
    const std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
    std::int64_t notesHeader = 0;
    for (std::int32_t t = 0; t < format::GetI32(bytes.data() + format::kTableTabAt); ++t) {
        const std::int64_t at =
            format::GetI32(bytes.data() + format::kTableTabAt + format::kTabOffsets + 4 * t);
        if (std::string(reinterpret_cast<const char*>(bytes.data() + at)) == "notes")
            notesHeader = at;
    }
    ASSERT_NE(notesHeader, 0);
    const std::int64_t notesEntry =
        format::GetI32(bytes.data() + notesHeader + format::kHdrFirstChunk) + 4;
    SetSiteOffset(2, format::GetI32(bytes.data() + notesEntry));
    const std::string damage = ErrorOf([&] { Opened("site"); });
    EXPECT_EQ(damage.rfind("damaged: ", 0), 0u) << damage;
    EXPECT_EQ(ErrorOf([&] { NotesTags(); }).rfind("damaged: ", 0), 0u);

    TVeskTable& notes = Table("notes", "");
    const TSalvageResult rewritten = notes.RewriteDamaged();
    EXPECT_TRUE(rewritten.Damaged);
    EXPECT_EQ(rewritten.Kept, 0);
    EXPECT_EQ(rewritten.LeftOut, 1);
    Reconnect();
    EXPECT_EQ(NotesTags(), (std::vector<std::string>{}));

    // Still refused, on the held bytes, and read without that row.
    const std::string still = ErrorOf([&] { Opened("site"); });
    EXPECT_NE(still.find("entry 2 of table 'site'"), std::string::npos) << still;
    EXPECT_NE(still.find("held for a row a rewrite left out"), std::string::npos) << still;
    {
        TVeskTable& site = Table("site", "byname");
        site.SetReadSalvaged(true);
        site.Open();
        EXPECT_EQ(Column(site, "name"), (std::vector<std::string>{"a", "b", "c", "e"}));
        EXPECT_EQ(site.SalvageResult().Kept, 4);
        EXPECT_EQ(site.SalvageResult().LeftOut, 1);
        site.Close();
    }
    const TSalvageResult siteWritten = Table("site", "pk").RewriteDamaged();
    EXPECT_TRUE(siteWritten.Damaged);
    EXPECT_EQ(siteWritten.Kept, 4);
    EXPECT_EQ(siteWritten.LeftOut, 1);
    Reconnect();
    TVeskTable& site = Opened("site", "pk");
    EXPECT_EQ(Column(site, "name"), (std::vector<std::string>{"e", "b", "a", "c"}));
    site.Close();
    // Nothing lies on the held bytes any more: the note of held parts is empty.
    const std::vector<std::uint8_t> after = testing_bytes::FileBytes(path_);
    EXPECT_EQ(format::GetI32(after.data() + kHeldPartsAt + 8), 0);
}

// Entry 2 of site ("d") gets an offset into the notes' record tab, on entries 5 to 11 of its 20:
// both tables are refused, and the notes read the 13 rows whose entries lie elsewhere. Writing
// site again holds the bytes its row lay on; the notes still read exactly those 13 rows, also
// past the held bytes, and keep them when written again themselves.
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
    const std::int64_t header =
        format::GetI32(bytes.data() + format::kTableTabAt + format::kTabOffsets + 4 * 2);
    const std::int64_t chunk = format::GetI32(bytes.data() + header + format::kHdrFirstChunk);
    Connect();
    SetSiteOffset(2, static_cast<std::int32_t>(chunk + 4 + 5 * 5));
    const auto salvagedTags = [&] {
        TVeskTable& read = Table("notes", "pk");
        read.SetReadSalvaged(true);
        read.Open();
        std::vector<std::string> tags = Column(read, "tag");
        read.Close();
        return tags;
    };
    const std::vector<std::string> before = salvagedTags();
    std::vector<std::string> expected = {"7", "100", "101", "102", "103"};
    for (std::int32_t tag = 111; tag < 119; ++tag)
        expected.push_back(std::to_string(tag));
    ASSERT_EQ(before, expected);

    const TSalvageResult site = Table("site", "pk").RewriteDamaged();
    EXPECT_EQ(site.Kept, 4);
    EXPECT_EQ(site.LeftOut, 1);
    Reconnect();
    EXPECT_EQ(salvagedTags(), before);
    const TSalvageResult written = Table("notes", "pk").RewriteDamaged();
    EXPECT_EQ(written.Kept, 13);
    Reconnect();
    EXPECT_EQ(NotesTags(), before);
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
        const std::int64_t header =
            format::GetI32(bytes.data() + format::kTableTabAt + format::kTabOffsets + 4 * 2);
        const std::int64_t chunk = format::GetI32(bytes.data() + header + format::kHdrFirstChunk);
        descriptor_ = format::GetI32(bytes.data() + chunk + 4 + 5) + 4;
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

// The memo's stored size of 3 becomes 67 (one bit): its allocated size of 64 says otherwise,
// and the stored bytes reach past the area. The salvage read keeps the row (nothing else claims
// those bytes), yet written again the table would still be refused on it. The rewrite says so,
// naming the memo, and leaves the file as it was, each time it is asked.
TEST_F(TableSalvageMemo, ARewriteThatWouldLeaveItsTableDamagedFailsAndWritesNothing) {
    SetMemoStoredSize(3 | 64);
    const std::string damage = ErrorOf([&] { NotesTags(); });
    EXPECT_EQ(damage.rfind("damaged: ", 0), 0u) << damage;
    {
        TVeskTable& notes = Table("notes", "");
        notes.SetReadSalvaged(true);
        notes.Open();
        ASSERT_EQ(notes.SalvageResult().Kept, 2) << "the read keeps the row the rewrite refuses";
        notes.Close();
    }
    const std::vector<std::uint8_t> before = testing_bytes::FileBytes(path_);
    for (int time = 0; time < 2; ++time) {
        const std::string error = ErrorOf([&] { Table("notes", "").RewriteDamaged(); });
        EXPECT_EQ(error.rfind("damaged: Database file '" + path_ +
                                  "' is damaged: table 'notes', written again from its 2 "
                                  "readable rows, would still be damaged, so it was left as it "
                                  "was: ",
                              0),
                  0u)
            << error;
        EXPECT_NE(error.find("blob area of field 'memo' of entry"), std::string::npos) << error;
        EXPECT_EQ(testing_bytes::FileBytes(path_), before);
    }
    EXPECT_EQ(ErrorOf([&] { NotesTags(); }), damage);
    TVeskTable& site = Opened("site");
    EXPECT_EQ(site.RecordCount(), 5);
}

}  // namespace
}  // namespace vesk::testing
