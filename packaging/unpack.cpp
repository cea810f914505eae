/*
 * Takes the archive off the end of a package file, proves it against its stored digest and writes
 * its entries out below the private folder. read_archive loads the checked bytes into memory first
 * and then lists the entries, each holding an offset and a size into those bytes. unpack later
 * writes straight from that buffer, so `bytes` must stay unchanged between the two calls. Failing
 * system calls surface as LoaderError, content that does not add up as DamagedPackage.
 */
#include "unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "host/base/write_all.h"
#include "run_archive.h"
#include "sha256.h"

namespace loader {
namespace {

// Returns false when the file ends first.
bool read_exactly(int fd, std::uint64_t offset, unsigned char* out, std::size_t size) {
    // pread may hand back fewer bytes than asked, so the loop advances until all have come; a size
    // of 0 succeeds without reading.
    while (size > 0) {
        ssize_t got = pread(fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw LoaderError(describe("cannot read the package file", errno));
        if (got == 0) return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void write_out(int fd, const unsigned char* data, std::size_t size, const std::string& path) {
    int error = host::write_all(fd, data, size);
    if (error != 0) throw LoaderError(describe("cannot write " + path, error));
}

std::vector<unsigned char> read_checked(int fd, const std::string& path) {
    auto damaged = [&](const std::string& what) { return DamagedPackage(path, what); };
    struct stat info {};
    if (fstat(fd, &info) != 0) throw LoaderError(describe("cannot read " + path, errno));
    auto size = static_cast<std::uint64_t>(info.st_size);
    unsigned char trailer[run_archive::trailer_size];
    // The size is compared first, since the subtraction would wrap on a file shorter than the
    // trailer.
    if (size < sizeof trailer || !read_exactly(fd, size - sizeof trailer, trailer, sizeof trailer))
        throw damaged("no archive at its end");
    const unsigned char* magic = trailer + run_archive::offset_size + run_archive::digest_size;
    if (std::string_view(reinterpret_cast<const char*>(magic), run_archive::trailer_magic.size()) !=
        run_archive::trailer_magic) {
        throw damaged("no archive at its end");
    }
    std::uint64_t begin = run_archive::decode_offset(trailer);
    std::uint64_t end = size - sizeof trailer;
    // Without this check `end - begin` would wrap to a huge allocation. Equal values give an empty
    // archive, whose digest is still compared.
    if (begin > end) throw damaged("checksum mismatch");

    std::vector<unsigned char> bytes(static_cast<std::size_t>(end - begin));
    // Fails only when the file shrank after fstat took its size.
    if (!read_exactly(fd, begin, bytes.data(), bytes.size())) throw damaged("cut short");
    auto digest = sha256::of(bytes.data(), bytes.size());
    if (!std::equal(digest.begin(), digest.end(), trailer + run_archive::offset_size))
        throw damaged("checksum mismatch");
    return bytes;
}

// The entries of an archive whose checksum held: what fails here was packed
// so, by a packer out of step with this loader.
void list_entries(Archive& archive, const std::string& path) {
    auto damaged = [&] { return DamagedPackage(path, "an archive this loader cannot read"); };
    const char* start = reinterpret_cast<const char*>(archive.bytes.data());
    std::string_view rest(start, archive.bytes.size());
    while (!rest.empty()) {
        auto newline = rest.find('\n');
        if (newline == std::string_view::npos || newline > run_archive::max_header_line)
            throw damaged();
        std::string line(rest.substr(0, newline));
        ArchiveEntry entry;
        unsigned mode = 0;
        unsigned long long size = 0;
        int consumed = 0;
        // %n does not count towards the 3, so `consumed`, starting at 0, shows whether the scan
        // got that far. For "f 755 12 bin/tool" it is 9, and the path is the rest of the line,
        // inner spaces included.
        if (std::sscanf(line.c_str(), "%c %o %llu %n", &entry.kind, &mode, &size, &consumed) != 3 ||
            consumed == 0 || (entry.kind != 'd' && entry.kind != 'f') ||
            (entry.kind == 'd' && size != 0)) {
            throw damaged();
        }
        // Keeps the permission bits alone: 4755 becomes 755, without setuid.
        entry.mode = static_cast<mode_t>(mode & 0777u);
        entry.path = line.substr(static_cast<std::size_t>(consumed));
        if (!run_archive::is_safe_path(entry.path)) throw damaged();
        rest.remove_prefix(newline + 1);
        // Must come before remove_prefix, which is undefined past the end of the view.
        if (size > rest.size()) throw damaged();
        // Counted from the start of the archive: were the 17-byte header above the first, its
        // content would start at 18 and the next header at 30.
        entry.content = static_cast<std::size_t>(rest.data() - start);
        entry.size = static_cast<std::size_t>(size);
        rest.remove_prefix(entry.size);
        archive.longest_path = std::max(archive.longest_path, entry.path.size());
        archive.entries.push_back(std::move(entry));
    }
}

}  // namespace

Archive read_archive(int fd, const std::string& path) {
    Archive archive;
    archive.bytes = read_checked(fd, path);
    list_entries(archive, path);
    return archive;
}

// Every entry is made relative to the folder's descriptor and given its mode
// with fchmod, so neither a renamed folder nor the user's umask changes what
// lands where.
void unpack(const Archive& archive, const PrivateFolder& folder) {
    // mkdirat makes one level only, so a folder's entry has to come before those inside it.
    for (const auto& entry : archive.entries) {
        const char* relative = entry.path.c_str();
        std::string shown = folder.path() + "/" + entry.path;
        if (entry.kind == 'd') {
            if (mkdirat(folder.fd(), relative, S_IRWXU) != 0) {
                throw LoaderError(describe("cannot make " + shown, errno));
            }
            Descriptor made(
                openat(folder.fd(), relative, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // The owner's bits are added so that later entries can be made inside: 0555 becomes
            // 0755.
            if (made.get() < 0 || fchmod(made.get(), entry.mode | S_IRWXU) != 0) {
                throw LoaderError(describe("cannot make " + shown, errno));
            }
            continue;
        }
        // O_EXCL makes a path listed twice an error instead of an overwrite. The file gets its
        // execute bits only after its content is complete.
        Descriptor out(openat(folder.fd(), relative,
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR));
        if (out.get() < 0) throw LoaderError(describe("cannot make " + shown, errno));
        write_out(out.get(), archive.bytes.data() + entry.content, entry.size, shown);
        if (fchmod(out.get(), entry.mode | S_IRUSR | S_IWUSR) != 0) {
            throw LoaderError(describe("cannot make " + shown, errno));
        }
    }
}

bool holds_program(const PrivateFolder& folder, const char* name) {
    struct stat info {};
    // The link itself is examined, so a link to a program does not count; nor does a folder, whose
    // X_OK would only mean it can be searched.
    return fstatat(folder.fd(), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           faccessat(folder.fd(), name, X_OK, 0) == 0;
}

}  // namespace loader
