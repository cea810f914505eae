// Writes setup.run: the loader, then the tool and its data as an archive the
// loader understands, then the archive's checksum (see run_archive.h).
//
//   setup_pack OUTPUT LOADER NAME=SOURCE...
//
// Each SOURCE (a file, or a folder taken whole) lands under NAME in the folder
// the loader unpacks into; symbolic links are followed, so the build folder's
// link to data/ packs the real files.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_archive.h"
#include "sha256.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;  // path inside the archive
    fs::path source;
    bool folder = false;
};

unsigned mode_of(const fs::path& path) {
    return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::mask) & 0777u;
}

void collect(const std::string& name, const fs::path& source, std::vector<Entry>& entries) {
    if (!run_archive::is_safe_path(name)) throw std::runtime_error("unusable name: " + name);
    if (!fs::exists(source)) throw std::runtime_error("missing: " + source.string());
    if (!fs::is_directory(source)) {
        entries.push_back({name, source, false});
        return;
    }
    entries.push_back({name, source, true});
    for (const auto& item : fs::recursive_directory_iterator(
             source, fs::directory_options::follow_directory_symlink)) {
        std::string inner = name + "/" + fs::relative(item.path(), source).generic_string();
        if (!run_archive::is_safe_path(inner)) throw std::runtime_error("unusable name: " + inner);
        entries.push_back({inner, item.path(), item.is_directory()});
    }
}

std::string read_bytes(const fs::path& from) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + from.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// The archive is made whole in memory, so that its checksum goes in the
// trailer of the one file written.
std::string make_archive(std::vector<Entry> entries) {
    // Sorted by name, a folder precedes its contents and the result does not
    // depend on the order the file system lists things in.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    std::string archive;
    for (const auto& entry : entries) {
        std::string content = entry.folder ? std::string() : read_bytes(entry.source);
        char header[64];
        std::snprintf(header, sizeof header, "%c %o %zu ", entry.folder ? 'd' : 'f',
                      mode_of(entry.source), content.size());
        archive += header;
        archive += entry.name;
        archive += '\n';
        archive += content;
    }
    return archive;
}

void write_package(const fs::path& output, const fs::path& loader, std::vector<Entry> entries) {
    std::string archive = make_archive(std::move(entries));
    std::string program = read_bytes(loader);

    unsigned char trailer[run_archive::trailer_size];
    run_archive::encode_offset(program.size(), trailer);
    auto digest =
        sha256::of(reinterpret_cast<const unsigned char*>(archive.data()), archive.size());
    std::copy(digest.begin(), digest.end(), trailer + run_archive::offset_size);
    std::copy(run_archive::trailer_magic.begin(), run_archive::trailer_magic.end(),
              trailer + run_archive::offset_size + run_archive::digest_size);

    fs::path partial = output;
    partial += ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + partial.string());
    out << program << archive;
    out.write(reinterpret_cast<const char*>(trailer), sizeof trailer);
    out.close();
    if (!out) throw std::runtime_error("cannot write " + partial.string());

    fs::permissions(partial, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    fs::rename(partial, output);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: setup_pack OUTPUT LOADER NAME=SOURCE...\n";
        return 2;
    }
    try {
        std::vector<Entry> entries;
        for (int i = 3; i < argc; ++i) {
            std::string pair = argv[i];
            auto equals = pair.find('=');
            if (equals == std::string::npos)
                throw std::runtime_error("expected NAME=SOURCE: " + pair);
            collect(pair.substr(0, equals), pair.substr(equals + 1), entries);
        }
        write_package(argv[1], argv[2], std::move(entries));
    } catch (const std::exception& error) {
        std::cerr << "setup_pack: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
