// asset_packer [--zlib] <dir> <out.cpp> [symbol]
// Compresses every file under <dir> with brotli (with --zlib: deflate in zlib's format, for the
// Windows build, which has no brotli decoder) and writes a C++ source that defines
// `const corvane::AssetTable& <symbol>()` (default `embedded_assets`) over them. Dot files and
// dot folders (".gitignore" copied in from the sources) are not part of the UI and stay out.

#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct File {
    std::string key;
    fs::path source;
};

bool is_identifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool is_dot_name(const fs::path& path) {
    return path.filename().string().starts_with('.');
}

std::vector<File> collect(const fs::path& root) {
    std::vector<File> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (is_dot_name(it->path())) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        const auto& entry = *it;
        if (!entry.is_regular_file()) continue;
        files.push_back({"/" + fs::relative(entry.path(), root).generic_string(), entry.path()});
    }
    // The table's lookup is a binary search over bytewise-ordered keys.
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.key < b.key; });
    return files;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool g_zlib = false;

std::string compress_zlib(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

std::string compress(const std::string& data) {
    if (g_zlib) return compress_zlib(data);
    std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        throw std::runtime_error("brotli compression failed");
    out.resize(size);
    return out;
}

// A string literal for any bytes: printable ASCII as is, the rest as three-digit octal escapes
// (three digits, so a following digit can never be taken into the escape).
void write_literal(std::ostream& out, std::string_view bytes) {
    out << '"';
    std::size_t column = 0;
    for (unsigned char c : bytes) {
        if (column >= 100) {
            out << "\"\n    \"";
            column = 0;
        }
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            out << static_cast<char>(c);
            column += 1;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out << escape;
            column += 4;
        }
    }
    out << '"';
}

struct Packed {
    std::size_t size = 0;
    std::string compressed;
};

// Brotli at its best quality is slow, so the files are spread over the machine's cores.
std::vector<Packed> pack_all(const std::vector<File>& files) {
    std::vector<Packed> packed(files.size());
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto work = [&] {
        for (std::size_t i; (i = next++) < files.size();) {
            try {
                std::string bytes = read_file(files[i].source);
                packed[i] = {bytes.size(), compress(bytes)};
            } catch (...) {
                std::lock_guard lock(failure_mutex);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> workers(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16));
    for (auto& worker : workers) worker = std::thread(work);
    for (auto& worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
    return packed;
}

std::string generate(const std::vector<File>& files, const std::string& symbol) {
    const std::vector<Packed> packed = pack_all(files);
    std::ostringstream out;
    out << "// Generated by asset_packer; edits are lost on the next build.\n"
           "#include \"src/asset_server/asset_table.hpp\"\n\n"
           "namespace corvane {\nnamespace {\n\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        out << "constexpr char data_" << i << "[] =\n    ";
        write_literal(out, packed[i].compressed);
        out << ";\n";
    }
    out << "\n";
    if (files.empty()) {
        out << "constexpr AssetTable table;\n";
    } else {
        out << "constexpr AssetEntry entries[] = {\n";
        for (std::size_t i = 0; i < files.size(); ++i) {
            out << "    {";
            write_literal(out, files[i].key);
            out << ", {data_" << i << ", sizeof data_" << i << " - 1}, " << packed[i].size << "u},\n";
        }
        out << "};\n\nconstexpr AssetTable table{entries};\n";
    }
    out << "\n}  // namespace\n\nconst AssetTable& " << symbol
        << "() { return table; }\n\n}  // namespace corvane\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--zlib") {
        g_zlib = true;
        --argc;
        ++argv;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: asset_packer [--zlib] <dir> <out.cpp> [symbol]\n");
        return 2;
    }
    const fs::path dir = argv[1];
    const fs::path out_path = argv[2];
    const std::string symbol = argc == 4 ? argv[3] : "embedded_assets";
    if (!is_identifier(symbol)) {
        std::fprintf(stderr, "asset_packer: not an identifier: %s\n", symbol.c_str());
        return 2;
    }
    try {
        if (!fs::is_directory(dir)) throw std::runtime_error("not a directory: " + dir.string());
        std::string source = generate(collect(dir), symbol);
        // Written aside and renamed, so an interrupted run never leaves a half source that looks complete.
        fs::path tmp = out_path;
        tmp += ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << source;
            if (!out.flush()) throw std::runtime_error("cannot write " + tmp.string());
        }
        fs::rename(tmp, out_path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "asset_packer: %s\n", e.what());
        return 1;
    }
    return 0;
}
