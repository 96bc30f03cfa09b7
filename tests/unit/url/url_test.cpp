#include "url/url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseCase {
    const char* input;
    const char* base;  // nullptr for none
    const char* href;
    const char* origin;
    const char* host;
    const char* hostname;
    const char* port;
    const char* pathname;
    const char* search;
    const char* hash;
};

// The normalisations that the address, release-link and sign-in checks rely on.
const ParseCase PARSE_CASES[] = {
    {"http://example.com:80/", nullptr, "http://example.com/", "http://example.com", "example.com",
     "example.com", "", "/", "", ""},
    {"HTTPS://Example.COM:443", nullptr, "https://example.com/", "https://example.com",
     "example.com", "example.com", "", "/", "", ""},
    {"https://example.com:8443/x", nullptr, "https://example.com:8443/x",
     "https://example.com:8443", "example.com:8443", "example.com", "8443", "/x", "", ""},
    {"http://[::1]:5173/", nullptr, "http://[::1]:5173/", "http://[::1]:5173", "[::1]:5173",
     "[::1]", "5173", "/", "", ""},
    {"http://[0:0:0:0:0:0:0:1]/", nullptr, "http://[::1]/", "http://[::1]", "[::1]", "[::1]", "",
     "/", "", ""},
    {"http://LOCALHOST:3000/app", nullptr, "http://localhost:3000/app", "http://localhost:3000",
     "localhost:3000", "localhost", "3000", "/app", "", ""},
    {"http://127.1/", nullptr, "http://127.0.0.1/", "http://127.0.0.1", "127.0.0.1", "127.0.0.1",
     "", "/", "", ""},
    {"http://0x7f.0.0.1/", nullptr, "http://127.0.0.1/", "http://127.0.0.1", "127.0.0.1",
     "127.0.0.1", "", "/", "", ""},
    {"http://0177.0.0.01/", nullptr, "http://127.0.0.1/", "http://127.0.0.1", "127.0.0.1",
     "127.0.0.1", "", "/", "", ""},
    {"http://2130706433/", nullptr, "http://127.0.0.1/", "http://127.0.0.1", "127.0.0.1",
     "127.0.0.1", "", "/", "", ""},
    {"https://user:secret@brimly.example/releases/", nullptr,
     "https://user:secret@brimly.example/releases/", "https://brimly.example", "brimly.example",
     "brimly.example", "", "/releases/", "", ""},
    {"https://evil.example\\@brimly.example/", nullptr, "https://evil.example/@brimly.example/",
     "https://evil.example", "evil.example", "evil.example", "", "/@brimly.example/", "", ""},
    {"https://brimly.example/a#", nullptr, "https://brimly.example/a#", "https://brimly.example",
     "brimly.example", "brimly.example", "", "/a", "", ""},
    {"com.lumora.brimly.tessaro://callback?code=abc&state=x&", nullptr,
     "com.lumora.brimly.tessaro://callback?code=abc&state=x&", "null", "callback", "callback", "",
     "", "?code=abc&state=x&", ""},
    {"https://a.example/%7e/./b/../c?q=%41 b#f g", nullptr,
     "https://a.example/%7e/c?q=%41%20b#f%20g", "https://a.example", "a.example", "a.example", "",
     "/%7e/c", "?q=%41%20b", "#f%20g"},
    {" \thttp://ex\nample.com/\r ", nullptr, "http://example.com/", "http://example.com",
     "example.com", "example.com", "", "/", "", ""},
    {"http://münchen.de/", nullptr, "http://xn--mnchen-3ya.de/", "http://xn--mnchen-3ya.de",
     "xn--mnchen-3ya.de", "xn--mnchen-3ya.de", "", "/", "", ""},
    {"../d?x", "http://h/a/b/c", "http://h/a/d?x", "http://h", "h", "h", "", "/a/d", "?x", ""},
    {"//other:81", "https://h/a", "https://other:81/", "https://other:81", "other:81", "other",
     "81", "/", "", ""},
    {"file:///C|/dir/../x", nullptr, "file:///C:/x", "null", "", "", "", "/C:/x", "", ""},
    // Where Node's URL departs from browsers, we side with browsers.
    {"sc://h/a/../..", nullptr, "sc://h/", "null", "h", "h", "", "/", "", ""},
    {"https://a.example/x^y?^#^", nullptr, "https://a.example/x%5Ey?^#^", "https://a.example",
     "a.example", "a.example", "", "/x%5Ey", "?^", "#^"},
    {"fooo:/a/.:./..//p", nullptr, "fooo:/a//p", "null", "", "", "", "/a//p", "", ""},
    {"file:///u:@h:80/../a", nullptr, "file:///a", "null", "", "", "", "/a", "", ""},
    {"#y", "about:blank", "about:blank#y", "null", "", "", "", "blank", "", "#y"},
    {"about:blank", nullptr, "about:blank", "null", "", "", "", "blank", "", ""},
    {"blob:https://a.example:443/id", nullptr, "blob:https://a.example:443/id", "https://a.example",
     "", "", "", "https://a.example:443/id", "", ""},
    // An opaque path keeps its spaces, but the last one before "?" or "#" is written "%20".
    {"data:space    ?query", nullptr, "data:space   %20?query", "null", "", "", "", "space   %20",
     "?query", ""},
    {"sc:space    ?query", nullptr, "sc:space   %20?query", "null", "", "", "", "space   %20",
     "?query", ""},
    {"data:space  #fragment", nullptr, "data:space %20#fragment", "null", "", "", "", "space %20",
     "", "#fragment"},
    {"sc:space  #fragment", nullptr, "sc:space %20#fragment", "null", "", "", "", "space %20", "",
     "#fragment"},
    {"data:space  ?query#fragment", nullptr, "data:space %20?query#fragment", "null", "", "", "",
     "space %20", "?query", "#fragment"},
    {"sc:space  ?query#fragment", nullptr, "sc:space %20?query#fragment", "null", "", "", "",
     "space %20", "?query", "#fragment"},
    {"sc: ?x", nullptr, "sc:%20?x", "null", "", "", "", "%20", "?x", ""},
    {"sc:a \t ?x", nullptr, "sc:a %20?x", "null", "", "", "", "a %20", "?x", ""},
    {"sc:a b?x", nullptr, "sc:a b?x", "null", "", "", "", "a b", "?x", ""},
    {"sc:space   ", nullptr, "sc:space", "null", "", "", "", "space", "", ""},
    {"sc:a ?b #c", nullptr, "sc:a%20?b%20#c", "null", "", "", "", "a%20", "?b%20", "#c"},
    {"#f", "sc:a ?b", "sc:a%20?b#f", "null", "", "", "", "a%20", "?b", "#f"},
    // Labels that begin with "xn--" and decode to valid labels.
    {"http://XN--ZCA.com/", nullptr, "http://xn--zca.com/", "http://xn--zca.com", "xn--zca.com",
     "xn--zca.com", "", "/", "", ""},
    {"http://xn--zca.\u00DF/", nullptr, "http://xn--zca.xn--zca/", "http://xn--zca.xn--zca",
     "xn--zca.xn--zca", "xn--zca.xn--zca", "", "/", "", ""},
    {"http://xn--ls8h/", nullptr, "http://xn--ls8h/", "http://xn--ls8h", "xn--ls8h", "xn--ls8h", "",
     "/", "", ""},
    {"http://\uFF38\uFF2E--zca/", nullptr, "http://xn--zca/", "http://xn--zca", "xn--zca",
     "xn--zca", "", "/", "", ""},
    {"http://ab--c.xn--nxa/", nullptr, "http://ab--c.xn--nxa/", "http://ab--c.xn--nxa",
     "ab--c.xn--nxa", "ab--c.xn--nxa", "", "/", "", ""},
    // An ASCII host is only lower-cased, even where its "xn--" labels are not valid Punycode
    // or decode to something ToASCII refuses.
    {"https://xn--/", nullptr, "https://xn--/", "https://xn--", "xn--", "xn--", "", "/", "", ""},
    {"file://xn--/p", nullptr, "file://xn--/p", "null", "xn--", "xn--", "", "/p", "", ""},
    {"http://a.b.c.xn--pokxncvks", nullptr, "http://a.b.c.xn--pokxncvks/",
     "http://a.b.c.xn--pokxncvks", "a.b.c.xn--pokxncvks", "a.b.c.xn--pokxncvks", "", "/", "", ""},
    {"http://a.b.c.Xn--pokxncvks", nullptr, "http://a.b.c.xn--pokxncvks/",
     "http://a.b.c.xn--pokxncvks", "a.b.c.xn--pokxncvks", "a.b.c.xn--pokxncvks", "", "/", "", ""},
    {"http://a.b.c.XN--pokxncvks", nullptr, "http://a.b.c.xn--pokxncvks/",
     "http://a.b.c.xn--pokxncvks", "a.b.c.xn--pokxncvks", "a.b.c.xn--pokxncvks", "", "/", "", ""},
    {"http://10.0.0.xn--pokxncvks", nullptr, "http://10.0.0.xn--pokxncvks/",
     "http://10.0.0.xn--pokxncvks", "10.0.0.xn--pokxncvks", "10.0.0.xn--pokxncvks", "", "/", "",
     ""},
    {"http://10.0.0.xN--pokxncvks", nullptr, "http://10.0.0.xn--pokxncvks/",
     "http://10.0.0.xn--pokxncvks", "10.0.0.xn--pokxncvks", "10.0.0.xn--pokxncvks", "", "/", "",
     ""},
    {"http://10.0.0.XN--pokxncvks", nullptr, "http://10.0.0.xn--pokxncvks/",
     "http://10.0.0.xn--pokxncvks", "10.0.0.xn--pokxncvks", "10.0.0.xn--pokxncvks", "", "/", "",
     ""},
    {"http://XN--XN---EPA/", nullptr, "http://xn--xn---epa/", "http://xn--xn---epa", "xn--xn---epa",
     "xn--xn---epa", "", "/", "", ""},
    {"http://%78n--a.com/", nullptr, "http://xn--a.com/", "http://xn--a.com", "xn--a.com",
     "xn--a.com", "", "/", "", ""},
};

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GettersMatch) {
    const ParseCase& c = GetParam();
    std::optional<url::Url> base;
    if (c.base != nullptr) {
        base = url::parse(c.base);
        ASSERT_TRUE(base) << c.base;
    }
    const auto u = url::parse(c.input, base ? &*base : nullptr);
    ASSERT_TRUE(u) << c.input;
    EXPECT_EQ(u->href(), c.href);
    EXPECT_EQ(u->origin(), c.origin);
    EXPECT_EQ(u->host(), c.host);
    EXPECT_EQ(u->hostname(), c.hostname);
    EXPECT_EQ(u->port(), c.port);
    EXPECT_EQ(u->pathname(), c.pathname);
    EXPECT_EQ(u->search(), c.search);
    EXPECT_EQ(u->hash(), c.hash);
    // What we print must read back as the same URL.
    const auto again = url::parse(u->href());
    ASSERT_TRUE(again) << u->href();
    EXPECT_EQ(again->href(), u->href());
}

INSTANTIATE_TEST_SUITE_P(Url, ParseTable, testing::ValuesIn(PARSE_CASES));

TEST(UrlFailures, RejectsWhatTheStandardRejects) {
    const char* const inputs[] = {
        "",
        "no scheme here",
        "http://",
        "https://a.example:65536/",
        "https://a.example:8x/",
        "http://[::1/",
        "http://[1:2:3:4:5:6:7:8:9]/",
        "http://1.2.3.256/",
        "http://0x100000000/",
        "http://a b/",
        "http://a%00b/",
        "http://user@/",
        // A host with other code points still goes through ToASCII, "xn--" labels and all:
        // empty, only ASCII once decoded, not Punycode, or decoding to a label that breaks a
        // rule (a control, a lone joiner, a nested "xn--" prefix).
        "http://xn--\u00FC/",
        "http://\u00FC.xn--/",
        "http://xn--a.\u00DF/",
        "http://xn--zca-.\u00FC/",
        "http://xn--1ug.\u00FC/",
        "http://xn--xn---epa.\u00FC/",
        "http://\u00FC.XN--XN---EPA/",
        // The checks after it still hold for an ASCII host.
        "http://xn--%00/",
        "http://xn--a%25/",
        "http://xn--a|b/",
        "http://xn--.1/",
        "http://xn--a.0x7f/",
        "http://a<b/",
        "foo://a b/",
    };
    for (const char* input : inputs) {
        EXPECT_FALSE(url::parse(input)) << input;
    }
    EXPECT_FALSE(url::parse("relative/path"));
    const auto opaque = url::parse("mailto:x@y");
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(url::parse("other", &*opaque));
    EXPECT_FALSE(url::parse("other#x", &*opaque));
    EXPECT_FALSE(url::parse("?x", &*opaque));
    // A label that starts left-to-right may not hold right-to-left letters.
    EXPECT_FALSE(url::parse("http://a\u05D0/"));
    EXPECT_FALSE(url::parse("http://1\u05D0/"));
}

TEST(UrlParts, QueryAndFragmentPresenceIsKeptApartFromEmptiness) {
    const auto bare = url::parse("https://a.example/p");
    const auto empty = url::parse("https://a.example/p?#");
    ASSERT_TRUE(bare && empty);
    EXPECT_FALSE(bare->has_query());
    EXPECT_FALSE(bare->has_fragment());
    EXPECT_TRUE(empty->has_query());
    EXPECT_TRUE(empty->has_fragment());
    EXPECT_EQ(empty->search(), "");
    EXPECT_EQ(empty->hash(), "");
}

TEST(UrlParts, ExplicitPortAndScheme) {
    const auto dropped = url::parse("HTTPS://a.example:443/");
    const auto kept = url::parse("https://a.example:8443/");
    ASSERT_TRUE(dropped && kept);
    EXPECT_EQ(dropped->scheme(), "https");
    EXPECT_EQ(dropped->explicit_port(), std::nullopt);
    EXPECT_EQ(kept->explicit_port(), 8443);
}

TEST(UrlOrigin, ComparesSchemeHostAndPort) {
    const auto a = url::parse("https://A.example/x");
    const auto b = url::parse("https://a.example:443/y?z");
    const auto other_port = url::parse("https://a.example:444/");
    const auto other_scheme = url::parse("http://a.example/");
    const auto opaque = url::parse("data:text/plain,x");
    const auto file = url::parse("file:///tmp/x");
    ASSERT_TRUE(a && b && other_port && other_scheme && opaque && file);
    EXPECT_TRUE(a->same_origin(*b));
    EXPECT_FALSE(a->same_origin(*other_port));
    EXPECT_FALSE(a->same_origin(*other_scheme));
    EXPECT_FALSE(opaque->same_origin(*opaque));
    EXPECT_FALSE(file->same_origin(*file));
    EXPECT_FALSE(a->same_origin(*opaque));
}

TEST(FormUrlencoded, DecodesPairs) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(url::form_urlencoded_pairs("code=%41b+c&state=x&"),
              (Pairs{{"code", "Ab c"}, {"state", "x"}}));
    EXPECT_EQ(url::form_urlencoded_pairs("&&a&=b&c=d=e&%zz=%4"),
              (Pairs{{"a", ""}, {"", "b"}, {"c", "d=e"}, {"%zz", "%4"}}));
    EXPECT_EQ(url::form_urlencoded_pairs("x=%2B%26%3D"), (Pairs{{"x", "+&="}}));
    EXPECT_EQ(url::form_urlencoded_pairs("x=%FF%C3%A9%E2%82"),
              (Pairs{{"x", "\xEF\xBF\xBD\xC3\xA9\xEF\xBF\xBD"}}));
    EXPECT_EQ(url::form_urlencoded_pairs(""), Pairs{});
}

}  // namespace
