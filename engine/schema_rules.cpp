/*
 * Refuses a database schema the engine could not store or read back, by throwing EDatabaseError
 * with the place ("Table 'x', field 'y'") and the fault. ValidateSchema checks the options, then
 * each table (its name, counts, fields, indexes and the uniqueness of their names), then the table
 * names; the first fault found ends the check. Beside it stand helpers that work from raw type
 * codes and header bytes: the record slot a field type takes, type names for messages, and two
 * checks of a table header's field-definition slots.
 */
#include "engine/schema_rules.h"

#include <algorithm>

#include "engine/db_error.h"
#include "engine/file_format.h"
#include "engine/stored_text.h"
#include "engine/table_defs.h"
#include "platform/os/collation.h"

namespace vesk {

namespace {

// A name as it appears in a message: no control byte, no byte of no character.
std::string Shown(const std::string& name) {
    return EscapeStoredText(name);
}

[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
    throw EDatabaseError(where + ": " + what);
}

// Names are looked up ignoring case, so two names that differ only in case could never both
// be found; the stored text stops at the first zero byte, so a name must not hold one.
void CheckName(const std::string& where, const std::string& name) {
    if (name.empty())
        Refuse(where, "the name is empty");
    // The length is measured in bytes, not characters, against the same limit the algorithm names
    // and field slots use.
    if (name.size() > static_cast<size_t>(kMaxNameLength))
        Refuse(where, "the name is longer than " + std::to_string(kMaxNameLength) + " bytes");
    if (name.find('\0') != std::string::npos)
        Refuse(where, "the name holds a zero byte");
    // Readers refuse a name with a control byte as damage; so it is never written.
    if (const std::string problem = NameProblem(name); !problem.empty())
        Refuse(where, "the name " + problem);
}

template <typename Item>
void CheckUniqueNames(const std::string& where, const std::vector<Item>& items, const char* kind) {
    // Each item is compared with every earlier one, and the message names the later of the two.
    // Callers check the count against its format limit first, so this quadratic pass stays
    // bounded.
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (os::CompareAnsiText(items[i].name, items[j].name, true) == 0)
                Refuse(where, std::string("two ") + kind + " are named '" + items[i].name + "'");
}

void CheckAlgorithmName(const std::string& what, bool on, const std::string& name) {
    // An empty name passes while its feature is off, but the length and zero-byte tests below
    // apply even then.
    if (on && name.empty())
        Refuse("Options", what + " is on but has no algorithm name");
    if (name.size() > static_cast<size_t>(kMaxNameLength) || name.find('\0') != std::string::npos)
        Refuse("Options", what + " algorithm name '" + Shown(name) + "' does not fit its field");
}

void CheckOptions(const SchemaOptions& options) {
    CheckAlgorithmName("compression", options.compression, options.compressionName);
    CheckAlgorithmName("encryption", options.encryption, options.cipherName);
    if (options.cipherMode > kMaxCipherMode)
        Refuse("Options", "cipher mode " + std::to_string(options.cipherMode) +
                              " is not one of 0 to " + std::to_string(kMaxCipherMode));
    if (options.passwordDigest.size() > static_cast<size_t>(kMaxDigestLength) ||
        options.passwordDigest.find('\0') != std::string::npos)
        Refuse("Options", "the password digest text does not fit its field");
}

void CheckField(const std::string& where, const SchemaField& field) {
    CheckName(where, field.name);
    if (!IsLoadableFieldType(field.type))
        Refuse(where, "field type " + FieldTypeName(field.type) + " cannot be stored");
    // Only the two text types need a size from 1 to kMaxStringSize; any other stored type passes
    // here with any size of 0 or more.
    if (field.type == ftString || field.type == ftFixedChar) {
        if (field.dataSize < 1 || field.dataSize > kMaxStringSize)
            Refuse(where, "text size " + std::to_string(field.dataSize) + " is not one of 1 to " +
                              std::to_string(kMaxStringSize));
    } else if (field.dataSize < 0) {
        Refuse(where, "the data size is negative");
    }
}

void CheckIndex(const std::string& where, const SchemaIndex& index,
                const std::vector<SchemaField>& fields) {
    CheckName(where, index.name);
    constexpr std::uint8_t kKnownOptions = format::kIdxPrimary | format::kIdxUnique |
                                           format::kIdxDescending | format::kIdxCaseInsensitive;
    // Any bit outside the four known option flags refuses the index.
    if ((index.options & ~kKnownOptions) != 0)
        Refuse(where, "unknown index option bits");
    if (index.fieldNumbers.empty())
        Refuse(where, "the index has no key field");
    if (index.fieldNumbers.size() > static_cast<size_t>(format::kMaxKeyFields))
        Refuse(where, "more than " + std::to_string(format::kMaxKeyFields) + " key fields");
    for (const std::int32_t number : index.fieldNumbers) {
        // The range test runs first, so the fields lookup below never reads outside the vector.
        if (number < 0 || static_cast<size_t>(number) >= fields.size())
            Refuse(where, "key field number " + std::to_string(number) + " is out of range");
        // Keys are compared as values; a blob descriptor has no value to order by.
        if (IsBlobKind(fields[static_cast<size_t>(number)].type))
            Refuse(where, "blob field '" + Shown(fields[static_cast<size_t>(number)].name) +
                              "' cannot be a key field");
    }
}

void CheckTable(const SchemaTable& table) {
    // The place is built from the escaped name before the name is checked, so even a refusal of
    // the name itself prints no control byte.
    const std::string where = "Table '" + Shown(table.name) + "'";
    CheckName(where, table.name);
    if (table.fields.empty())
        Refuse(where, "the table has no field");
    // The counts are checked before the loops over fields and indexes, which also keeps the
    // pairwise name comparison below within the format's limits.
    if (table.fields.size() > static_cast<size_t>(format::kMaxFields))
        Refuse(where, "more than " + std::to_string(format::kMaxFields) + " fields");
    if (table.indexes.size() > static_cast<size_t>(format::kMaxIndexes))
        Refuse(where, "more than " + std::to_string(format::kMaxIndexes) + " indexes");
    // Fields are checked before indexes, so the key-field names CheckIndex shows have already
    // passed CheckName.
    for (const SchemaField& field : table.fields)
        CheckField(where + ", field '" + Shown(field.name) + "'", field);
    CheckUniqueNames(where, table.fields, "fields");
    int primaries = 0;
    for (const SchemaIndex& index : table.indexes) {
        CheckIndex(where + ", index '" + Shown(index.name) + "'", index, table.fields);
        if ((index.options & format::kIdxPrimary) != 0)
            ++primaries;
    }
    CheckUniqueNames(where, table.indexes, "indexes");
    // Only the first primary index is ever used as such; a second one is a mistake.
    if (primaries > 1)
        Refuse(where, "more than one primary index");
}

}  // namespace

std::int32_t RecordSlotSize(TFieldType type, std::int32_t dataSize) {
    // The engine's own layout rule decides; a type it refuses has no slot.
    TVeskFieldDef field;
    field.FieldType = type;
    field.DataSize = dataSize;
    // Only EDatabaseError becomes -1; any other exception, std::bad_alloc among them, passes on to
    // the caller.
    try {
        return GetFieldStorageSize(field);
    } catch (const EDatabaseError&) {
        return -1;
    }
}

bool IsLoadableFieldType(std::uint8_t typeCode) {
    // The range test keeps the cast within the enum. A data size of 1 serves as a probe, and a
    // type whose slot is refused or takes no bytes is not loadable.
    return typeCode <= ftFMTBcd && RecordSlotSize(static_cast<TFieldType>(typeCode), 1) > 0;
}

std::string FieldTypeName(std::uint8_t typeCode) {
    static const char* const kNames[] = {
        "Unknown",    "String",     "Smallint", "Integer",     "Word",      "Boolean",
        "Float",      "Currency",   "BCD",      "Date",        "Time",      "DateTime",
        "Bytes",      "VarBytes",   "AutoInc",  "Blob",        "Memo",      "Graphic",
        "FmtMemo",    "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor",    "FixedChar",
        "WideString", "Largeint",   "ADT",      "Array",       "Reference", "DataSet",
        "OraBlob",    "OraClob",    "Variant",  "Interface",   "IDispatch", "Guid",
        "TimeStamp",  "FMTBcd"};
    // The assertion ties the table's length to the enum, so a type added without its name fails to
    // compile.
    static_assert(sizeof kNames / sizeof kNames[0] == ftFMTBcd + 1);
    // A code past the table prints as its number: 200 gives "#200".
    if (typeCode > ftFMTBcd)
        return "#" + std::to_string(typeCode);
    return kNames[typeCode];
}

void ValidateSchema(const DatabaseSchema& schema) {
    // The options come first, then the table count, then each table in order, and the table names
    // last; a schema with several faults reports only the first of these.
    CheckOptions(schema.options);
    if (schema.tables.size() > static_cast<size_t>(format::kMaxTables))
        Refuse("Database", "more than " + std::to_string(format::kMaxTables) + " tables");
    for (const SchemaTable& table : schema.tables)
        CheckTable(table);
    CheckUniqueNames("Database", schema.tables, "tables");
}

std::string UncountedFieldSlotsProblem(const std::uint8_t* header) {
    const std::int32_t count = format::GetI32(header + format::kHdrFieldCount);
    // A negative count is read as 0, so every slot is asked, while a count at or past kMaxFields
    // asks none. Example: a count of 3 with slot 5 non-zero gives "counts 3 fields, but slot 5
    // holds a field definition". Only the first such slot is named.
    for (std::int32_t f = std::max(count, 0); f < format::kMaxFields; ++f) {
        const std::uint8_t* def = header + format::kHdrFields + f * format::kFieldDefSize;
        for (std::int32_t b = 0; b < format::kFieldDefSize; ++b)
            if (def[b] != 0)
                return "counts " + std::to_string(count) + " fields, but slot " +
                       std::to_string(f) + " holds a field definition";
    }
    return {};
}

std::int32_t SlotFieldCount(const std::uint8_t* header) {
    const auto empty = [&](std::int32_t f) {
        const std::uint8_t* def = header + format::kHdrFields + f * format::kFieldDefSize;
        return std::all_of(def, def + format::kFieldDefSize, [](std::uint8_t b) { return b == 0; });
    };
    // Counts the leading run of non-empty slots, then requires every slot after it to be empty.
    // Slots 0 to 2 filled give 3, while slots 0, 1 and 3 filled with slot 2 empty give -1.
    std::int32_t count = 0;
    while (count < format::kMaxFields && !empty(count))
        ++count;
    for (std::int32_t f = count; f < format::kMaxFields; ++f)
        if (!empty(f))
            return -1;
    return count;
}

}  // namespace vesk
