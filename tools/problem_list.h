#pragma once
// Collects the problems a check finds, listing at most a fixed number so that a badly damaged
// file gives a readable answer; and, apart from them, the marks of writes that were cut short,
// which are no damage.
//
// A problem may name tables (by their numbers): each of them is refused by the loader. Every
// table some problem names is named by at least one listed problem, whatever the limit: the
// first problem left out that names a table no listed one names is listed after the others.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vesktool {

class ProblemList {
  public:
    explicit ProblemList(size_t limit) : limit_(limit) {}
    // A problem of the file, naming the tables numbered in `tables`.
    void Add(std::string problem, std::vector<std::int32_t> tables = {}) {
        if (listed_.size() < limit_) {
            named_.insert(tables.begin(), tables.end());
            listed_.push_back(std::move(problem));
            return;
        }
        ++omitted_;
        // Kept past the limit only for a table neither listed nor kept yet: at most one problem
        // per table.
        bool keep = false;
        for (const std::int32_t t : tables)
            keep = (named_.count(t) == 0 && pastLimitTables_.insert(t).second) || keep;
        if (keep)
            pastLimit_.emplace_back(std::move(problem), std::move(tables));
    }
    // A mark of a write cut short (one per table and kind at most, so never many).
    void Interrupted(std::string mark) { interrupted_.push_back(std::move(mark)); }
    bool Empty() const { return listed_.empty(); }
    // The listed problems, then those kept for tables no listed problem names, then "... and N
    // more problems" when some were left out.
    std::vector<std::string> Take() {
        for (auto& [problem, tables] : pastLimit_) {
            bool unnamed = false;
            for (const std::int32_t t : tables)
                unnamed = unnamed || named_.count(t) == 0;
            if (!unnamed)
                continue;
            named_.insert(tables.begin(), tables.end());
            listed_.push_back(std::move(problem));
            --omitted_;
        }
        pastLimit_.clear();
        if (omitted_ > 0)
            listed_.push_back("... and " + std::to_string(omitted_) + " more problems");
        return std::move(listed_);
    }
    std::vector<std::string> TakeInterrupted() { return std::move(interrupted_); }

  private:
    size_t limit_;
    size_t omitted_ = 0;
    std::vector<std::string> listed_;
    std::vector<std::string> interrupted_;
    std::set<std::int32_t> named_;  // tables a listed problem names
    // Problems past the limit kept for a table no listed one names, and the tables they name.
    std::vector<std::pair<std::string, std::vector<std::int32_t>>> pastLimit_;
    std::set<std::int32_t> pastLimitTables_;
};

}  // namespace vesktool
