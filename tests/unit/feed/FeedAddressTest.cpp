#include "feed/FeedAddress.h"

#include <gtest/gtest.h>

TEST(FeedAddressResolution, FetchesOnlyHttpsOrLoopbackHttp) {
    const QString none = "Message feed: no address configured";
    const QString refused = "Message feed: refused address";
    // The address configured, then the environment's; what is fetched (empty when refused) and
    // how the refusal starts.
    const std::tuple<QString, std::optional<QString>, QString, QString> cases[] = {
        {" ", {}, "", none},
        {"https://q.app/msg.json", {}, "https://q.app/msg.json", ""},
        {"http://q.app/msg.json", {}, "", refused},
        {"http://127.45.0.9:80/m", {}, "http://127.45.0.9:80/m", ""},
        {"http://[::1]:9/m", {}, "http://[::1]:9/m", ""},
        {"http://LocalHost/m", {}, "http://localhost/m", ""},
        {"http://localhost.q.app/", {}, "", refused},
        {"http://128.0.0.1/", {}, "", refused},
        {"file:///etc/passwd", {}, "", refused},
        {"https://me:secret@q.app/", {}, "", refused},
        {"https://", {}, "", refused},
        {"https://me:secret@q app/", {}, "", refused},
        {"", "https://q.app/env", "https://q.app/env", ""},
        {"https://q.app/msg.json", "", "", none},
        {"https://q.app/msg.json", "http://q.app/", "", refused}};
    for (const auto& [configured, environment, fetched, refusalStart] : cases) {
        SCOPED_TRACE((configured + " then " + environment.value_or("unset")).toStdString());
        const FeedAddress address = resolveFeedAddress(configured, environment);
        EXPECT_EQ(std::tuple(address.url, address.accepted()),
                  std::tuple(QUrl(fetched), !fetched.isEmpty()));
        EXPECT_EQ(address.refusal.left(refusalStart.size()), refusalStart);
        EXPECT_FALSE(address.refusal.contains(u"secret")) << "a refusal never shows a password";
    }
}
