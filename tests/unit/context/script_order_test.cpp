/*
 * Checks the order in which order_scripts arranges script paths with the help of a build manifest.
 * The manifest gives files and their import links, and the function sorts the caller's list so
 * that a chunk comes after what it imports and the entry comes last. Parsing or content errors
 * come back as an error result instead of a partial order.
 */
#include "script_order.hpp"

#include <gtest/gtest.h>

namespace assetgen {
namespace {

// The shape of the web interface's build manifest: one entry, lazily loaded chunks (one of
// which imports the shared preload helper), and the pdf.js worker as a plain asset.
constexpr const char* MANIFEST = R"({
  "_preload-helper-CRzLMJPS.js": {"file": "assets/preload-helper-CRzLMJPS.js", "name": "preload-helper"},
  "node_modules/pdfjs-dist/build/pdf.worker.min.mjs": {"file": "assets/pdf.worker.min-yatZIOMy.mjs", "src": "node_modules/pdfjs-dist/build/pdf.worker.min.mjs"},
  "index.html": {"file": "assets/index-C2rGaFx-.js", "src": "index.html", "isEntry": true,
                 "imports": ["_preload-helper-CRzLMJPS.js"],
                 "dynamicImports": ["src/features/gallery/Gallery.tsx", "node_modules/xlsx/xlsx.mjs",
                                    "node_modules/@auth0/auth0-spa-js/dist/auth0-spa-js.production.esm.js",
                                    "node_modules/pdfjs-dist/build/pdf.mjs"]},
  "src/features/gallery/Gallery.tsx": {"file": "assets/Gallery-DwPCOutu.js", "isDynamicEntry": true},
  "node_modules/xlsx/xlsx.mjs": {"file": "assets/xlsx-BM386auU.js", "isDynamicEntry": true},
  "node_modules/@auth0/auth0-spa-js/dist/auth0-spa-js.production.esm.js": {"file": "assets/auth0-spa-js.production.esm-CHTVd0Di.js", "isDynamicEntry": true},
  "node_modules/pdfjs-dist/build/pdf.mjs": {"file": "assets/pdf-Bm2p5NBK.js", "isDynamicEntry": true,
                                            "imports": ["_preload-helper-CRzLMJPS.js"],
                                            "assets": ["assets/pdf.worker.min-yatZIOMy.mjs"]}
})";

// Paths in plain ascending order with a leading slash, which the manifest's \"file\" values lack;
// the two must be matched across that difference.
const std::vector<std::string> SCRIPTS_BY_PATH = {
    "/assets/Gallery-DwPCOutu.js",
    "/assets/auth0-spa-js.production.esm-CHTVd0Di.js",
    "/assets/index-C2rGaFx-.js",
    "/assets/pdf-Bm2p5NBK.js",
    "/assets/pdf.worker.min-yatZIOMy.mjs",
    "/assets/preload-helper-CRzLMJPS.js",
    "/assets/xlsx-BM386auU.js",
};

// The lazy chunks follow the entry's dynamicImports list, not the path order, so xlsx precedes
// auth0-spa-js. The preload helper is imported by both the pdf chunk and the entry, but appears
// once, just before the first of them.
TEST(ScriptOrder, WorkerThenLazyChunksThenSharedThenEntryWithImportsFirst) {
    const auto order = order_scripts(SCRIPTS_BY_PATH, MANIFEST);
    ASSERT_TRUE(order) << order.error();
    const std::vector<std::string> expected = {
        "/assets/pdf.worker.min-yatZIOMy.mjs",
        "/assets/Gallery-DwPCOutu.js",
        "/assets/xlsx-BM386auU.js",
        "/assets/auth0-spa-js.production.esm-CHTVd0Di.js",
        "/assets/preload-helper-CRzLMJPS.js",
        "/assets/pdf-Bm2p5NBK.js",  // imports the preload helper, so comes after it
        "/assets/index-C2rGaFx-.js",
    };
    EXPECT_EQ(*order, expected);
}

TEST(ScriptOrder, WithoutManifestKeepsPathOrder) {
    const auto order = order_scripts(SCRIPTS_BY_PATH, "");
    ASSERT_TRUE(order);
    EXPECT_EQ(*order, SCRIPTS_BY_PATH);
}

// /sw.js has no manifest record and moves ahead of the entry, although it was passed second.
// Manifest files that the caller did not pass are not added to the result.
TEST(ScriptOrder, ScriptsOutsideTheManifestComeFirst) {
    const auto order = order_scripts({"/assets/index-C2rGaFx-.js", "/sw.js"}, MANIFEST);
    ASSERT_TRUE(order);
    EXPECT_EQ(*order, (std::vector<std::string>{"/sw.js", "/assets/index-C2rGaFx-.js"}));
}

TEST(ScriptOrder, BrokenManifestIsAnError) {
    EXPECT_FALSE(order_scripts(SCRIPTS_BY_PATH, "{not json"));
    // Valid JSON, but the entry has no \"file\", so it cannot be tied to a script path.
    EXPECT_FALSE(order_scripts(SCRIPTS_BY_PATH, R"({"index.html": {"isEntry": true}})"));
}

}  // namespace
}  // namespace assetgen
