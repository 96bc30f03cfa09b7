// A second launch for the single-instance tests: builds an application with
// the single-instance plugin on the fake backend. It ends with 0 inside the
// build when a running copy takes the launch; it returns 3 when it became the
// first copy itself, 4 when the build failed.

#include <cstdio>

#include "framework/app.hpp"
#include "framework/fake/fake_backend.hpp"
#include "plugin_fixture.hpp"
#include "plugins/single_instance/single_instance_plugin.hpp"

int main() {
    using namespace framework;
    AppBuilder builder;
    builder.plugin(std::make_unique<plugins::SingleInstancePlugin>(
        [](const AppHandle&, const std::vector<std::string>&, const std::string&) {},
        plugins::SingleInstanceOptions{}));
    auto app = std::move(builder).build(plugins::testing::make_app_context(),
                                        std::make_unique<fake::FakeBackend>());
    if (!app) {
        std::fprintf(stderr, "%s\n", app.error().c_str());
        return 4;
    }
    return 3;
}
