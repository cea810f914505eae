/*
 * Exports this machine's setup as list files, with Ansible files on request. export_lists checks
 * every target path, builds the lists one by one, and writes them together at the end. The lists
 * share one Carried: the package lists add their names to it, and hardware.txt and programs.ids
 * are made from it, so the package lists must be built first.
 */
#include <string>
#include <vector>

#include "actions/export/carried.h"
#include "actions/export/export.h"
#include "actions/export/export_queries.h"
#include "actions/export/list_texts.h"
#include "actions/export/playbook.h"
#include "actions/family/families.h"
#include "host/base/probe.h"
#include "host/clock.h"
#include "host/failure.h"
#include "host/new_file.h"
#include "host/output.h"
#include "host/xdg_folders.h"
#include "text/tool_text.h"

namespace actions {
namespace {

// The builders below fill this by position and leave `path` empty for export_lists to set. A new
// member put before `left_out` would shift their values; one with a default at the end does not.
struct ExportFile {
    std::string name;     // "programs.txt"
    std::string counted;  // "package", "app": what one entry is
    std::string none;     // why an empty list is not written: "no AUR packages"
    std::string holds;    // for its first line: "the packages layered on the image"
    std::string path;     // where it goes
    ExportedList list;
    std::string left_out;  // said after the count: " (89 of the base system left out)"
    // Only where it holds something, without a line about it where not.
    bool optional = false;
    bool headed = true;  // the export's heading first
};

// What the lists of packages hold, for the files that follow them.
struct Carried {
    // Hardware packages are not in here, so no IDs are looked up for them.
    std::vector<std::string> packages;  // of programs.txt and aur.txt
    std::vector<std::string> hardware;  // set apart from them
};

ExportedList names_list(const std::vector<std::string>& names) {
    return package_list(std::vector<std::string_view>(names.begin(), names.end()));
}

// The names of a list of packages, one a line.
std::vector<std::string> names_of(const ExportedList& list) {
    std::vector<std::string> names;
    // Relies on every name, the last included, ending in a newline: "a\nb\n" gives a and b.
    // Without the last one `end` would be npos, and npos + 1 is 0, which starts the scan over.
    for (std::size_t start = 0; start < list.text.size();) {
        auto end = list.text.find('\n', start);
        names.push_back(list.text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// `list` without the packages of this machine's hardware, which `carried`
// keeps apart; the rest is noted there as exported.
ExportedList travelling(const ExportedList& list, Carried& carried) {
    auto split = split_hardware(names_of(list));
    carried.hardware.insert(carried.hardware.end(), split.hardware.begin(), split.hardware.end());
    carried.packages.insert(carried.packages.end(), split.travel.begin(), split.travel.end());
    // With hardware taken out, the list is rebuilt from the names that are left, so that its entry
    // count matches its text. Otherwise the original serves as it is.
    return split.hardware.empty() ? list : names_list(split.travel);
}

// `all` is looked at first, so it takes every explicitly installed package on an image-based
// system too. Without it the names come from added_packages, and only the wording differs between
// image and base system.
ExportFile programs(Runner& runner, const Family& family, bool all, Carried& carried) {
    if (all) {
        auto output = query_output(runner, family.explicit_packages, "programs.txt");
        auto list = understood(package_list(output, *family.names),
                               {family.explicit_packages.command}, "programs.txt");
        return {"programs.txt",
                "package",
                "no packages",
                "every package installed explicitly",
                {},
                travelling(list, carried),
                {}};
    }
    auto added = added_packages(runner, family);
    if (family.image_based) {
        return {"programs.txt",
                "package",
                "no packages layered on the image",
                "the packages layered on the image",
                {},
                travelling(names_list(added.names), carried),
                " layered on the image"};
    }
    // Used in both texts, so the number left out is told whether the list turns out empty or not.
    auto count = std::to_string(added.left_out);
    return {"programs.txt",
            "package",
            "no packages beyond the base system (" + count + " of it left out)",
            "the packages added beyond the base system",
            {},
            travelling(names_list(added.names), carried),
            " (" + count + " of the base system left out)"};
}

// The files this machine's export writes, by name.
std::vector<std::string> file_names(const Family& family) {
    // The order is the order of building: programs.txt and aur.txt fill the Carried that
    // hardware.txt and programs.ids then read. Moved ahead of them, those two would come out empty
    // or short.
    std::vector<std::string> names{"programs.txt"};
    if (family.aur_packages) names.emplace_back("aur.txt");
    if (host::on_path("flatpak")) names.emplace_back("flatpaks.txt");
    for (const char* carried : {"hardware.txt", "programs.ids", "scripts.txt"})
        names.emplace_back(carried);
    return names;
}

// The files that carry the rest of the setup, made from what the lists hold.
ExportFile carried_file(Runner& runner, const std::string& name, const Family& family,
                        const Carried& carried) {
    if (name == "hardware.txt") {
        // The text for an empty list stays blank here and in the other carried files: they are
        // optional, and an optional file with no entries is skipped before that text is used.
        ExportFile file{name,
                        "package",
                        {},
                        "the packages of this machine's hardware (microcode, drivers, firmware, "
                        "kernels), which apply lists but does not install",
                        {},
                        names_list(carried.hardware),
                        {}};
        file.optional = true;
        return file;
    }
    if (name == "programs.ids") {
        auto ids = program_ids_of(runner, family, carried.packages);
        ExportFile file{name, "ID", {}, {}, {}, {text::program_ids_text(ids), ids.size()}, {}};
        file.left_out = " of commands and AppStream components";
        file.optional = true;
        // Written without the export's heading, which is why what it holds is left blank above.
        file.headed = false;
        return file;
    }
    // Any name but the two above ends up here; `listed` passes on only scripts.txt besides them.
    ExportFile file{name, "script",
                    {},   "the built-in install scripts that ended well on this machine",
                    {},   names_list(scripts_run_here()),
                    {}};
    file.optional = true;
    return file;
}

ExportFile listed(Runner& runner, const std::string& name, const Family& family, bool all,
                  Carried& carried) {
    // Picks the builder by name. What no branch takes is treated as flatpaks.txt at the end, so a
    // new name in file_names needs a branch of its own.
    if (name == "programs.txt") return programs(runner, family, all, carried);
    if (name == "hardware.txt" || name == "programs.ids" || name == "scripts.txt")
        return carried_file(runner, name, family, carried);
    if (name == "aur.txt") {
        // Can be dereferenced because file_names lists aur.txt only where the family has this
        // query.
        const auto& query = *family.aur_packages;
        auto aur = query_output(runner, query, name);
        auto list = understood(package_list(aur, text::arch_names), {query.command}, name);
        return {name,
                "package",
                "no AUR packages",
                "the packages from outside the repositories, as from the AUR",
                {},
                travelling(list, carried),
                {}};
    }
    auto apps = query_output(runner, {flatpak_apps_query()}, name);
    // `all` widens the list from Flathub to every remote, and the two texts below change with it.
    // The apps are not noted in Carried, so programs.ids covers packages only.
    auto list = understood(flatpak_mapping(apps, all ? AppOrigins::all : AppOrigins::flathub),
                           {flatpak_apps_query()}, name);
    return {name,
            "app",
            all ? "no Flatpak apps" : "no Flathub apps",
            all ? "every Flatpak app, from any remote" : "the Flatpak apps from Flathub",
            {},
            list,
            {}};
}

}  // namespace

int export_lists(Runner& runner, const Family& family, const std::string& folder,
                 const ExportOptions& options) {
    if (folder.empty()) throw Failure("cannot export: the folder's name is empty");
    auto names = file_names(family);
    // A separate copy for the check: the Ansible names must be checked as well, but `names` drives
    // the building loop, where `listed` would take them for Flatpak lists.
    std::vector<std::string> all_names = names;
    if (options.ansible) {
        for (const auto& file : ansible_files())
            all_names.emplace_back(file.name);
    }
    // Every file is checked before anything is asked or written, so that a
    // refusal leaves the folder as it was.
    for (const auto& name : all_names) {
        auto path = list_file_in(folder, name);
        if (host::something_at(path)) {
            throw Failure("not exporting: " + path +
                          " already exists; move it away or name another folder");
        }
    }
    std::vector<host::NewFile> written;
    std::vector<std::string> lines;
    // Taken once, so that the headings of all the files carry the same time.
    const auto time = host::utc_time();
    Carried carried;
    for (const auto& name : names) {
        auto file = listed(runner, name, family, options.all, carried);
        file.path = list_file_in(folder, name);
        auto count = file.list.entries;
        // Skipped before a line is added, so an empty optional file is not mentioned, in a dry run
        // either.
        if (file.optional && count == 0) continue;
        if (runner.dry_run()) {
            lines.push_back("would write: " + file.path);
        } else if (count == 0) {
            lines.push_back("Not writing " + file.path + ": " + file.none + ".");
        } else {
            // Puts together, for example, "Wrote lists/programs.txt: 12 packages (89 of the base
            // system left out)." Nothing is on disk yet; the line is only kept for the report.
            lines.push_back("Wrote " + file.path + ": " + std::to_string(count) + " " +
                            file.counted + (count == 1 ? "" : "s") + file.left_out + ".");
            auto heading = file.headed ? export_heading(file.holds, family.word, time) : "";
            written.push_back({file.path, heading + file.list.text});
        }
    }
    if (options.ansible) {
        for (const auto& file : ansible_files()) {
            auto path = list_file_in(folder, file.name);
            lines.push_back((runner.dry_run() ? "would write: " : "Wrote ") + path +
                            (runner.dry_run() ? "" : "."));
            // Added in a dry run too, which does no harm because the check below returns before
            // writing. Otherwise it means that an export with Ansible files has something to write
            // even if every list is empty.
            written.push_back({path, std::string(file.text)});
        }
    }
    auto report = [&] {
        for (const auto& line : lines)
            host::say(line);
    };
    // With nothing to write, the lines are said and the folder is not created.
    if (runner.dry_run() || written.empty()) {
        report();
        return 0;
    }
    host::make_folders(folder);
    // The report is handed over with the files instead of being said first, because its lines
    // already claim "Wrote".
    host::write_new_files(written, report);
    return 0;
}

}  // namespace actions
