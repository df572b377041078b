#include "tools/file_check.h"

#include <memory>
#include <stdexcept>

#include "engine/codec/algo_registry.h"
#include "engine/db_error.h"
#include "engine/file_format.h"
#include "engine/lost_end.h"
#include "engine/stored_text.h"
#include "engine/stream.h"
#include "platform/os/collation.h"
#include "platform/os/local_paths.h"
#include "tools/image_view.h"
#include "tools/problem_list.h"
#include "tools/table_check.h"

namespace vesktool {

namespace {

using namespace vesk::format;

void CheckFixedPart(const ImageView& image, ProblemList& problems) {
    const std::string_view version = GetText(image.At(kVersionAt), kVersionSize);
    if (version == "1.00")
        problems.Add("version 1.00 is not compatible");
    if (version > std::string_view("2.0"))
        problems.Add("version '" + std::string(version) + "' is above 2.0");
    const std::uint8_t* options = image.At(kOptionsAt);
    // The names the readers would look up: first the naming rule, then the registry.
    const auto checkName = [&](std::int32_t at, const char* what, bool registered) {
        const std::string name(GetText(options + at, kOptNameSize));
        const std::string problem = vesk::StoredAlgorithmNameProblem(options + at, kOptNameSize);
        if (!problem.empty())
            problems.Add("the name '" + vesk::EscapeStoredText(name) + "' of the " + what + " " +
                         problem);
        else if (!registered)
            problems.Add(std::string("the ") + what + " '" + name + "' is not registered");
    };
    if (options[kOptCompressOn] != 0) {
        const std::string name(GetText(options + kOptCompressName, kOptNameSize));
        checkName(kOptCompressName, "compression algorithm", vesk::FindCompressClass(name) >= 0);
    }
    if (options[kOptEncryptOn] != 0) {
        const std::string name(GetText(options + kOptCipherName, kOptNameSize));
        checkName(kOptCipherName, "cipher", vesk::FindEncryptClass(name) >= 0);
        if (options[kOptCipherMode] > 4)
            problems.Add("cipher mode " + std::to_string(options[kOptCipherMode]) +
                         " is not one of 0 to 4");
    }
}

CheckReport Report(ProblemList& problems) {
    CheckReport report;
    report.interrupted = problems.TakeInterrupted();
    report.problems = problems.Take();
    return report;
}

}  // namespace

CheckReport CheckImage(std::span<const std::uint8_t> bytes,
                       const std::optional<std::string>& password) {
    const ImageView image(bytes);
    ProblemList problems(kMaxListedProblems);
    if (!image.Has(0, kFirstFreeAt)) {
        problems.Add("the file has " + std::to_string(image.Size()) +
                     " bytes, fewer than its fixed part of " + std::to_string(kFirstFreeAt));
        return Report(problems);
    }
    if (GetText(image.At(kFileHeaderAt), kMagicSize) != kMagic) {
        problems.Add("the file does not begin with the magic text VeskDB");
        return Report(problems);
    }
    CheckFixedPart(image, problems);

    const std::int32_t count = image.I32(kTableTabAt + kTabCount);
    if (count < 0 || count > kMaxTables) {
        problems.Add("table count " + std::to_string(count) + " is over its 256 slots");
        return Report(problems);
    }
    vesk::TStructureMap structures;
    // The parts the file noted as lost: no structure may lie there.
    vesk::TFileRanges lost;
    if (const std::string problem = vesk::ReadLostEnd(image.At(vesk::kLostEndAt), lost);
        !problem.empty())
        problems.Add("the note of the parts the file lost " + problem);
    structures.SetLostEndParts(lost);
    // The parts held for rows a rewrite left out: another table's row on them is not read.
    vesk::TFileRanges held;
    if (const std::string problem = vesk::ReadHeldParts(image.At(vesk::kHeldPartsAt), held);
        !problem.empty())
        problems.Add("the note of the parts held for left-out rows " + problem);
    structures.SetHeldParts(held);
    const bool encryption = *image.At(kOptionsAt + kOptEncryptOn) != 0;
    ValueDecoder decoder(image.At(kOptionsAt), password);
    std::vector<std::int64_t> headers;
    std::vector<std::string> tables, headerNames, storedNames;
    for (std::int32_t t = 0; t < count; ++t) {
        const std::int64_t at = image.I32(kTableTabAt + kTabOffsets + 4 * t);
        headers.push_back(at);
        // Named by the table's name where the header gives it, as the loader names it: a name
        // on a part the file lost is gone.
        const bool named =
            at >= kFirstFreeAt && image.Has(at + kHdrName, kNameSize) &&
            structures.LostPartOn(at + kHdrName, at + kHdrName + kNameSize).empty() &&
            vesk::StoredNameProblem(image.At(at + kHdrName), kNameSize).empty();
        storedNames.emplace_back(named ? GetText(image.At(at + kHdrName), kNameSize) : "");
        tables.push_back(vesk::TableInMessage(named ? image.At(at + kHdrName) : nullptr, t));
        headerNames.push_back("the header of " + tables.back());
    }
    std::vector<std::string> names;
    for (std::int32_t t = 0; t < count; ++t) {
        const std::int64_t at = headers[static_cast<size_t>(t)];
        if (at < kFirstFreeAt) {
            problems.Add(tables[static_cast<size_t>(t)] + ": header offset " + std::to_string(at) +
                             " is out of the file",
                         {t});
            continue;
        }
        // A header the file lost, wholly or in part, past its end or on a noted part: the table
        // declares that header alone, as the loader's map has it, and the pass over the
        // structures below names it; the other tables are checked as they are.
        if (!image.Has(at, kTableHeaderSize) ||
            !structures.LostPartOn(at, at + kTableHeaderSize).empty()) {
            vesk::TTableStructures alone(t, storedNames[static_cast<size_t>(t)]);
            alone.AddHeader(at);
            structures.Set(std::move(alone));
            continue;
        }
        const std::string name = CheckTable(
            {image, at, encryption, problems, headers, headerNames, decoder, t, structures});
        for (const std::string& other : names)
            if (os::CompareAnsiText(name, other, true) == 0)
                problems.Add("two tables are named '" + vesk::EscapeStoredText(name) + "'");
        names.push_back(name);
    }
    // No two structures of the file may share a byte, whichever tables they belong to, and
    // what a live row needs must be in the file.
    structures.ForEachOverlap(
        [&](const std::string& overlap, const std::vector<std::int32_t>& named) {
            problems.Add(overlap, named);
        },
        image.Size());
    return Report(problems);
}

CheckReport CheckFile(const std::string& path, const std::optional<std::string>& password) {
    // Opened as the engine opens a database: a FIFO or a device is refused at once, judged on
    // the open file, instead of blocking the read or reading as something else.
    std::unique_ptr<vesk::TFileStream> file;
    try {
        file = std::make_unique<vesk::TFileStream>(path, vesk::TFileStream::Mode::ReadOnly);
    } catch (const vesk::EStreamError&) {
        throw std::runtime_error("Cannot open file " + path);
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(file->Size()));
        // Read in one piece: a byte at a time is slow on files of some size.
        const auto size = static_cast<std::int64_t>(bytes.size());
        if (vesk::ReadAtOrThrow(*file, bytes.data(), 0, size) != size)
            throw vesk::EStreamError("Stream read error");
    } catch (const vesk::EStreamError&) {
        throw std::runtime_error("Cannot read file " + path);
    }
    return CheckImage(bytes, password);
}

std::vector<std::string> CheckDatabaseImage(std::span<const std::uint8_t> image,
                                            const std::optional<std::string>& password) {
    return CheckImage(image, password).problems;
}

std::vector<std::string> CheckDatabaseFile(const std::string& path,
                                           const std::optional<std::string>& password) {
    return CheckFile(path, password).problems;
}

}  // namespace vesktool
