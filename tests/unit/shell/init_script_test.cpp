/*
 * Checks the JavaScript that is built for a page from a port, a token and an OS version. One test
 * feeds single strings to the literal writer and compares the escaped result byte for byte. The
 * others build the whole script, first with ordinary values and then with a version text full of
 * characters that could break out of its quotes.
 */
#include <gtest/gtest.h>

#include <string>

#include "startup/startup_init_script.hpp"

namespace {

TEST(LiteralForm, EscapesExactlyTheListedCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"14.5", R"("14.5")"},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {std::string("a\0b", 3), R"("a\0b")"},
        {"\x01\x7f", R"("\u{1}\u{7f}")"},
        {"it's", R"("it's")"},
        {"a b", R"("a b")"},
        {"e\xCC\x81", R"("e\u{301}")"},  // combining acute accent
        {"a\xE2\x80\x8B"
         "b",
         R"("a\u{200b}b")"},                // zero-width space (Cf)
        {"\xEE\x80\x80", R"("\u{e000}")"},  // private use
        {"\xC2\xA0", R"("\u{a0}")"},        // no-break space (Zs)
        {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u{2028}\u{2029}")"},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},  // emoji as itself
        {"\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\""},
        {"\xF4\x8F\xBF\xBF", R"("\u{10ffff}")"},  // unassigned
        {"\xE2\x80\x8D", R"("\u{200d}")"},        // zero-width joiner is Grapheme_Extend
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(shell::literal_form(text), expected) << expected;
    }
}

TEST(InitScript, PiecesInOrder) {
    const std::string token(64, 'a');
    EXPECT_EQ(shell::build_init_script(8765, token, "12"),
              "window.__HELPMATE_HTTP__=\"http://127.0.0.1:8765\";"
              "window.__HELPMATE_WS__=\"ws://127.0.0.1:8765\";"
              "window.__HELPMATE_API_TOKEN__=\"" +
                  token +
                  "\";"
                  "window.__VYX_PLATFORM__=\"linux\";"
                  "window.__VYX_OS_VERSION__=\"12\";"
                  "window.__VYX_NATIVE_APPLE_AUTH__=false;");
}

TEST(InitScript, OddVersionTextStaysInsideItsLiteral) {
    const std::string script = shell::build_init_script(0, "t", "1 \"x\"\\\n");
    EXPECT_NE(script.find("window.__HELPMATE_HTTP__=\"http://127.0.0.1:0\""), std::string::npos);
    EXPECT_NE(script.find(R"(__VYX_OS_VERSION__="1 \"x\"\\\n";)"), std::string::npos);
    // A raw newline inside a quoted JavaScript string is a syntax error and would stop the whole
    // script from running.
    EXPECT_EQ(script.find('\n'), std::string::npos);
    EXPECT_TRUE(script.ends_with(";"));
}

}  // namespace
