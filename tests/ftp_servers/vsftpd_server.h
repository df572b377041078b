#pragma once
// A private vsftpd on a loopback port for benchmarks and for running the integration tests
// against a second server by hand. Needs root (the server changes user and root folder for
// every session) and the system user "ftp" that the vsftpd package creates.
#include <memory>
#include <string>

#include "tests/ftp_servers/child_process.h"
#include "tests/ftp_servers/ftp_account.h"
#include "tests/ftp_servers/temp_folder.h"

namespace ftptest {

class VsftpdServer {
  public:
    // Writes a private configuration (stand-alone listener on 127.0.0.1, anonymous login
    // with the one password "guest", uploads, folders, deletes and renames allowed in "/pub/",
    // passive ports from a loopback range) and starts the server in the foreground. Throws
    // std::runtime_error when it is not root, the user is missing or the server does not
    // come up. With `textConversion` ASCII type converts line ends as a Linux server does
    // (LF in its files, CR LF on the wire); without it the server moves bytes unchanged in
    // both types, its default.
    explicit VsftpdServer(bool textConversion = false);
    // remote_folder "/pub/", local_folder that folder on disk.
    const FtpAccount& account() const { return account_; }
    // The account as ftp://user:password@host:port/folder/.
    std::string Url() const;

  private:
    TempFolder folder_;
    FtpAccount account_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace ftptest
