// Database files whose options ask for compression, a cipher or the blob write check, made by
// `vesk create`, written by `vesk import` and `vesk delete` and read back by `vesk dump`.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/codec/algo_registry.h"
#include "engine/codec/standard_algorithms.h"
#include "engine/dataset/vesk_blob_stream.h"
#include "engine/dataset/vesk_table.h"
#include "engine/db_file_io.h"
#include "engine/session.h"
#include "engine/session_list.h"
#include "engine/table_io.h"
#include "engine/table_io_owner.h"
#include "tools/database_fixture_test_support.h"
#include "tools/tsv_format.h"
#include "tools/vesk_commands.h"

namespace {

using vesktool::kExitFailed;
using vesktool::kExitOk;
using vesktool::kExitUsage;
using vesktool::testing::ReadWholeFile;
using vesktool::testing::ScratchFolder;
using vesktool::testing::ToolRun;
using vesktool::testing::Vesk;

// Codec fields take part in the file's codecs; "tag" and "raw" are stored plain.
constexpr const char* kNotesTable =
    "table notes\n"
    "field id autoinc\n"
    "field name string 30\n"
    "field tag string 12 plain\n"
    "field count integer\n"
    "field body memo\n"
    "field raw blob plain\n"
    "index pk id primary unique\n"
    "index byname name caseinsensitive\n";

// The name field takes part in the file's codecs, so the round-trip case expects these bytes to be
// absent from the raw file exactly when the file is enciphered; with compression alone the cases
// expect the name still to be readable.
constexpr const char* kSecretName = "Secret alpha";  // 12 bytes: a partial last block
// The tag and raw fields are stored plain, so every case expects these two texts in the raw file,
// whatever the codecs.
constexpr const char* kPlainTag = "open-tag-1";
constexpr const char* kPlainBlob = "plain-blob-bytes";

// A body that spans two compression pieces (65,536 bytes each) and compresses well.
std::string LongBody() {
    std::string body;
    for (int line = 0; body.size() < 70'000; ++line)
        body += "body marker line " + std::to_string(line) + "\twith a tab\n";
    return body;
}

// The rows as `vesk dump` prints them; `vesk import` reads the same text.
std::string NotesTsv() {
    using vesktool::EscapeTsvText;
    // The header and three rows: row 1 fills every field, using the long body; row 2 leaves tag,
    // body and raw empty; row 3 holds the largest 32-bit count and a 65-byte body with a zero byte
    // inside. Bodies hold tabs, newlines or zero bytes, so they go through EscapeTsvText, the same
    // as dump output.
    return "id\tname\ttag\tcount\tbody\traw\n"
           "1\t" +
           std::string(kSecretName) + "\t" + kPlainTag + "\t7\t" + EscapeTsvText(LongBody()) +
           "\t" + kPlainBlob +
           "\n"
           "2\tb\t\t-3\t\t\n"
           "3\tEightch!\tx\t2147483647\t" +
           EscapeTsvText(std::string(63, 'q') + '\0' + "z") + "\t\\0\n";
}

// Equality of long texts; a failure shows where they part, not all of both.
::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    // The loop stops at the first byte that differs, or at the end of the shorter text. For "abcX"
    // against "abcY" the failure names position 3. When one text is a prefix of the other, its
    // excerpt is empty.
    if (actual == expected)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size() << ", first difference at "
           << at << ": \"" << actual.substr(at, 40) << "\" instead of \"" << expected.substr(at, 40)
           << "\"";
}

// A plain substring search, used both on the raw file bytes and on a command's error text.
bool Holds(const std::string& bytes, const std::string& text) {
    return bytes.find(text) != std::string::npos;
}

// Runs fn on the notes table opened through the table component in the order of its
// case-insensitive index, with the password in the session's list.
template <typename Fn>
void WithNotesByName(const std::string& file, const std::string& password, Fn fn) {
    // The guard type puts only this password in the session's list and empties the list in its
    // destructor. The list is then cleared when this function leaves, by an exception too, so the
    // next codec case never opens with a stale password.
    vesk::VeskDB_Initialization();
    struct SessionPassword {
        explicit SessionPassword(const std::string& password) {
            vesk::DefaultSession().Passwords = {password};
        }
        ~SessionPassword() { vesk::DefaultSession().Passwords.clear(); }
    } known(password);
    // Opening with the byname index makes First, Next and Last walk the rows by name, compared
    // without regard to case, not by id.
    vesk::TVeskTable table("ordered");
    table.SetDatabaseName(file);
    table.SetTableName("notes");
    table.SetIndexName("byname");
    table.Open();
    // fn gets the table already open; Close runs only after fn returns normally.
    fn(table);
    table.Close();
}

// The whole body of the current row is read through a read-mode blob stream. The stream is used
// once and is never kept.
std::string BodyOf(vesk::TVeskTable& table) {
    return table.CreateBlobStream(table.FieldByName("body"), vesk::TBlobStreamMode::bmRead)
        ->AsString();
}

class CodecFiles : public ::testing::Test {
  protected:
    // Each test starts with the standard algorithms registered, so schema names such as ZIP,
    // Blowfish, Twofish and Gost are found. Create refuses any name that is not registered.
    void SetUp() override { vesk::RegisterStandardAlgorithms(); }
    // The tool's commands and the table component start the engine: it stops with the test.
    void TearDown() override {
        // Unregistering every algorithm also drops the Flaky class that one test registers, so it
        // is gone before the next test's SetUp.
        vesk::VeskDB_Finalization();
        vesk::UnregisterAllAlgorithms();
    }

    // Creates the file from the options lines and the notes table; extra words go to create.
    ToolRun Create(const std::string& options, const std::vector<std::string>& extra = {}) {
        // The option lines are written directly before the table text, so each must end in a
        // newline, or its last word would run into "table notes".
        std::ofstream(folder_ / "s.schema") << options << kNotesTable;
        // Extra words go after the file and schema paths. SplitOptions picks options out wherever
        // they stand.
        std::vector<std::string> args = {"create", file_, folder_ / "s.schema"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Vesk(args);
    }
    ToolRun Import(const std::string& tsv, const std::vector<std::string>& extra = {}) {
        // Binary mode writes the escaped TSV byte for byte, with no newline translation.
        std::ofstream(folder_ / "in.tsv", std::ios::binary) << tsv;
        std::vector<std::string> args = {"import", file_, "notes", folder_ / "in.tsv"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Vesk(args);
    }
    // Extra words are usually the password option; plain files are dumped with none.
    ToolRun Dump(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"dump", file_, "notes"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Vesk(args);
    }

    // file_ is built from folder_ in its initializer, so folder_ must stay declared before it.
    ScratchFolder folder_;
    std::string file_ = folder_ / "db.dat";
};

// enciphered decides whether every command gets --password. compressed decides whether the body
// text may appear in the file and whether the file must come out smaller than the body.
struct CodecCase {
    std::string options;  // the schema's option lines
    std::string password;
    bool enciphered;
    bool compressed;
};

// 18 cases: two with compression only, 15 for three ciphers times modes 0 to 4, and one Gost case.
// In the loop, compression is on when cipher index plus mode is even, and blobcheck when the mode
// is odd. Twofish mode 1 gives (1+1)%2 == 0, so it gets ZIP, blobcheck and password "pw 11". The
// lowercase "zip" and "gost" cases expect create to accept a name whose case differs.
std::vector<CodecCase> CodecCases() {
    std::vector<CodecCase> cases = {{"compression ZIP\n", "", false, true},
                                    {"compression zip\nblobcheck\n", "", false, true}};
    // Every cipher in every mode; compression and the blob check alternate across them.
    const char* ciphers[] = {"Blowfish", "Twofish", "Gost"};
    for (int c = 0; c < 3; ++c) {
        for (int mode = 0; mode <= 4; ++mode) {
            const bool compressed = (c + mode) % 2 == 0;
            std::string options =
                "encryption " + std::string(ciphers[c]) + " " + std::to_string(mode) + "\n";
            if (compressed)
                options += "compression ZIP\n";
            if (mode % 2 == 1)
                options += "blobcheck\n";
            cases.push_back(
                {options, "pw " + std::to_string(c) + std::to_string(mode), true, compressed});
        }
    }
    // The password option is given with an empty value. That differs from giving no option, which
    // create refuses for an enciphered schema.
    cases.push_back({"encryption gost 2\n", "", true, false});  // the empty password
    return cases;
}

// Each case builds a fresh file and round-trips the rows through import and dump. It then inspects
// the raw bytes, runs check, edits a row through the table component and deletes it by name.
TEST_F(CodecFiles, RowsRoundTripAndCodecFieldsAreUnreadableInTheFile) {
    const std::string tsv = NotesTsv();
    const std::string body = LongBody();
    for (const CodecCase& c : CodecCases()) {
        SCOPED_TRACE(c.options);
        // Each case starts with no file, so one case's file never carries into the next.
        std::filesystem::remove(file_);
        const std::vector<std::string> password = {"--password", c.password};
        const std::vector<std::string> given = c.enciphered ? password : std::vector<std::string>{};
        const ToolRun created = Create(c.options, given);
        ASSERT_EQ(created.code, kExitOk) << created.err;

        const ToolRun imported = Import(tsv, given);
        ASSERT_EQ(imported.code, kExitOk) << imported.err;
        // One count for the three data rows; the header is not counted.
        EXPECT_EQ(imported.out, "3 rows imported\n");
        const ToolRun dumped = Dump(given);
        ASSERT_EQ(dumped.code, kExitOk) << dumped.err;
        // The dump must match the imported text exactly, header and escapes included.
        EXPECT_TRUE(SameText(dumped.out, tsv));

        const std::string bytes = ReadWholeFile(file_);
        EXPECT_EQ(Holds(bytes, kSecretName), !c.enciphered);
        // Only 200 bytes are sought, enough to show the body lies in the file as plain text;
        // either codec must hide it.
        EXPECT_EQ(Holds(bytes, body.substr(0, 200)), !c.enciphered && !c.compressed);
        EXPECT_TRUE(Holds(bytes, kPlainTag));
        EXPECT_TRUE(Holds(bytes, kPlainBlob));
        if (c.compressed) {
            // Compression must bring the whole file below the 70,000-byte body alone.
            EXPECT_LT(bytes.size(), body.size());
        }
        // Check runs without the password even for enciphered files. It then checks only the
        // structure, and a sound file passes.
        EXPECT_EQ(Vesk({"check", file_}).code, kExitOk);
        // The index was ordered by the plain names; the component reads blobs back too, and
        // its edit rewrites a value and moves its blob to a larger area.
        const std::string grown(100, 'g');
        // For plain files the password is empty, so the session list holds only an empty entry.
        WithNotesByName(file_, c.password, [&](vesk::TVeskTable& table) {
            std::vector<std::string> names;
            for (table.First(); !table.Eof(); table.Next())
                names.push_back(table.FieldByName("name").AsString());
            // Compared without regard to case, "b" < "Eightch!" < "Secret alpha". A plain byte
            // order would put both capitalised names before "b", so this order shows the index
            // uses deciphered names compared regardless of case.
            EXPECT_EQ(names, (std::vector<std::string>{"b", "Eightch!", kSecretName}));
            // The last name is "Secret alpha", row 1, the only row with the long body.
            table.Last();
            EXPECT_TRUE(SameText(BodyOf(table), body));
            // First is row 2, "b", whose body is empty. Writing 100 bytes there makes the blob
            // need a larger area than it had.
            table.First();
            table.Edit();
            table.FieldByName("name").SetAsString("zed");
            table.CreateBlobStream(table.FieldByName("body"), vesk::TBlobStreamMode::bmWrite)
                ->Write(grown.data(), static_cast<std::int64_t>(grown.size()));
            table.Post();
        });
        const std::string row = "2\tb\t\t-3\t\t\n";
        std::string edited = tsv;
        // The edited row keeps its place in the dump: only its name and body change, and raw stays
        // empty.
        edited.replace(edited.find(row), row.size(), "2\tzed\t\t-3\t" + grown + "\t\n");
        EXPECT_TRUE(SameText(Dump(given).out, edited));

        // The delete finds its row by the deciphered value; the rest stay readable.
        std::vector<std::string> remove = {"delete", file_, "notes", "name", "zed"};
        remove.insert(remove.end(), given.begin(), given.end());
        // The name is stored enciphered in the cipher cases, so the row is found only when values
        // are decoded before comparing. "zed" matches only the edited row.
        EXPECT_EQ(Vesk(remove).out, "1 rows deleted\n");
        std::string expected = tsv;
        // The expected dump is the original text without row 2, since the edited row is the one
        // deleted.
        expected.erase(expected.find(row), row.size());
        EXPECT_TRUE(SameText(Dump(given).out, expected));
    }
}

// The file is made with password "right". Four refused forms, a wrong one, one differing only in
// case, an empty one and none, must each make dump, import and delete fail with the same message.
// The file bytes must stay the same, and "right" must still read it afterwards.
TEST_F(CodecFiles, AWrongOrMissingPasswordIsRefusedAndWritesNothing) {
    ASSERT_EQ(Create("encryption Twofish 1\ncompression ZIP\n", {"--password", "right"}).code,
              kExitOk);
    ASSERT_EQ(Import(NotesTsv(), {"--password", "right"}).code, kExitOk);
    const std::string before = ReadWholeFile(file_);
    const std::vector<std::vector<std::string>> refused = {
        {"--password", "wrong"}, {"--password", "Right"}, {"--password", ""}, {}};
    for (const std::vector<std::string>& given : refused) {
        // The label names the password tried in each failure message, or "(none)" when no option
        // was given.
        const std::string shown = given.empty() ? "(none)" : given[1];
        const ToolRun dumped = Dump(given);
        EXPECT_EQ(dumped.code, kExitFailed) << shown;
        EXPECT_EQ(dumped.err, "vesk dump: Access denied\n") << shown;
        EXPECT_EQ(dumped.out, "") << shown;
        const ToolRun imported = Import(NotesTsv(), given);
        EXPECT_EQ(imported.code, kExitFailed) << shown;
        EXPECT_EQ(imported.err, "vesk import: Access denied\n") << shown;
        std::vector<std::string> remove = {"delete", file_, "notes", "name", "b"};
        remove.insert(remove.end(), given.begin(), given.end());
        EXPECT_EQ(Vesk(remove).err, "vesk delete: Access denied\n") << shown;
        // Comparing with the bytes taken before the loop shows that no refused import or delete
        // wrote anything.
        EXPECT_EQ(ReadWholeFile(file_), before) << shown;
    }
    EXPECT_EQ(Dump({"--password", "right"}).code, kExitOk);
}

// The first five cases follow the refusals in ApplyCodecOptions, which throws before the file is
// built. The last two are lines SplitOptions rejects: a --password with no value, or a --password
// given twice, so create never runs and the usage text comes out. In every case the file must not
// exist afterwards.
TEST_F(CodecFiles, CreateRefusesFilesThatCouldNotBeOpened) {
    const struct {
        const char* options;
        std::vector<std::string> extra;
        int code;
        const char* message;
    } cases[] = {
        {"", {"--password", "x"}, kExitFailed, "--password needs a schema with an encryption"},
        {"encryption Blowfish 0\n", {}, kExitFailed, "an enciphered file needs a password"},
        {"encryption Blowfish 0 KVxYGGDUEelDThFHi6OUTLKBdn0\n",
         {"--password", "x"},
         kExitFailed,
         "not both"},
        {"encryption Rot13 0\n",
         {"--password", "x"},
         kExitFailed,
         "Encryption algorithm module 'Rot13' not found"},
        {"compression LZX\n", {}, kExitFailed, "Compression algorithm module 'LZX' not found"},
        {"encryption Gost 1\n", {"--password"}, kExitUsage, "usage:"},
        {"encryption Gost 1\n", {"--password", "a", "--password", "b"}, kExitUsage, "usage:"},
    };
    for (const auto& c : cases) {
        const ToolRun created = Create(c.options, c.extra);
        EXPECT_EQ(created.code, c.code) << c.options;
        EXPECT_TRUE(Holds(created.err, c.message)) << created.err;
        EXPECT_FALSE(std::filesystem::exists(file_)) << c.options;
    }
    // The commands that read no values take no password; check decodes values and takes one.
    EXPECT_EQ(Vesk({"tables", file_, "--password", "x"}).code, kExitUsage);
    EXPECT_EQ(Vesk({"check", file_, "--password"}).code, kExitUsage);
}

// A compressor for the blob check: its stored form is a 'K' and the value. Its next encodes
// go wrong as a failing write would: a flipped first value byte (the value reads back wrong)
// or a damaged mark (the value cannot be decoded at all).
enum class Damage { FlippedByte, BadMark };
// The number of coming encodes to damage; each damaged encode takes one off.
int gDamagedEncodes = 0;
// BadMark flips the mark byte; FlippedByte flips the first value byte.
Damage gDamage = Damage::FlippedByte;

class FlakyCompress : public vesk::TCompressAlgo {
  public:
    using TCompressAlgo::TCompressAlgo;
    // For the value "hello" the stored form is "Khello". FlippedByte flips byte 1, giving
    // "Kiello", which decodes to "iello". BadMark flips the 'K' itself, so decoding throws. For an
    // empty value only "K" exists: no byte 1 is flipped, but the count still drops.
    void EncodeStream(vesk::TStream* source, vesk::TStream* dest, std::int64_t size) override {
        std::string bytes = "K" + ReadAll(source, size);
        if (gDamagedEncodes > 0) {
            --gDamagedEncodes;
            const size_t at = gDamage == Damage::BadMark ? 0 : 1;
            if (at < bytes.size())
                bytes[at] = static_cast<char>(bytes[at] ^ 1);
        }
        WriteAll(dest, bytes);
    }
    // Any stored form without the leading mark is refused with this text, which the unchecked
    // BadMark case expects to see from dump.
    void DecodeStream(vesk::TStream* source, vesk::TStream* dest, std::int64_t size) override {
        const std::string bytes = ReadAll(source, size);
        if (bytes.empty() || bytes[0] != 'K')
            throw std::runtime_error("Cannot Uncompress.");
        WriteAll(dest, bytes.substr(1));
    }

  private:
    // Reads size bytes from position 0, whatever the stream's position was before.
    static std::string ReadAll(vesk::TStream* source, std::int64_t size) {
        std::string bytes(static_cast<size_t>(size), '\0');
        source->SetPosition(0);
        source->ReadBuffer(bytes.data(), size);
        return bytes;
    }
    // The destination is emptied first, so no longer earlier content stays after the new bytes.
    static void WriteAll(vesk::TStream* dest, const std::string& bytes) {
        dest->SetSize(0);
        dest->SetPosition(0);
        dest->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
};

// The class pairs a name with a factory. The blob check test registers it under "Flaky", the name
// its schemas use.
const vesk::TCompressAlgoClass kFlakyClass{
    "TFlakyCompress", [](vesk::TDataProcessOwner* owner) -> std::unique_ptr<vesk::TCompressAlgo> {
        return std::make_unique<FlakyCompress>(owner);
    }};

// The import runs in this process, so the globals reach its encodes. The checked cases expect up
// to two damaged encodes in a row to be outlived, the value ending as "hello". Three in a row fail
// the import. Without the check, the damage is read back as stored.
TEST_F(CodecFiles, TheBlobCheckRewritesAValueWhoseReadBackDiffers) {
    vesk::RegisterCompressClass(kFlakyClass, "Flaky");
    const struct {
        bool blobCheck;
        Damage damage;
        int damagedEncodes;
        int importCode;
        const char* importError;
        const char* dumped;  // the body cell, or the dump's error
    } cases[] = {
        {true, Damage::FlippedByte, 0, kExitOk, "", "\thello\t"},
        {true, Damage::FlippedByte, 1, kExitOk, "", "\thello\t"},
        {true, Damage::BadMark, 2, kExitOk, "", "\thello\t"},
        {true, Damage::FlippedByte, 3, kExitFailed, "Blob write check failed in table 'notes'", ""},
        {true, Damage::BadMark, 3, kExitFailed, "Blob write check failed in table 'notes'", ""},
        // Without the check the damage stays in the file.
        {false, Damage::FlippedByte, 1, kExitOk, "", "\tiello\t"},
        {false, Damage::BadMark, 1, kExitOk, "", "Cannot Uncompress."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.damagedEncodes) + (c.blobCheck ? " checked" : ""));
        std::filesystem::remove(file_);
        ASSERT_EQ(
            Create(std::string("compression Flaky\n") + (c.blobCheck ? "blobcheck\n" : "")).code,
            kExitOk);
        gDamage = c.damage;
        // Set just before the import and cleared just after, so the dump and later cases encode
        // without damage.
        gDamagedEncodes = c.damagedEncodes;
        const ToolRun imported = Import("id\tbody\n1\thello\n");
        gDamagedEncodes = 0;
        EXPECT_EQ(imported.code, c.importCode) << imported.err;
        if (c.importCode != kExitOk) {
            EXPECT_TRUE(Holds(imported.err, c.importError)) << imported.err;
            continue;
        }
        const ToolRun dumped = Dump();
        // out and err are searched together: a good body is a cell in out, and a decode failure is
        // a message in err.
        EXPECT_TRUE(Holds(dumped.out + dumped.err, c.dumped)) << dumped.out << dumped.err;
    }
}

// Where the stored bytes of the body of entry 0 lie: the descriptor read through the engine.
std::pair<std::int64_t, std::int64_t> BodyArea(const std::string& file, size_t row = 0) {
    // The file is opened through the engine's file layer, not through the tool. The descriptor is
    // then read at the row's record offset plus the body field's offset, and the stored area's
    // offset and size come from it.
    vesk::TVeskDBFileIO io;
    io.Open(file, vesk::mtDisk, false);
    vesk::TFileTableIOOwner owner(io);
    vesk::TVeskTableIO table(owner, "notes");
    table.Open();
    std::uint8_t descriptor[vesk::kBlobDescriptorSize];
    // Index 4 is body in kNotesTable's field order: id, name, tag, count, body.
    io.ReadExact(descriptor, table.GetRecordList(0)[row].RecordOffset + table.FieldOffsets()[4],
                 sizeof descriptor, "the descriptor");
    return {vesk::format::GetI32(descriptor + vesk::format::kBlobOffset),
            vesk::format::GetI32(descriptor + vesk::format::kBlobStoredSize)};
}

// A sound file first passes check. After one byte of the stored body is flipped, check must fail
// and name the entry and blob, and dump must call the file damaged. For the enciphered case, check
// without a password still passes, and a wrong password is refused.
TEST_F(CodecFiles, CheckFindsAValueThatDoesNotDecodeAndReadersNameIt) {
    const struct {
        const char* options;
        const char* password;
    } cases[] = {
        {"compression ZIP\n", ""},
        {"compression ZIP\nencryption Blowfish 1\n", "secret"},
    };
    const std::string problem =
        ": table 'notes': entry 0, blob 'body': the value does not decode (";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::filesystem::remove(file_);
        // A non-empty password string marks the enciphered case; only then is --password passed.
        const bool enciphered = *c.password != 0;
        const std::vector<std::string> password =
            enciphered ? std::vector<std::string>{"--password", c.password}
                       : std::vector<std::string>{};
        ASSERT_EQ(Create(c.options, password).code, kExitOk);
        // 500 repeated bytes compress, so the body has a stored area for the flip to land in.
        ASSERT_EQ(Import("id\tbody\n1\t" + std::string(500, 'h') + "\n", password).code, kExitOk);
        std::vector<std::string> check = {"check", file_};
        check.insert(check.end(), password.begin(), password.end());
        EXPECT_EQ(Vesk(check).code, kExitOk) << Vesk(check).err;

        // One byte of the stored form flipped in the middle.
        const auto [area, size] = BodyArea(file_);
        // The stream is opened for both reading and writing, so writing one byte does not truncate
        // the file. The flipped byte is at the middle of the stored area: a stored size of 40 puts
        // it at offset 20. XOR with a nonzero mask always changes the byte.
        std::fstream bytes(file_, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekg(area + size / 2);
        const char old = static_cast<char>(bytes.get());
        bytes.seekp(area + size / 2);
        bytes.put(static_cast<char>(old ^ 0x5A));
        bytes.close();

        const ToolRun checked = Vesk(check);
        EXPECT_EQ(checked.code, kExitFailed);
        // The problem line is the file name followed by the problem text, as Check prints it.
        EXPECT_TRUE(Holds(checked.err, file_ + problem)) << checked.err;
        const ToolRun dumped = Dump(password);
        EXPECT_EQ(dumped.code, kExitFailed);
        EXPECT_TRUE(Holds(dumped.err, "vesk dump: Database file '" + file_ +
                                          "' is damaged: the value of field 'body' of entry 0 "
                                          "of table 'notes' cannot be decoded ("))
            << dumped.err;
        if (enciphered) {
            // Without the password the values cannot be decoded: only the structure is checked.
            EXPECT_EQ(Vesk({"check", file_}).code, kExitOk);
            const ToolRun wrong = Vesk({"check", file_, "--password", "wrong"});
            EXPECT_EQ(wrong.code, kExitFailed);
            EXPECT_EQ(wrong.err, "vesk check: Access denied\n");
        }
    }
}

// A compressed, enciphered memo whose stored bytes were changed does not decode: its row is
// damaged. dump --salvage prints the other rows and counts that one as damage in the file,
// never a row in part; rewrite keeps the others, and then the table is sound.
TEST_F(CodecFiles, ARowWhoseMemoDoesNotDecodeIsLeftOutAndCounted) {
    // Three rows of 300 repeated bytes each; row 2, entry 1, is the one damaged.
    const std::vector<std::string> password = {"--password", "memo pw"};
    ASSERT_EQ(Create("compression ZIP\nencryption Blowfish 1\n", password).code, kExitOk);
    ASSERT_EQ(Import("id\tname\tbody\n1\tone\t" + std::string(300, 'a') + "\n2\ttwo\t" +
                         std::string(300, 'b') + "\n3\tthree\t" + std::string(300, 'c') + "\n",
                     password)
                  .code,
              kExitOk);
    const std::string sound = Dump(password).out;
    // Entry 1 is the second row, id 2, "two".
    const auto [area, size] = BodyArea(file_, 1);
    std::fstream bytes(file_, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekg(area + size / 2);
    const char old = static_cast<char>(bytes.get());
    bytes.seekp(area + size / 2);
    bytes.put(static_cast<char>(old ^ 0x5A));
    bytes.close();

    std::vector<std::string> salvage = password;
    salvage.push_back("--salvage");
    const ToolRun read = Dump(salvage);
    // With --salvage, dump succeeds despite the damage; the damage goes to err.
    EXPECT_EQ(read.code, kExitOk) << read.err;
    // The dump without its second row.
    std::string kept = sound;
    // The first newline ends the header and the second ends row 1, so the position after it is the
    // start of row 2. Erasing through row 2's own newline leaves header, row 1 and row 3.
    const size_t second = kept.find('\n', kept.find('\n') + 1) + 1;
    kept.erase(second, kept.find('\n', second) + 1 - second);
    EXPECT_EQ(read.out, kept);
    EXPECT_TRUE(Holds(read.err, "cannot be decoded")) << read.err;
    // Of three rows, two are read whole. The one left out is counted under other damage, none
    // under a lost part, as LeftOutText words it.
    EXPECT_TRUE(Holds(read.err,
                      "vesk dump: 2 rows read whole, 1 rows left out: 0 on a part the "
                      "file lost, 1 for other damage"))
        << read.err;
    std::vector<std::string> rewrite = {"rewrite", file_, "notes"};
    rewrite.insert(rewrite.end(), password.begin(), password.end());
    // Rewrite reports the same counts as the salvage read, then keeps only the readable rows.
    const ToolRun written = Vesk(rewrite);
    EXPECT_EQ(written.code, kExitOk) << written.err;
    EXPECT_EQ(written.out,
              "2 rows kept, 1 rows left out: 0 on a part the file lost, 1 for other damage\n");
    const ToolRun after = Dump(password);
    EXPECT_EQ(after.code, kExitOk) << after.err;
    // After the rewrite a plain dump succeeds and shows the kept rows, without --salvage.
    EXPECT_EQ(after.out, kept);
}

}  // namespace
