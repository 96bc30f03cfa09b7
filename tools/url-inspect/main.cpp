// url-inspect: reads JSON lines {"input": "...", "base": "..."} and prints, for each, the
// parsed URL's parts as one JSON line, or {"failure":true}. Used to compare our parser with
// other implementations.

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "url/url.hpp"

namespace {

// ordered_json keeps the keys in insertion order, so the order of these lines is the order in the
// output.
nlohmann::ordered_json describe(const url::Url& u) {
    nlohmann::ordered_json out;
    out["href"] = u.href();
    out["origin"] = u.origin();
    out["protocol"] = u.protocol();
    out["username"] = u.username();
    out["password"] = u.password();
    out["host"] = u.host();
    out["hostname"] = u.hostname();
    out["port"] = u.port();
    out["pathname"] = u.pathname();
    out["search"] = u.search();
    out["hash"] = u.hash();
    return out;
}

nlohmann::ordered_json inspect(const nlohmann::json& request) {
    const nlohmann::ordered_json failure = {{"failure", true}};
    if (!request.is_object() || !request.contains("input") || !request["input"].is_string()) {
        return {{"failure", true}, {"error", "expected {\"input\": string, \"base\"?: string}"}};
    }
    std::optional<url::Url> base;
    // A base that is present but not a string counts as absent, while a string that does not parse
    // fails the request, even if the input would parse without it.
    if (request.contains("base") && request["base"].is_string()) {
        base = url::parse(request["base"].get<std::string>());
        if (!base) {
            return failure;
        }
    }
    const auto parsed = url::parse(request["input"].get<std::string>(), base ? &*base : nullptr);
    return parsed ? describe(*parsed) : failure;
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        // An empty line gets no answer, so output lines pair up with the non-empty input lines
        // only.
        if (line.empty()) {
            continue;
        }
        // With exceptions turned off, a syntax error yields a discarded value, so a bad line gets
        // its own answer and the loop goes on.
        const auto request = nlohmann::json::parse(line, nullptr, false);
        const auto answer = request.is_discarded()
                                ? nlohmann::ordered_json{{"failure", true}, {"error", "bad JSON"}}
                                : inspect(request);
        // Indent -1 keeps the answer on one line. The replace handler writes U+FFFD for ill-formed
        // UTF-8, where the default handler would throw.
        std::cout << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    return 0;
}
