/*
 * Runs inline_script_bodies over a table of small HTML texts and compares the script bodies it
 * returns, in document order and without trimming, with the expected list. An element with a src
 * attribute contributes nothing, even when that attribute has no value.
 */
#include "inline_scripts.hpp"

#include <gtest/gtest.h>

namespace assetgen {
namespace {

struct Case {
    const char* name;
    const char* html;
    // An empty inline script yields a list with one empty string, while a text with no match
    // yields an empty list.
    std::vector<std::string> bodies;
};

TEST(InlineScripts, FindsTheBodiesOfScriptsWithoutSource) {
    const std::vector<Case> cases = {
        {"body kept byte for byte",
         "<head>\n  <script>\n    a();\n  </script>\n",
         {"\n    a();\n  "}},
        {"external script skipped", "<script type=\"module\" src=\"/assets/i.js\"></script>", {}},
        {"src without a value still external", "<script async src></script>", {}},
        {"upper-case tags", "<SCRIPT>x</SCRIPT>", {"x"}},
        {"attribute value holding src and >", "<script data-x=\"src=>\">y</script>", {"y"}},
        {"data-src is not src", "<script data-src=\"a\">z</script>", {"z"}},
        {"empty inline script", "<script></script>", {""}},
        {"two scripts in order", "<script>1</script><p><script type=module>2</script>", {"1", "2"}},
        {"not a script element", "<scripts>no</scripts>", {}},
        {"unclosed script ignored", "<script>never closed", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inline_script_bodies(c.html), c.bodies) << c.name;
}

}  // namespace
}  // namespace assetgen
