/*
 * Stores one finished transfer in the history tables. WriteHistoryRows opens the detail table for
 * writing first, then finds or appends the head row for the site, day and direction in an inner
 * scope, so the head table is closed again before the detail is appended and linked to it by the
 * head's key. TimeOfDayText turns the transfer's start and end date-times into the detail's clock
 * texts. DateTimeValue builds such date-times from a local moment.
 */
#include "connection/history_writer.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/day_number.h"
#include "platform/ui/locale_text.h"
#include "shared/open_table.h"
#include "shared/tdm.h"
#include "shared/text_fields.h"

std::string TimeOfDayText(double dateTime) {
    double whole = 0;
    double fraction = std::modf(dateTime, &whole);
    // std::modf keeps the sign, so a negative value has a negative fraction; adding one day brings
    // it into the day, e.g. -0.25 gives 0.75, read as 18:00:00.
    if (fraction < 0)
        fraction += 1;
    // Rounded to the nearest millisecond of the day, e.g. a fraction of 0.5 is half the day's
    // milliseconds and prints 12:00:00.
    const auto ms = static_cast<std::int64_t>(std::llround(fraction * vesk::kMsPerDay));
    const vesk::TClockTime time = vesk::DecodeMsOfDay(ms);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.Hour, time.Minute, time.Second);
    return text;
}

double DateTimeValue(const os::LocalDateTime& moment) {
    std::int32_t day = vesk::kTimeOnlyDay;
    // Should the encode leave `day` at kTimeOnlyDay, the whole-day part below is zero and the
    // value is the time of day alone.
    vesk::EncodeDayNumber({moment.year, moment.month, moment.day}, day);
    const std::int64_t ms =
        ((moment.hour * 60LL + moment.minute) * 60 + moment.second) * 1000 + moment.millisecond;
    // Days plus the fraction of the day, e.g. 06:00:00.000 is a quarter of the day's milliseconds,
    // adding 0.25.
    return static_cast<double>(day - vesk::kTimeOnlyDay) +
           static_cast<double>(ms) / static_cast<double>(vesk::kMsPerDay);
}

std::int32_t WriteHistoryRows(Tdm& data, const THistoryTransfer& transfer,
                              const std::string& today) {
    const rupdown& entry = *transfer.entry;
    // Direction 0 is an upload; any other value is recorded as a download.
    const std::string type = entry.direction == 0 ? "Upload" : "Download";
    // Both tables writable before either is written: a head without its detail would show an
    // empty day on the History page.
    OpenTable details(*data.Thd, shared::TableUse::kWrite);
    std::int32_t headKey = 0;
    {
        OpenTable heads(*data.Thm, shared::TableUse::kWrite);
        // Heads are keyed by site, date text and type, so each of these triples gets at most one
        // head from this code.
        if (heads->Locate("id;date;type", {transfer.siteId, today, type})) {
            headKey = heads->FieldByName("key").AsInteger();
        } else {
            heads->Append();
            heads->FieldByName("id").SetAsInteger(transfer.siteId);
            heads->FieldByName("date").SetAsString(today);
            heads->FieldByName("type").SetAsString(type);
            heads->Post();
            // The key is read only after Post, from the row just posted.
            headKey = heads->FieldByName("key").AsInteger();
        }
    }
    const bool renamed = !transfer.newName.empty();
    const bool upload = entry.direction == 0;
    details->Append();
    details->FieldByName("id").SetAsInteger(headKey);
    details->FieldByName("type").SetAsString(type);
    // A rename answer names the destination side: the local file of a download, the server file of
    // an upload; the other side keeps the entry's name.
    shared::SetCutText(details->FieldByName("lofile"),
                       !upload && renamed ? transfer.newName : entry.name);
    shared::SetCutText(details->FieldByName("ftpfile"),
                       upload && renamed ? transfer.newName : entry.name);
    details->FieldByName("date").SetAsString(TimeOfDayText(transfer.itemStart));
    details->FieldByName("date2").SetAsString(TimeOfDayText(transfer.itemEnd));
    // An entry queued with the folder "0" ran in the page's current folder, which is stored
    // instead.
    shared::SetCutText(details->FieldByName("ftppath"),
                       entry.ftppath == "0" ? transfer.currentDir : entry.ftppath);
    shared::SetCutText(details->FieldByName("lopath"), entry.lopath);
    // Elapsed milliseconds as seconds, e.g. 1500 ms is written as "1.5" in the user's number
    // format.
    details->FieldByName("usetime").SetAsString(
        ui::FormatGeneral(static_cast<double>(transfer.elapsedMs) / 1000.0));
    details->FieldByName("speed").SetAsString(transfer.speed);
    details->FieldByName("isfolder").SetAsBoolean(entry.isfolder);
    details->Post();
    return headKey;
}
