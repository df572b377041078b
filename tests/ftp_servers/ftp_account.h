#pragma once
// Where an FTP test server is and how to log in, and the FTP_TEST_URL form of it.
#include <optional>
#include <string>

namespace ftptest {

struct FtpAccount {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    std::string remote_folder;  // the writable folder the tests work in, ending in "/"
    std::string local_folder;   // the same folder seen locally, ending in "/"
};

// Parses ftp://user:pass@host:port/path/ (user and password may be %-encoded; the port
// defaults to 21; the path defaults to "/" and gets a trailing "/"). The local folder is left
// empty. Throws std::invalid_argument naming what is wrong.
FtpAccount ParseFtpUrl(const std::string& url);

// The account named by FTP_TEST_URL with FTP_TEST_ROOT as its local folder, or nothing when
// FTP_TEST_URL is unset or empty. Throws std::invalid_argument for a malformed URL or a
// missing FTP_TEST_ROOT.
std::optional<FtpAccount> AccountFromEnvironment();

}  // namespace ftptest
