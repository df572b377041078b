#include "shared/damaged_tables.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/database.h"
#include "engine/dataset/vesk_table.h"

namespace shared {

namespace {

TableNotice& InstalledNotice() {
    static TableNotice notice;
    return notice;
}

void Tell(const std::string& text) {
    if (const TableNotice& notice = InstalledNotice())
        notice(text);
}

// The damaged tables the user was told about since they were last written again, as file
// and table name, with how many rows of other tables their lost rows were told to hide: a
// list read many times is named once, and again only when a read counts more hidden rows.
std::map<std::pair<std::string, std::string>, std::int32_t>& Told() {
    static std::map<std::pair<std::string, std::string>, std::int32_t> told;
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

// Writes the closed, damaged `table` again from its readable rows, the damaged file kept
// first; tells the user. Nothing happens to a sound table.
void WriteAgainIfDamaged(vesk::TVeskTable& table) {
    const Readable readable = Probe(table);
    if (!readable.result.Damaged)
        return;
    const std::string copy = KeepDamagedCopy(readable.file);
    vesk::TSalvageResult written;
    try {
        written = table.RewriteDamaged();
    } catch (const vesk::EDatabaseDamaged& error) {
        ThrowWorded(table, error);
    }
    if (!written.Damaged) {
        // Written again meanwhile by someone else: the copy shows nothing new.
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
        return;
    }
    Told().erase({readable.file, table.TableName()});
    Tell(WrittenAgainText(table.TableName(), written.Kept, written.LeftOut, copy));
}

}  // namespace

void SetTableNotice(TableNotice notice) {
    InstalledNotice() = std::move(notice);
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
    Tell(PartlyReadText(table.TableName(), result.Kept, result.LeftOut, result.Damage, hidden));
}

void PrepareClosedWrite(vesk::TVeskTable& table) {
    WriteAgainIfDamaged(table);
}

std::string KeepDamagedCopy(const std::string& path) {
    constexpr int kMostCopies = 10000;
    for (int number = 1; number <= kMostCopies; ++number) {
        const std::string copy =
            path + ".damaged" + (number == 1 ? std::string() : "-" + std::to_string(number));
        std::error_code error;
        if (std::filesystem::copy_file(path, copy, std::filesystem::copy_options::none, error))
            return copy;
        if (error != std::errc::file_exists)
            throw std::runtime_error("Cannot keep a copy of the damaged file '" + path + "' as '" +
                                     copy + "': " + error.message());
    }
    throw std::runtime_error("Cannot keep a copy of the damaged file '" + path +
                             "': every name for it is taken");
}

}  // namespace shared
