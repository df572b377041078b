#pragma once
// Copying a file whole or not at all, and naming a finished file without replacing another:
// together they make a copy that is never found cut short under its final name.
#include <string>
#include <system_error>

namespace os {

// Copies the file at `source` to `target` (created, or replaced when it is a file; the source's
// permission bits), flushed to the disk. On failure `target` is removed again when this call
// created or truncated it, and the error is returned (a directory or other non-file at `target`
// is left alone). Never throws.
std::error_code CopyFileWhole(const std::string& source, const std::string& target);

// Renames `from` to `to` unless `to` exists: then std::errc::file_exists and nothing is
// changed. Other errors as rename(2) gives them. Never throws.
std::error_code RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace os
