/*
 * Turns the site, head and detail tables into plain values for the history page, and carries out
 * the page's deletions and its clear. Each read walks a table the caller holds open, from First to
 * Eof, with every field looked up once before the loop. The details come back grouped by the id of
 * the head they belong to, so the tree can hang them under their heads without another pass over
 * the table. Each write opens the table it needs for writing through OpenTable, for the span of
 * one action.
 */
#include "mainwindow/history_tables.h"

#include "shared/open_table.h"
#include "shared/tdm.h"

namespace mainwindow {

std::vector<HistorySite> ReadHistorySites(vesk::TVeskTable& ftpsite) {
    const vesk::TField& id = ftpsite.FieldByName("id");
    const vesk::TField& name = ftpsite.FieldByName("name");
    const vesk::TField& address = ftpsite.FieldByName("address");
    std::vector<HistorySite> sites;
    // The field references are read at each step, so they give the row the cursor is on. An empty
    // table is at Eof right after First, which gives an empty vector.
    for (ftpsite.First(); !ftpsite.Eof(); ftpsite.Next())
        sites.push_back({id.AsInteger(), name.AsString(), address.AsString()});
    return sites;
}

std::vector<HistoryHead> ReadHistoryHeads(vesk::TVeskTable& hmaster) {
    const vesk::TField& key = hmaster.FieldByName("key");
    const vesk::TField& id = hmaster.FieldByName("id");
    const vesk::TField& date = hmaster.FieldByName("date");
    const vesk::TField& type = hmaster.FieldByName("type");
    std::vector<HistoryHead> heads;
    for (hmaster.First(); !hmaster.Eof(); hmaster.Next())
        heads.push_back({key.AsInteger(), id.AsInteger(), date.AsString(), type.AsString()});
    return heads;
}

THistoryDetailsByHead ReadHistoryDetailsByHead(vesk::TVeskTable& hdital) {
    // The fields are looked up once: a few years of history are some hundred thousand rows.
    const vesk::TField& key = hdital.FieldByName("key");
    const vesk::TField& id = hdital.FieldByName("id");
    const vesk::TField& type = hdital.FieldByName("type");
    const vesk::TField& lofile = hdital.FieldByName("lofile");
    const vesk::TField& ftpfile = hdital.FieldByName("ftpfile");
    const vesk::TField& date = hdital.FieldByName("date");
    const vesk::TField& date2 = hdital.FieldByName("date2");
    const vesk::TField& ftppath = hdital.FieldByName("ftppath");
    const vesk::TField& lopath = hdital.FieldByName("lopath");
    const vesk::TField& usetime = hdital.FieldByName("usetime");
    const vesk::TField& speed = hdital.FieldByName("speed");
    const vesk::TField& isfolder = hdital.FieldByName("isfolder");
    THistoryDetailsByHead byHead;
    for (hdital.First(); !hdital.Eof(); hdital.Next()) {
        rhd record;
        record.type = type.AsString();
        record.date = date.AsString();
        record.date2 = date2.AsString();
        record.ftppath = ftppath.AsString();
        record.lopath = lopath.AsString();
        record.ftpfile = ftpfile.AsString();
        record.lofile = lofile.AsString();
        record.usetime = usetime.AsString();
        record.speed = speed.AsString();
        record.key = key.AsInteger();
        record.isfolder = isfolder.AsBoolean();
        // operator[] makes an empty group on a head id's first detail, and push_back keeps table
        // order within it. For example, rows 1 and 5 with id 7 give byHead[7] = {row 1, row 5}.
        byHead[id.AsInteger()].push_back(std::move(record));
    }
    return byHead;
}

bool DeleteHistoryDetail(Tdm& data, std::int32_t key) {
    OpenTable details(*data.Thd, shared::TableUse::kWrite);
    // Locate moves the cursor onto the matching row, and Delete removes only that row.
    if (!details->Locate("key", key))
        return false;
    details->Delete();
    return true;
}

void DeleteHistoryDay(Tdm& data, const std::vector<std::int32_t>& keys, std::int32_t siteId,
                      const std::string& date, bool upload) {
    {
        OpenTable details(*data.Thd, shared::TableUse::kWrite);
        for (const std::int32_t key : keys) {
            if (details->Locate("key", key))
                details->Delete();
        }
    }
    OpenTable heads(*data.Thm, shared::TableUse::kWrite);
    heads->First();
    // With upload false, a "Download" head gives (false == false) and is deleted, while an
    // "Upload" head gives (true == false) and is kept. Each field is looked up again on every row
    // here.
    while (!heads->Eof()) {
        // Delete leaves the table on the row that followed.
        if (heads->FieldByName("id").AsInteger() == siteId &&
            heads->FieldByName("date").AsString() == date &&
            (heads->FieldByName("type").AsString() == "Upload") == upload)
            heads->Delete();
        else
            heads->Next();
    }
}

void ClearHistoryTables(Tdm& data) {
    // Through the closed components, which read no row. A history refused as damaged is
    // first written again from its readable rows (its damaged file kept), as any first write
    // to it is; then it is emptied as the user asked.
    shared::PrepareClosedWrite(*data.Thm);
    data.Thm->EmptyTable();
    // Each table is prepared just before it is emptied. A throw while preparing or emptying
    // hmaster leaves hdital untouched.
    shared::PrepareClosedWrite(*data.Thd);
    data.Thd->EmptyTable();
}

}  // namespace mainwindow
