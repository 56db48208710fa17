/*
 * Checks the domain rules with tables of addresses and the answers they must give. Typed text is
 * normalized to a bare lower-case domain, and page addresses are then matched against a list of
 * such domains. Neutral pages, such as an empty tab, pass whatever the list holds. The tests share
 * no state, so a case can be added to a table by itself.
 */
#include "core/domain_policy.h"

#include <gtest/gtest.h>

TEST(DomainPolicy, NormalizesTypedDomains)
{
    struct Case {
        const char *typed;
        // No value means the text is refused and nothing is to be stored.
        std::optional<const char *> stored;
    } cases[] = {
        {"  GitHub.COM \n", "github.com"},
        {"https://www.example.org:8443/path?q=1#frag", "example.org"},
        {"http://user:pw@docs.example.org/x", "docs.example.org"},
        {"www.www.example.org", "www.example.org"}, // only the first "www." goes
        {"www.example", std::nullopt},              // "www." and a single label
        {"localhost", std::nullopt},
        {"", std::nullopt},
        {"   \t ", std::nullopt},
        {"https://", std::nullopt},
        {"ftp://files.example.com/pub", "files.example.com"},
    };
    for (const Case &c : cases) {
        const auto got = DomainPolicy::normalize(QString::fromUtf8(c.typed));
        if (c.stored)
            EXPECT_EQ(got, QString::fromUtf8(*c.stored)) << c.typed;
        else
            EXPECT_EQ(got, std::nullopt) << c.typed;
    }
}

TEST(DomainPolicy, AllowsPagesOfAllowedDomainsAndTheirSubdomains)
{
    const QStringList allowed{QStringLiteral("example.com")};
    // A subdomain counts only after a dot, so "badexample.com" fails, and the domain must end the
    // host, so "example.com.evil.net" fails too. Web pages need http or https. Neutral pages are
    // compared as a whole, ignoring case: "ABOUT:BLANK" passes, "about:blank#x" doesn't.
    struct Case {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://example.com/", true},
        {"http://example.com/a", true},
        {"https://www.example.com/", true},
        {"https://a.b.example.com/", true},
        {"https://EXAMPLE.com/", true},
        {"  https://example.com/  ", true},
        {"https://badexample.com/", false},       // no dot before the domain
        {"https://example.com.evil.net/", false}, // begins with the domain only
        {"ftp://example.com/", false},
        {"file:///home/u/example.com", false},
        {"example.com", false}, // no scheme
        {"", true},
        {"   ", true},
        {"about:blank", true},
        {"ABOUT:BLANK", true},
        {"about:newtab", true},
        {"chrome://newtab/", true},
        {"chrome://new-tab-page/", true},
        {"favorites://", true},
        {"topsites://", true},
        {"about:blank#x", false},
        {"chrome://settings/", false},
        {"https:///nohost", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DomainPolicy::isAllowed(QString::fromUtf8(c.url), allowed), c.allowed) << c.url;
}

TEST(DomainPolicy, EmptyListAllowsOnlyNeutralPages)
{
    EXPECT_TRUE(DomainPolicy::isAllowed(QStringLiteral("about:blank"), {}));
    EXPECT_TRUE(DomainPolicy::isAllowed(QString(), {}));
    // An empty list means no web page is allowed, not that there is no restriction.
    EXPECT_FALSE(DomainPolicy::isAllowed(QStringLiteral("https://example.com/"), {}));
}

TEST(DomainPolicy, StoredWwwDomainMatchesNothing)
{
    const QStringList allowed{QStringLiteral("www.example.com")};
    EXPECT_FALSE(DomainPolicy::isAllowed(QStringLiteral("https://www.example.com/"), allowed));
    EXPECT_FALSE(DomainPolicy::isAllowed(QStringLiteral("https://example.com/"), allowed));
}

TEST(DomainPolicy, DisplayNameIsTheHostWithoutWww)
{
    EXPECT_EQ(DomainPolicy::displayName(QStringLiteral("https://www.youtube.com/watch?v=1")),
              QStringLiteral("youtube.com"));
    EXPECT_EQ(DomainPolicy::displayName(QStringLiteral("https://news.example.org/")),
              QStringLiteral("news.example.org"));
    // Text without a host is shown unchanged, so the name isn't blank for such input.
    EXPECT_EQ(DomainPolicy::displayName(QStringLiteral("not a url")), QStringLiteral("not a url"));
    EXPECT_EQ(DomainPolicy::displayName(QStringLiteral("about:config")), QStringLiteral("about:config"));
}
