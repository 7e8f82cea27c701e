/*
 * Runs the real application under WebDriver control and supplies its surroundings: a throwaway
 * home, child processes, occupied ports and a small HTTP client. start_driven_app joins them: the
 * application opens its inspector on one port, the driver listens on another and is aimed at that
 * inspector, and a session is then requested until one comes up. From there each page action goes
 * through WebDriver::request and http_request to the driver, and a failed step comes back as an
 * empty optional or false. The fixtures own the processes and the home, and end the driver and the
 * application before the folders are removed.
 */
#include "tests/support/driven_app.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace corvane::apptest {

TempHome::TempHome() {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/corvane-app-XXXXXX";
    root_ = ::mkdtemp(pattern);
    for (const char* folder : {"config", "data", "cache", "run"}) fs::create_directories(root_ / folder);
    // The XDG rules want the runtime folder open to its owner alone, while create_directories
    // follows the umask.
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
}

TempHome::~TempHome() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code error;
    fs::remove_all(root_, error);
}

std::vector<std::string> TempHome::environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> replaced = {
        "XDG_CONFIG_HOME=" + (root_ / "config").string(), "XDG_DATA_HOME=" + (root_ / "data").string(),
        "XDG_CACHE_HOME=" + (root_ / "cache").string(), "XDG_RUNTIME_DIR=" + (root_ / "run").string(),
        "HOME=" + root_.string()};
    replaced.insert(replaced.end(), extra.begin(), extra.end());
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The name keeps its '=', so "HOME=" replaces HOME but leaves a variable such as HOMEPAGE
        // in place. An entry without '=' gives an empty name (npos + 1 is 0), which every item
        // starts with, so it is dropped.
        const auto name = text.substr(0, text.find('=') + 1);
        // An inherited inspector address is dropped even when nothing replaces it, so the driver
        // does not get one and the application gets just the one passed in extra.
        bool overridden = name == "WEBKIT_INSPECTOR_SERVER=";
        for (const auto& item : replaced) overridden = overridden || item.starts_with(name);
        if (!overridden) env.push_back(text);
    }
    env.insert(env.end(), replaced.begin(), replaced.end());
    return env;
}

// Starts argv[0] with stdin empty and both outputs truncated into files. No PATH search is made,
// so argv[0] must be a path. A failed start leaves pid_ at -1, which turns wait, kill and the
// destructor into no-ops.
Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& out,
             const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // These arrays borrow the strings of argv and env, which outlive the spawn call. Both must end
    // in a null pointer.
    std::vector<char*> args, envp;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    for (const auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
    // A child not yet collected is killed and then reaped, so it neither lives on nor stays a
    // zombie.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Polls until the child ends or the time is up, checking at least once even with a zero time-out.
// exit(3) gives 3 and SIGKILL gives -9. The result is kept because waitpid hands it out just once;
// later calls return the kept value.
std::optional<int> Child::wait(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Child::kill(int signal) {
    // Once the status is collected the system may give the pid to another process, so no signal is
    // sent then. Sending one does not collect the status; wait or the destructor does.
    if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

PortHolder::PortHolder(std::uint16_t port, const std::string& address) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    // Both views lie over the same storage. The family is filled in after inet_pton has accepted
    // the text as that kind of address.
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof(*v4);
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof(*v6);
    } else {
        // Text that is neither kind of address leaves fd_ at -1, so held() is false.
        return;
    }
    fd_ = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // As servers do, so connections of an earlier run still in TIME_WAIT do not count as a holder.
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    // Otherwise holding "::" could take the IPv4 side of the port too.
    if (storage.ss_family == AF_INET6) ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof(yes));
    // Listening matters as well as binding: on Linux, sockets with SO_REUSEADDR may share a port
    // as long as none of them listens. Failing at either leaves held() false.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd_, 4) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

PortHolder::~PortHolder() {
    if (fd_ >= 0) ::close(fd_);
}

HelloServer::HelloServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(fd_, 8);
    // sin_port was left at 0, so the kernel picked a free port, and getsockname reads it back.
    socklen_t length = sizeof(address);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, since the thread uses fd_ from its first step. It serves one connection at a
    // time.
    thread_ = std::thread([this] {
        for (;;) {
            const int client = ::accept(fd_, nullptr, nullptr);
            // The destructor's shutdown makes accept fail, which is how the thread ends.
            if (client < 0) return;
            char buffer[4096];
            // The request is read but not looked at. Closing a socket with unread data can reset
            // the connection and lose the answer.
            [[maybe_unused]] auto got = ::recv(client, buffer, sizeof(buffer), 0);
            const std::string page = "<html><body>other origin</body></html>";
            const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                "Content-Length: " +
                std::to_string(page.size()) + "\r\n\r\n" + page;
            // MSG_NOSIGNAL turns a client that has already gone into an error result instead of a
            // SIGPIPE that would end the test program.
            [[maybe_unused]] auto sent = ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(client);
            // Counted after the answer is sent, so a client can hold its page a moment before
            // served() goes up.
            ++served_;
        }
    });
}

// The shutdown wakes the blocked accept; on Linux close alone would not, and join would then hang.
HelloServer::~HelloServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
}

fs::path bin_dir() {
    // Taken from the running executable, so the result does not depend on the working directory.
    return fs::read_symlink("/proc/self/exe").parent_path();
}

namespace {

// libcurl may deliver a body in several pieces, so each is appended. Returning less than was
// offered would abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

// Any HTTP status counts as an answer: a 404 comes back with status 404, and nothing comes back
// just when the transfer itself fails. The body is sent for POST alone.
std::optional<HttpAnswer> http_request(const std::string& method, const std::string& url,
                                       const std::string& body) {
    CURL* curl = curl_easy_init();
    HttpAnswer answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Keeps proxy settings in the environment from catching loopback requests.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // libcurl keeps the pointer without copying, so body must live until the transfer is done. An
    // empty body still makes a proper POST of length 0.
    if (method == "POST") curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) return std::nullopt;
    return answer;
}

// WebDriver wraps each result in a "value" member, which is unwrapped here. {"value": null} gives
// a present Json null, meaning success without a result, whereas an error status or unreadable
// answer gives an empty optional. Callers that need just success therefore test has_value().
std::optional<Json> WebDriver::request(const std::string& method, const std::string& path, const Json& body) {
    auto answer = http_request(method, base_ + path, body.is_null() ? "" : body.dump());
    if (!answer || answer->status != 200) return std::nullopt;
    // Without exceptions, bad JSON becomes a discarded value, which is_object() then turns away.
    auto json = Json::parse(answer->body, nullptr, false);
    if (!json.is_object() || !json.contains("value")) return std::nullopt;
    return json["value"];
}

bool WebDriver::create_session(std::chrono::milliseconds timeout) {
    // The driver and the application's inspector may still be starting, so a refused attempt is
    // repeated. Other calls build their paths from session_ and need this to have succeeded.
    return wait_until(
        [&] {
            auto value = request(
                "POST", "/session",
                {{"capabilities", {{"alwaysMatch", {{"webkitgtk:browserOptions", Json::object()}}}}}});
            if (!value || !value->contains("sessionId")) return false;
            session_ = (*value)["sessionId"].get<std::string>();
            return true;
        },
        timeout, std::chrono::milliseconds(50));
}

// The driver holds back its reply until the script calls the callback. The script is a function
// body, so it finds the callback as its last argument.
std::optional<Json> WebDriver::run_async(const std::string& script) {
    return request("POST", "/session/" + session_ + "/execute/async",
                   {{"script", script}, {"args", Json::array()}});
}

std::optional<Json> WebDriver::run(const std::string& script) {
    return request("POST", "/session/" + session_ + "/execute/sync",
                   {{"script", script}, {"args", Json::array()}});
}

bool WebDriver::close_window() {
    return request("DELETE", "/session/" + session_ + "/window").has_value();
}

// On false the processes stay in the caller's optionals, so app.err can still be read and their
// owners still end them.
bool start_driven_app(const TempHome& home, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, std::optional<Child>& app,
                      std::optional<Child>& driver_process, std::optional<WebDriver>& driver) {
    const auto inspector = free_port();
    const auto driver_port = free_port();
    std::vector<std::string> argv = {(bin_dir() / "CorvaneIX").string(), "--automation"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> app_env = env;
    app_env.push_back("WEBKIT_INSPECTOR_SERVER=127.0.0.1:" + std::to_string(inspector));
    app.emplace(argv, home.environment(app_env), home.root() / "app.out", home.root() / "app.err");
    driver_process.emplace(std::vector<std::string>{kWebDriverBin, "--port=" + std::to_string(driver_port),
                                                    "--target=127.0.0.1:" + std::to_string(inspector)},
                           home.environment(), home.root() / "driver.out", home.root() / "driver.err");
    driver.emplace(driver_port);
    // Both processes are started without waiting for either; this call absorbs their start-up
    // time.
    return driver->create_session(std::chrono::seconds(30));
}

bool page_holds(WebDriver& driver, const std::string& script, std::chrono::milliseconds timeout) {
    return wait_until(
        [&] {
            auto value = driver.run(script);
            // Just a JSON true counts: 1, "true" and a failed script are tried again. The script
            // needs a return statement, or its value is null.
            return value && *value == true;
        },
        timeout, std::chrono::milliseconds(50));
}

bool WebDriver::click(const std::string& css) {
    auto element =
        request("POST", "/session/" + session_ + "/element", {{"using", "css selector"}, {"value", css}});
    if (!element || !element->is_object() || element->empty()) return false;
    // The element comes as an object whose member value is the id, so the first member is taken
    // whatever its key.
    const auto id = element->begin()->get<std::string>();
    return request("POST", "/session/" + session_ + "/element/" + id + "/click", Json::object()).has_value();
}

bool WebDriver::switch_to_frame(const std::string& css) {
    auto element =
        request("POST", "/session/" + session_ + "/element", {{"using", "css selector"}, {"value", css}});
    if (!element || !element->is_object() || element->empty()) return false;
    // Unlike the click path, the frame command takes the whole element object.
    return request("POST", "/session/" + session_ + "/frame", {{"id", *element}}).has_value();
}

bool WebDriver::switch_to_top_frame() {
    // A null id selects the top-level page.
    return request("POST", "/session/" + session_ + "/frame", {{"id", nullptr}}).has_value();
}

std::optional<std::string> WebDriver::alert_text() {
    auto text = request("GET", "/session/" + session_ + "/alert/text");
    // With no dialog open the driver answers an error status, which request has already turned
    // into nothing.
    if (!text || !text->is_string()) return std::nullopt;
    return text->get<std::string>();
}

bool WebDriver::accept_alert() {
    // The command has no parameters, but a WebDriver POST needs a JSON object as its body, so {}
    // is sent.
    return request("POST", "/session/" + session_ + "/alert/accept", Json::object()).has_value();
}

bool WebDriver::dismiss_alert() {
    return request("POST", "/session/" + session_ + "/alert/dismiss", Json::object()).has_value();
}

// Works for programs started with this home's environment, since the desktop entry and the
// defaults are looked up through its XDG folders. The answered file does not exist until a first
// address is opened; read_file gives an empty string until then.
fs::path install_recording_browser(const TempHome& home) {
    const auto opened = home.root() / "opened.txt";
    const auto script = home.root() / "browser.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    // A file made by ofstream is not executable, and the desktop entry runs the script directly.
    fs::permissions(script, fs::perms::owner_all);
    fs::create_directories(home.root() / "data/applications");
    std::ofstream(home.root() / "data/applications/test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n";
    std::ofstream(home.root() / "config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=test-browser.desktop;\n"
           "x-scheme-handler/https=test-browser.desktop;\nx-scheme-handler/mailto=test-browser.desktop;\n";
    return opened;
}

std::string core_url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(kCorePort) + path;
}

// Any failure gives an empty array, so journal_has can be polled while the core is still starting.
Json core_journal() {
    auto answer = http_request("GET", core_url("/__standin/journal"));
    if (!answer || answer->status != 200) return Json::array();
    auto journal = Json::parse(answer->body, nullptr, false);
    return journal.is_array() ? journal : Json::array();
}

// An entry without ws_in counts as not having come over the WebSocket.
bool journal_has(const std::string& op, bool ws_in) {
    for (const auto& entry : core_journal())
        if (entry.is_object() && entry.value("op", "") == op && entry.value("ws_in", false) == ws_in)
            return true;
    return false;
}

void DrivenAppTest::SetUp() {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!fs::exists(kWebDriverBin)) GTEST_SKIP() << "no WebKitWebDriver";
}

void DrivenAppTest::TearDown() {
    if (driver_process_) driver_process_->kill(SIGTERM);
    // TearDown also runs after a skipped SetUp. With no application started, whatever listens on
    // the core's port is left alone.
    if (!app_) return;
    app_->kill(SIGKILL);
    // The start page starts a core on the product's port; one left behind by a killed window must
    // not hold the port for the next test.
    http_request("POST", core_url("/shutdown"));
    // The wait is bounded and its result is not checked, so a port still in use does not fail this
    // test.
    wait_until([] { return port_is_free(kCorePort); }, std::chrono::seconds(10));
}

void DrivenAppTest::start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    // A failed assertion returns from this helper alone; the test body goes on unless it checks
    // HasFatalFailure().
    ASSERT_TRUE(start_driven_app(home_, args, env, app_, driver_process_, driver_)) << app_errors();
}

bool DrivenAppTest::page_holds(const std::string& script, std::chrono::milliseconds timeout) {
    // The qualification is needed: the plain name would find this member and not the free
    // function.
    return apptest::page_holds(*driver_, script, timeout);
}

std::string DrivenAppTest::page_text(const std::string& script) {
    auto value = driver_->run(script);
    return value ? value->dump() : "(no answer)";
}

std::optional<std::string> DrivenAppTest::spawn_core_through_the_page() {
    const auto port = free_port();
    auto spawned = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('spawn_core', {port: )" +
                                      std::to_string(port) + R"(}).then(done, e => done('failed: ' + e));)");
    // A resolved call gives JSON null, a rejected one a "failed: ..." string and a broken request
    // an empty optional, so the last two fail here. The ping is still tried afterwards.
    EXPECT_EQ(spawned, Json(nullptr));
    const std::string ping = "http://127.0.0.1:" + std::to_string(port) + "/ping";
    // Any HTTP answer shows that the core listens; its status is not looked at.
    if (!wait_until([&] { return http_request("GET", ping).has_value(); }, std::chrono::seconds(20))) {
        ADD_FAILURE() << "the core does not answer\n" << app_errors();
        return std::nullopt;
    }
    return ping;
}

void DrivenAppWithCoreTest::SetUp() {
    DrivenAppTest::SetUp();
    // The skip in the base SetUp returns from that function alone, so it has to be asked for here.
    if (IsSkipped()) return;
    // Both port numbers are fixed, so a taken one cannot be swapped for a free one.
    for (auto port : {kAssetPort, kCorePort})
        if (!port_is_free(port)) GTEST_SKIP() << "port " << port << " is in use";
}

std::vector<std::string> DrivenAppWithCoreTest::core_env() {
    const auto fixture = home_.root() / "fixture.json";
    std::ofstream(fixture) << R"({"settings":{"star_citizen":{"plays":false}}})";
    // Meant to be passed to start(). The first entry switches on the /__standin routes, which
    // core_journal reads and which answer 404 otherwise.
    return {"STANDIN_CORE_TEST_CONTROL=1", "STANDIN_CORE_FIXTURE=" + fixture.string()};
}

}  // namespace corvane::apptest
