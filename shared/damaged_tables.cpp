#include "shared/damaged_tables.h"

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/database.h"
#include "engine/dataset/vesk_table.h"
#include "platform/os/file_copy.h"

namespace shared {

namespace {

TableNotice& InstalledNotice() {
    static TableNotice notice;
    return notice;
}

TableQuestion& InstalledQuestion() {
    static TableQuestion question;
    return question;
}

void Tell(const std::string& text) {
    if (const TableNotice& notice = InstalledNotice())
        notice(text);
}

// A table of a file: its file and its name.
using TableKey = std::pair<std::string, std::string>;

// The damaged tables the user was told about since they were last written again, with how
// many rows of other tables their lost rows were told to hide: a list read many times is named
// once, and again only when a read counts more hidden rows.
std::map<TableKey, std::int32_t>& Told() {
    static std::map<TableKey, std::int32_t> told;
    return told;
}

// What the user answered, per table, in this run: yes writes the table again, no keeps it as
// it is. Forgotten once the table is written again, so new damage is asked about anew.
std::map<TableKey, bool>& Answers() {
    static std::map<TableKey, bool> answers;
    return answers;
}

// The tables being asked about now: a write that comes while the question is open (another
// page's queue run) does not ask a second time.
std::set<TableKey>& Asking() {
    static std::set<TableKey> asking;
    return asking;
}

// The copy kept of a table's damage that was not written again after all (its rewrite
// failed): the next write keeps no second copy of the same damage.
struct KeptCopy {
    std::string damage;
    std::int32_t kept = 0;
    std::int32_t leftOut = 0;
    std::string copy;
};
std::map<TableKey, KeptCopy>& Copies() {
    static std::map<TableKey, KeptCopy> copies;
    return copies;
}

// The last text each table's refused write told, so that a refusal is told once, not at
// every write it skips.
std::map<TableKey, std::string>& RefusalsTold() {
    static std::map<TableKey, std::string> told;
    return told;
}

// The options are one row: read on its own, a lost row would give settings the user never
// chose, so its damage stops the connect until the Options dialog writes it again.
bool ReadsSalvaged(const vesk::TVeskTable& table) {
    return table.TableName() != "options";
}

[[noreturn]] void ThrowWorded(const vesk::TVeskTable& table, const vesk::EDatabaseDamaged& error) {
    if (const auto* worded = dynamic_cast<const EDamagedList*>(&error))
        throw *worded;
    throw EDamagedList(DamageText(table.TableName(), error.what()));
}

// Opens the closed `table` with or without reading a damaged table's readable rows; the
// engine's damage error in the window's words.
void Open(vesk::TVeskTable& table, bool salvaged) {
    table.SetReadSalvaged(salvaged);
    try {
        table.Open();
    } catch (const vesk::EDatabaseDamaged& error) {
        ThrowWorded(table, error);
    }
}

// The file of the open `table`: its database's, or, for a table named by its file (the
// bookmarks), that path.
std::string FileOf(const vesk::TVeskTable& table) {
    if (table.Database() != nullptr && !table.Database()->FileName().empty())
        return table.Database()->FileName();
    return table.DatabaseName();
}

struct Readable {
    std::string file;
    vesk::TSalvageResult result;
};

// What an open on the readable rows finds; the table is closed again.
Readable Probe(vesk::TVeskTable& table) {
    Open(table, true);
    Readable readable{FileOf(table), table.SalvageResult()};
    table.Close();
    table.SetReadSalvaged(false);
    return readable;
}

// The user's yes to writing the damaged table of `key` again, asked once in the run; throws
// ETableNotWritten without it.
void Consent(const TableKey& key, const vesk::TSalvageResult& found) {
    const std::string& tableName = key.second;
    if (const auto answer = Answers().find(key); answer != Answers().end()) {
        if (answer->second)
            return;
        throw ETableNotWritten(DeclinedText(tableName), key.first, tableName);
    }
    if (Asking().contains(key))
        throw ETableNotWritten(AwaitingAnswerText(tableName), key.first, tableName);
    bool yes = false;
    if (const TableQuestion question = InstalledQuestion()) {
        Asking().insert(key);
        try {
            yes = question(
                QuestionText(tableName, found.Kept, found.LeftOut, key.first, found.CountUntold));
        } catch (...) {
            Asking().erase(key);
            throw;
        }
        Asking().erase(key);
    }
    Answers()[key] = yes;
    if (!yes)
        throw ETableNotWritten(DeclinedText(tableName), key.first, tableName);
}

// The copy of the damaged file for the damage `found` of the table of `key`: the one kept
// for this same damage before, or a new one. Throws ETableNotWritten when none can be made.
std::string CopyFor(const TableKey& key, const vesk::TSalvageResult& found) {
    if (const auto made = Copies().find(key); made != Copies().end()) {
        const KeptCopy& earlier = made->second;
        std::error_code ignored;
        if (earlier.damage == found.Damage && earlier.kept == found.Kept &&
            earlier.leftOut == found.LeftOut &&
            std::filesystem::is_regular_file(earlier.copy, ignored))
            return earlier.copy;
        Copies().erase(made);
    }
    try {
        const std::string copy = KeepDamagedCopy(key.first);
        Copies()[key] = {found.Damage, found.Kept, found.LeftOut, copy};
        return copy;
    } catch (const std::system_error& error) {
        throw ETableNotWritten(CopyFailedText(key.second, key.first, error.code()), key.first,
                               key.second);
    }
}

// Writes the closed, damaged `table` again from its readable rows, the damaged file kept
// first, when the rows it leaves out are gone with the file or the user agrees; tells the
// user. Nothing happens to a sound table. Throws ETableNotWritten when it is not written.
void WriteAgainIfDamaged(vesk::TVeskTable& table) {
    const Readable readable = Probe(table);
    if (!readable.result.Damaged)
        return;
    const TableKey key{readable.file, table.TableName()};
    // Rows whose bytes the file may still hold are dropped only with the user's yes.
    if (readable.result.DropsRowsInFile())
        Consent(key, readable.result);
    const std::string copy = CopyFor(key, readable.result);
    vesk::TSalvageResult written;
    try {
        written = table.RewriteDamaged();
    } catch (const std::exception& error) {
        // Left as it was: the copy is kept for the next try at this same damage.
        throw ETableNotWritten(RewriteFailedText(key.second, error.what(), copy), key.first,
                               key.second);
    }
    Copies().erase(key);
    Answers().erase(key);
    RefusalsTold().erase(key);
    if (!written.Damaged) {
        // Written again meanwhile by someone else: the copy shows nothing new.
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
        return;
    }
    Told().erase(key);
    Tell(WrittenAgainText(table.TableName(), written.Kept, written.LeftOut, copy,
                          written.CountUntold));
}

}  // namespace

void SetTableNotice(TableNotice notice) {
    InstalledNotice() = std::move(notice);
}

void SetTableQuestion(TableQuestion question) {
    InstalledQuestion() = std::move(question);
    Answers().clear();
}

void TellNotWritten(const ETableNotWritten& skipped) {
    // Told once, until its list is written again or something else is to be told of it.
    std::string& told = RefusalsTold()[{skipped.File(), skipped.TableName()}];
    if (told == skipped.what())
        return;
    told = skipped.what();
    Tell(told);
}

void OpenForUse(vesk::TVeskTable& table, TableUse use) {
    if (use == TableUse::kWrite) {
        // A sound table opens at the first try, at no extra cost.
        table.SetReadSalvaged(false);
        try {
            table.Open();
            return;
        } catch (const vesk::EDatabaseDamaged&) {
            // Refused: written again from its readable rows below.
        }
        WriteAgainIfDamaged(table);
        Open(table, false);
        return;
    }
    const bool salvaged = ReadsSalvaged(table);
    Open(table, salvaged);
    if (salvaged && use == TableUse::kRead)
        TellReadDamage(table, {});
}

void TellReadDamage(const vesk::TVeskTable& table, const std::vector<HiddenRows>& hidden) {
    const vesk::TSalvageResult& result = table.SalvageResult();
    if (!table.ReadSalvaged() || !result.Damaged)
        return;
    std::int32_t hiddenRows = 0;
    for (const HiddenRows& rows : hidden)
        hiddenRows += rows.count;
    const auto [told, first] = Told().try_emplace({FileOf(table), table.TableName()}, hiddenRows);
    if (!first && hiddenRows <= told->second)
        return;
    told->second = hiddenRows;
    Tell(PartlyReadText(table.TableName(), result.Kept, result.LeftOut, result.Damage, hidden,
                        result.CountUntold));
}

void PrepareClosedWrite(vesk::TVeskTable& table) {
    WriteAgainIfDamaged(table);
}

std::string KeepDamagedCopy(const std::string& path) {
    const std::string staging = path + ".damaged.tmp";
    if (const std::error_code error = os::CopyFileWhole(path, staging))
        throw std::system_error(error, "Cannot keep a copy of the damaged file '" + path + "'");
    constexpr int kMostCopies = 10000;
    for (int number = 1; number <= kMostCopies; ++number) {
        const std::string copy =
            path + ".damaged" + (number == 1 ? std::string() : "-" + std::to_string(number));
        const std::error_code error = os::RenameNoReplace(staging, copy);
        if (!error)
            return copy;
        if (error != std::errc::file_exists) {
            std::error_code ignored;
            std::filesystem::remove(staging, ignored);
            throw std::system_error(
                error, "Cannot keep a copy of the damaged file '" + path + "' as '" + copy + "'");
        }
    }
    std::error_code ignored;
    std::filesystem::remove(staging, ignored);
    throw std::system_error(
        std::make_error_code(std::errc::file_exists),
        "Cannot keep a copy of the damaged file '" + path + "': every name for it is taken");
}

}  // namespace shared
