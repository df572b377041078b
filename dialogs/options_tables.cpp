/*
 * Reads and writes the options row and the check-mark lists through OpenTable, which opens the
 * given table for the length of one call and opens it for writing only where a write follows.
 * Reads copy each named column into a plain value, and writes put each value back and post once.
 * WriteList builds on two other calls. It first reads the stored list, then replaces all rows, and
 * on an error replaces them again with what it read before rethrowing.
 */
#include "dialogs/options_tables.h"

#include "engine/db_error.h"
#include "shared/open_table.h"

namespace dialogs {

// Each field takes its column's value as the engine converts it. The column names here must match
// those of the `options` table.
OptionsValues OptionsTables::ReadOptions(vesk::TVeskTable& component) {
    OpenTable table(component);
    OptionsValues values;
    values.eanti = table->FieldByName("eanti").AsBoolean();
    values.interval = table->FieldByName("interval").AsInteger();
    values.transfermode = table->FieldByName("transfermode").AsString();
    values.transferc = table->FieldByName("transferc").AsString();
    values.recvb = table->FieldByName("recvb").AsInteger();
    values.sendb = table->FieldByName("sendb").AsInteger();
    values.appe = table->FieldByName("appe").AsBoolean();
    return values;
}

namespace {

// All seven columns are set before the single Post, so a setter that throws leaves the row
// unposted for OpenTable's close.
void WriteRow(vesk::TVeskTable& component, const OptionsValues& values) {
    OpenTable table(component, shared::TableUse::kWrite);
    table->Edit();
    table->FieldByName("eanti").SetAsBoolean(values.eanti);
    table->FieldByName("interval").SetAsInteger(values.interval);
    table->FieldByName("transfermode").SetAsString(values.transfermode);
    table->FieldByName("transferc").SetAsString(values.transferc);
    table->FieldByName("recvb").SetAsInteger(values.recvb);
    table->FieldByName("sendb").SetAsInteger(values.sendb);
    table->FieldByName("appe").SetAsBoolean(values.appe);
    table->Post();
}

}  // namespace

void OptionsTables::WriteOptions(vesk::TVeskTable& component, const OptionsValues& values) {
    WriteRow(component, values);
}

std::vector<CheckedText> OptionsTables::ReadList(vesk::TVeskTable& component,
                                                 const char* textColumn) {
    OpenTable table(component);
    std::vector<CheckedText> entries;
    // The loop runs from First to Eof, so the vector follows table order and is empty when the
    // table has no rows.
    for (table->First(); !table->Eof(); table->Next()) {
        entries.push_back(
            {table->FieldByName(textColumn).AsString(), table->FieldByName("tf").AsBoolean()});
    }
    return entries;
}

namespace {

void ReplaceRows(vesk::TVeskTable& component, const char* textColumn,
                 const std::vector<CheckedText>& entries) {
    OpenTable table(component, shared::TableUse::kWrite);
    // Every old row is removed before the first append, so an empty `entries` leaves the table
    // empty.
    table->EmptyTable();
    for (const CheckedText& entry : entries) {
        table->Edit();
        table->Append();
        table->FieldByName(textColumn).SetAsString(entry.text);
        table->FieldByName("tf").SetAsBoolean(entry.checked);
        table->Post();
    }
}

}  // namespace

void OptionsTables::WriteList(vesk::TVeskTable& component, const char* textColumn,
                              const std::vector<CheckedText>& entries) {
    // A list the table refuses part of (a text too long for its column) would be left half
    // written: the stored list is put back before the error goes on.
    const std::vector<CheckedText> stored = ReadList(component, textColumn);
    try {
        ReplaceRows(component, textColumn, entries);
    } catch (...) {
        // `stored` was read before the first write, so it still holds the old list even after a
        // partial replace.
        try {
            ReplaceRows(component, textColumn, stored);
        } catch (...) {
            // The first error is the one to report; the table is closed either way.
        }
        // This rethrows the first error, never one from the restore.
        throw;
    }
}

bool OptionsTables::SetCheckMark(vesk::TVeskTable& component, const char* textColumn,
                                 const std::string& text, bool checked) {
    OpenTable table(component, shared::TableUse::kWrite);
    // When no row holds the text, nothing is edited and the table is only closed.
    if (!table->Locate(textColumn, text))
        return false;
    table->Edit();
    table->FieldByName("tf").SetAsBoolean(checked);
    table->Post();
    return true;
}

}  // namespace dialogs
