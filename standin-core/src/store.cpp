/*
 * Holds the program's state as two JSON documents, a seed and a working copy, and finds
 * configurations and Corvanes in the working one. The lookups return references into that
 * document, so a caller's edits change the state directly, and a reset makes such references
 * unusable. Unknown names end in a 404 through fail, which doesn't return.
 */
#include "store.hpp"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "fixture_default.hpp"
#include "http_types.hpp"

namespace standin {

std::expected<Store, std::string> Store::load(const std::string& fixture_path) {
    Store store;
    store.seed_ = json::parse(kDefaultFixture);
    if (!fixture_path.empty()) {
        std::ifstream in(fixture_path);
        if (!in) return std::unexpected("cannot read fixture " + fixture_path);
        std::stringstream text;
        text << in.rdbuf();
        // Without exceptions, malformed text gives a discarded value, which is then turned into an
        // error result.
        json patch = json::parse(text.str(), nullptr, false);
        if (patch.is_discarded()) return std::unexpected("fixture " + fixture_path + " is not JSON");
        // A merge patch joins objects key by key, deletes keys set to null and replaces arrays
        // whole, so a patch of configs must list every configuration it wants to keep.
        store.seed_.merge_patch(patch);
    }
    store.doc_ = store.seed_;
    return store;
}

bool iequals(const std::string& a, const std::string& b) {
    // Equal sizes are checked first because std::equal is given no end for b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool valid_name(const std::string& name) {
    static const std::regex pattern("^[a-zA-Z0-9][a-zA-Z0-9 -]*$");
    return name.size() <= 255 && std::regex_match(name, pattern);
}

void check_name(const std::string& name) {
    if (!valid_name(name))
        fail(400, "Invalid name '" + name +
                      "': use letters, digits, spaces and '-', starting with a letter or digit");
}

json& Store::config(const std::string& name) {
    for (auto& c : doc_["configs"])
        if (c["name"] == name) return c;
    fail(404, "Configuration '" + name + "' not found");
}

json& Store::current_config() {
    return config(doc_["current_config"].get<std::string>());
}

json& Store::corvane_file(json& config, const std::string& name) {
    for (auto& f : config["files"])
        if (f["name"] == name) return f;
    fail(404, "Corvane '" + name + "' not found");
}

json& Store::corvane(json& config, const std::string& name) {
    auto& map = config["corvanes"];
    if (!map.contains(name)) fail(404, "Corvane '" + name + "' not found");
    return map[name];
}

json& Store::live_corvane(const std::string& name) {
    json& config = current_config();
    // A name counts only if its file entry isn't deleted and corvanes has it too.
    for (auto& f : config["files"])
        if (f["name"] == name && !f.value("is_deleted", false) && config["corvanes"].contains(name))
            return config["corvanes"][name];
    fail(404, "Corvane '" + name + "' not found");
}

json Store::config_dir(const json& config) const {
    return {{"name", config["name"]},
            {"is_default", config.value("is_default", false)},
            {"is_deleted", config.value("is_deleted", false)}};
}

}  // namespace standin
