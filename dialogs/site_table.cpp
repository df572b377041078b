/*
 * Reads and writes the rows of one table of sites, each row found by its "name" column. Read
 * copies one named row into a SiteSettings, and ReadNames lists every row's name in table order,
 * duplicates included. Add and Update both write the login columns, the name, the two date columns
 * and then the setting columns. Each gives back a SiteWrite instead of writing when the name rule
 * is broken. FormatSiteStamp builds the stamp text that Add and Update store in both date columns.
 */
#include "dialogs/site_table.h"

#include <cstdio>

#include "shared/open_table.h"
#include "shared/text_fields.h"

namespace dialogs {

namespace {

void SetText(vesk::TVeskTable& table, const char* field, const std::string& value) {
    table.FieldByName(field).SetAsString(value);
}

void SetInteger(vesk::TVeskTable& table, const char* field, int value) {
    table.FieldByName(field).SetAsInteger(value);
}

void SetFlag(vesk::TVeskTable& table, const char* field, bool value) {
    table.FieldByName(field).SetAsBoolean(value);
}

// The columns after the name and the dates, in the order both modes write them.
void SetSettingColumns(vesk::TVeskTable& table, const SiteSettings& site) {
    // The multi-line comment is the one text no edit limits as it is typed.
    shared::SetCutText(table.FieldByName("comment"), site.comment);
    // Every remaining column is copied unchanged from the settings; only the comment above goes
    // through the cutting setter.
    SetInteger(table, "timeout", site.timeout);
    SetInteger(table, "nor", site.nor);
    SetInteger(table, "rd", site.rd);
    SetFlag(table, "vp", site.vp);
    SetText(table, "defaultpath", site.defaultpath);
    SetText(table, "proxy", site.proxy);
    SetText(table, "socks", site.socks);
    SetFlag(table, "pasv", site.pasv);
    SetFlag(table, "autorefresh", site.autorefresh);
    SetFlag(table, "cnc", site.cnc);
    SetInteger(table, "maxc", site.maxc);
}

// Address, port and the two login texts. Add and Update each call this before SetSettingColumns,
// so the setter order stays the same in both modes.
void SetLoginColumns(vesk::TVeskTable& table, const SiteSettings& site) {
    SetText(table, "address", site.address);
    SetInteger(table, "port", site.port);
    SetText(table, "username", site.username);
    SetText(table, "password", site.password);
}

}  // namespace

std::string FormatSiteStamp(const os::LocalDateTime& m) {
    // The pattern gives 19 characters for four-digit years and two-digit other fields. The 32-byte
    // buffer leaves room for wider values, and snprintf cuts anything longer instead of
    // overrunning.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", m.year, m.month, m.day,
                  m.hour, m.minute, m.second);
    return text;
}

std::optional<SiteSettings> SiteTable::Read(const std::string& name) {
    OpenTable table(table_);
    // Locate moves the cursor to the first row with this name, so the reads below take their
    // values from that row. A missing name gives nullopt and reads no fields.
    if (!table->Locate("name", name))
        return std::nullopt;
    // Each lambda reads one column of whatever row the cursor is on, so all of them must run after
    // the Locate succeeds.
    auto text = [&](const char* field) { return table->FieldByName(field).AsString(); };
    auto integer = [&](const char* field) { return table->FieldByName(field).AsInteger(); };
    auto flag = [&](const char* field) { return table->FieldByName(field).AsBoolean(); };
    SiteSettings site;
    site.name = text("name");
    site.address = text("address");
    site.port = integer("port");
    site.username = text("username");
    site.password = text("password");
    site.vp = flag("vp");
    site.comment = text("comment");
    site.defaultpath = text("defaultpath");
    site.proxy = text("proxy");
    site.socks = text("socks");
    site.pasv = flag("pasv");
    site.autorefresh = flag("autorefresh");
    site.timeout = integer("timeout");
    site.nor = integer("nor");
    site.rd = integer("rd");
    site.cnc = flag("cnc");
    site.maxc = integer("maxc");
    return site;
}

SiteWrite SiteTable::Add(const SiteSettings& site, const std::string& stamp) {
    OpenTable table(table_, shared::TableUse::kWrite);
    // Any existing row with the same name refuses the add and leaves the table unchanged.
    if (table->Locate("name", site.name))
        return SiteWrite::kNameTaken;
    table->Edit();
    table->Append();
    SetLoginColumns(*table, site);
    SetText(*table, "name", site.name);
    // The created and changed columns get the same stamp.
    SetText(*table, "cdate", stamp);
    SetText(*table, "zdate", stamp);
    SetSettingColumns(*table, site);
    table->Post();
    return SiteWrite::kWritten;
}

SiteWrite SiteTable::Update(const std::string& oldName, const SiteSettings& site,
                            const std::string& stamp) {
    OpenTable table(table_, shared::TableUse::kWrite);
    // The duplicate check runs only when the name changes, so saving a site under its own name
    // never counts as taken.
    if (site.name != oldName && table->Locate("name", site.name))
        return SiteWrite::kNameTaken;
    // This Locate comes after the duplicate check because each Locate moves the cursor. Swapping
    // the two would leave the cursor on the other site's row, and the edit would land there.
    if (!table->Locate("name", oldName))
        return SiteWrite::kNoSuchSite;
    table->Edit();
    SetText(*table, "name", site.name);
    SetLoginColumns(*table, site);
    // Both date columns are overwritten with the new stamp, the same as in Add.
    SetText(*table, "cdate", stamp);
    SetText(*table, "zdate", stamp);
    SetSettingColumns(*table, site);
    table->Post();
    return SiteWrite::kWritten;
}

std::vector<std::string> ReadNames(vesk::TVeskTable& component) {
    OpenTable table(component);
    std::vector<std::string> names;
    // Walks from the first row to the end and keeps one name per row, in table order.
    for (table->First(); !table->Eof(); table->Next())
        names.push_back(table->FieldByName("name").AsString());
    return names;
}

}  // namespace dialogs
