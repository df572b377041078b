#include "tests/ftp_servers/ftp_account.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ftptest {
namespace {

struct UrlCase {
    const char* url;
    const char* host;
    int port;
    const char* user;
    const char* password;
    const char* folder;
};

TEST(FtpAccountTest, ParsesTheTestServerUrl) {
    const UrlCase cases[] = {
        {"ftp://bob:secret@127.0.0.1:2121/pub/", "127.0.0.1", 2121, "bob", "secret", "/pub/"},
        {"ftp://bob:secret@127.0.0.1:2121/pub", "127.0.0.1", 2121, "bob", "secret", "/pub/"},
        {"ftp://anonymous:x@localhost", "localhost", 21, "anonymous", "x", "/"},
        {"ftp://a%40b:p%3Aw%25@127.0.0.1:21/a/b/", "127.0.0.1", 21, "a@b", "p:w%", "/a/b/"},
        {"ftp://u:@127.0.0.1:99/", "127.0.0.1", 99, "u", "", "/"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        const FtpAccount account = ParseFtpUrl(c.url);
        EXPECT_EQ(account.host, c.host);
        EXPECT_EQ(account.port, c.port);
        EXPECT_EQ(account.user, c.user);
        EXPECT_EQ(account.password, c.password);
        EXPECT_EQ(account.remote_folder, c.folder);
    }
}

TEST(FtpAccountTest, RefusesMalformedUrls) {
    const char* cases[] = {
        "http://u:p@127.0.0.1/",  "ftp://127.0.0.1:21/",    "ftp://u@127.0.0.1/",
        "ftp://u:p@127.0.0.1:x/", "ftp://u:p@127.0.0.1:0/", "ftp://u:p@127.0.0.1:65536/",
        "ftp://u:p@:21/",         "ftp://u:p%4@127.0.0.1/",
    };
    for (const char* url : cases) {
        EXPECT_THROW(ParseFtpUrl(url), std::invalid_argument) << url;
    }
}

}  // namespace
}  // namespace ftptest
