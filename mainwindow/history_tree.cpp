/*
 * Builds the history page's tree: sites at the top level, an Upload and a Download node under each
 * site, day nodes under those, and transfer nodes under the days. LoadHistoryTree reads all three
 * tables inside one scope. If the site or head table lost rows to damage, it counts the rows the
 * tree cannot place, then closes the tables and hands the rows to BuildHistoryTree. The detail
 * records are moved into the caller's THistoryItems, and each transfer node keeps the address of
 * its record there. For that reason the tree and that container are always cleared together.
 */
#include "mainwindow/history_tree.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mainwindow/history_tables.h"
#include "mainwindow/named_controls.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/shared_icons.h"
#include "shared/counting_read.h"
#include "shared/open_table.h"
#include "shared/tdm.h"

namespace {

// One direction node and its day nodes by their date text (the bytes as stored).
struct DirectionDays {
    // Once added under its site, the node is owned by the site's tree.
    THistoryNode* node = nullptr;
    // Heads with the same date text share one day node.
    std::unordered_map<std::string, THistoryNode*> days;
};

// The rows the tree cannot show because the damage lost the rows they belong to, counted in
// the damage messages: the day entries of lost sites with their transfers, and the transfers
// of lost day entries. Rows that belong to nothing while no row was lost stay uncounted.
void CountHidden(CountingRead& siteTable, CountingRead& headTable,
                 const std::vector<mainwindow::HistorySite>& sites,
                 const std::vector<mainwindow::HistoryHead>& heads,
                 const mainwindow::THistoryDetailsByHead& details) {
    // A head with no details counts 0 transfers.
    const auto transfersOf = [&details](std::int32_t key) {
        const auto group = details.find(key);
        return group == details.end() ? 0 : static_cast<std::int32_t>(group->second.size());
    };
    // With sites {1, 2} read and heads for site 3 with keys 10 (four details) and 11 (none), this
    // reports 2 day entries and 4 transfers.
    if (siteTable.LostRows()) {
        std::unordered_set<std::int32_t> siteIds;
        for (const mainwindow::HistorySite& site : sites)
            siteIds.insert(site.id);
        std::int32_t days = 0;
        std::int32_t transfers = 0;
        for (const mainwindow::HistoryHead& head : heads) {
            if (siteIds.contains(head.siteId))
                continue;
            ++days;
            transfers += transfersOf(head.key);
        }
        siteTable.Hides("hmaster", days);
        siteTable.Hides("hdital", transfers);
    }
    // The total of all details minus those owned by heads that were read leaves the details whose
    // head is missing. For example, 12 details of which 9 are owned gives 3.
    if (headTable.LostRows()) {
        std::int32_t transfers = 0;
        for (const auto& [key, group] : details)
            transfers += static_cast<std::int32_t>(group.size());
        for (const mainwindow::HistoryHead& head : heads)
            transfers -= transfersOf(head.key);
        headTable.Hides("hdital", transfers);
    }
}

}  // namespace

// The previous state is kept, so a hold taken inside another hold does not turn updates back on
// too early.
TTreeUpdatesHeld::TTreeUpdatesHeld(QTreeWidget& tree) : tree_(tree), was_(tree.updatesEnabled()) {
    tree_.setUpdatesEnabled(false);
}

TTreeUpdatesHeld::~TTreeUpdatesHeld() {
    tree_.setUpdatesEnabled(was_);
}

// BuildHistoryTree indexes this by position: 0 site, 1 day, 2 upload, 3 download, 4 file, 5
// folder.
THistoryImages MakeHistoryImages() {
    using mainwindow::ThemedIcon;
    return {ThemedIcon("network-server", QStyle::SP_DriveNetIcon),
            ThemedIcon("x-office-calendar", QStyle::SP_FileDialogInfoView),
            ThemedIcon("go-up", QStyle::SP_ArrowUp),
            ThemedIcon("go-down", QStyle::SP_ArrowDown),
            ui::StyleIcon(QStyle::SP_FileIcon),
            ui::StyleIcon(QStyle::SP_DirIcon)};
}

// kType lets AsHistoryNode recognise the item. The site, direction and day nodes built here get no
// record.
THistoryNode::THistoryNode(std::string stored, const QIcon& icon, std::int32_t siteId,
                           const rhd* record)
    : QTreeWidgetItem(kType), stored_(std::move(stored)), siteId_(siteId), record_(record) {
    setText(0, ui::ToQt(stored_));
    setIcon(0, icon);
}

const THistoryNode* AsHistoryNode(const QTreeWidgetItem* item) {
    // Only the type is checked before the cast; any other item, or null, gives null.
    return item != nullptr && item->type() == THistoryNode::kType
               ? static_cast<const THistoryNode*>(item)
               : nullptr;
}

// Counts ancestors, so a site node is 0, a direction 1, a day 2 and a transfer 3.
int NodeLevel(const QTreeWidgetItem& item) {
    int level = 0;
    for (const QTreeWidgetItem* parent = item.parent(); parent != nullptr;
         parent = parent->parent())
        ++level;
    return level;
}

void BuildHistoryTree(QTreeWidget& tree, const THistoryImages& images,
                      const std::vector<mainwindow::HistorySite>& sites,
                      const std::vector<mainwindow::HistoryHead>& heads,
                      mainwindow::THistoryDetailsByHead details, THistoryItems& items) {
    const TTreeUpdatesHeld held(tree);
    tree.clear();
    items.clear();
    for (const mainwindow::HistorySite& row : sites) {
        const std::int32_t siteId = row.id;
        // The unique_ptr frees the site and the children it already holds if a later step throws
        // before addTopLevelItem takes ownership.
        auto site =
            std::make_unique<THistoryNode>(row.name + "  (" + row.address + ")", images[0], siteId);
        DirectionDays upload{new THistoryNode("Upload", images[2], siteId), {}};
        DirectionDays download{new THistoryNode("Download", images[3], siteId), {}};
        site->addChild(upload.node);
        site->addChild(download.node);
        // Heads are walked from the last row back, so day nodes appear in reverse table order. For
        // example, heads for days A, B, A give the day nodes A then B, with A's later head's
        // transfers first.
        for (auto head = heads.rbegin(); head != heads.rend(); ++head) {
            if (head->siteId != siteId)
                continue;
            // Any type other than "Upload" is filed under Download.
            DirectionDays& direction = head->type == "Upload" ? upload : download;
            // The reference points into the map, so setting it here also records the new day node
            // for later heads.
            THistoryNode*& day = direction.days[head->date];
            if (day == nullptr) {
                day = new THistoryNode(head->date, images[1], siteId);
                direction.node->addChild(day);
            }
            // A head without details still gets its day node.
            const auto group = details.find(head->key);
            if (group == details.end())
                continue;
            QList<QTreeWidgetItem*> transfers;
            transfers.reserve(static_cast<qsizetype>(group->second.size()));
            // Each record takes its site id and is moved into items, and the node keeps the
            // address of the stored copy.
            for (rhd& detail : group->second) {
                detail.siteid = siteId;
                items.push_back(std::move(detail));
                const rhd& record = items.back();
                transfers.push_back(new THistoryNode(record.lofile, images[record.isfolder ? 5 : 4],
                                                     siteId, &record));
            }
            // A head key is unique: its details are used once.
            details.erase(group);
            day->addChildren(transfers);
        }
        tree.addTopLevelItem(site.release());
    }
}

void LoadHistoryTree(QTreeWidget& tree, const THistoryImages& images, Tdm& data,
                     THistoryItems& items) {
    // The old nodes point at the old records: both go before anything is read.
    tree.clear();
    items.clear();
    std::vector<mainwindow::HistorySite> sites;
    std::vector<mainwindow::HistoryHead> heads;
    mainwindow::THistoryDetailsByHead details;
    {
        CountingRead siteTable(*data.Tftpsite);
        CountingRead headTable(*data.Thm);
        OpenTable detailTable(*data.Thd);
        sites = mainwindow::ReadHistorySites(*siteTable);
        heads = mainwindow::ReadHistoryHeads(*headTable);
        details = mainwindow::ReadHistoryDetailsByHead(*detailTable);
        CountHidden(siteTable, headTable, sites, heads, details);
    }
    // Moved, because BuildHistoryTree erases each group once it has used it.
    BuildHistoryTree(tree, images, sites, heads, std::move(details), items);
}
