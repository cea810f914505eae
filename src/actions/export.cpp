/*
 * Writes the machine's explicitly installed packages, and AUR packages and Flatpak apps where they
 * apply, as list files in a folder. The work goes in passes: check every path, run every query and
 * keep its list in memory, then make the folder and write. A refusal or a failed query therefore
 * throws before this code has written anything.
 */
#include <string>
#include <vector>

#include "actions/actions.h"
#include "actions/export_lists.h"
#include "actions/families.h"
#include "actions/run.h"
#include "host/base/probe.h"
#include "host/config_folders.h"
#include "host/failure.h"
#include "host/new_file.h"
#include "host/output.h"

namespace actions {
namespace {

// `path` and `list` start out empty; export_catalogues fills them in its first and second pass.
struct ExportFile {
    std::string name;     // "programs.txt"
    Command query;        // what lists the entries
    bool mapping;         // the Flatpak catalogue, else a package list
    std::string counted;  // "package", "app": what one entry is
    std::string path;     // where it goes
    ExportedList list;
};

std::vector<ExportFile> files_for(const Family& family) {
    std::vector<ExportFile> files;
    files.push_back({"programs.txt", family.explicit_packages, false, "package", {}, {}});
    if (family.id == FamilyId::arch) {
        files.push_back({"aur.txt", aur_packages_query(), false, "package", {}, {}});
    }
    if (host::on_path("flatpak")) {
        files.push_back({"flatpaks.txt", flatpak_apps_query(), true, "app", {}, {}});
    }
    return files;
}

std::string file_in(std::string folder, const std::string& name) {
    // "lists//" becomes "lists/programs.txt". The size check keeps a lone "/" from being emptied,
    // and the next line then adds no second slash.
    while (folder.size() > 1 && folder.ends_with('/'))
        folder.pop_back();
    if (!folder.ends_with('/')) folder += '/';
    return folder + name;
}

}  // namespace

int export_catalogues(const Family& family, const std::string& folder) {
    if (folder.empty()) throw Failure("cannot export: the folder's name is empty");
    auto files = files_for(family);
    // Every file is checked before anything is asked or written, so that a
    // refusal leaves the folder as it was.
    for (auto& file : files) {
        file.path = file_in(folder, file.name);
        if (host::something_at(file.path)) {
            throw Failure("not exporting: " + file.path +
                          " already exists; move it away or name another folder");
        }
    }
    for (auto& file : files) {
        auto captured = capture(file.query);
        // A command that failed may have printed part of its list, so its output is not used and
        // the whole export stops.
        if (captured.status != 0) {
            throw Failure("cannot export " + file.name + ": \"" + shell_text(file.query) +
                          "\" failed with exit status " + std::to_string(captured.status));
        }
        file.list = file.mapping ? flatpak_mapping(captured.out) : package_list(captured.out);
    }
    // Comes after the queries, so a failed one ends a dry run as well.
    if (dry_run()) {
        for (const auto& file : files)
            host::say("would write: " + file.path);
        return 0;
    }
    host::make_folders(folder);
    for (const auto& file : files) {
        host::write_new_file(file.path, file.list.text);
        auto count = file.list.entries;
        // An empty list is written too and reported as "0 packages."; only a count of 1 drops the
        // "s".
        host::say("Wrote " + file.path + ": " + std::to_string(count) + " " + file.counted +
                  (count == 1 ? "." : "s."));
    }
    return 0;
}

}  // namespace actions
