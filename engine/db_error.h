#pragma once
// The engine's exceptions. Every failure of the engine is one of these; the message is the
// exact text the user or a caller sees.
#include <stdexcept>
#include <string>

namespace vesk {

// A database error. Raised for a named database, session or data set, its text begins with
// the component's name, a colon and a blank; errors of the storage and file layer carry the
// bare message.
class EDatabaseError : public std::runtime_error {
  public:
    explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

// What the database file holds breaks the format's rules; the text is "Database file '<name>'
// is damaged: <what>". A table refused with it may still have a sound header, which is all an
// empty of the table needs (TVeskTable::EmptyTable).
class EDatabaseDamaged : public EDatabaseError {
  public:
    explicit EDatabaseDamaged(const std::string& message) : EDatabaseError(message) {}
};

// A stream could not deliver or take the bytes asked for ("Stream read error",
// "Stream write error"), or the operating system refused a file operation.
class EStreamError : public std::runtime_error {
  public:
    explicit EStreamError(const std::string& message) : std::runtime_error(message) {}
};

// The path names no file a stream can be opened on: nothing is there, or a folder, a FIFO, a
// device. The text is the stream's "Cannot open file <path>: <reason>".
class ENotAFileError : public EStreamError {
  public:
    explicit ENotAFileError(const std::string& message) : EStreamError(message) {}
};

// Formats a message with one "%s" (the engine's texts carry at most one argument).
std::string FormatMessage(const std::string& pattern, const std::string& argument);

}  // namespace vesk
