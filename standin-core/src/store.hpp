#pragma once
#include <expected>
#include <nlohmann/json.hpp>
#include <string>

namespace standin {

using nlohmann::json;

// The whole state in one document: the built-in fixture, optionally merge-patched by a file.
class Store {
  public:
    static std::expected<Store, std::string> load(const std::string& fixture_path);
    json& doc() { return doc_; }
    const json& seed() const { return seed_; }
    void reset() { doc_ = seed_; }
    // Makes the present state the one that reset() returns to.
    void rebase() { seed_ = doc_; }
    json& operator[](const char* key) { return doc_[key]; }

    // Configurations and Corvanes; each throws 404 "… not found" for an unknown name.
    json& config(const std::string& name);
    json& current_config();
    json& corvane_file(json& config, const std::string& name);
    json& corvane(json& config, const std::string& name);
    // A live Corvane of the current configuration (chat, recordings).
    json& live_corvane(const std::string& name);
    json config_dir(const json& config) const;

  private:
    json doc_;
    json seed_;
};

bool valid_name(const std::string& name);
// 400 unless `name` may become a folder or file name.
void check_name(const std::string& name);
bool iequals(const std::string& a, const std::string& b);

}  // namespace standin
