#include "feed/FeedAddress.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* configured;
    std::optional<QString> environment;
    const char* fetched; // empty when refused
    const char* refusalStart;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << '"' << c.configured << '"';
    if (c.environment) {
        *os << " then \"" << c.environment->toStdString() << '"';
    }
}

class FeedAddressResolution : public testing::TestWithParam<AddressCase> {};

const char* const none = "Message feed: no address configured";
const char* const refused = "Message feed: refused address";

} // namespace

TEST_P(FeedAddressResolution, FetchesOnlyHttpsOrLoopbackHttp) {
    const AddressCase& c = GetParam();
    const FeedAddress address = resolveFeedAddress(QString::fromUtf8(c.configured), c.environment);
    EXPECT_EQ(address.url, QUrl(QString::fromUtf8(c.fetched)));
    EXPECT_EQ(address.accepted(), *c.fetched != '\0');
    EXPECT_EQ(address.refusal.left(qsizetype(strlen(c.refusalStart))), c.refusalStart);
    EXPECT_FALSE(address.refusal.contains(u"secret")) << "a refusal never shows a password";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FeedAddressResolution,
    testing::Values(AddressCase{" ", {}, "", none},
                    AddressCase{"https://q.app/msg.json", {}, "https://q.app/msg.json", ""},
                    AddressCase{"http://q.app/msg.json", {}, "", refused},
                    AddressCase{"http://127.45.0.9:80/m", {}, "http://127.45.0.9:80/m", ""},
                    AddressCase{"http://[::1]:9/m", {}, "http://[::1]:9/m", ""},
                    AddressCase{"http://LocalHost/m", {}, "http://localhost/m", ""},
                    AddressCase{"http://localhost.q.app/", {}, "", refused},
                    AddressCase{"http://128.0.0.1/", {}, "", refused},
                    AddressCase{"file:///etc/passwd", {}, "", refused},
                    AddressCase{"https://me:secret@q.app/", {}, "", refused},
                    AddressCase{"https://", {}, "", refused},
                    AddressCase{"https://me:secret@q app/", {}, "", refused},
                    AddressCase{"", "https://q.app/env", "https://q.app/env", ""},
                    AddressCase{"https://q.app/msg.json", "", "", none},
                    AddressCase{"https://q.app/msg.json", "http://q.app/", "", refused}));
